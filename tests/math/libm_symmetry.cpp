// libm_symmetry.cpp: whether the C library the build calls has an odd sin
// and an even cos, bit for bit: the hyperbolic functions take the cos(-y)
// and sin(-y) of e^-z as cos y and -sin y (complexmath/circular.cpp), which
// gives the formula's bits only where sin(-y) == -sin y and cos(-y) == cos y.
// Built in every build, the DLL's too, where libm.h reaches msvcrt.dll's
// own functions, as the DLL does (run under Wine).
//
//   libm_symmetry      # "sin odd, cos even on N doubles", or the first failures, and status 1
//
// The doubles: every binade from the least subnormal to the largest double,
// 48 random mantissas each; multiples of pi/4 up to 2^20 of them, each with
// its neighbours a few ulps away (where an argument reduction works
// hardest); a uniform spread over +-1000; zeros, infinities and NaN.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "complexmath/libm.h"

namespace {

uint64_t Bits(double x)
{
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

double FromBits(uint64_t u)
{
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// splitmix64: the same values on every build.
uint64_t Next(uint64_t* state)
{
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The same double: bit for bit, or both NaN (a NaN's sign and payload are
// not a result of the formulas).
bool Same(double a, double b) { return Bits(a) == Bits(b) || (a != a && b != b); }

int checked, failures;

void Check(double x)
{
    checked++;
    double s = libm::sin(x), sm = libm::sin(-x), c = libm::cos(x), cm = libm::cos(-x);
    bool odd = Same(sm, -s), even = Same(cm, c);
    if (odd && even)
        return;
    if (++failures <= 10)
        std::printf("FAIL %a: sin %a, sin of its negation %a; cos %a, cos of its negation %a\n", x, s, sm, c, cm);
}

}  // namespace

int main()
{
    uint64_t state = 0x5117e7;
    for (uint64_t biased = 0; biased < 0x7ff; biased++)  // 0: the subnormals
        for (int k = 0; k < 48; k++)
            Check(FromBits(biased << 52 | (Next(&state) & 0xfffffffffffffull)));
    for (int k = 1; k <= 1 << 20; k++) {
        double m = k * 0.78539816339744831;
        for (int d = -3; d <= 3; d++)
            Check(FromBits(Bits(m) + d));
    }
    for (int k = 0; k < 200000; k++)
        Check(((double)(Next(&state) >> 11) * 0x1p-53 - 0.5) * 2000);
    const double specials[] = {0.0, __builtin_inf(), __builtin_nan(""), 0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp1023};
    for (double x : specials)
        Check(x);
    if (failures) {
        std::printf("%d of %d doubles: sin not odd or cos not even\n", failures, checked);
        return 1;
    }
    std::printf("sin odd, cos even on %d doubles\n", checked);
    return 0;
}
