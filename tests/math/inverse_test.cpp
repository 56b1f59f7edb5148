// Inverse circular and hyperbolic functions, by table: the values at (1, 1),
// on the branch cuts, at the branch points and at the singular points, and
// the parts once far off next to the axes and at large |z|.
#include <cmath>
#include <cstring>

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

    // Inside the real domain the small part's log1p gives the exact zero
    // (the plain formula left a residue of 2^-53).
    CX(cx_asin, {0.5, 0}, about(0.523598775598, 12), kPosZero),
    CX(cx_acosh, {0.5, 0.0}, kPosZero, about(1.0471975512, 12)),
    CX(cx_acosh, {0.5, -0.0}, kPosZero, about(1.0471975512, 12)),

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
    // The arccosine's real part where it is small: h - Re asin z, h =
    // 1.5707963267948966, its exact value (mpmath), the constant's 6.1e-17
    // below pi/2 included. It kept only the rounding of Re asin z against h
    // (and the rounding of Re asin z itself, 7,000 ulps of the part at
    // 5.98 + 0.031i): 1,700 to 8e7 ulps off at these points, and 0 where the
    // exact value is -6.1e-17. On the real axis from 1 on it stays +0 (above).
    CX(cx_acos, {1, 1e-20}, near(9.999993876766004e-11, 1e-14), near(-9.9999999999999997e-11, 1e-14)),
    CX(cx_acos, {1, 1e-8}, near(9.9999999916605435e-5, 1e-14), near(-0.00010000000008333333, 1e-14)),
    CX(cx_acos, {0.9999999850988388, 1e-8}, near(0.00018123675821495674, 1e-14),
       near(-5.5176445154721927e-5, 1e-14)),
    CX(cx_acos, {0.9999999999990905, 0.0}, near(1.3486991522874789e-6, 1e-14), kPosZero),
    CX(cx_acos, {0.9999999999999999, -0.0}, near(1.4901161132615316e-8, 1e-14), kPosZero),
    CX(cx_acos, {1.0000000000009095, 1e-8}, near(9.999545254648748e-5, 1e-14), near(-0.0001000045476602237, 1e-14)),
    CX(cx_acos, {1.0000000149011612, -1e-8}, near(5.5176444715567248e-5, 1e-14),
       near(0.00018123675785687236, 1e-14)),
    CX(cx_acos, {1.01, 1e-8}, near(7.0534561524618611e-8, 1e-14), near(-0.14130376948566636, 1e-14)),
    CX(cx_acos, {2, 1e-8}, near(5.7735026306639177e-9, 1e-14), near(-1.3169578969248167, 1e-14)),
    CX(cx_acos, {2, 1e-20}, near(-6.1226566454675763e-17, 1e-14), near(-1.3169578969248167, 1e-14)),
    CX(cx_acos, {3, -1e-300}, near(-6.1232339957367659e-17, 1e-14), near(1.7627471740390861, 1e-14)),
    CX(cx_acos, {6.812442793009104, 0.41234997603242685}, near(0.061113087485394719, 1e-14),
       near(-2.6083560372141535, 1e-14)),
    CX(cx_acos, {5.977084626109782, 0.031216641221516794}, near(0.0052973348649031138, 1e-14),
       near(-2.4740219283655834, 1e-14)),
    CX(cx_acos, {2.448046642044296e+26, 0.18002339201384662}, near(-6.1232339956632283e-17, 1e-14),
       near(-61.455650015996374, 1e-14)),
    // Beyond 2^53 the quotient's imaginary part, and the sign of the result,
    // are kept; the small part is log1p's (it was 0).
    CX(cx_atan, {1, 1e17}, near(kHalfPi, 1e-15), near(1.0000000000000001e-17, 4e-15)),
    CX(cx_atan, {-1, -1e17}, near(-kHalfPi, 1e-15), near(-1.0000000000000001e-17, 4e-15)),
    CX(cx_atanh, {1e17, 1}, near(1.0000000000000001e-17, 4e-15), near(kHalfPi, 1e-15)),
    CX(cx_atanh, {-1e17, -1}, near(-1.0000000000000001e-17, 4e-15), near(-kHalfPi, 1e-15)),

    // Parts once far off on their own, hidden beside a larger other part:
    // now each within a few ulps of its true value (mpmath). Where |q|^2 of
    // atan and atanh is within 2^-5 of 1 (next to an axis and at large |z|),
    // log|q| from log1p of the quotient's exact |n|^2 - |d|^2.
    CX(cx_atanh, {1e300, 1}, near(1e-300, 4e-15), near(kHalfPi, 1e-15)),
    CX(cx_atan, {1, 1e300}, near(kHalfPi, 1e-15), near(1e-300, 4e-15)),
    CX(cx_atanh, {1e16, 0.0}, near(9.9999999999999998e-17, 4e-15), near(-kHalfPi, 1e-15)),
    CX(cx_atanh, {-5.614223241898489, -544551613.393077}, near(-1.8932657550925744e-17, 4e-15),
       near(-1.5707963249585235, 1e-15)),
    CX(cx_atanh, {1e-12, 1}, near(5e-13, 4e-15), near(0.78539816339744828, 1e-15)),
    CX(cx_atanh, {0.003, 0.5}, near(0.0024000011519810889, 4e-15), near(0.46365048901324774, 1e-15)),
    CX(cx_atan, {-4.880e240, -4.866e240}, near(-kHalfPi, 1e-15), near(-1.0245859354713841e-241, 4e-15)),
    CX(cx_atan, {4444810.43146772, -0.5655340459394256}, near(1.5707961018134231, 1e-15),
       near(-2.8625446437701909e-14, 4e-15)),
    CX(cx_atan, {0.5, 1e-12}, near(0.46364760900080609, 1e-15), near(8e-13, 4e-15)),
    CX(cx_atan, {3, 0.02}, near(1.2490577720142644, 1e-15), near(0.0019999306686890217, 4e-15)),
    // Next to the segment [-1, 1] (asinh: [-i, i]), log|a| from log1p of
    // 4 Re(sqrt(1 - z^2) conj(iz)); within 2^-11 of +-1 1 - z^2 from exact
    // squares; with Im z > 0 beyond 8 in |re| + |im| the reciprocal.
    CX(cx_asin, {0.6031, -2.51e-280}, near(0.64738176583847851, 1e-15), near(-3.1466820661581166e-280, 4e-15)),
    CX(cx_asin, {0.01, 1e-20}, near(0.010000166674167114, 1e-15), near(1.0000500037503124e-20, 4e-15)),
    CX(cx_asin, {-0.5748822589531768, -9.608039783895274e-13}, near(-0.61246024460412851, 1e-15),
       near(-1.174238005400403e-12, 4e-15)),
    CX(cx_asin, {0.999969482421875, 3e-9}, near(1.5629838069171083, 1e-15), near(3.8400292925717274e-7, 4e-15)),
    CX(cx_asin, {0.99951171875, 0x1p-13}, near(1.5393055620570213, 1e-15), near(0.0038770155482604016, 2e-15)),
    CX(cx_asin, {10, 10}, near(0.78414816990778813, 4e-15), near(3.3423082075626018, 4e-15)),
    CX(cx_asin, {-20, 0.0}, near(-kHalfPi, 1e-15), near(3.6882538673612966, 4e-15)),
    CX(cx_acos, {0.6031, -2.51e-280}, near(0.92341456095641816, 1e-15), near(3.1466820661581166e-280, 4e-15)),
    CX(cx_asinh, {5.839570995079771e-23, -0.9999990463256836}, near(4.2283020639432598e-20, 4e-15),
       near(-1.5694152587531343, 1e-15)),
    CX(cx_asinh, {1e-20, 0.01}, near(1.0000500037503124e-20, 4e-15), near(0.010000166674167114, 1e-15)),
    CX(cx_asinh, {1e-10, 0.9996337890625}, near(3.6953800604512369e-9, 4e-15), near(1.5437322069523878, 1e-15)),
    CX(cx_asinh, {-10, 10}, near(-3.3423082075626018, 4e-15), near(0.78414816990778813, 4e-15)),
    // acosh next to [-1, 1] and near +-1: log|a| from log1p of
    // 4 Re(m conj(z)), m = sqrt(z - 1) sqrt(z + 1).
    CX(cx_acosh, {1.275e-235, -2.711e-296}, near(2.711e-296, 4e-15), near(-kHalfPi, 1e-15)),
    CX(cx_acosh, {0.7387662129191144, 2.882859454110432e-20}, near(4.2774820978159067e-20, 4e-15),
       near(0.73955845836827927, 1e-15)),
    CX(cx_acosh, {0.3, 0.003}, near(0.0031448477883298616, 4e-15), near(1.2661052279138971, 1e-15)),
    CX(cx_acosh, {0, -0.0073321738255404034}, near(0.0073321081299076076, 2e-15), near(-kHalfPi, 1e-15)),
    CX(cx_acosh, {-0.9999, 1e-12}, near(7.0712445951905636e-11, 4e-15), near(3.1274504001122811, 1e-15)),
    CX(cx_acosh, {-1.00000000000024, 9.05e-6}, near(0.0030083240999639444, 4e-15), near(3.1385843341071702, 1e-15)),
};

