// side_math.cpp: the rows of the side-by-side benchmark that call each
// build's cx_ functions directly (Linux only: the DLL's math is timed only
// through its script calls, and its real functions under Wine are Wine's):
// every cx_ function on the ordinary operands, then the functions on inputs
// that take their wide or careful paths. Beside each row, where there is one,
// the C library's counterpart (clib_calls.c: glibc's csin, cpow, ...) and the
// floor: the real-function calls now's formula makes on the row's inputs,
// recorded from the library's own sources (traced_math.cpp) and replayed
// through the same libm, independent of each other, with nothing around
// them.
//
//   AddMathRows();   // when both sides have a math library (sides[s].math)
#include <math.h>

#include <vector>

#include "complexmath/libm.h"
#include "side_by_side.h"
#include "trace.h"

extern "C" {
#define CLIB(name) void clib_##name(const MathParts* z, const MathParts* w, MathParts* r);
CLIB(clog) CLIB(clog10) CLIB(cexp) CLIB(csqrt) CLIB(csin) CLIB(ccos) CLIB(ctan) CLIB(casin)
CLIB(cacos) CLIB(catan) CLIB(csinh) CLIB(ccosh) CLIB(ctanh) CLIB(casinh) CLIB(cacosh) CLIB(catanh)
CLIB(cproj) CLIB(cpow) CLIB(cabs) CLIB(carg) CLIB(tgamma)
#undef CLIB
}

