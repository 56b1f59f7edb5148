// Conversions to and from the runtime's types, and the text form.
#include <math.h>
#include <string.h>

#include <cmath>

#include <gtest/gtest.h>

#include "support/fake_host.h"

// Calls ConvertIn, ConvertOut and FormatComplex directly, with values picked at signed zeros, NaN,
// infinities and the limits of int. The fixture registers the type with a fresh fake host before
// each of its tests. Both converters answer with a pointer into a slot of pluginState, so a result
// is read before the next conversion, and some refusals are checked by seeing that the slot kept
// its earlier value. FormatComplex writes into the caller's buffer and is tested without a host.
struct Conversion : ::testing::Test {
    FakeHost host;
    void SetUp() override { RegisterComplex(host); }
};

// Compares bits because == takes -0.0 for 0.0; a NaN would need the same payload, so NaN results
// go through isnan instead.
static bool Same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// Turns a thrown HSPERROR into a value to compare, with 0 for a call that returned; an exception
// of another type is not caught here.
static HSPERROR ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (HSPERROR e) {
        return e;
    }
    return (HSPERROR)0;
}

TEST_F(Conversion, IntsAndDoublesComeInWithAPositiveZero)
{
    int32_t i = -7;
    Complex* z = (Complex*)ConvertIn(&i, HSPVAR_INT);
    EXPECT_EQ(z, &pluginState.convertInSlot);
    EXPECT_EQ(z->re, -7);
    EXPECT_TRUE(Same(z->im, 0.0));
    i = INT32_MIN;
    EXPECT_EQ(((Complex*)ConvertIn(&i, HSPVAR_INT))->re, -2147483648.0);
    double d = NAN;
    z = (Complex*)ConvertIn(&d, HSPVAR_DOUBLE);
    EXPECT_TRUE(std::isnan(z->re));
    EXPECT_TRUE(Same(z->im, 0.0));
    d = -0.0;
    EXPECT_TRUE(Same(((Complex*)ConvertIn(&d, HSPVAR_DOUBLE))->re, -0.0));
}

TEST_F(Conversion, OtherSourceTypesAreRefusedAndLeaveTheSlot)
{
    double d = 2.5;
    // Leaves a known 2.5 in the slot, so the loop can tell a clean refusal from a call that wrote
    // first and threw afterwards.
    ConvertIn(&d, HSPVAR_DOUBLE);
    // 9 is the number the fixture registers, so complex itself is refused as a source type too.
    for (int type : {(int)HSPVAR_STR, 0, 1, 5, 9, -1}) {
        EXPECT_EQ(ErrorOf([&] { ConvertIn("1+2i", type); }), HSPERR_TYPE_MISMATCH) << type;
        EXPECT_EQ(pluginState.convertInSlot.re, 2.5);
    }
}

TEST_F(Conversion, ToDouble)
{
    static const struct {
        Complex z;
        double want;  // NAN: any NaN
    } cases[] = {
        {{1, 0}, 1.0}, {{-0.0, 0}, -0.0}, {{2, -0.0}, 2.0}, {{1, 1}, NAN}, {{5, NAN}, NAN}, {{INFINITY, 0}, INFINITY},
    };
    for (const auto& c : cases) {
        // A non-zero imaginary part gives NaN and no error here, unlike the conversion to int: {1,
        // 1} yields NaN, while {2, -0.0} counts as real and yields 2.
        double got = *(double*)ConvertOut(&c.z, HSPVAR_DOUBLE);
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(got)) << c.z.re << "," << c.z.im;
        else
            EXPECT_TRUE(Same(got, c.want)) << c.z.re << "," << c.z.im << " gave " << got;
    }
}

