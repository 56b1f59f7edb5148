// Inverse circular and hyperbolic functions, by table: the values at (1, 1),
// on the branch cuts, at the branch points and at the singular points.
#include <cmath>

#include <gtest/gtest.h>

#include "complexmath/complexmath.h"
#include "cx_cases.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// The script's arccosine, pi/2 - asin z by the difference rule; its exact
// zeros at 1 and 2 hold only if cx_asin gives pi/2 to the last bit there.
Complex acos_of_asin(Complex z)
{
    Complex a = cx_asin(z);
    return {kHalfPi - a.re, 0 - a.im};
}

const Case kCases[] = {
    CX(cx_asin, {1, 1}, about(0.666239432493, 12), about(1.06127506191, 12)),
    CX(acos_of_asin, {1, 1}, about(0.904556894302, 12), about(-1.06127506191, 12)),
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
    CX(acos_of_asin, {2, 0.0}, kPosZero, about(1.31695789692, 12)),
    CX(acos_of_asin, {2, -0.0}, kPosZero, about(1.31695789692, 12)),
    CX(acos_of_asin, {-2, 0.0}, near(kPi, 1e-15), about(-1.31695789692, 12)),
    CX(acos_of_asin, {-2, -0.0}, near(kPi, 1e-15), about(-1.31695789692, 12)),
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
    CX(acos_of_asin, {1, 0.0}, kPosZero, kPosZero),
    CX(acos_of_asin, {1, -0.0}, kPosZero, kPosZero),
    CX(acos_of_asin, {-1, 0.0}, near(kPi, 1e-15), kPosZero),
    CX(acos_of_asin, {-1, -0.0}, near(kPi, 1e-15), kPosZero),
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
    CX(acos_of_asin, {0.0, 0.0}, near(kHalfPi, 1e-15), kPosZero),
    CX(acos_of_asin, {0.0, -0.0}, near(kHalfPi, 1e-15), kPosZero),
    CX(acos_of_asin, {-0.0, 0.0}, near(kHalfPi, 1e-15), kPosZero),
    CX(acos_of_asin, {-0.0, -0.0}, near(kHalfPi, 1e-15), kPosZero),
};

using Inverse = CxCase;

TEST_P(Inverse, GivesExpectedParts) { CheckCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, Inverse, testing::ValuesIn(kCases), CaseName);

}  // namespace