namespace {

// Registers benchmark rows that call both builds' math functions straight through function
// pointers. AddMathRows pairs each table entry with one context per side, and MathLoop later
// receives that context as an untyped pointer and runs the call. Both sides of a row share the
// same loop and the same operand arrays, so only the called function differs. The operands must be
// made and both sides' math tables set before AddMathRows runs, since it reads the labels and the
// pointers at once.
struct MathContext {
    MathCall call;
    const MathParts* z;
    const MathParts* w;
};

// Passes z, w and a result slot to every function, however many operands it uses, so one loop
// serves all rows. The fold reads all 16 bytes of r, so a call has to fill both parts or
// indeterminate bytes would reach the sink.
void MathLoop(const void* context, unsigned long calls)
{
    const MathContext* m = (const MathContext*)context;
    MathCall call = m->call;
    // The sink is kept in a local because an opaque call could change the global, which would
    // force a load and a store around each call.
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        // The mask wraps the index: call 255 uses pair 255, call 256 pair 0 again. Only the low
        // bits matter, so narrowing i loses nothing.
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

// Order matters where a function is listed more than once: the path rows are tied to its first
// entry, so cx_pow's wide row refers to cx.pow, not cx.pow.real.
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
// size log-uniform over [lo, hi) (or the parts' magnitudes, for PARTS: the
// growing part of exp, sinh, cosh, tanh and Gamma is the real one, of sin,
// cos and tan the imaginary one, the other part uniform in [-2, 2)), the
// angle within [from, to) half turns. The exponent w of cx_pow is wre + wim i.
// For CANCEL, parts of z and w within +-[0.5, 4], w's imaginary part such
// that a part of z w (or of z / w's numerator) keeps 2^-lo .. 2^-hi of its
// first product. For the careful complex power, TURN: z real within [lo,
// hi), w = (k + 1/2) pi / log z i, a part of the result near zero; HUGE: z
// real within [1, 2), w imaginary, |w| log-uniform over [lo, hi). For
// Gamma's careful forms, POLE: z = -n + size e^(i theta), n within 1 .. 20,
// size log-uniform over [lo, hi); LARGE: real part within [lo, hi),
// imaginary part within +-[0.5, 5). Each row's inputs come from a seed of
// its key.
enum Shape { RING, PARTS, CANCEL, TURN, HUGE, POLE, LARGE };

struct PathRow {
    const char* key;
    const char* name;
    MathFunction fn;
    const char* label;
    Shape shape;
    double centre, lo, hi, from, to;
    double wre = 0.5, wim = 0.5;
    double centreIm = 0;
};

// Squaring leaves double's range at either end: 1e400 is above the maximum near 1.8e308, and
// 1e-400 rounds to zero.
constexpr double big = 1e200, tiny = 1e-200;

const PathRow pathRows[] = {
    {"path.abs.big", "cx_abs, wide", MATH_ABS, "|z| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.abs.tiny", "cx_abs, wide", MATH_ABS, "|z| 1e-200..1e-199", RING, 0, tiny, 10 * tiny, -1, 1},
    {"path.log.big", "cx_log, wide", MATH_LOG, "|z| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.log.one", "cx_log, careful", MATH_LOG, "|z - 1| 1e-6..1e-4", RING, 1, 1e-6, 1e-4, -1, 1},
    {"path.log10.big", "cx_log10, wide", MATH_LOG10, "|z| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.log10.one", "cx_log10, careful", MATH_LOG10, "|z - 1| 1e-6..1e-4", RING, 1, 1e-6, 1e-4, -1, 1},
    {"path.exp.wide", "cx_exp, wide", MATH_EXP, "Re z 709.8..710.4", PARTS, 0, 709.8, 710.4, 0, 0},
    {"path.sqrt.tiny", "cx_sqrt, wide", MATH_SQRT, "|z| 1e-200..1e-199", RING, 0, tiny, 10 * tiny, -1, 1},
    {"path.sqrt.negative", "cx_sqrt, careful", MATH_SQRT, "arg z within 3e-6 of pi", RING, 0, 0.5, 4, 0.999999, 1},
    {"path.pow.big", "cx_pow, wide", MATH_POW, "|z| 1e200..1e201, w 0.5+0.5i", RING, 0, big, 10 * big, -1, 1},
    {"path.pow.circle", "cx_pow, careful", MATH_POW, "||z| - 1| < 1e-6, w 1000", RING, 0, 1 - 1e-6, 1 + 1e-6, -1,
     1, 1000, 0},
    {"path.pow.axis", "cx_pow, careful", MATH_POW, "arg z within 3e-6 of pi/2, w 2", RING, 0, 0.5, 4, 0.499999,
     0.500001, 2, 0},
    {"path.pow.turn", "cx_pow, careful", MATH_POW, "z 1.5..4, Im(w log z) near (k+1/2)pi", TURN, 0, 1.5, 4, 0, 0},
    {"path.pow.huge", "cx_pow, careful", MATH_POW, "z 1..2, w i 1e6..1e15", HUGE, 0, 1e6, 1e15, 0, 0},
    {"path.sin.wide", "cx_sin, wide", MATH_SIN, "|Im z| 710..711", PARTS, 0, 710, 711, 0, 0},
    {"path.cos.wide", "cx_cos, wide", MATH_COS, "|Im z| 710..711", PARTS, 0, 710, 711, 0, 0},
    {"path.tan.careful", "cx_tan, careful", MATH_TAN, "|Im z| 2.75..300", PARTS, 0, 2.75, 300, 0, 0},
    {"path.tan.band", "cx_tan, band", MATH_TAN, "|Im z| 2.75..4", PARTS, 0, 2.75, 4, 0, 0},
    {"path.tan.wide", "cx_tan, wide", MATH_TAN, "|Im z| 400..700", PARTS, 0, 400, 700, 0, 0},
    {"path.tan.decided", "cx_tan, decided", MATH_TAN, "|Im z| 1e3..1e300", PARTS, 0, 1e3, 1e300, 0, 0},
    {"path.sinh.wide", "cx_sinh, wide", MATH_SINH, "|Re z| 709.1..709.7", PARTS, 0, 709.1, 709.7, 0, 0},
    {"path.sinh.small", "cx_sinh, careful", MATH_SINH, "|Re z| 1e-6..1e-3", PARTS, 0, 1e-6, 1e-3, 0, 0},
    {"path.cosh.wide", "cx_cosh, wide", MATH_COSH, "|Re z| 709.1..709.7", PARTS, 0, 709.1, 709.7, 0, 0},
    {"path.cosh.small", "cx_cosh, careful", MATH_COSH, "|Re z| 1e-6..1e-3", PARTS, 0, 1e-6, 1e-3, 0, 0},
    {"path.tanh.careful", "cx_tanh, careful", MATH_TANH, "|Re z| 2.75..300", PARTS, 0, 2.75, 300, 0, 0},
    {"path.tanh.band", "cx_tanh, band", MATH_TANH, "|Re z| 2.75..4", PARTS, 0, 2.75, 4, 0, 0},
    {"path.tanh.wide", "cx_tanh, wide", MATH_TANH, "|Re z| 400..700", PARTS, 0, 400, 700, 0, 0},
    {"path.tanh.decided", "cx_tanh, decided", MATH_TANH, "|Re z| 1e3..1e300", PARTS, 0, 1e3, 1e300, 0, 0},
    {"path.tanh.small", "cx_tanh, careful", MATH_TANH, "|Re z| 1e-6..1e-3", PARTS, 0, 1e-6, 1e-3, 0, 0},
    {"path.asin.big", "cx_asin, wide", MATH_ASIN, "|z| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.asin.small", "cx_asin, careful", MATH_ASIN, "|z| 1e-6..1e-3", RING, 0, 1e-6, 1e-3, -1, 1},
    {"path.asin.one", "cx_asin, careful", MATH_ASIN, "|z - 1| 1e-12..1e-7", RING, 1, 1e-12, 1e-7, -1, 1},
    {"path.asin.upper", "cx_asin, careful", MATH_ASIN, "Im z > 0, |z| 1e3..1e6", RING, 0, 1e3, 1e6, 0.05, 0.95},
    {"path.asin.segment", "cx_asin, careful", MATH_ASIN, "|z - 0.5| 1e-12..1e-7", RING, 0.5, 1e-12, 1e-7, -1, 1},
    {"path.acos.one", "cx_acos, careful", MATH_ACOS, "|z - 1| 1e-8..1e-4", RING, 1, 1e-8, 1e-4, -1, 1},
    {"path.acos.wedge", "cx_acos, careful", MATH_ACOS, "|z| 1.01..8, |arg z| < 0.09", RING, 0, 1.01, 8, -0.03,
     0.03},
    {"path.acos.big", "cx_acos, wide", MATH_ACOS, "|z| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.atan.small", "cx_atan, careful", MATH_ATAN, "|z| 1e-6..1e-3", RING, 0, 1e-6, 1e-3, -1, 1},
    {"path.atan.big", "cx_atan, careful", MATH_ATAN, "|z| 1e17..1e18", RING, 0, 1e17, 1e18, -1, 1},
    {"path.atan.huge", "cx_atan, wide", MATH_ATAN, "|z| 1e260..1e261", RING, 0, 1e260, 1e261, -1, 1},
    {"path.atan.axis", "cx_atan, careful", MATH_ATAN, "|z - 3| 1e-6..1e-3", RING, 3, 1e-6, 1e-3, -1, 1},
    {"path.asinh.big", "cx_asinh, wide", MATH_ASINH, "|z| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.asinh.left", "cx_asinh, careful", MATH_ASINH, "Re z < 0, |z| 1e3..1e6", RING, 0, 1e3, 1e6, 0.55, 1.45},
    {"path.asinh.segment", "cx_asinh, careful", MATH_ASINH, "|z - 0.5i| 1e-12..1e-7", RING, 0, 1e-12, 1e-7, -1, 1,
     0.5, 0.5, 0.5},
    {"path.acosh.big", "cx_acosh, wide", MATH_ACOSH, "|z| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.acosh.one", "cx_acosh, careful", MATH_ACOSH, "|z - 1| 1e-10..1e-6", RING, 1, 1e-10, 1e-6, -1, 1},
    {"path.acosh.segment", "cx_acosh, careful", MATH_ACOSH, "|z - 0.5| 1e-12..1e-7", RING, 0.5, 1e-12, 1e-7, -1, 1},
    {"path.atanh.small", "cx_atanh, careful", MATH_ATANH, "|z| 1e-6..1e-3", RING, 0, 1e-6, 1e-3, -1, 1},
    {"path.atanh.big", "cx_atanh, careful", MATH_ATANH, "|z| 1e17..1e18", RING, 0, 1e17, 1e18, -1, 1},
    {"path.atanh.huge", "cx_atanh, wide", MATH_ATANH, "|z| 1e260..1e261", RING, 0, 1e260, 1e261, -1, 1},
    {"path.gamma.wide", "cx_gamma, wide", MATH_GAMMA, "re 0.5..3, |Im z| 100..200", PARTS, 0, 100, 200, 0, 0},
    {"path.gamma.pole", "cx_gamma, careful", MATH_GAMMA, "|z + n| 1e-12..1e-3, n 1..20", POLE, 0, 1e-12, 1e-3, 0, 0},
    {"path.gamma.large", "cx_gamma, careful", MATH_GAMMA, "re 20..160, |Im z| 0.5..5", LARGE, 0, 20, 160, 0, 0},
    {"path.mul.big", "cx_mul, wide", MATH_MUL, "|z|, |w| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.div.big", "cx_div, wide", MATH_DIV, "|z|, |w| 1e200..1e201", RING, 0, big, 10 * big, -1, 1},
    {"path.mul.cancel", "cx_mul, careful", MATH_MUL, "a part cancels to 2^-10..2^-50", CANCEL, 0, 10, 50, 0, 0},
    {"path.div.cancel", "cx_div, careful", MATH_DIV, "a part cancels to 2^-10..2^-50", CANCEL, 0, 10, 50, 0, 0},
    {"path.mul.band", "cx_mul, band", MATH_MUL, "a part cancels to 2^-9..2^-11", CANCEL, 0, 9, 12, 0, 0},
    {"path.div.band", "cx_div, band", MATH_DIV, "a part cancels to 2^-9..2^-11", CANCEL, 0, 9, 12, 0, 0},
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
        // The top 53 bits convert to double exactly, so the result lies in [0, 1) and its largest
        // value is 1 - 2^-53.
        return (double)(z >> 11) * 0x1p-53;
    }
    // Gives each decade equal weight; lo must be positive. For 1e-6 to 1e-4, a Unit of 0.5 yields
    // 1e-5, where a linear draw would put about nine tenths of the values in the top decade.
    double LogUniform(double lo, double hi) { return lo * pow(hi / lo, Unit()); }
    double Sign() { return Unit() < 0.5 ? -1 : 1; }
};

MathParts pathZ[PATH_ROWS][INPUTS], pathW[PATH_ROWS][INPUTS];

// FNV-1a of the key: a row's inputs stay the same when rows come and go.
unsigned long long Seed(const char* key)
{
    unsigned long long h = 0xcbf29ce484222325ull;
    for (; *key; key++)
        h = (h ^ (unsigned char)*key) * 0x100000001b3ull;
    return h;
}

void MakePathInputs(int row)
{
    const PathRow& p = pathRows[row];
    Generator g{Seed(p.key)};
    for (int i = 0; i < INPUTS; i++) {
        MathParts z = {0, 0};
        if (p.shape == CANCEL) {
            z = {g.Sign() * (0.5 + 3.5 * g.Unit()), g.Sign() * (0.5 + 3.5 * g.Unit())};
        } else if (p.shape == RING) {
            double r = g.LogUniform(p.lo, p.hi), t = M_PI * (p.from + (p.to - p.from) * g.Unit());
            z = {p.centre + r * cos(t), p.centreIm + r * sin(t)};
        } else if (p.shape == PARTS && (p.fn == MATH_SIN || p.fn == MATH_COS || p.fn == MATH_TAN)) {
            z = {4 * g.Unit() - 2, g.Sign() * g.LogUniform(p.lo, p.hi)};
        } else if (p.shape == PARTS && p.fn == MATH_GAMMA) {
            z = {0.5 + 2.5 * g.Unit(), g.Sign() * g.LogUniform(p.lo, p.hi)};
        } else if (p.shape == PARTS && p.fn == MATH_EXP) {
            z = {g.LogUniform(p.lo, p.hi), 4 * g.Unit() - 2};
        } else if (p.shape == PARTS) {
            z = {g.Sign() * g.LogUniform(p.lo, p.hi), 4 * g.Unit() - 2};
        }
        MathParts w = {p.wre, p.wim};
        if (p.shape == CANCEL) {
            double a = z.re, b = z.im, c = g.Sign() * (0.5 + 3.5 * g.Unit());
            double eta = g.Sign() * ldexp(1, -(int)(p.lo + (p.hi - p.lo) * g.Unit()));
            w = {c, CancellingIm(p.fn == MATH_MUL, i % 2 == 0, a, b, c) * (1 + eta)};
        } else if (p.shape == TURN) {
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
        } else if (p.fn == MATH_MUL || p.fn == MATH_DIV) {
            double r = g.LogUniform(p.lo, p.hi), t = M_PI * (2 * g.Unit() - 1);
            w = {r * cos(t), r * sin(t)};
        }
        pathZ[row][i] = z;
        pathW[row][i] = w;
    }
}

// The C library's counterpart of a function, where it has one.
MathCall Counterpart(MathFunction fn)
{
    switch (fn) {
    case MATH_LOG: return clib_clog;
    case MATH_LOG10: return clib_clog10;
    case MATH_EXP: return clib_cexp;
    case MATH_POW: return clib_cpow;
    case MATH_SQRT: return clib_csqrt;
    case MATH_SIN: return clib_csin;
    case MATH_COS: return clib_ccos;
    case MATH_TAN: return clib_ctan;
    case MATH_ASIN: return clib_casin;
    case MATH_ACOS: return clib_cacos;
    case MATH_ATAN: return clib_catan;
    case MATH_SINH: return clib_csinh;
    case MATH_COSH: return clib_ccosh;
    case MATH_TANH: return clib_ctanh;
    case MATH_ASINH: return clib_casinh;
    case MATH_ACOSH: return clib_cacosh;
    case MATH_ATANH: return clib_catanh;
    case MATH_PROJ: return clib_cproj;
    case MATH_ABS: return clib_cabs;
    case MATH_ARG: return clib_carg;
    default: return nullptr;  // the operators (their own rows), make, conj, re, im, polar, logbase, Gamma
    }
}

// The formula whose real-function calls are a function's floor.
bool FloorFormula(MathFunction fn, Formula* f)
{
    switch (fn) {
    case MATH_LOG: *f = Formula::Log; return true;
    case MATH_LOG10: *f = Formula::Log10; return true;
    case MATH_EXP: *f = Formula::Exp; return true;
    case MATH_POW: *f = Formula::Pow; return true;
    case MATH_SQRT: *f = Formula::Sqrt; return true;
    case MATH_SIN: *f = Formula::Sin; return true;
    case MATH_COS: *f = Formula::Cos; return true;
    case MATH_TAN: *f = Formula::Tan; return true;
    case MATH_ASIN: *f = Formula::Asin; return true;
    case MATH_ACOS: *f = Formula::Acos; return true;
    case MATH_ATAN: *f = Formula::Atan; return true;
    case MATH_SINH: *f = Formula::Sinh; return true;
    case MATH_COSH: *f = Formula::Cosh; return true;
    case MATH_TANH: *f = Formula::Tanh; return true;
    case MATH_ASINH: *f = Formula::Asinh; return true;
    case MATH_ACOSH: *f = Formula::Acosh; return true;
    case MATH_ATANH: *f = Formula::Atanh; return true;
    case MATH_GAMMA: *f = Formula::Gamma; return true;
    default: return false;
    }
}

// A floor: every input's recorded calls, input k's from first[k] to first[k + 1].
struct Floor {
    std::vector<RealCall> calls;
    unsigned first[INPUTS + 1];
    char names[160];  // the calls a call, for the table: "2 exp, 1 sin, 1 cos"
};

// The floor's calls a call, averaged over the inputs, in the order of Real.
void NameCalls(Floor* f)
{
    int count[(int)Real::Fmod + 1] = {};
    for (const RealCall& c : f->calls)
        count[(int)c.fn]++;
    size_t n = 0;
    f->names[0] = '\0';
    for (int k = 0; k <= (int)Real::Fmod; k++)
        if (count[k] && n < sizeof f->names)
            n += (size_t)snprintf(f->names + n, sizeof f->names - n, "%s%.3g %s", n ? ", " : "",
                                  (double)count[k] / (double)INPUTS, RealName((Real)k));
}

inline double Replay(const RealCall& c)
{
    switch (c.fn) {
    case Real::Sqrt: return libm::sqrt(c.x);
    case Real::Log: return libm::log(c.x);
    case Real::Exp: return libm::exp(c.x);
    case Real::Pow: return libm::pow(c.x, c.y);
    case Real::Atan2: return libm::atan2(c.x, c.y);
    case Real::Sin: return libm::sin(c.x);
    case Real::Cos: return libm::cos(c.x);
    case Real::Tan: return libm::tan(c.x);
    case Real::Sinh: return libm::sinh(c.x);
    case Real::Cosh: return libm::cosh(c.x);
    case Real::Tanh: return libm::tanh(c.x);
    case Real::Floor: return libm::floor(c.x);
    case Real::Fmod: return libm::fmod(c.x, c.y);
    }
    return 0;
}

void FloorLoop(const void* context, unsigned long calls)
{
    const Floor* f = (const Floor*)context;
    const RealCall* c = f->calls.data();
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        unsigned k = (unsigned)i & (INPUTS - 1);
        double sum = 0;
        for (unsigned j = f->first[k]; j < f->first[k + 1]; j++)
            sum += Replay(c[j]);
        sink = Fold(sink, &sum, sizeof sum);
    }
    sideSink = sink;
}

