// The wide values behind the formulas' out-of-range intermediates: where a
// double result is normal the wide operation must be that double, bit for
// bit, or the formulas would change results they have no reason to change;
// beyond the double range it must be the value itself, checked here against
// x87 long doubles (64-bit mantissa, 15-bit exponent).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "complexmath/wide.h"

namespace {

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

long double AsLong(Wide w) { return std::ldexp(static_cast<long double>(w.m), w.e); }

// Within k units of 2^-53 of the reference, relative.
::testing::AssertionResult Close(Wide got, long double want, double k)
{
    long double g = AsLong(got);
    if (std::fabs(g - want) <= k * 0x1p-53L * std::fabs(want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << static_cast<double>(g / want) << " of the "
                                         << "reference (m " << got.m << ", e " << got.e << ")";
}

// Doubles of every size the formulas meet: exponents from -560 to 560,
// either sign, random mantissas; a few zeros, infinities and NaN.
double Draw(std::mt19937_64& rng)
{
    static const double specials[] = {0.0, -0.0, INFINITY, -INFINITY, NAN, DBL_MIN, DBL_MAX, 5e-324};
    std::uniform_int_distribution<int> pick(0, 99), exponent(-560, 560);
    int p = pick(rng);
    if (p < 4)
        return specials[p * 2 + (rng() & 1)];
    double m = 1 + static_cast<double>(rng() >> 11) * 0x1p-53;
    return std::ldexp(rng() & 1 ? -m : m, exponent(rng));
}

bool Normal(double x) { return std::isfinite(x) && x != 0 && std::fabs(x) >= DBL_MIN; }

TEST(Wide, ArithmeticIsTheDoubleOneWhereThatIsInRange)
{
    std::mt19937_64 rng(20261222);
    int checked = 0, beyond = 0;
    for (int i = 0; i < 200000; ++i) {
        double x = Draw(rng), y = Draw(rng);
        const struct {
            const char* op;
            double plain;
            Wide wide;
            long double exact;
        } ops[] = {
            {"+", x + y, Wide(x) + Wide(y), static_cast<long double>(x) + y},
            {"-", x - y, Wide(x) - Wide(y), static_cast<long double>(x) - y},
            {"*", x * y, Wide(x) * Wide(y), static_cast<long double>(x) * y},
            {"/", x / y, Wide(x) / Wide(y), static_cast<long double>(x) / y},
        };
        for (const auto& o : ops) {
            bool special = !std::isfinite(x) || !std::isfinite(y) || x == 0 || y == 0;
            if (std::isfinite(o.plain) || special) {  // subnormals and underflows to zero included
                ASSERT_TRUE(SameBits(narrow(o.wide), o.plain))
                    << x << " " << o.op << " " << y << ": " << narrow(o.wide) << " against " << o.plain;
                ++checked;
            }
            if (!special && (!Normal(o.plain) || o.plain == 0) && std::isfinite(o.exact) && o.exact != 0) {
                ASSERT_TRUE(Close(o.wide, o.exact, 1)) << x << " " << o.op << " " << y;
                ++beyond;
            }
        }
    }
    EXPECT_GT(beyond, 1000);  // the draw reaches past the double range both ways
    EXPECT_GT(checked, 100000);
}

// A product or quotient whose double result is subnormal: the wide one
// rounds the exact value once to the subnormal's precision, as the double
// operation does, and not its 53-bit rounding again (which lands a result
// that was a tie only after the first rounding one subnormal off).
TEST(Wide, SubnormalProductsAndQuotientsAreTheDoubleOnes)
{
    std::mt19937_64 rng(1022);
    std::uniform_int_distribution<int> exponent(-600, 40), below(-1080, -1018);
    int subnormal = 0;
    for (int i = 0; i < 400000; ++i) {
        double mx = 1 + static_cast<double>(rng() >> 11) * 0x1p-53;
        double my = 1 + static_cast<double>(rng() >> 11) * 0x1p-53;
        int ex = exponent(rng), target = below(rng);
        double x = std::ldexp(rng() & 1 ? -mx : mx, ex);
        double p = std::ldexp(my, target - ex), q = std::ldexp(my, ex - target);  // x p and x / q near 2^target
        ASSERT_TRUE(SameBits(narrow(Wide(x) * Wide(p)), x * p)) << std::hexfloat << x << " * " << p;
        ASSERT_TRUE(SameBits(narrow(Wide(x) / Wide(q)), x / q)) << std::hexfloat << x << " / " << q;
        ASSERT_TRUE(SameBits(narrow(-(Wide(x) * Wide(p))), -(x * p))) << std::hexfloat << x << " * " << p;
        subnormal += std::fabs(x * p) < DBL_MIN && x * p != 0;
    }
    EXPECT_GT(subnormal, 200000);
    // The product a report found 1 ulp off, and a product that stays a wide value on the way.
    EXPECT_TRUE(SameBits(narrow(Wide(0x1.38992fd092b1ep-523) * Wide(0x1.64bd592ed625ep-500)),
                         0x0.d9ce1e3e65d01p-1022));
    EXPECT_TRUE(SameBits(narrow(Wide(0x1.38992fd092b1ep-523) * Wide(0x1.64bd592ed625ep-500) + Wide(0.0)),
                         0x0.d9ce1e3e65d01p-1022));
}

TEST(Wide, RealFunctionsOfDoublesAreTheCLibrarys)
{
    std::mt19937_64 rng(7);
    for (int i = 0; i < 50000; ++i) {
        double x = std::fabs(Draw(rng)), y = Draw(rng);
        double c = std::uniform_real_distribution<double>(-8, 8)(rng);
        EXPECT_TRUE(SameBits(narrow(libm::sqrt(Wide(x))), libm::sqrt(x))) << x;
        EXPECT_TRUE(SameBits(narrow(libm::log(Wide(x))), libm::log(x))) << x;
        EXPECT_TRUE(SameBits(narrow(libm::atan2(Wide(y), Wide(x))), libm::atan2(y, x))) << y << " " << x;
        double p = libm::pow(x, c);
        if (Normal(p) || p == 1) {
            EXPECT_TRUE(SameBits(narrow(libm::pow(Wide(x), c)), p)) << x << " ^ " << c;
        }
    }
}

TEST(Wide, ExponentialsAreTheCLibrarysWhereTheyAreDoubles)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> arg(-708.3, 709.7), hyp(-710.4, 710.4);
    for (int i = 0; i < 50000; ++i) {
        double x = arg(rng), y = hyp(rng);
        ASSERT_TRUE(SameBits(narrow(libm::exp(Wide(x))), libm::exp(x))) << x;
        ASSERT_TRUE(SameBits(narrow(libm::cosh(Wide(y))), libm::cosh(y))) << y;
        ASSERT_TRUE(SameBits(narrow(libm::sinh(Wide(y))), libm::sinh(y))) << y;
    }
    for (double x : {0.0, -0.0, double(INFINITY), -double(INFINITY), double(NAN), 1e-300, 5e-324}) {
        EXPECT_TRUE(SameBits(narrow(libm::exp(Wide(x))), libm::exp(x))) << x;
        EXPECT_TRUE(SameBits(narrow(libm::cosh(Wide(x))), libm::cosh(x))) << x;
        EXPECT_TRUE(SameBits(narrow(libm::sinh(Wide(x))), libm::sinh(x))) << x;
    }
}

TEST(Wide, ExponentialsPastTheDoubleRangeGiveTheirValue)
{
    // Against x87 long doubles, whose exponent reaches e^11356.
    std::mt19937_64 rng(9);
    std::uniform_real_distribution<double> beyond(709.8, 11000);
    for (int i = 0; i < 20000; ++i) {
        double x = beyond(rng) * (rng() & 1 ? -1 : 1), h = std::fabs(x) < 710.5 ? 710.5 : x;
        ASSERT_TRUE(Close(libm::exp(Wide(x)), std::exp(static_cast<long double>(x)), 2)) << x;
        ASSERT_TRUE(Close(libm::cosh(Wide(h)), std::cosh(static_cast<long double>(h)), 2)) << h;
        ASSERT_TRUE(Close(libm::sinh(Wide(h)), std::sinh(static_cast<long double>(h)), 2)) << h;
    }
    // Below the normal results too, where the C library's are subnormal or zero.
    EXPECT_TRUE(Close(libm::exp(Wide(-740.0)), std::exp(-740.0L), 2));
    EXPECT_TRUE(Close(libm::exp(Wide(-800.0)), std::exp(-800.0L), 2));
    // A product brings a part back: cos(1.5) e^710 is 1.58e307.
    Wide part = Wide(std::cos(1.5)) * libm::exp(Wide(710.0));
    EXPECT_TRUE(std::isfinite(narrow(part)));
    EXPECT_TRUE(Close(part, std::cos(1.5) * std::exp(710.0L), 3));
    // Past every exponent a value holds (e^(2^25)): an infinity or a zero.
    EXPECT_EQ(narrow(libm::exp(Wide(1e300))), INFINITY);
    EXPECT_EQ(narrow(libm::exp(Wide(-1e300))), 0.0);
    EXPECT_EQ(narrow(libm::cosh(Wide(-1e300))), INFINITY);
    EXPECT_EQ(narrow(libm::sinh(Wide(-1e300))), -INFINITY);
    EXPECT_EQ(narrow(libm::sinh(Wide(-1e10))), -INFINITY);
}

TEST(Wide, RealFunctionsBeyondTheDoubleRangeGiveTheirValue)
{
    const struct {
        Wide x;
        long double sqrt_, log_;
    } cases[] = {
        // the exact products of the doubles, their square roots and logarithms
        {Wide(1e200) * Wide(1e200), 9.9999999999999996973e199L, 921.03403719761827355L},
        {Wide(1e-200) * Wide(1e-300), 1.0000000000000000036e-250L, -1151.292546497022842L},
        {Wide(3e-310) * Wide(2e-10), 2.4494897427831744011e-160L, -735.0354702888665669L},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Close(libm::sqrt(c.x), c.sqrt_, 1));
        EXPECT_TRUE(Close(libm::log(c.x), c.log_, 2));
    }
    // atan2 of two wide parts: only their ratio counts.
    Wide big = Wide(1e300) * Wide(1e300);
    EXPECT_EQ(narrow(libm::atan2(big, big)), libm::atan2(1.0, 1.0));
    EXPECT_EQ(narrow(libm::atan2(-big, Wide(1.0))), -libm::atan2(1.0, 0.0));
    EXPECT_TRUE(Close(libm::atan2(Wide(1e-300) * Wide(1e-300), Wide(2.0)), 5e-601L, 1));
    // Powers past the range, and back into it.
    EXPECT_TRUE(Close(libm::pow(Wide(1e60), 6), 9.9999999999999969632e359L, 8));
    EXPECT_TRUE(Close(libm::pow(big, 0.5), 1e300, 1));
    EXPECT_TRUE(Close(libm::pow(big, 1.0 / 3), std::pow(AsLong(big), static_cast<long double>(1.0 / 3)), 8));
    Wide negative = Wide(-1e100) * Wide(1e100);
    EXPECT_TRUE(Close(libm::pow(negative, 7), std::pow(AsLong(negative), 7.0L), 16));
    // Exponents that leave no value to carry: infinities, zeros and NaN, as
    // the C library gives them, and no integer conversion of a NaN on the way.
    Wide tiny = Wide(1e-300) * Wide(1e-300);
    EXPECT_TRUE(std::isnan(narrow(libm::pow(tiny, NAN))));
    EXPECT_EQ(narrow(libm::pow(tiny, INFINITY)), 0.0);
    EXPECT_EQ(narrow(libm::pow(tiny, -INFINITY)), INFINITY);
    EXPECT_EQ(narrow(libm::pow(big, -INFINITY)), 0.0);
    EXPECT_EQ(narrow(libm::pow(Wide(1.5), 1e10)), INFINITY);
    EXPECT_EQ(narrow(libm::pow(Wide(1.5), -1e10)), 0.0);
    EXPECT_EQ(narrow(libm::pow(tiny, 1e300)), 0.0);
}

TEST(Wide, NarrowingRoundsOnceIntoTheSubnormals)
{
    std::mt19937_64 rng(11);
    for (int i = 0; i < 100000; ++i) {
        double m = 1 + static_cast<double>(rng() >> 11) * 0x1p-53;
        int e = -1022 - static_cast<int>(rng() % 60);
        Wide w = Wide(m) * Wide(std::ldexp(1.0, -600)) * Wide(std::ldexp(1.0, e + 600));
        // The x87 store to a double rounds once, to nearest even, subnormals included.
        double want = static_cast<double>(std::ldexp(static_cast<long double>(m), e));
        ASSERT_TRUE(SameBits(narrow(w), want)) << m << " 2^" << e;
    }
    EXPECT_TRUE(SameBits(narrow(Wide(1e-300) * Wide(1e-300)), 0.0));
    EXPECT_TRUE(SameBits(narrow(Wide(-1e-300) * Wide(1e-300)), -0.0));
    EXPECT_TRUE(SameBits(narrow(Wide(1e300) * Wide(1e300)), INFINITY));
    EXPECT_TRUE(SameBits(narrow(Wide(5e-324)), 5e-324));  // a subnormal round-trips
    EXPECT_TRUE(SameBits(narrow(Wide(-3e-320)), -3e-320));
}

// The two-double logarithm and arctangent of the careful powers, against
// mpmath's values in two doubles: within 2^-104 (absolute), at the ends of
// their ranges, at table points and between them, and at log 1 = 0.
TEST(TwoDoubles, LogAndArctangentKeepTwiceTheDigits)
{
    const struct {
        Exact arg;
        Exact want;
    } logs[] = {
        {{0x1.6666666666666p-1, 0}, {-0x1.6d3c324e13f50p-2, 0x1.641052af5fd8dp-58}},
        {{0x1.0000000400000p+0, 0x1.3ce9a36f23c10p-90}, {0x1.fffffffc00000p-31, 0x1.923ef8be856fcp-90}},
        {{0x1.6a09e667f3bcdp+0, -0x1.cd2b297d889bcp-55}, {0x1.62e42fefa39f0p-2, -0x1.929ff91d5d84dp-57}},
        {{0x1.fc00000000000p-1, 0x1.bab8cbabb6581p-59}, {-0x1.010157588de6fp-7, -0x1.aa5e3e4125e52p-61}},
    };
    for (const auto& c : logs) {
        Exact got = log_near_one(c.arg);
        EXPECT_LE(std::fabs((got.hi - c.want.hi) + (got.lo - c.want.lo)), 0x1p-104) << c.arg.hi;
    }
    Exact zero = log_near_one({1, 0});
    EXPECT_EQ(zero.hi + zero.lo, 0.0);
    const struct {
        double y, x;
        Exact want;
    } atans[] = {
        {0x1.999999999999ap-4, 1, {0x1.983e282e2cc4dp-4, -0x1.7efe2835189c4p-58}},
        {0x1.6666666666666p-1, 0x1.4cccccccccccdp+0, {0x1.f9cbc4269ab2ap-2, -0x1.1d08cd9140ce3p-58}},
        {1, 1, {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55}},
        {0x1.fffffffffffffp+0, 0x1.fffffffffffffp+0, {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55}},
        {0x1p-7, 1, {0x1.fffd555bbba97p-8, 0x1.68062351fbbe6p-63}},
        {0x1.56e1fc2f8f359p-997, 1.5, {0x1.c92d503f699ccp-998, 0}},
    };
    for (const auto& c : atans) {
        Exact got = atan_ratio(c.y, c.x);
        EXPECT_LE(std::fabs((got.hi - c.want.hi) + (got.lo - c.want.lo)), 0x1p-104) << c.y << " / " << c.x;
    }
}

}  // namespace
