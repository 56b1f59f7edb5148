// Circular and hyperbolic functions, by table.
#include <cmath>
#include <cstring>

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

    // Where a part of the exact value overflows, the formula in doubles: an
    // overflowing exponential meets the zero parts, NaN in both parts...
    CX(cx_cosh, {800, 0.0}, kNaN, kNaN),
    CX(cx_cosh, {800, -0.0}, kNaN, kNaN),
    CX(cx_sinh, {800, 1}, kNaN, kNaN),
    CX(cx_sinh, {-800, 1}, kNaN, kNaN),
    // ... on either side of the largest double (sinh 710.475 = 1.7961e308 is a
    // double, sinh 710.476 = 1.7979e308 is not), also where the other part
    // would be one: cosh(-710.9 + 1.55i) is 5.7e306 - 2.7e308i.
    CX(cx_sinh, {710.476, 0}, kNaN, kNaN),
    CX(cx_cosh, {710.48, 0}, kNaN, kNaN),
    CX(cx_cosh, {-710.9, 1.55}, kNaN, kNaN),
    CX(cx_sin, {3, 712}, kPosInf, kNegInf),
    CX(cx_cos, {-2.4, -710.9}, kNegInf, kNegInf),
    // Once NaN where the C library's cosh, sinh or exp of a part overflows:
    // carried wide, each part its true value (mpmath).
    CX(cx_sinh, {710.475, 0}, about(1.7961476505485223e308, 15), kPosZero),
    CX(cx_cosh, {710.47, 0}, about(1.7871893267684049e308, 15), kPosZero),
    CX(cx_cosh, {710.2, 0}, about(1.3643036845527108e308, 15), kPosZero),
    CX(cx_sinh, {710.215, -2.8952}, about(-1.3430958785718678e308, 15), about(-3.3779250459631957e307, 15)),
    CX(cx_sinh, {-710.3, 1}, about(-8.1466174140785458e307, 15), about(1.2687604890494071e308, 15)),
    CX(cx_sin, {0.869, -710.6456}, about(1.6268451258844746e308, 15), about(-1.3752759243300526e308, 15)),
    CX(cx_cos, {0.7, 710.6}, about(1.5566847812247572e308, 15), about(-1.3111775032693238e308, 15)),
    // tan and tanh are +-1 and a zero of the small part's sign from 373 on,
    // up to the largest double.
    CX(cx_tanh, {-737.6086, 0.3734}, exact(-1), kPosZero),
    CX(cx_tanh, {1e308, -2}, exact(1), kPosZero),
    CX(cx_tan, {-0.2587, 756.1978}, kNegZero, exact(1)),
    CX(cx_tan, {0.5, 1e308}, kPosZero, exact(1)),
    CX(cx_tan, {-0.0, 1000}, kPosZero, exact(1)),
    // Once 0, or left with a few bits: tan's real part and tanh's imaginary
    // part, sin cos (cosh^2 - sinh^2) over the divisor, where the growing part
    // passes 2.75 (mpmath). Up to |g| = 4 they were once the formula in
    // doubles, 1,000 to 2,450 ulps off at these points with glibc's x86-64
    // functions (some 2.3e-13 of the part and more). The formula in doubles
    // stays where it is within 2^10 ulps, as it is at four of them with
    // glibc's i386 functions (130 to 854 ulps): each part within 2^-43 of
    // itself, never more than 2^10 ulps.
    CX(cx_tan, {2.787395990344211, -3.997820440092802}, near(-0.00043819637331037887, 0x1p-43),
       near(-0.99948830289466801, 0x1p-43)),
    CX(cx_tan, {-0.3775386492279056, -3.6708837307421893}, near(-0.00088723838076860077, 0x1p-43),
       near(-0.99905641925342389, 0x1p-43)),
    CX(cx_tan, {0.5941004767399454, 3.844302247913377}, near(0.00084951277184935658, 0x1p-43),
       near(0.99965771518167421, 0x1p-43)),
    CX(cx_tan, {-1.4347751667306445, -3.9176814001919205}, near(-0.00021270245583432737, 0x1p-43),
       near(-1.000762175733057, 0x1p-43)),
    CX(cx_tan, {0.0800161907180943, 3.9425207312123183}, near(0.00011984775417022404, 0x1p-43),
       near(0.99925722417742695, 0x1p-43)),
    CX(cx_tan, {-4.245977284638511, 3.7640735760346944}, near(-0.00086448139651051775, 0x1p-43),
       near(1.0006403459261583, 0x1p-43)),
    CX(cx_tan, {-0.5253662469894689, 3.422322972909431}, near(-0.0018466789615196653, 0x1p-43),
       near(0.99894023892727422, 0x1p-43)),
    CX(cx_tan, {-2.0850286337517936, -3.3953134337445774}, near(0.0019281160330042215, 0x1p-43),
       near(-1.0011593587896321, 0x1p-43)),
    CX(cx_tanh, {-3.9103341151062385, -2.4353634397994104}, near(-0.99987312541743466, 0x1p-43),
       near(0.00079256506997184834, 0x1p-43)),
    CX(cx_tanh, {3.9762723156853634, -2.3952383654930727}, near(0.99994487415108799, 0x1p-43),
       near(0.00070134937048384143, 0x1p-43)),
    CX(cx_tanh, {3.895334180321469, 2.5568085536728544}, near(0.99967671853169367, 0x1p-43),
       near(-0.00076121593031727901, 0x1p-43)),
    CX(cx_tanh, {-3.6807328770451875, -1.9924262438007512}, near(-1.0008448514984092, 0x1p-43),
       near(0.00094965529471341872, 0x1p-43)),
    CX(cx_tan, {1, 3.99}, about(0.00062257211533055869, 12), about(1.0002846905093526, 15)),
    CX(cx_tan, {1, 4}, about(0.00061024092137625979, 15), about(1.0002790562344656, 15)),
    CX(cx_tanh, {3.99, 1}, about(1.0002846905093526, 15), about(0.00062257211533055869, 12)),
    CX(cx_tanh, {4, 1}, about(1.0002790562344656, 15), about(0.00061024092137625979, 15)),
    CX(cx_tan, {0.7, 20}, about(8.3730791075448443e-18, 15), exact(1)),
    CX(cx_tan, {3, -9}, about(-8.5109845069382365e-9, 15), about(-0.99999997075325236, 15)),
    CX(cx_tan, {2, 360}, about(-3.0759946846326768e-313, 10), exact(1)),
    CX(cx_tanh, {34.93, -103.43}, about(1, 16), about(4.2647386222115566e-31, 15)),
    CX(cx_tanh, {-15, 0.3}, about(-0.99999999999984554, 15), about(1.0567422756446588e-13, 15)),
    CX(cx_tanh, {-355, 2}, exact(-1), about(-6.7753291706068928e-309, 10)),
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

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd) */
Complex Quotient(Complex p, Complex q)
{
    double d = q.re * q.re + q.im * q.im;
    return {(p.re * q.re + p.im * q.im) / d, (p.im * q.re - p.re * q.im) / d};
}