using Inverse = CxCase;

TEST_P(Inverse, GivesExpectedParts) { CheckCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, Inverse, testing::ValuesIn(kCases), CaseName);

// Where the arccosine's real part is below 1/8 it was h - Re asin z before
// it was taken from the arcsine to twice the precision; where that was
// within 2^10 ulps of the exact value it stays, bit for bit. The points,
// and the errors of their real parts, are from the build before on x86-64
// with glibc (1 to 1,010 ulps): near z = 1, on both sides of the ray z > 1
// and out to |z| = 4.4.
TEST(AcosSmallRealPart, WithinThe1024UlpsStaysHMinusTheArcsine)
{
    static const Complex cases[] = {
        {0x1.019796828145cp+0, -0x1.44e7974431767p-7},  // 1 ulp
        {0x1.69ac8563a9969p+0, -0x1.0fb19445347e4p-6},  // 30
        {0x1.12f581b3138aap+0, 0x1.17c84d57d894fp-11},  // 203
        {0x1.1b566d53f91b5p+2, -0x1.4b62b8ddc74cbp-11}, // 606
        {0x1.fffff0c491901p-1, -0x1.5f885fd747b29p-40}, // 880
        {0x1.151962a50561fp+0, -0x1.4670aba5d1d5bp-13}, // 1,010
    };
    for (Complex z : cases) {
        Complex got = cx_acos(z), a = cx_asin(z);
        double plain = kHalfPi - a.re;
        EXPECT_EQ(std::memcmp(&got.re, &plain, sizeof plain), 0)
            << std::hexfloat << z.re << " " << z.im << ": " << got.re << ", h - Re asin z " << plain;
        EXPECT_EQ(got.im, 0.0 - a.im);
    }
}

}  // namespace
