// side_math.cpp: the rows of the side-by-side benchmark that call each
// build's cx_ functions directly (Linux only: the DLL's math is timed only
// through its script calls, and its real functions under Wine are Wine's):
// every cx_ function on the ordinary operands, then the functions on inputs
// that take their wide or careful paths.
//
//   AddMathRows();   // when both sides have a math library (sides[s].math)
#include <math.h>

#include "side_by_side.h"

namespace {

struct MathContext {
    MathCall call;
    const MathParts* z;
    const MathParts* w;
};

void MathLoop(const void* context, unsigned long calls)
{
    const MathContext* m = (const MathContext*)context;
    MathCall call = m->call;
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        unsigned k = (unsigned)i & (INPUTS - 1);
        MathParts r;
        call(&m->z[k], &m->w[k], &r);
        sink = FoldValue(sink, &r);
    }
    sideSink = sink;
}

struct FunctionRow {
    const char* key;
    const char* name;
    MathFunction fn;
    OperandKind kind;
};

const FunctionRow functionRows[] = {
    {"cx.add", "cx_add", MATH_ADD, PLANE},
    {"cx.sub", "cx_sub", MATH_SUB, PLANE},
    {"cx.mul", "cx_mul", MATH_MUL, PLANE},
    {"cx.div", "cx_div", MATH_DIV, PLANE},
    {"cx.make", "cx_make", MATH_MAKE, PLANE},
    {"cx.polar", "cx_polar", MATH_POLAR, PLANE},
    {"cx.abs", "cx_abs", MATH_ABS, PLANE},
    {"cx.arg", "cx_arg", MATH_ARG, PLANE},
    {"cx.conj", "cx_conj", MATH_CONJ, PLANE},
    {"cx.re", "cx_re", MATH_RE, PLANE},
    {"cx.im", "cx_im", MATH_IM, PLANE},
    {"cx.log", "cx_log", MATH_LOG, PLANE},
    {"cx.logbase", "cx_logbase", MATH_LOGBASE, PLANE},
    {"cx.log10", "cx_log10", MATH_LOG10, PLANE},
    {"cx.exp", "cx_exp", MATH_EXP, PLANE},
    {"cx.pow", "cx_pow", MATH_POW, POW_COMPLEX},
    {"cx.pow.real", "cx_pow", MATH_POW, POW_REAL},
    {"cx.sqrt", "cx_sqrt", MATH_SQRT, PLANE},
    {"cx.sin", "cx_sin", MATH_SIN, PLANE},
    {"cx.cos", "cx_cos", MATH_COS, PLANE},
    {"cx.tan", "cx_tan", MATH_TAN, PLANE},
    {"cx.asin", "cx_asin", MATH_ASIN, PLANE},
    {"cx.acos", "cx_acos", MATH_ACOS, PLANE},
    {"cx.atan", "cx_atan", MATH_ATAN, PLANE},
    {"cx.sinh", "cx_sinh", MATH_SINH, PLANE},
    {"cx.cosh", "cx_cosh", MATH_COSH, PLANE},
    {"cx.tanh", "cx_tanh", MATH_TANH, PLANE},
    {"cx.asinh", "cx_asinh", MATH_ASINH, PLANE},
    {"cx.acosh", "cx_acosh", MATH_ACOSH, PLANE},
    {"cx.atanh", "cx_atanh", MATH_ATANH, PLANE},
    {"cx.proj", "cx_proj", MATH_PROJ, PLANE},
    {"cx.gamma", "cx_gamma", MATH_GAMMA, GAMMA_RIGHT},
    {"cx.gamma.left", "cx_gamma", MATH_GAMMA, GAMMA_LEFT},
    {"cx.gamma.real", "cx_gamma", MATH_GAMMA, GAMMA_REAL_RIGHT},
    {"cx.gamma.real.left", "cx_gamma", MATH_GAMMA, GAMMA_REAL_LEFT},
};
enum { FUNCTION_ROWS = sizeof functionRows / sizeof functionRows[0] };

// Inputs that take a wide or careful path: z = centre + size e^(i theta),
// size log-uniform over [lo, hi) (or the parts' magnitudes, for PARTS), the
// angle within [from, to) half turns. For the careful complex power, TURN:
// z real within [lo, hi), w = (k + 1/2) pi / log z i, a part of the result
// near zero; HUGE: z real within [1, 2), w imaginary, |w| log-uniform over
// [lo, hi). For Gamma's careful forms, POLE: z = -n + size e^(i theta), n
// within 1 .. 20, size log-uniform over [lo, hi); LARGE: real part within
// [lo, hi), imaginary part within +-[0.5, 5).
enum Shape { RING, PARTS, TURN, HUGE, POLE, LARGE };

struct PathRow {
    const char* key;
    const char* name;
    MathFunction fn;
    const char* label;
    Shape shape;
    double centre, lo, hi, from, to;
};

constexpr double big = 1e200, tiny = 1e-200;