/* tan z = sin z / cos z in doubles, as the formula writes it */
Complex TanInDoubles(Complex z)
{
    double s = std::sin(z.re), c = std::cos(z.re), C = std::cosh(z.im), S = std::sinh(z.im);
    return Quotient({s * C, c * S}, {c * C, -(s * S)});
}

/* tanh z = sinh z / cosh z, e^z and e^-z = exp((-1 + 0i) z), over 2 + 0i */
Complex TanhInDoubles(Complex z)
{
    Complex m = {-1 * z.re - 0 * z.im, -1 * z.im + 0 * z.re};
    Complex e1 = {std::cos(z.im) * std::exp(z.re), std::sin(z.im) * std::exp(z.re)};
    Complex e2 = {std::cos(m.im) * std::exp(m.re), std::sin(m.im) * std::exp(m.re)};
    Complex sinh = Quotient({e1.re - e2.re, e1.im - e2.im}, {2, 0}), cosh = Quotient({e1.re + e2.re, e1.im + e2.im}, {2, 0});
    return Quotient(sinh, cosh);
}

// From |g| = 2.75 to 4 the small part of tan (g = Im z) and of tanh (g =
// Re z) was the formula in doubles before it took the careful form. Where
// that was within 2^10 ulps of the exact value it stays, bit for bit: both
// parts are the formula's in doubles with this C library's real functions.
// The points, and the errors of their small parts, are from the build
// before the move on x86-64 with glibc (3 to 1,003 ulps; one beyond 2^500,
// carried wide).
TEST(TanTanhBand, SmallPartsWithin1024UlpsStayTheFormulasInDoubles)
{
    static const struct {
        bool tanh;
        Complex z;
    } cases[] = {
        {false, {-0x1.aba4029f91c51p+2, -0x1.6989f412f794ap+1}},  // 2.9 ulps
        {false, {-0x1.ff0bd46fc97f0p-2, -0x1.a1e25e88fabc4p+1}},  // 30
        {false, {0x1.cd140dbe668d0p-1, -0x1.7dbcadd4a91b3p+1}},   // 200
        {false, {0x1.7dad71000c67cp+1, -0x1.e9b72f90a8970p+1}},   // 599
        {false, {0x1.7c4d69388c954p-5, 0x1.c83c3a8d14411p+1}},    // 907
        {false, {0x1.f5dd8cb5369c0p-1, 0x1.c2fecda5c929cp+1}},    // 1,003
        {false, {0x1.1d77d3df33537p+584, 0x1.c7d5ff69097d1p+1}},  // 486, wide
        {true, {0x1.8ba3d87e44b6fp+1, -0x1.bb8877fdda398p-1}},    // 1.1
        {true, {0x1.7d0443bcec244p+1, 0x1.61bcf634e1960p-1}},     // 30
        {true, {0x1.d5bbb7bb639c0p+1, 0x1.461f5eadd7fe8p+2}},     // 200
        {true, {-0x1.e816a59806876p+1, -0x1.8eeb887dbd770p+2}},   // 598
        {true, {-0x1.e677831f20a96p+1, 0x1.aae6b93ef5910p-2}},    // 894
        {true, {-0x1.f28841a9dcb3ap+1, -0x1.4b1a452a77c0cp+0}},   // 989
        {true, {0x1.cf3d5228c384cp+1, -0x1.20598aef2f452p+848}},  // 399, wide
    };
    for (const auto& c : cases) {
        Complex got = c.tanh ? cx_tanh(c.z) : cx_tan(c.z), want = c.tanh ? TanhInDoubles(c.z) : TanInDoubles(c.z);
        EXPECT_TRUE(Same(got.re, want.re) && Same(got.im, want.im))
            << (c.tanh ? "cx_tanh " : "cx_tan ") << std::hexfloat << c.z.re << " " << c.z.im << ": " << got.re
            << " " << got.im << ", in doubles " << want.re << " " << want.im;
    }
}

}  // namespace
