// Logarithms, exponential, power and square root, by table.
#include <cmath>

#include <gtest/gtest.h>

#include "complexmath/complexmath.h"
#include "cx_cases.h"

namespace {

constexpr double kInf = INFINITY;
constexpr double kPi = 3.141592653589793;

const Case kCases[] = {
    // The logarithm follows the sign of a zero imaginary part.
    CX(cx_log, {-1, 0.0}, kPosZero, exact(kPi)),
    CX(cx_log, {-1, -0.0}, kPosZero, exact(-kPi)),
    CX(cx_log, {0, 0}, kNegInf, kPosZero),
    CX(cx_log, {3, 4}, about(1.6094379, 8), about(0.9272952, 7)),

    // The common logarithm is a full quotient by ln 10 + 0i: at 0, -inf * 0 is NaN.
    CX(cx_log10, {1, 0}, kPosZero, kPosZero),
    CX(cx_log10, {-1, 0}, kPosZero, about(1.3643764, 8)),
    CX(cx_log10, {0, 0}, kNegInf, kNaN),

    CX(cx_exp, {1, 0}, near(2.718281828459045, 1e-15), kPosZero),
    CX(cx_exp, {0, kPi}, near(-1, 1e-15), about(1.2246468e-16, 8)),  // residue kept
    CX(cx_exp, {kInf, 0}, kPosInf, kNaN),
    CX(cx_exp, {-kInf, 1}, kPosZero, kPosZero),

    // Negative real base, 2c integral: exact quarter turns, every zero +0.
    CX(cx_pow, {-4, 0}, {0.5, 0}, kPosZero, exact(2)),
    CX(cx_pow, {-4, 0}, {1.5, 0}, kPosZero, exact(-8)),
    CX(cx_pow, {-4, 0}, {2, 0}, exact(16), kPosZero),
    CX(cx_pow, {-4, 0}, {-0.5, 0}, kPosZero, exact(-0.5)),
    CX(cx_pow, {-4, 0}, {-1.5, 0}, kPosZero, exact(0.125)),
    CX(cx_pow, {-2, 0}, {-3, 0}, exact(-0.125), kPosZero),  // 2c = -6 turns by 2

    // Imaginary base, c integral: the signed power b^c, turned by c quarters.
    CX(cx_pow, {0, 2}, {3, 0}, kPosZero, exact(-8)),
    CX(cx_pow, {0, -2}, {2, 0}, exact(-4), kPosZero),
    CX(cx_pow, {0, 2}, {-1, 0}, kPosZero, exact(-0.5)),
    CX(cx_pow, {0, 4}, {0.5, 0}, about(1.4142136, 8), about(1.4142136, 8)),  // polar

    // 2c not integral: the polar form, which does see the sign of a zero.
    CX(cx_pow, {-8, 0.0}, {0.3333333333333333, 0}, about(1, 8), about(1.7320508, 8)),
    CX(cx_pow, {-8, -0.0}, {0.3333333333333333, 0}, about(1, 8), about(-1.7320508, 8)),

    CX(cx_pow, {2, 0}, {3, 0}, exact(8), kPosZero),
    CX(cx_pow, {1, 1}, {2, 0}, about(1.2246e-16, 5), near(2.0000000000000004, 1e-15)),
    CX(cx_pow, {0, 0}, {0, 0}, exact(1), kPosZero),
    CX(cx_pow, {0, 0}, {2, 0}, kPosZero, kPosZero),
    CX(cx_pow, {0, 0}, {-1, 0}, kPosInf, kPosZero),
    CX(cx_pow, {0, 1}, {0, 1}, about(0.2078796, 7), kPosZero),  // exp(-pi/2)

    // A real part of -0 is not a positive real: polar form with theta = pi.
    CX(cx_pow, {-0.0, 0}, {2, 0}, kPosZero, kNegZero),
    CX(cx_pow, {-0.0, 0}, {-1, 0}, kNegInf, kNegInf),

    // A NaN imaginary part of the exponent is not zero: the complex rule.
    CX(cx_pow, {2, 0}, {1, NAN}, kNaN, kNaN),
    // A NaN imaginary part of the base is not zero: the imaginary-base rule.
    CX(cx_pow, {0, NAN}, {0, 0}, exact(1), kPosZero),

    // Quarter-turn index beyond the 32-bit range: exact residue mod 4.
    CX(cx_pow, {-1, 0}, {1073741824.5, 0}, kPosZero, exact(1)),    // 2c = 2^31 + 1
    CX(cx_pow, {-1, 0}, {-1073741824.5, 0}, kPosZero, exact(-1)),  // 2c = -2^31 - 1
    CX(cx_pow, {-1, 0}, {-1073741824, 0}, exact(1), kPosZero),     // 2c = -2^31
    CX(cx_pow, {0, 1}, {2147483651.0, 0}, kPosZero, exact(-1)),    // c = 2^31 + 3
    CX(cx_pow, {0, 1}, {-2147483649.0, 0}, kPosZero, exact(-1)),   // c = -2^31 - 1
    CX(cx_pow, {0, 1}, {-2147483650.0, 0}, exact(-1), kPosZero),   // residue -2: k = 2
    CX(cx_pow, {0, 1}, {-2147483651.0, 0}, kPosZero, exact(1)),    // residue -3: k = 1
    CX(cx_pow, {0, -1}, {1e300, 0}, exact(1), kPosZero),
    // An infinite 2c or c turns by nothing.
    CX(cx_pow, {-2, 0}, {kInf, 0}, kPosInf, kPosZero),
    CX(cx_pow, {-0.5, 0}, {kInf, 0}, kPosZero, kPosZero),
    CX(cx_pow, {-1, 0}, {-kInf, 0}, exact(1), kPosZero),
    CX(cx_pow, {0, 2}, {kInf, 0}, kPosInf, kPosZero),

    // The square root of a negative real is exact, whatever the sign of its zero.
    CX(cx_sqrt, {-4, 0.0}, kPosZero, exact(2)),
    CX(cx_sqrt, {-4, -0.0}, kPosZero, exact(2)),
    CX(cx_sqrt, {4, 0}, exact(2), kPosZero),
    CX(cx_sqrt, {3, 4}, near(2, 1e-15), near(1, 1e-15)),
    CX(cx_sqrt, {0, 0}, kPosZero, kPosZero),

    // Once plainly wrong, now the true values: the squared modulus carried
    // past the double range, and log|z| near z = 1 from the exact |z|^2 - 1.
    CX(cx_log, {1e-200, 0}, about(-460.51701859881, 14), kPosZero),
    CX(cx_log, {1e200, 1e200}, about(460.86359218909, 14), about(0.78539816339745, 14)),
    CX(cx_log, {0.99999999999999778, -1.1e-8}, about(-2.1599460492503e-15, 14), about(-1.1e-8, 14)),
    CX(cx_log10, {0.99999999999999778, -1.1e-8}, about(-9.3805265039814e-16, 14),
       about(-4.7772393009358e-9, 14)),
    CX(cx_sqrt, {1e-300, 1e-300}, about(1.0986841134678e-150, 14), about(4.5508986056223e-151, 14)),
    CX(cx_sqrt, {1e300, 1e300}, about(1.0986841134678e+150, 14), about(4.5508986056223e+149, 14)),
    CX(cx_pow, {1e-300, 0}, {0.5, 1}, about(9.305603952199e-151, 13), about(3.6613843126361e-151, 13)),
};

using ExpLogPow = CxCase;

TEST_P(ExpLogPow, GivesExpectedParts) { CheckCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, ExpLogPow, testing::ValuesIn(kCases), CaseName);

}  // namespace