const PathRow pathRows[] = {
    {"path.abs.big", "cx_abs, wide", MATH_ABS, "|z| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.abs.tiny", "cx_abs, wide", MATH_ABS, "|z| 1e-200..1e-199", RING, 0, tiny, 10 * tiny, -1, 1},
    {"path.log.big", "cx_log, wide", MATH_LOG, "|z| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.log.one", "cx_log, careful", MATH_LOG, "|z - 1| 1e-6..1e-4", RING, 1, 1e-6, 1e-4, -1, 1},
    {"path.log10.one", "cx_log10, careful", MATH_LOG10, "|z - 1| 1e-6..1e-4", RING, 1, 1e-6, 1e-4, -1, 1},
    {"path.sqrt.tiny", "cx_sqrt, wide", MATH_SQRT, "|z| 1e-200..1e-199", RING, 0, tiny, 10 * tiny, -1, 1},
    {"path.pow.big", "cx_pow, wide", MATH_POW, "|z| 1e200..1e201, w 0.5+0.5i", RING, 0, big, 10 * big, -1, 1},
    {"path.pow.turn", "cx_pow, careful", MATH_POW, "z 1.5..4, Im(w log z) near (k+1/2)pi", TURN, 0, 1.5, 4, 0, 0},
    {"path.pow.huge", "cx_pow, careful", MATH_POW, "z 1..2, w i 1e6..1e15", HUGE, 0, 1e6, 1e15, 0, 0},
    {"path.tan.wide", "cx_tan, wide", MATH_TAN, "|Im z| 400..700", PARTS, 0, 400, 700, 0, 0},
    {"path.sinh.wide", "cx_sinh, wide", MATH_SINH, "|Re z| 709.1..709.7", PARTS, 0, 709.1, 709.7, 0, 0},
    {"path.sinh.small", "cx_sinh, careful", MATH_SINH, "|Re z| 1e-6..1e-3", PARTS, 0, 1e-6, 1e-3, 0, 0},
    {"path.cosh.small", "cx_cosh, careful", MATH_COSH, "|Re z| 1e-6..1e-3", PARTS, 0, 1e-6, 1e-3, 0, 0},
    {"path.tanh.wide", "cx_tanh, wide", MATH_TANH, "|Re z| 400..700", PARTS, 0, 400, 700, 0, 0},
    {"path.tanh.small", "cx_tanh, careful", MATH_TANH, "|Re z| 1e-6..1e-3", PARTS, 0, 1e-6, 1e-3, 0, 0},
    {"path.asin.big", "cx_asin, wide", MATH_ASIN, "|z| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.asin.small", "cx_asin, careful", MATH_ASIN, "|z| 1e-6..1e-3", RING, 0, 1e-6, 1e-3, -1, 1},
    {"path.asin.one", "cx_asin, careful", MATH_ASIN, "|z - 1| 1e-12..1e-7", RING, 1, 1e-12, 1e-7, -1, 1},
    {"path.asin.upper", "cx_asin, careful", MATH_ASIN, "Im z > 0, |z| 1e3..1e6", RING, 0, 1e3, 1e6, 0.05, 0.95},
    {"path.asin.segment", "cx_asin, careful", MATH_ASIN, "|z - 0.5| 1e-12..1e-7", RING, 0.5, 1e-12, 1e-7, -1, 1},
    {"path.acos.one", "cx_acos, careful", MATH_ACOS, "|z - 1| 1e-8..1e-4", RING, 1, 1e-8, 1e-4, -1, 1},
    {"path.atan.small", "cx_atan, careful", MATH_ATAN, "|z| 1e-6..1e-3", RING, 0, 1e-6, 1e-3, -1, 1},
    {"path.atan.big", "cx_atan, careful", MATH_ATAN, "|z| 1e17..1e18", RING, 0, 1e17, 1e18, -1, 1},
    {"path.atan.axis", "cx_atan, careful", MATH_ATAN, "|z - 3| 1e-6..1e-3", RING, 3, 1e-6, 1e-3, -1, 1},
    {"path.asinh.left", "cx_asinh, careful", MATH_ASINH, "Re z < 0, |z| 1e3..1e6", RING, 0, 1e3, 1e6, 0.55, 1.45},
    {"path.acosh.one", "cx_acosh, careful", MATH_ACOSH, "|z - 1| 1e-10..1e-6", RING, 1, 1e-10, 1e-6, -1, 1},
    {"path.acosh.segment", "cx_acosh, careful", MATH_ACOSH, "|z - 0.5| 1e-12..1e-7", RING, 0.5, 1e-12, 1e-7, -1, 1},
    {"path.atanh.small", "cx_atanh, careful", MATH_ATANH, "|z| 1e-6..1e-3", RING, 0, 1e-6, 1e-3, -1, 1},
    {"path.gamma.wide", "cx_gamma, wide", MATH_GAMMA, "re 0.5..3, |Im z| 100..200", PARTS, 0, 100, 200, 0, 0},
    {"path.gamma.pole", "cx_gamma, careful", MATH_GAMMA, "|z + n| 1e-12..1e-3, n 1..20", POLE, 0, 1e-12, 1e-3, 0, 0},
    {"path.gamma.large", "cx_gamma, careful", MATH_GAMMA, "re 20..160, |Im z| 0.5..5", LARGE, 0, 20, 160, 0, 0},
    {"path.mul.big", "cx_mul, wide", MATH_MUL, "|z|, |w| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.div.big", "cx_div, wide", MATH_DIV, "|z|, |w| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
};
enum { PATH_ROWS = sizeof pathRows / sizeof pathRows[0] };

// splitmix64, as side_inputs.cpp has it.
struct Generator {
    unsigned long long state;
    double Unit()
    {
        unsigned long long z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (double)(z >> 11) * 0x1p-53;
    }
    double LogUniform(double lo, double hi) { return lo * pow(hi / lo, Unit()); }
    double Sign() { return Unit() < 0.5 ? -1 : 1; }
};

MathParts pathZ[PATH_ROWS][INPUTS], pathW[PATH_ROWS][INPUTS];

void MakePathInputs(int row)
{
    const PathRow& p = pathRows[row];
    Generator g{0x9a7b0000u + (unsigned long long)row};
    for (int i = 0; i < INPUTS; i++) {
        MathParts z;
        if (p.shape == RING) {
            double r = g.LogUniform(p.lo, p.hi), t = M_PI * (p.from + (p.to - p.from) * g.Unit());
            z = {p.centre + r * cos(t), r * sin(t)};
        } else if (p.shape == PARTS && p.fn == MATH_TAN) {
            z = {4 * g.Unit() - 2, g.Sign() * g.LogUniform(p.lo, p.hi)};
        } else if (p.shape == PARTS && p.fn == MATH_GAMMA) {
            z = {0.5 + 2.5 * g.Unit(), g.Sign() * g.LogUniform(p.lo, p.hi)};
        } else if (p.shape == PARTS) {
            z = {g.Sign() * g.LogUniform(p.lo, p.hi), 4 * g.Unit() - 2};
        }
        MathParts w = {0.5, 0.5};
        if (p.shape == TURN) {
            z = {p.lo + (p.hi - p.lo) * g.Unit(), 0};
            double k = floor(20 * g.Unit());
            w = {0, (k + 0.5) * M_PI / log(z.re)};
        } else if (p.shape == HUGE) {
            z = {1 + g.Unit(), 0};
            w = {0, g.Sign() * g.LogUniform(p.lo, p.hi)};
        } else if (p.shape == POLE) {
            double n = 1 + floor(20 * g.Unit()), r = g.LogUniform(p.lo, p.hi), t = M_PI * (2 * g.Unit() - 1);
            z = {-n + r * cos(t), r * sin(t)};
        } else if (p.shape == LARGE) {
            z = {p.lo + (p.hi - p.lo) * g.Unit(), g.Sign() * (0.5 + 4.5 * g.Unit())};
        }
        if (p.fn == MATH_MUL || p.fn == MATH_DIV) {
            double r = g.LogUniform(p.lo, p.hi), t = M_PI * (2 * g.Unit() - 1);
            w = {r * cos(t), r * sin(t)};
        }
        pathZ[row][i] = z;
        pathW[row][i] = w;
    }
}

MathContext functionContexts[2][FUNCTION_ROWS], pathContexts[2][PATH_ROWS];

}  // namespace

