// The operator handlers: results in place, the result type they leave, and
// the operators the type refuses.
#include <math.h>
#include <string.h>

#include <cmath>

#include <gtest/gtest.h>

#include "support/fake_host.h"

enum { COMPLEX = 9 };

struct Operators : ::testing::Test {
    FakeHost host;
    TypeHandlerTable* table = nullptr;
    void SetUp() override { table = RegisterComplex(host, COMPLEX); }
};

static bool Same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

TEST_F(Operators, Arithmetic)
{
    static const struct {
        int slot;
        Complex left, right, want;
    } cases[] = {
        {0, {1, 2}, {3, -4}, {4, -2}},
        {1, {1, 2}, {3, -4}, {-2, 6}},
        {2, {1, 2}, {3, -4}, {11, 2}},
        {2, {0, 1}, {0, 1}, {-1, 0}},
        {3, {1, 2}, {3, -4}, {-0.2, 0.4}},
        {3, {1, 2}, {0, 0}, {NAN, NAN}},     // no test of the divisor
        {3, {1, 1}, {-0.0, 0}, {NAN, NAN}},
        {0, {-0.0, -0.0}, {-0.0, 0.0}, {-0.0, 0.0}},
        {1, {0.0, 0.0}, {0.0, -0.0}, {0.0, 0.0}},
        {2, {1e200, 1e200}, {1e200, 0}, {INFINITY, INFINITY}},  // the true product overflows
        {2, {1e300, 1e-300}, {1e-300, 1e300}, {0, INFINITY}},
        {3, {1, 0}, {1e200, 1e200}, {5e-201, -5e-201}},         // the divisor carried wide
        {3, {1e200, 1e200}, {1e200, 1e200}, {1, 0}},
        {3, {1e-300, 0}, {1e-300, 1e-300}, {0.5, -0.5}},
    };
    for (const auto& c : cases) {
        Complex left = c.left;
        table->resultType = HSPVAR_INT;  // a comparison may have left int
        table->operators[c.slot](&left, &c.right);
        EXPECT_TRUE(Same(left.re, c.want.re) && Same(left.im, c.want.im))
            << "slot " << c.slot << ": " << left.re << "," << left.im;
        EXPECT_EQ(table->resultType, COMPLEX);
    }
}

// A part whose two terms cancel comes from the exact products: the plain
// evaluation rounds both products first and leaves 0, or 2^22 ulps off.
TEST_F(Operators, CancellingPartsFromExactProducts)
{
    const double one52 = 0x1.0000000000001p0, one51 = 0x1.0000000000002p0, one30 = 1 + 0x1p-30;
    static const struct {
        int slot;
        Complex left, right, want;
    } cases[] = {
        {2, {one52, 1}, {one52, one51}, {0x1p-104, 0x1.0000000000002p+1}},   // re: a c - b d
        {2, {one52, -1}, {one51, one52}, {0x1.0000000000002p+1, 0x1p-104}},  // im: a d + b c
        {2, {one52 * 0x1p600, 0x1p600}, {one52 * 0x1p-600, one51 * 0x1p-600}, {0x1p-104, 0x1.0000000000002p+1}},  // and carried wide
        {2, {1e300, 1e-300}, {1e-300, 1e300}, {0, INFINITY}},                // an exact zero stays +0
        {3, {one30, 1}, {one30, -1}, {0x1.fffffffc00000p-31, 1}},            // (a c + b d) / (c c + d d)
        {3, {one30, 1}, {1, one30}, {1, -0x1.fffffffc00000p-31}},            // (b c - a d) / (c c + d d)
    };
    for (const auto& c : cases) {
        Complex left = c.left;
        table->operators[c.slot](&left, &c.right);
        EXPECT_TRUE(Same(left.re, c.want.re) && Same(left.im, c.want.im))
            << "slot " << c.slot << ": " << std::hexfloat << left.re << ", " << left.im;
        Complex value = c.slot == 2 ? cx_mul(c.left, c.right) : cx_div(c.left, c.right);
        EXPECT_TRUE(Same(value.re, c.want.re) && Same(value.im, c.want.im)) << "the library's own";
    }
}

TEST_F(Operators, BothOperandsMayBeTheSameValue)
{
    Complex z{1, 2};
    MulBy(&z, &z);
    EXPECT_EQ(z.re, -3);
    EXPECT_EQ(z.im, 4);
    z = {1, 2};
    DivBy(&z, &z);
    EXPECT_EQ(z.re, 1);
    EXPECT_EQ(z.im, 0);
}

TEST_F(Operators, ComparisonsWriteAnIntOverTheFirstFourBytes)
{
    static const struct {
        Complex left, right;
        int equal;
    } cases[] = {
        {{1, 2}, {1, 2}, 1},
        {{0, 0}, {-0.0, -0.0}, 1},
        {{1, 2}, {1, 3}, 0},
        {{1, 2}, {2, 2}, 0},
        {{NAN, 0}, {NAN, 0}, 0},
        {{0, NAN}, {0, NAN}, 0},
    };
    for (const auto& c : cases) {
        for (int slot : {8, 9}) {
            unsigned char left[16], before[16];
            memcpy(left, &c.left, 16);
            memcpy(before, left, 16);
            table->resultType = COMPLEX;
            table->operators[slot](left, &c.right);
            int32_t got;
            memcpy(&got, left, 4);
            EXPECT_EQ(got, slot == 8 ? c.equal : !c.equal) << "slot " << slot;
            EXPECT_EQ(memcmp(left + 4, before + 4, 12), 0) << "bytes 4 to 15 changed";
            EXPECT_EQ(table->resultType, HSPVAR_INT);
        }
    }
    // And an addition after a comparison puts the complex type back.
    Complex z{1, 1};
    AddTo(&z, &z);
    EXPECT_EQ(table->resultType, COMPLEX);
}

TEST_F(Operators, TheTenOtherSlotsAreRefused)
{
    for (int slot : {4, 5, 6, 7, 10, 11, 12, 13, 14, 15}) {
        Complex left{1, 2}, right{3, 4};
        table->resultType = 123;
        HSPERROR got = (HSPERROR)0;
        try {
            table->operators[slot](&left, &right);
        } catch (HSPERROR e) {
            got = e;
        }
        EXPECT_EQ(got, HSPERR_UNSUPPORTED_OPERATOR) << "slot " << slot;
        EXPECT_EQ(left.re, 1);
        EXPECT_EQ(left.im, 2);
        EXPECT_EQ(table->resultType, 123);
    }
}
