// side_inputs.cpp: the operands of side_by_side.h, from a fixed-seed
// generator and integer and double arithmetic alone (no libm: the Windows
// harness links none), so every build times the same values.
//
//   MakeOperands();
//   const Operands& in = OperandsOf(PLANE);   // in.z[i], in.w[i], i < INPUTS
#include "side_by_side.h"

namespace {

// splitmix64: tiny, and the same sequence everywhere.
struct Generator {
    unsigned long long state;
    double Unit()  // [0, 1)
    {
        unsigned long long z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        unsigned long long top = z >> 11;  // 53 bits, converted in two exact halves
        return ((double)(unsigned)(top >> 32) * 4294967296.0 + (double)(unsigned)top) * 0x1p-53;
    }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    double Sign() { return Unit() < 0.5 ? -1.0 : 1.0; }
    // +-[lo, hi]
    double Signed(double lo, double hi) { return Sign() * Between(lo, hi); }
};

bool Integral(double x) { return x == (double)(int)x; }  // |x| < 2^31 here

// Not integral and not within 1/64 of zero, so that no input lies in the
// integer case of Gamma or in a region a formula evaluates carefully: every
// input of a set takes the same path.
double Off(Generator& g, double lo, double hi)
{
    for (;;) {
        double x = g.Between(lo, hi);
        if (!Integral(x) && (x >= 1.0 / 64 || x <= -1.0 / 64))
            return x;
    }
}

double Decimal(Generator& g)
{
    int e = (int)g.Between(0, 14) - 6;  // -6 to 7, each alike
    double scale = 1;
    for (int k = 0; k < (e < 0 ? -e : e); k++)
        scale *= 10;
    double m = g.Between(1, 10);
    return g.Sign() * (e < 0 ? m / scale : m * scale);
}

Operands operands[OPERAND_KINDS];

void Make(OperandKind kind)
{
    Generator g{0x51de0000u + (unsigned long long)kind};
    Operands& set = operands[kind];
    static const char* const labels[OPERAND_KINDS] = {
        "parts +-0.5..4",        "z plane, w +-0.5..2", "z plane, w real +-0.5..3",
        "0.5<=re<=8, |im|<=6",   "-6<=re<0.5, |im|<=6", "real 0.5<=x<=20",
        "real -8<=x<0.5",        "+-[1,10)x10^(-6..7)", "real +-0.5..4",
        "a part cancels to 2^-30",   "a numerator cancels to 2^-30", "parts +-0.5..4 x 1e200",
        "real z, real w",
    };
    set.label = labels[kind];
    for (int i = 0; i < INPUTS; i++) {
        Complex z = {g.Signed(0.5, 4), g.Signed(0.5, 4)}, w = {g.Signed(0.5, 4), g.Signed(0.5, 4)};
        switch (kind) {
        case PLANE: break;
        case POW_COMPLEX: w = {g.Signed(0.5, 2), g.Signed(0.5, 2)}; break;
        case POW_REAL: w = {g.Signed(0.5, 3), 0}; break;
        case GAMMA_RIGHT: z = {g.Between(0.5, 8), Off(g, -6, 6)}; break;
        case GAMMA_LEFT: z = {g.Between(-6, 0.5), Off(g, -6, 6)}; break;
        case GAMMA_REAL_RIGHT: z = {Off(g, 0.5, 20), 0}; break;
        case GAMMA_REAL_LEFT: z = {Off(g, -8, 0.5), 0}; break;
        case TEXT: z = {Decimal(g), Decimal(g)}; break;
        case REAL: z = {g.Signed(0.5, 4), 0}; break;
        case MUL_CANCEL:
        case DIV_CANCEL: {
            // d such that ac - bd (ad + bc) or ac + bd (bc - ad) keeps about 2^-30 of ac (ad, bc)
            double a = z.re, b = z.im, c = w.re, eta = g.Signed(1, 2) * 0x1p-30;
            w.im = CancellingIm(kind == MUL_CANCEL, i % 2 == 0, a, b, c) * (1 + eta);
            break;
        }
        case BEYOND:
            z = {z.re * 1e200, z.im * 1e200};
            w = {w.re * 1e200, w.im * 1e200};
            break;
        case REALS:
            z.im = 0;
            w.im = 0;
            break;
        case OPERAND_KINDS: break;
        }
        set.z[i] = z;
        set.w[i] = w;
    }
}

}  // namespace

void MakeOperands()
{
    for (int k = 0; k < OPERAND_KINDS; k++)
        Make((OperandKind)k);
}

const Operands& OperandsOf(OperandKind kind) { return operands[kind]; }