void AddMathRows()
{
    int first[MATH_FUNCTIONS];  // each function's first ordinary row
    for (int f = 0; f < MATH_FUNCTIONS; f++)
        first[f] = -1;
    for (int r = 0; r < FUNCTION_ROWS; r++) {
        const FunctionRow& entry = functionRows[r];
        const Operands& in = OperandsOf(entry.kind);
        Row* row = AddRow(GROUP_FUNCTIONS, entry.key, entry.name, in.label, NOTE_NONE);
        for (int s = 0; s < 2; s++) {
            functionContexts[s][r] = {sides[s].math[entry.fn], in.z, in.w};
            row->loop[s] = MathLoop;
            row->context[s] = &functionContexts[s][r];
        }
        if (first[entry.fn] < 0)
            first[entry.fn] = row->index;
    }
    for (int r = 0; r < PATH_ROWS; r++) {
        const PathRow& entry = pathRows[r];
        MakePathInputs(r);
        Row* row = AddRow(GROUP_PATHS, entry.key, entry.name, entry.label, NOTE_NONE);
        for (int s = 0; s < 2; s++) {
            pathContexts[s][r] = {sides[s].math[entry.fn], pathZ[r], pathW[r]};
            row->loop[s] = MathLoop;
            row->context[s] = &pathContexts[s][r];
        }
        row->ordinary = first[entry.fn];
    }
}