TEST_F(Conversion, ToInt)
{
    static const struct {
        Complex z;
        int32_t want;
    } cases[] = {
        {{2.9, 0}, 2},
        {{-2.9, 0}, -2},
        {{7, -0.0}, 7},
        {{2147483647.9, 0}, 2147483647},
        {{-2147483648.9, 0}, INT32_MIN},
        {{2147483648.0, 0}, INT32_MIN},  // outside the range, as x86 gives
        {{-2147483649.0, 0}, INT32_MIN},
        {{1e300, 0}, INT32_MIN},
        {{INFINITY, 0}, INT32_MIN},
        {{-INFINITY, 0}, INT32_MIN},
        {{NAN, 0}, INT32_MIN},
    };
    // The fraction is cut off before the range matters: -2147483648.9 becomes -2147483648 and
    // fits, while 2147483648.0 does not.
    for (const auto& c : cases)
        EXPECT_EQ(*(int32_t*)ConvertOut(&c.z, HSPVAR_INT), c.want) << c.z.re;
}

TEST_F(Conversion, ToIntWithAnImaginaryPartIsRefused)
{
    const Complex seven{7, 0};
    ConvertOut(&seven, HSPVAR_INT);
    // The test for zero has no tolerance: an imaginary part of 1e-300 is enough for a refusal, and
    // the 7 stored above must survive it.
    for (Complex z : {Complex{3, 1e-300}, Complex{1, NAN}, Complex{0, -1}}) {
        EXPECT_EQ(ErrorOf([&] { ConvertOut(&z, HSPVAR_INT); }), HSPERR_ILLEGAL_VALUE);
        EXPECT_EQ(*(int32_t*)pluginState.convertOutSlot, 7);
    }
}

TEST_F(Conversion, OtherTargetTypesAreRefused)
{
    const Complex z{1, 0};
    for (int type : {0, 1, 5, 9, -1}) {
        EXPECT_EQ(ErrorOf([&] { ConvertOut(&z, type); }), HSPERR_TYPE_MISMATCH) << type;
    }
}

TEST_F(Conversion, SlotIsReusedByTheNextCall)
{
    const Complex a{1, 2}, b{3, -4};
    char* first = (char*)ConvertOut(&a, HSPVAR_STR);
    EXPECT_STREQ(first, "1+2i");
    char* second = (char*)ConvertOut(&b, HSPVAR_STR);
    // The first text is overwritten by the second call, so a caller must use or copy a result
    // before converting again.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "3-4i");
}

// The text form. The worked table runs through scripts too; here the edges.
TEST(TextForm, Texts)
{
    static const struct {
        Complex z;
        const char* want;
    } cases[] = {
        {{1, 2}, "1+2i"},
        {{3, -4}, "3-4i"},
        {{-0.0, -0.0}, "0"},
        {{-0.0, 5}, "5i"},
        {{5, -0.0}, "5"},
        {{1.0 / 3, 2.0 / 3}, "0.333333+0.666667i"},
        {{1000000, 0}, "1e+006"},
        {{0, 1e20}, "1ie+020"},
        {{2.5, 1e-5}, "2.5+1ie-005"},
        {{1, 123456789}, "1+1.23457ie+008"},
        {{1234567, 1}, "1.23457e+006+1i"},
        {{1e-5, -3}, "1e-005-3i"},
        {{999999.5, 0}, "1e+006"},        // rounds up into exponent form
        {{999999.4, 0}, "999999"},
        {{0.0001, 0}, "0.0001"},
        {{0.00001, 0}, "1e-005"},
        {{1e100, 0}, "1e+100"},
        {{4.9406564584124654e-324, 0}, "4.94066e-324"},
        {{-1.7976931348623157e308, -1.7976931348623157e308}, "-1.79769e+308-1.79769ie+308"},
        {{1, INFINITY}, "1+infi"},
        {{-INFINITY, -INFINITY}, "-inf-infi"},
        {{0, INFINITY}, "infi"},
        {{NAN, 1}, "nan+1i"},
        {{1, NAN}, "1nani"},
        {{-NAN, -NAN}, "nannani"},
    };
    for (const auto& c : cases) {
        char text[64];
        memset(text, 0x7F, sizeof text);
        FormatComplex(text, c.z);
        EXPECT_STREQ(text, c.want);
        // The limit is held against strlen, so the terminator needs one byte more; the longest
        // text in the table has 27 characters.
        EXPECT_LE(strlen(text), (size_t)COMPLEX_TEXT_MAX);
    }
}