// The floor of fn on the inputs z, w; false where the formula makes no call.
bool MakeFloor(MathFunction fn, const MathParts* z, const MathParts* w, Floor* f)
{
    Formula formula;
    if (!FloorFormula(fn, &formula))
        return false;
    f->calls.clear();
    for (int k = 0; k < INPUTS; k++) {
        f->first[k] = (unsigned)f->calls.size();
        TraceFormula(formula, {z[k].re, z[k].im}, {w[k].re, w[k].im}, &f->calls);
    }
    f->first[INPUTS] = (unsigned)f->calls.size();
    NameCalls(f);
    return !f->calls.empty();
}

MathContext functionContexts[3][FUNCTION_ROWS], pathContexts[3][PATH_ROWS];
Floor functionFloors[FUNCTION_ROWS], pathFloors[PATH_ROWS];

// The row's peer and floor, where the function has them: Gamma's peer, the
// real tgamma, only on the real axis.
void AddPeerAndFloor(Row* row, MathFunction fn, OperandKind kind, MathContext* peer, Floor* floor)
{
    MathCall c = Counterpart(fn);
    if (fn == MATH_GAMMA && (kind == GAMMA_REAL_RIGHT || kind == GAMMA_REAL_LEFT))
        c = clib_tgamma;
    if (c) {
        peer->call = c;
        row->loop[PEER] = MathLoop;
        row->context[PEER] = peer;
    }
    if (MakeFloor(fn, peer->z, peer->w, floor)) {
        row->loop[FLOOR] = FloorLoop;
        row->context[FLOOR] = floor;
        row->floor = floor->names;
    }
}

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
        functionContexts[PEER][r] = {nullptr, in.z, in.w};
        AddPeerAndFloor(row, entry.fn, entry.kind, &functionContexts[PEER][r], &functionFloors[r]);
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
        pathContexts[PEER][r] = {nullptr, pathZ[r], pathW[r]};
        AddPeerAndFloor(row, entry.fn, PLANE, &pathContexts[PEER][r], &pathFloors[r]);
        row->ordinary = first[entry.fn];
    }
}
