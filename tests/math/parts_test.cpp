// Construction and parts of complex values (script ids 0 to 6).
#include <cmath>

#include <gtest/gtest.h>

#include "complexmath/complexmath.h"

TEST(Parts, ModulusAndArgument)
{
    EXPECT_EQ(cx_abs({3, 4}), 5.0);
    EXPECT_EQ(cx_arg({-1, 0.0}), 3.141592653589793);
    EXPECT_EQ(cx_arg({-1, -0.0}), -3.141592653589793);
    EXPECT_EQ(cx_arg({0, 0}), 0.0);
    EXPECT_EQ(cx_arg({0, 1}), 1.5707963267948966);
}

// The squares carried past the double range: the modulus of parts beyond
// 2^500 or below 2^-500 is the true one, and beyond DBL_MAX it is inf.
TEST(Parts, ModulusOfLargeAndSmallParts)
{
    EXPECT_NEAR(cx_abs({1e200, 1e200}), 1.4142135623731e200, 1e187);
    EXPECT_NEAR(cx_abs({1e-300, -1e-300}), 1.4142135623731e-300, 1e-313);
    EXPECT_NEAR(cx_abs({3e-320, 4e-320}), 5e-320, 1e-323);  // subnormal parts
    EXPECT_EQ(cx_abs({1.7e308, 1.7e308}), INFINITY);
    EXPECT_EQ(cx_abs({0, 1e300}), 1e300);
}

TEST(Parts, ConjugateFlipsTheSignOfAZero)
{
    Complex c = cx_conj({1, 0.0});
    EXPECT_EQ(c.re, 1.0);
    EXPECT_TRUE(c.im == 0.0 && std::signbit(c.im));
    c = cx_conj({1, 2});
    EXPECT_EQ(c.im, -2.0);
}

TEST(Parts, PolarAndConstruct)
{
    Complex p = cx_polar(2, 0);
    EXPECT_EQ(p.re, 2.0);
    EXPECT_EQ(p.im, 0.0);
    Complex m = cx_make(1.5, -2);
    EXPECT_EQ(m.re, 1.5);
    EXPECT_EQ(m.im, -2.0);
    EXPECT_EQ(cx_re(m), 1.5);
    EXPECT_EQ(cx_im(m), -2.0);
}
