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
    // Once infinite or NaN, now the true values: the squares of the quotient
    // and the doubled difference 2 (e^z - e^-z) carried past the range. The
    // tangent at 0.5 + 400i is i to 1.7e-348, which rounds to +0.
    CX(cx_tan, {0.5, 400}, kPosZero, exact(1)),
    CX(cx_tanh, {400, 0.5}, exact(1), kPosZero),
    CX(cx_tanh, {709, 1}, exact(1), kTiny),
    CX(cx_sinh, {709.5, 1}, about(3.6605111637274e+307, 14), about(5.7009083625746e+307, 14)),
    CX(cx_cosh, {-709.5, 2}, about(-2.8193663517372e+307, 14), about(-6.160427867684e+307, 13)),
    // e^x - e^-x cancels for small x: there it is 2 sinh x.
    CX(cx_sinh, {1e-20, 0}, about(1e-20, 14), kPosZero),
    CX(cx_sinh, {1e-10, 3.141592653589793}, about(-1e-10, 14), about(1.2246467991474e-16, 14)),
    CX(cx_cosh, {1e-10, 1.5707963267948966}, about(6.1232339957368e-17, 14), about(1e-10, 14)),
    CX(cx_tanh, {1e-20, 1e-20}, about(1e-20, 14), about(1e-20, 14)),
};

using CircularHyperbolic = CxCase;

TEST_P(CircularHyperbolic, GivesExpectedParts) { CheckCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, CircularHyperbolic, testing::ValuesIn(kCases), CaseName);

}  // namespace
