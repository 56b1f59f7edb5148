// Circular and hyperbolic functions, by table.
#include <cmath>

#include <gtest/gtest.h>

#include "complexmath/complexmath.h"
#include "cx_cases.h"

namespace {

const Case kCases[] = {
    CX(cx_sin, {1, 1}, about(1.29845758142, 12), about(0.634963914785, 12)),
    CX(cx_cos, {1, 1}, about(0.833730025131, 12), about(-0.988897705763, 12)),
    CX(cx_tan, {1, 1}, about(0.27175258532, 12), about(1.08392332734, 12)),
    CX(cx_sinh, {1, 1}, about(0.634963914785, 12), about(1.29845758142, 12)),
    CX(cx_cosh, {1, 1}, about(0.833730025131, 12), about(0.988897705763, 12)),
    CX(cx_tanh, {1, 1}, about(1.08392332734, 12), about(0.27175258532, 12)),

    // Real arguments: tan and tanh give +0 whatever the sign of the zero.
    CX(cx_tan, {1, 0.0}, about(1.55740772465, 12), kPosZero),
    CX(cx_tan, {1, -0.0}, about(1.55740772465, 12), kPosZero),
    CX(cx_tanh, {1, 0.0}, about(0.761594155956, 12), kPosZero),
    CX(cx_tanh, {1, -0.0}, about(0.761594155956, 12), kPosZero),
    // cos negates the product sin x sinh y, so its zero has the opposite sign.
    CX(cx_cos, {1, 0.0}, about(0.540302305868, 12), kNegZero),
    CX(cx_cos, {1, -0.0}, about(0.540302305868, 12), kPosZero),
    CX(cx_cos, {0.0, 0.0}, exact(1), kNegZero),
    // A NaN imaginary part is not zero: no real shortcut.
    CX(cx_tan, {1, NAN}, kNaN, kNaN),
    CX(cx_tanh, {1, NAN}, kNaN, kNaN),

    CX(cx_sin, {0.0, 0.0}, kPosZero, kPosZero),
    CX(cx_tan, {0.0, 0.0}, kPosZero, kPosZero),
    CX(cx_sinh, {0.0, 0.0}, kPosZero, kPosZero),
    CX(cx_tanh, {0.0, 0.0}, kPosZero, kPosZero),
    CX(cx_cosh, {0.0, 0.0}, exact(1), kPosZero),
    CX(cx_cosh, {0.0, -0.0}, exact(1), kPosZero),
    CX(cx_cosh, {-0.0, 0.0}, exact(1), kPosZero),
    CX(cx_cosh, {-0.0, -0.0}, exact(1), kPosZero),
    // sinh is a difference of exponentials: the sign of a zero x is lost.
    CX(cx_sinh, {-0.0, 0.0}, kPosZero, kPosZero),

    // An overflowing exponential meets the zero parts: NaN in both parts.
    CX(cx_cosh, {800, 0.0}, kNaN, kNaN),
    CX(cx_cosh, {800, -0.0}, kNaN, kNaN),
    CX(cx_sinh, {800, 1}, kNaN, kNaN),
    CX(cx_sinh, {-800, 1}, kNaN, kNaN),
    // Intermediates are plain doubles: (cos x cosh y)^2 overflows here.
    CX(cx_tan, {0.5, 400}, kNaN, kNaN),
};

using CircularHyperbolic = CxCase;

TEST_P(CircularHyperbolic, GivesExpectedParts) { CheckCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, CircularHyperbolic, testing::ValuesIn(kCases), CaseName);

}  // namespace
