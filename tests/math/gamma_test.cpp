// Projection and Gamma, by table.
#include <cmath>

#include <gtest/gtest.h>

#include "complexmath/complexmath.h"
#include "cx_cases.h"

namespace {

constexpr double kInf = INFINITY;

const Case kCases[] = {
    // Only a value with both parts infinite is projected.
    CX(cx_proj, {kInf, -kInf}, kPosInf, kPosZero),
    CX(cx_proj, {-kInf, kInf}, kPosInf, kPosZero),
    CX(cx_proj, {-kInf, -kInf}, kPosInf, kPosZero),
    CX(cx_proj, {kInf, 1}, kPosInf, exact(1)),
    CX(cx_proj, {NAN, kInf}, kNaN, kPosInf),
    CX(cx_proj, {-kInf, NAN}, kNegInf, kNaN),
    CX(cx_proj, {2, 3}, exact(2), exact(3)),

    // Positive integers: (a - 1)! by a running product; +inf from 170 up.
    CX(cx_gamma, {1, 0}, exact(1), kPosZero),
    CX(cx_gamma, {2, 0}, exact(1), kPosZero),
    CX(cx_gamma, {5, 0}, exact(24), kPosZero),
    CX(cx_gamma, {3, -0.0}, exact(2), kPosZero),
    CX(cx_gamma, {169, 0}, about(2.52607574497e302, 12), kPosZero),
    CX(cx_gamma, {170, 0}, kPosInf, kPosZero),
    CX(cx_gamma, {171, 0}, kPosInf, kPosZero),
    CX(cx_gamma, {kInf, 0}, kPosInf, kPosZero),

    // Poles: +inf at even, -inf at odd non-positive integers, always +0i.
    CX(cx_gamma, {0, 0}, kPosInf, kPosZero),
    CX(cx_gamma, {-2, 0}, kPosInf, kPosZero),
    CX(cx_gamma, {-2, -0.0}, kPosInf, kPosZero),
    CX(cx_gamma, {-1, 0}, kNegInf, kPosZero),
    CX(cx_gamma, {-3, 0}, kNegInf, kPosZero),
    // Parity at and beyond the 32-bit range; -inf counts as even.
    CX(cx_gamma, {-2147483647.0, 0}, kNegInf, kPosZero),
    CX(cx_gamma, {-2147483648.0, 0}, kPosInf, kPosZero),
    CX(cx_gamma, {-2147483649.0, 0}, kNegInf, kPosZero),
    CX(cx_gamma, {-2147483650.0, 0}, kPosInf, kPosZero),
    CX(cx_gamma, {-1e300, 0}, kPosInf, kPosZero),
    CX(cx_gamma, {-kInf, 0}, kPosInf, kPosZero),

    // Windschitl's approximation, used down to 0.5 (0.6 % above sqrt(pi) there).
    CX(cx_gamma, {0.5, 0}, about(1.7831931, 8), kPosZero),
    CX(cx_gamma, {1.5, 0}, about(0.8862415, 7), kPosZero),
    CX(cx_gamma, {10.5, 0}, about(1133278.389, 10), kPosZero),
    CX(cx_gamma, {1, 1}, about(0.4980234, 7), about(-0.1549346, 7)),
    CX(cx_gamma, {NAN, 0}, kNaN, kNaN),

    // Reflection left of 0.5.
    CX(cx_gamma, {-0.5, 0}, about(-3.5448495, 8), kTiny),
    CX(cx_gamma, {0.25, 0}, about(3.6224201, 8), kTiny),
    CX(cx_gamma, {0, 1}, about(-0.1549329, 7), about(-0.4980180, 7)),

    // Once infinite or NaN: sin(pi z) and 810 z^6 squared carried past the range.
    CX(cx_gamma, {1e-200, 0}, about(1e200, 14), kTiny),
    CX(cx_gamma, {-0.5, 150}, about(-7.8461622012393e-105, 11), about(1.7856702789075e-106, 10)),
    CX(cx_gamma, {2, 200}, about(8.9462808580052e-134, 11), about(2.4287116070211e-133, 11)),

    // Once 0: left of -95 the reflection's |Gamma(1 - z)|^2 overflowed the
    // doubles. Both sides of the plain evaluation's bound (mpmath).
    CX(cx_gamma, {-100.5, 0}, about(-3.3536908198076786e-159, 12), kPosZero),
    CX(cx_gamma, {-100.5, 0.5}, about(8.9914988565028858e-160, 12), about(-9.9114787750708483e-160, 12)),
    CX(cx_gamma, {-169.5, 0}, about(5.6482208842233255e-306, 12), kPosZero),
    CX(cx_gamma, {-95.5, 0.5}, about(-8.0974553540877274e-150, 12), about(9.3945077132512945e-150, 12)),
    CX(cx_gamma, {-94.5, 0.5}, about(7.6860973245875232e-148, 12), about(-9.0122421429254248e-148, 12)),
    // Once NaN: Gamma(1 - z) past the largest double, below -171.6; Gamma
    // itself below the smallest subnormal further left (-1.2e-330).
    CX(cx_gamma, {-172.00000001, 1e-8}, about(-2.3424126646548276e-304, 11), about(-2.3424110477469052e-304, 6)),
    CX(cx_gamma, {-180.5, 0}, kNegZero, kPosZero),
    // Once NaN: sin(pi z) overflows from |Im z| = 226 on, Gamma(1 - z) falls
    // below the doubles from about 476, Gamma z itself from about 470.
    CX(cx_gamma, {-3.8722, 306.0946}, about(5.088501095317161e-220, 11), about(1.085358775227742e-220, 11)),
    CX(cx_gamma, {-0.5, 240}, about(1.5726270645861623e-166, 11), about(-1.1808244541925126e-166, 11)),
    CX(cx_gamma, {0.25, -400}, about(-2.1287200811845521e-274, 11), about(7.1599743978777666e-274, 11)),
    CX(cx_gamma, {-20.5, 450}, kNegZero, kNegZero),
    CX(cx_gamma, {0.4, 480}, kTiny, kTiny),
    CX(cx_gamma, {-1, 1e300}, kPosZero, kPosZero),
    CX(cx_gamma, {-1e300, 1}, kPosZero, kPosZero),
    // Once NaN: Windschitl's power e^X past its overflow, the product finite.
    CX(cx_gamma, {171.5, 0.001}, about(9.4832421848115311e307, 11), about(4.8760083938456735e305, 11)),
    // Where Gamma itself overflows off the real axis, the formula's infinite
    // and NaN parts as they always were; on the axis, its real power's.
    CX(cx_gamma, {172.5, 1}, kNaN, kNegInf),
    CX(cx_gamma, {1e300, 1}, kPosInf, kNaN),
    CX(cx_gamma, {172.5, 0}, kPosInf, kPosZero),

    // Once off by more than 2^10 ulps of Windschitl's exact value in norm,
    // now within a few ulps of the larger part (mpmath, from the exact
    // doubles). Near the poles sin(pi z) from the distance to the pole, with
    // the true pi; -1 + 2^-53 reflects through 1 - z = 2, whose Gamma is 1.
    CX(cx_gamma, {-3, 1e-20}, ulps(-0.2093529316844003, 4, 1.6666666225597213e+19),
       ulps(1.6666666225597213e+19, 4)),
    CX(cx_gamma, {-1 + 0x1p-53, 0}, ulps(-9007199254740992.0, 4), kPosZero),
    CX(cx_gamma, {-1.0000000000000002, 0}, ulps(4503599627370496.0, 4), kPosZero),
    CX(cx_gamma, {-0.9999990463256836, 0}, ulps(-1048573.6254988944, 4), kPosZero),
    CX(cx_gamma, {-2.0000009536743164, 0}, ulps(-524287.44158884935, 4), kPosZero),
    // At large |z| Windschitl's form from its exponent in two doubles: 1e13
    // with its e the double 2.718281828459045 (the true Gamma, with e, is
    // 0.983615 + 0.1822i), 2^53, 500i and the real axis up to 171.5.
    CX(cx_gamma, {7.434296739221605e11, 1.4337779417340613e13}, ulps(0.9835143016261624, 4),
       ulps(0.18295697396081168, 4, 0.9835143016261624)),
    CX(cx_gamma, {384785645212359.9, 8998976520796417.0}, ulps(-3.3262821747339867e-09, 4),
       ulps(7.045453441633596e-10, 4, 3.3262821747339867e-09)),
    CX(cx_gamma, {100, 500}, ulps(-2.1236594762720422e-73, 4, 1.346025759941997e-72), ulps(1.346025759941997e-72, 4)),
    CX(cx_gamma, {169.5, 0}, ulps(3.281470451067876e+303, 4), kPosZero),
    CX(cx_gamma, {171.5, 0}, ulps(9.483367566824885e+307, 4), kPosZero),
};

using ProjGamma = CxCase;

TEST_P(ProjGamma, GivesExpectedParts) { CheckCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, ProjGamma, testing::ValuesIn(kCases), CaseName);

}  // namespace
