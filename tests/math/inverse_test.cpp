// Inverse circular and hyperbolic functions, by table: the values at (1, 1),
// on the branch cuts, at the branch points and at the singular points.
#include <cmath>

#include <gtest/gtest.h>

#include "complexmath/complexmath.h"
#include "cx_cases.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

const Case kCases[] = {
    CX(cx_asin, {1, 1}, about(0.666239432493, 12), about(1.06127506191, 12)),
    CX(cx_acos, {1, 1}, about(0.904556894302, 12), about(-1.06127506191, 12)),
    CX(cx_atan, {1, 1}, about(1.0172219679, 12), about(0.402359478109, 12)),
    CX(cx_asinh, {1, 1}, about(1.06127506191, 12), about(0.666239432493, 12)),
    CX(cx_acosh, {1, 1}, about(1.06127506191, 12), about(0.904556894302, 12)),
    CX(cx_atanh, {1, 1}, about(0.402359478109, 12), about(1.0172219679, 12)),

    // Inside the real domain, a residue where a zero would be exact.
    CX(cx_asin, {0.5, 0}, about(0.523598775598, 12), kTiny),
    CX(cx_acosh, {0.5, 0.0}, kTiny, about(1.0471975512, 12)),
    CX(cx_acosh, {0.5, -0.0}, kTiny, about(1.0471975512, 12)),

    // Branch cuts: the square roots turn negative reals by exact quarter
    // turns, so both signs of the zero land on the same side.
    CX(cx_asin, {2, 0.0}, about(1.57079632679, 12), about(-1.31695789692, 12)),
    CX(cx_asin, {2, -0.0}, about(1.57079632679, 12), about(-1.31695789692, 12)),
    CX(cx_asin, {-2, 0.0}, about(-1.57079632679, 12), about(1.31695789692, 12)),
    CX(cx_asin, {-2, -0.0}, about(-1.57079632679, 12), about(1.31695789692, 12)),
    CX(cx_acos, {2, 0.0}, kPosZero, about(1.31695789692, 12)),
    CX(cx_acos, {2, -0.0}, kPosZero, about(1.31695789692, 12)),
    CX(cx_acos, {-2, 0.0}, near(kPi, 1e-15), about(-1.31695789692, 12)),
    CX(cx_acos, {-2, -0.0}, near(kPi, 1e-15), about(-1.31695789692, 12)),
    CX(cx_atan, {0.0, 2}, about(1.57079632679, 12), about(0.549306144334, 12)),
    CX(cx_atan, {-0.0, 2}, about(1.57079632679, 12), about(0.549306144334, 12)),
    CX(cx_atan, {0.0, -2}, about(-1.57079632679, 12), about(-0.549306144334, 12)),
    CX(cx_atan, {-0.0, -2}, about(-1.57079632679, 12), about(-0.549306144334, 12)),
    CX(cx_atanh, {2, 0.0}, about(0.549306144334, 12), about(-1.57079632679, 12)),
    CX(cx_atanh, {2, -0.0}, about(0.549306144334, 12), about(-1.57079632679, 12)),
    CX(cx_atanh, {-2, 0.0}, about(-0.549306144334, 12), about(1.57079632679, 12)),
    CX(cx_atanh, {-2, -0.0}, about(-0.549306144334, 12), about(1.57079632679, 12)),
    CX(cx_asinh, {0.0, 2}, about(1.31695789692, 12), about(1.57079632679, 12)),
    CX(cx_asinh, {-0.0, 2}, about(1.31695789692, 12), about(1.57079632679, 12)),
    CX(cx_asinh, {0.0, -2}, about(-1.31695789692, 12), about(-1.57079632679, 12)),
    CX(cx_asinh, {-0.0, -2}, about(-1.31695789692, 12), about(-1.57079632679, 12)),
    CX(cx_acosh, {-2, 0.0}, about(1.31695789692, 12), near(kPi, 1e-15)),
    CX(cx_acosh, {-2, -0.0}, about(1.31695789692, 12), near(kPi, 1e-15)),

    // Branch points.
    CX(cx_asin, {1, 0.0}, near(kHalfPi, 1e-15), kPosZero),
    CX(cx_asin, {1, -0.0}, near(kHalfPi, 1e-15), kPosZero),
    CX(cx_asin, {-1, 0.0}, near(-kHalfPi, 1e-15), kNegZero),
    CX(cx_asin, {-1, -0.0}, near(-kHalfPi, 1e-15), kNegZero),
    CX(cx_acos, {1, 0.0}, kPosZero, kPosZero),
    CX(cx_acos, {1, -0.0}, kPosZero, kPosZero),
    CX(cx_acos, {-1, 0.0}, near(kPi, 1e-15), kPosZero),
    CX(cx_acos, {-1, -0.0}, near(kPi, 1e-15), kPosZero),
    CX(cx_acosh, {1, 0.0}, kPosZero, kPosZero),
    CX(cx_acosh, {1, -0.0}, kPosZero, kPosZero),
    CX(cx_acosh, {-1, 0.0}, kPosZero, near(kPi, 1e-15)),
    CX(cx_acosh, {-1, -0.0}, kPosZero, near(kPi, 1e-15)),
    CX(cx_acosh, {0.0, 0.0}, kPosZero, near(kHalfPi, 1e-15)),
    CX(cx_acosh, {0.0, -0.0}, kPosZero, near(kHalfPi, 1e-15)),
    CX(cx_acosh, {-0.0, 0.0}, kPosZero, near(kHalfPi, 1e-15)),
    CX(cx_acosh, {-0.0, -0.0}, kPosZero, near(kHalfPi, 1e-15)),

    // Singular points: 0/0 or log 0 inside.
    CX(cx_atan, {0.0, 1}, kNaN, kNaN),
    CX(cx_atan, {-0.0, 1}, kNaN, kNaN),
    CX(cx_atan, {0.0, -1}, kNaN, kNegInf),
    CX(cx_atan, {-0.0, -1}, kNaN, kNegInf),
    CX(cx_atanh, {1, 0.0}, kNaN, kNaN),
    CX(cx_atanh, {1, -0.0}, kNaN, kNaN),
    CX(cx_atanh, {-1, 0.0}, kNegInf, kNaN),
    CX(cx_atanh, {-1, -0.0}, kNegInf, kNaN),

    // Zero.
    CX(cx_asin, {0.0, 0.0}, kPosZero, kPosZero),
    CX(cx_atan, {0.0, 0.0}, kPosZero, kPosZero),
    CX(cx_asinh, {0.0, 0.0}, kPosZero, kPosZero),
    CX(cx_atanh, {0.0, 0.0}, kPosZero, kPosZero),
    CX(cx_acos, {0.0, 0.0}, near(kHalfPi, 1e-15), kPosZero),
    CX(cx_acos, {0.0, -0.0}, near(kHalfPi, 1e-15), kPosZero),
    CX(cx_acos, {-0.0, 0.0}, near(kHalfPi, 1e-15), kPosZero),
    CX(cx_acos, {-0.0, -0.0}, near(kHalfPi, 1e-15), kPosZero),

    // Once plainly wrong, now the true values. iz and sqrt(1 - z^2) cancel
    // for Im z > 0 (z and sqrt(z^2 + 1) for Re z < 0): there the reciprocal
    // of their difference.
    CX(cx_asin, {-5.6e49, 8.3e49}, about(-0.59354271307134, 14), about(115.82365027036, 14)),
    CX(cx_asin, {-871.65, 392.77}, about(-1.1474390464822, 14), about(7.5559628974774, 14)),
    CX(cx_acos, {850, 1000}, about(0.8663024057947, 13), about(-7.8727908448771, 14)),
    CX(cx_asinh, {-1e10, 1}, about(-23.7189981105, 12), about(1e-10, 14)),
    // Small z, and z near the branch points: the small logarithm of a unit
    // modulus, and 1 - z^2, from exact products.
    CX(cx_asin, {1e-20, 1e-20}, about(1e-20, 14), about(1e-20, 14)),
    CX(cx_asin, {0.999999999, 1e-12}, about(1.5707516054304, 14), about(2.2360677301706e-8, 14)),
    CX(cx_atan, {1e-20, 1e-20}, about(1e-20, 14), about(1e-20, 14)),
    CX(cx_atanh, {1e-20, -1e-20}, about(1e-20, 14), about(-1e-20, 14)),
    CX(cx_asinh, {1e-30, 0}, about(1e-30, 14), kPosZero),
    CX(cx_acosh, {1.0000000001, 1e-15}, about(1.4142136208853e-5, 14), about(7.0710675190689e-11, 14)),
    CX(cx_acosh, {1, 1e-300}, about(1e-150, 14), about(1e-150, 14)),
    // The arccosine's real part carries the constant's own 6.1e-17 below pi/2.
    CX(cx_acos, {1, 1e-20}, about(1e-10, 7), about(-1e-10, 14)),
    // Beyond 2^53 the quotient's imaginary part, and the sign of the result, are kept.
    CX(cx_atan, {1, 1e17}, near(kHalfPi, 1e-15), kTiny),
    CX(cx_atan, {-1, -1e17}, near(-kHalfPi, 1e-15), kTiny),
    CX(cx_atanh, {1e17, 1}, kTiny, near(kHalfPi, 1e-15)),
    CX(cx_atanh, {-1e17, -1}, kTiny, near(-kHalfPi, 1e-15)),
};

using Inverse = CxCase;

TEST_P(Inverse, GivesExpectedParts) { CheckCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, Inverse, testing::ValuesIn(kCases), CaseName);

}  // namespace
