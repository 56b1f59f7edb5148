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

    // Once a part plainly wrong, now each part within a few ulps of its true
    // value (mpmath). The logarithm near the unit circle away from z = 1: the
    // doubles 0.6 and 0.8 lie just outside it, and near 1 the square of a
    // tiny im is all of |z|^2 - 1.
    CX(cx_log, {0.6, 0.8}, near(2.2204460492503132e-17, 1e-15), near(0.92729521800161228, 1e-15)),
    CX(cx_log, {-0.8972704095450557, 0.44148138370133805}, near(-9.6997935278977185e-18, 1e-15),
       near(2.6843436603368413, 1e-15)),
    CX(cx_log, {-1, 1e-8}, near(5.0e-17, 1e-15), near(3.1415926435897932, 1e-15)),
    CX(cx_log, {1, 1e-20}, near(4.9999999999999995e-41, 1e-15), near(1e-20, 1e-15)),
    CX(cx_log10, {1, 7.7e-19}, near(1.2874659916021902e-37, 1e-15), near(3.3440675106550393e-19, 1e-15)),
    CX(cx_log10, {1e-8, 1}, near(2.1714724095162591e-17, 1e-15), near(0.68218817257797585, 1e-15)),
    // The square root near the negative real axis: cos(theta/2) from theta's
    // distance to pi, here 9.1e-25 (past 2^500 too, carried wide).
    CX(cx_sqrt, {-1.904e295, 1.733e271}, near(1.9857981191873629e+123, 1e-15),
       near(4.3634848458542858e+147, 1e-15)),
    CX(cx_sqrt, {-0.5, 1e-20}, near(7.0710678118654749e-21, 1e-15), near(0.70710678118654752, 1e-15)),
    CX(cx_sqrt, {-1e-20, 1e-310}, near(4.9999999999999849e-301, 1e-15), near(9.9999999999999997e-11, 1e-15)),
    // Past 2^500, an angle from the axis below the double range: carried wide
    // in the phase, and in atan2 where the C library's underflows.
    CX(cx_sqrt, {-0x1.8635500003d3dp+1012, 0x1.9p-63}, near(0x1.43fd77a6ea16dp-570, 1e-15),
       near(0x1.3c0f1ccd9efbcp+506, 1e-15)),
    CX(cx_sqrt, {0x1.ddfffffffffp+788, 0x1.1717171717171p-501}, near(0x1.5dcfb673b0581p+394, 1e-15),
       near(0x1.987d3e2fddfa3p-897, 1e-15)),
    // Real powers whose phase lies near a quarter turn: near the axes, and
    // near a diagonal with an exponent near 2.
    CX(cx_pow, {-2, 1e-20}, {2, 0}, exact(4), near(-3.9999999999999998e-20, 1e-15)),
    CX(cx_pow, {1e-20, 2}, {-1, 0}, near(2.4999999999999999e-21, 1e-15), exact(-0.5)),
    CX(cx_pow, {-2, 1e-20}, {1.5, 0}, near(-2.1213203435596425e-20, 1e-15), near(-2.8284271247461901, 1e-15)),
    CX(cx_pow, {-2, 1e-20}, {2.5, 0}, near(7.0710678118654749e-20, 1e-15), near(5.6568542494923802, 1e-15)),
    CX(cx_pow, {1, 1.0000000000000002}, {2, 0}, near(-4.4408920985006267e-16, 1e-15),
       near(2.0000000000000004, 1e-15)),
    CX(cx_pow, {1, 1.0000000000000002}, {2.0000000000009095, 0}, near(-1.4290750259946367e-12, 1e-15),
       near(2.0000000000006309, 1e-15)),
    // Near the unit circle to a large power: |z|^c from the careful log|z|,
    // not from |z| rounded to 1 (the modulus of the first is e), and the
    // phase, here up to 9e14 radians, taken apart exactly.
    CX(cx_pow, {1, 0x1p-30}, {0x1p61, 0}, near(0.64645143858122121, 1e-14), near(-2.6402948010566774, 1e-14)),
    CX(cx_pow, {0.6, 0.8}, {1e15, 0}, near(-0.19942843543873246, 1e-14), near(1.0028150660125563, 1e-14)),
    CX(cx_pow, {0.6, 0.8}, {600, 0}, near(-0.95072475011001945, 1e-15), near(-0.31003620680215355, 1e-15)),
    CX(cx_pow, {1, 0x1p-26}, {0x1p70, 0}, kPosInf, kPosInf),  // e^131072 times a cosine and a sine, not 1
    // e^710 beyond the largest double, its cosine and sine within it; where a
    // part of the exact value overflows, the formula in doubles as before.
    CX(cx_exp, {710, 0.785}, near(1.5803016909637159e+308, 1e-15), near(1.579043755180691e+308, 1e-15)),
    CX(cx_exp, {710, -0.785}, near(1.5803016909637159e+308, 1e-15), near(-1.579043755180691e+308, 1e-15)),
    CX(cx_exp, {709.9, 2}, kNegInf, kPosInf),  // true -8.4e307 + 1.84e308i
    CX(cx_exp, {800, 0}, kPosInf, kNaN),
    // |z|^c beyond the largest double, its cosine and sine within it.
    CX(cx_pow, {0x1.e81b88fc05459p+399, 0x1.35290460bfab5p+398}, {0x1.47be76c8b4396p+1, 0},
       near(1.4603160747340838e+308, 1e-15), near(1.4600450260977612e+308, 1e-15)),

    // Complex exponents once off by more than 2^10 ulps, each part now within
    // a few ulps of exp(w log z) (mpmath, from the exact doubles): the angle
    // Im(w log z) of every size taken from log z in two doubles and reduced
    // exactly, so that a part near zero keeps its digits.
    CX(cx_pow, {2, 0}, {0, 1e15}, ulps(0.289221634478344, 4), ulps(-0.9572621616619322, 4)),
    CX(cx_pow, {2, 0}, {0, 0x1.b31b486890ce1p+2}, ulps(-2.5609071241278384e-16, 4), exact(-1)),  // 3 pi/2
    CX(cx_pow, {0.03249946200417117, 0.008432116706107655}, {0.5, 0.5}, ulps(0.00012033852220567058, 4),
       ulps(-0.16139385693331829, 4)),
    CX(cx_pow, {-1000, 0.001}, {-0.1243281562121952, -0.17085261148774733}, ulps(1.0544853850184245e-17, 16),
       ulps(-0.7246406956671909, 4)),
    CX(cx_pow, {-2, 0}, {-4894982284596660.0, -1080007354098580.0}, ulps(1.481056361704919e-05, 4),
       ulps(0.005063519865619109, 4)),
    CX(cx_pow, {0, 2}, {8174580257304488.0, 3607206842132786.5}, ulps(-0.0009466161387130077, 4),
       ulps(0.2388418889534436, 4)),
    CX(cx_pow, {1e200, -1e180}, {0.0098343396817791, -160572136.1953058}, ulps(-84.90697686208968, 4),
       ulps(37.09066962493635, 4)),
    // A part 1e-9 (1e-6) of the other at |w| = 1.7e10 (1.3e12): log z's two
    // doubles leave it |w| 2^-106 of its angle, tens of ulps.
    CX(cx_pow, {0.0018832606171748233, 0.00031905756548043313}, {-464027185.8999981, 17310322859.444878},
       ulps(-3.006469653188862, 4), ulps(-3.1513070300219874e-09, 128)),
    CX(cx_pow, {0.6, 0.8}, {1328970766232.428, -4.522787911099858}, ulps(3.402092742676962e-05, 128),
       ulps(66.286689216952, 4)),
};

using ExpLogPow = CxCase;

TEST_P(ExpLogPow, GivesExpectedParts) { CheckCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, ExpLogPow, testing::ValuesIn(kCases), CaseName);

}  // namespace
