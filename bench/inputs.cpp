// inputs.cpp: the benchmark arguments (see inputs.h).
#include "inputs.h"

#include <math.h>
#include <stdint.h>

namespace {

// splitmix64: tiny, and the same sequence everywhere.
struct Generator {
    uint64_t state;
    double Unit()  // [0, 1)
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (double)(z >> 11) * 0x1p-53;
    }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
};

// Not integral and not within 1/64 of zero, so no input strays onto an axis,
// into the integer case of Gamma or into a region where a formula is
// evaluated carefully (the sets below skip the rest): every input of a set
// takes the same path.
double Off(Generator& g, double lo, double hi)
{
    for (;;) {
        double x = g.Between(lo, hi);
        if (x != floor(x) && fabs(x) >= 1.0 / 64)
            return x;
    }
}

// Where the power takes its careful phase: c arg z within 2^-9 of itself of a
// nonzero multiple of pi/2 (complexmath/exp_log.cpp); with a margin for the
// powers Gamma takes of values near z.
bool PhaseNearQuarterTurn(Complex z, double c, double margin)
{
    double phi = atan2(z.im, z.re) * c;
    double k = nearbyint(phi * 0.63661977236758134);
    return k != 0 && fabs(phi - k * 1.5707963267948966) < margin * 0x1p-9 * fabs(phi);
}

// Where the complex power tests its plain result further (complexmath/
// exp_log.cpp, power_doubtful): where a bound on its error, in ulps of the
// worse part, may pass 2^10; here with the bound taken margin times.
bool PowerDoubtful(Complex z, Complex w, double margin)
{
    double lr = log(hypot(z.re, z.im)), t = atan2(z.im, z.re);
    double x = w.re * lr - w.im * t, y = w.re * t + w.im * lr;
    double g = margin * (4.01 * (fabs(x) + fabs(y)) + 2 * (fabs(w.re) + fabs(w.im)));
    double d = fabs(y - nearbyint(y * M_2_PI) * M_PI_2);
    return g * (1 + 0.897 * d) > 1011 * 0.897 * d;
}

// Where the logarithm takes the careful log|z|: |z|^2 within 2^-9 of 1.
bool NearUnitCircle(Complex z, double margin) { return fabs(z.re * z.re + z.im * z.im - 1) < margin * 0x1p-9; }

// Gamma's Windschitl form at v (Re v >= 0.5) takes v^6, and the logarithm of
// about v / e (its power to the exponent v).
bool GammaCareful(Complex v) { return PhaseNearQuarterTurn(v, 6, 4) || NearUnitCircle({v.re / M_E, v.im / M_E}, 16); }

// Where Gamma's reflection takes its careful sin(pi z) (complexmath/gamma.cpp):
// |Re z| at least 2^8 times the distance to the nearest integer; here 2^7.
bool GammaNearPole(Complex z)
{
    double r = z.re - nearbyint(z.re);
    return z.re * z.re >= 0x1p14 * (r * r + z.im * z.im);
}

// Where atan's (atanh's) quotient has |q|^2 within 2^-5 of 1, |4 im| < 2^-5
// |1 + iz|^2 (|4 re| < 2^-5 |1 - z|^2): bands along the axes, wider as |z|
// grows, where those formulas take their careful log|q|.
bool QuotientNearOne(Complex z)
{
    double x = z.re, y = z.im;
    return fabs(y) * 0x1p7 < (1 - y) * (1 - y) + x * x || fabs(x) * 0x1p7 < (1 - x) * (1 - x) + y * y;
}

// Where the arccosine's real part may lie below 1/8, where it takes its
// careful step (complexmath/inverse.cpp): within Re z > 0.99, |Im z| < 0.126 Re z.
bool AcosSmallReal(Complex z) { return z.re > 0.99 && fabs(z.im) < 0.126 * z.re; }

double Decimal(Generator& g)
{
    double x = g.Between(1, 10) * pow(10, floor(g.Between(-6, 8)));
    return g.Unit() < 0.5 ? -x : x;
}

InputSet Make(InputKind kind)
{
    Generator g{0x5eed0000u + (uint64_t)kind};
    InputSet set{};
    for (int i = 0; i < INPUT_COUNT; i++) {
        Complex z{}, w{};
        switch (kind) {
        case InputKind::Plane:
            set.label = "|re|,|im|<=4";
            do
                z = {Off(g, -4, 4), Off(g, -4, 4)};
            while (NearUnitCircle(z, 1) || QuotientNearOne(z) || AcosSmallReal(z));
            break;
        case InputKind::PowComplex:
            set.label = "z plane, w |re|,|im|<=2";
            do {
                z = {Off(g, -4, 4), Off(g, -4, 4)};
                w = {Off(g, -2, 2), Off(g, -2, 2)};
            } while (PowerDoubtful(z, w, 2));
            break;
        case InputKind::PowReal:
            set.label = "z plane, w real |c|<=3";
            do {
                z = {Off(g, -4, 4), Off(g, -4, 4)};
                w = {Off(g, -3, 3), 0};
            } while (PhaseNearQuarterTurn(z, w.re, 1));
            break;
        case InputKind::GammaRight:
            set.label = "0.5<=re<=8, |im|<=6";
            do
                z = {g.Between(0.5, 8), Off(g, -6, 6)};
            while (GammaCareful(z));
            break;
        case InputKind::GammaLeft:
            set.label = "-6<=re<0.5, |im|<=6";
            do
                z = {g.Between(-6, 0.5), Off(g, -6, 6)};
            while (GammaCareful({1 - z.re, -z.im}) || GammaNearPole(z));  // reflected
            break;
        case InputKind::GammaRealRight:
            set.label = "real 0.5<=x<=20";
            z = {Off(g, 0.5, 20), 0};
            break;
        case InputKind::GammaRealLeft:
            set.label = "real -8<=x<0.5";
            do
                z = {Off(g, -8, 0.5), 0};
            while (GammaNearPole(z));
            break;
        case InputKind::Text:
            set.label = "+-[1,10)x10^(-6..7)";
            z = {Decimal(g), Decimal(g)};
            break;
        }
        set.z.push_back(z);
        set.w.push_back(w);
    }
    return set;
}

}  // namespace

const InputSet& Inputs(InputKind kind)
{
    static const InputSet sets[] = {
        Make(InputKind::Plane),          Make(InputKind::PowComplex),
        Make(InputKind::PowReal),        Make(InputKind::GammaRight),
        Make(InputKind::GammaLeft),      Make(InputKind::GammaRealRight),
        Make(InputKind::GammaRealLeft),  Make(InputKind::Text),
    };
    return sets[(int)kind];
}
