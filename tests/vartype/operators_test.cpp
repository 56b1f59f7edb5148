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
        // a plain sum of 0 beside terms of 2 and more, whose doubled bits read as negative words
        {2, {-0x1.000000000006dp+53, -0x1.fffffffffff81p+52}, {-0x1.000000000006dp+53, 0x1.fffffffffff8p+52},
         {0x1.000000000002dp+107, 0x1.000000000006dp+53}},
        {3, {one52 * 16, 16}, {one52 * 16, -one51 * 16}, {0x1.ffffffffffffap-106, 0x1.ffffffffffffep-1}},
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

// Distance in ulps between two finite doubles (0 for -0 against +0).
static uint64_t UlpsApart(double a, double b)
{
    auto ordered = [](double x) {
        int64_t i;
        memcpy(&i, &x, sizeof i);
        return i < 0 ? INT64_MIN - i : i;
    };
    int64_t i = ordered(a), j = ordered(b);
    return i > j ? (uint64_t)i - (uint64_t)j : (uint64_t)j - (uint64_t)i;
}

// Parts whose sum lies 9 to 12 binades below their first product, where
// the plain evaluation stood until the switch moved: it left them 1,215 to
// 3,788 ulps off. Each part within 2^10 ulps of the exact value (mpmath's,
// rounded to a double), in doubles and carried wide (parts beyond 2^500).
TEST_F(Operators, PartsJustAboveTheOldSwitchWithin1024Ulps)
{
    static const struct {
        int slot;
        Complex left, right, exact;
    } cases[] = {
        {2, {0x1.9ffd7079c76f5p-9, -0x1.386428177d287p+3}, {-0x1.f19e5c6e48e9fp-10, 0x1.4b3c63e0a717bp-21},
         {-0x1.afccc6d33d3fdp-30, 0x1.2f9dda52b4452p-6}},  // re 3,075 ulps off
        {2, {-0x1.8645aabc08593p+597, -0x1.a1d89528bf3d0p+593}, {-0x1.1d69c30c3cfaap-2, -0x1.0a82121385d2bp+2},
         {0x1.d7286e84e8349p+583, 0x1.981c8914fcd72p+599}},  // re 3,255
        {2, {-0x1.3f82b911575b6p-5, 0x1.a64be7fed8056p-3}, {-0x1.61fd37d26798ep+6, -0x1.d3b2a47e91d44p+8},
         {0x1.8f900e83bae66p+6, -0x1.af91985b48dfap-8}},  // im 3,578
        {2, {-0x1.8dcee7e765ba2p+603, -0x1.34ec36027f243p+592}, {-0x1.0189ffaea92a4p-2, 0x1.901cea37fb783p-14},
         {0x1.90332b9f92676p+601, -0x1.8734d0dc477f8p+578}},  // im 2,040
        {3, {0x1.a460b9b8105a9p-1, -0x1.6cdf56aa8db20p-1}, {0x1.4c7497db125d6p+7, 0x1.7f33542295d23p+7},
         {-0x1.fc6adee37c077p-21, -0x1.18e3f401f52c6p-8}},  // re 3,788
        {3, {-0x1.372a9e393fa7ep+594, -0x1.6a2d277c65834p+608}, {0x1.d41a17d91b472p-8, -0x1.91f9d3f9a0a7ap-22},
         {-0x1.55ee3f734f8e3p+590, -0x1.8c2410a1df749p+615}},  // re 1,215
        {3, {0x1.81220e952c40dp+2, 0x1.2e00eff2ad1fbp-4}, {0x1.b3d0422355b88p+1, 0x1.55a38505414fcp-5},
         {0x1.c475b9f3b9dabp+0, 0x1.c39c746e35f38p-18}},  // im 3,415
        {3, {0x1.a07fb75ee54cbp-596, -0x1.0eb52e69f1ef2p-610}, {0x1.0c8cfb6c106e7p-3, -0x1.5cfc9478b04b7p-18},
         {0x1.8d08a8ca08a5ep-593, -0x1.46de494bdac84p-619}},  // im 2,703
    };
    for (const auto& c : cases) {
        Complex left = c.left;
        table->operators[c.slot](&left, &c.right);
        Complex value = c.slot == 2 ? cx_mul(c.left, c.right) : cx_div(c.left, c.right);
        for (Complex got : {left, value}) {
            EXPECT_LE(UlpsApart(got.re, c.exact.re), 1024u) << "slot " << c.slot << std::hexfloat << ": " << got.re;
            EXPECT_LE(UlpsApart(got.im, c.exact.im), 1024u) << "slot " << c.slot << std::hexfloat << ": " << got.im;
        }
    }
}

// Parts in the same band whose plain value was already within 2^10 ulps of
// the exact one (1 to 1,001 ulps): they stay the plain evaluation's, bit for
// bit, in doubles and carried wide (parts beyond 2^450), a subnormal part
// of a quotient judged against the larger part. The results are those the
// build before the switch moved gave, which took them plain.
TEST_F(Operators, PlainPartsWithin1024UlpsStayBitForBit)
{
    static const struct {
        int slot;
        Complex left, right, before;
    } cases[] = {
        {2, {-0x1.089e59d9f8eb2p-4, -0x1.94fd7882f2289p+5}, {0x1.dd65056f5f1f0p-12, -0x1.6cac3b2429c99p-2},
         {-0x1.20748e72dc01bp+4, -0x1.55bb955381c00p-15}},  // im 1.8 ulps off
        {2, {-0x1.95db923182ebep-7, 0x1.857a0cda6fec9p-3}, {0x1.4969eb93ce8c5p+12, -0x1.586edd1b3398cp+8},
         {0x1.c590af506c400p-3, 0x1.f74d0ecb3d94ep+9}},  // re 29
        {2, {-0x1.a861045e61c48p-6, 0x1.b9eb14bcb463cp+11}, {0x1.63f8c21f5f363p+10, -0x1.558f08fba7806p-7},
         {-0x1.f7719bbbb1000p-6, 0x1.333f344c50068p+22}},  // re 200
        {2, {-0x1.032ed461c5b30p-3, -0x1.b8f4224070f00p+11}, {0x1.2adfa96c13b8dp+0, -0x1.fb8fc6b855a73p+14},
         {-0x1.b5219349004c9p+26, -0x1.dc42ca1ec4800p+2}},  // im 600
        {2, {-0x1.1e29cc82abef6p+1, -0x1.961e7dbfd69d8p-4}, {-0x1.7649a024c602dp+3, 0x1.0a07dbe9db26ap-1},
         {0x1.a33661c8a268cp+4, -0x1.f62cf31c45800p-10}},  // im 891
        {2, {-0x1.623caecd0efbfp+0, 0x1.1b512ab96b2edp+12}, {0x1.e7567bc58cd93p-5, -0x1.3078e677a4e5fp-16},
         {-0x1.b2f200f176000p-15, 0x1.0dab90e82a61dp+8}},  // re 999
        {2, {0x1.d9389a30efefcp+567, -0x1.3c6a16d98a5b5p+562}, {0x1.349ce2b8818d6p-575, 0x1.9c1f88d88ad74p-581},
         {0x1.1d5ce3a85b91cp-7, -0x1.11b5c2eec0400p-22}},  // im 100, wide
        {2, {-0x1.bd3e4331d1da5p+487, -0x1.8e87f1454796cp+483}, {-0x1.a7735b8c325aep-478, 0x1.7ac93ea845e5cp-482},
         {0x1.7164189e80211p+10, 0x1.a90cad78ed000p-5}},  // im 951, wide
        {3, {0x1.b33aa6d0bfa02p+3, 0x1.8620ca452cdf0p-4}, {-0x1.d75f09ac6c24ep-5, 0x1.0768a2decf4eep+3},
         {0x1.5f2b26e0bd3f4p-16, -0x1.a6fcdb817ab71p+0}},  // re 0.1
        {3, {-0x1.b7e6a764d915dp-6, 0x1.22792567f7a9dp-8}, {-0x1.1507881ffd011p-11, -0x1.a3b61fd966167p-9},
         {-0x1.1e57d08cb133dp-11, -0x1.0c513f007d974p+3}},  // re 31
        {3, {-0x1.0ea7c653c5eb9p-5, -0x1.4af318af34196p+7}, {0x1.084d7502d842ep-1, -0x1.aebb0782acf9dp-14},
         {-0x1.e7913d073f8cbp-13, -0x1.408dae1d66a8cp+8}},  // re 201
        {3, {-0x1.51186caff614dp-4, 0x1.6386da2907afep-11}, {0x1.112b63f5cf0a1p-2, -0x1.207f91697faf6p-9},
         {-0x1.3be86fd1ee91bp-2, -0x1.d10ce030ebdedp-19}},  // im 599
        {3, {-0x1.6b56e6d575f2fp+2, 0x1.19b6a59e794bap+3}, {-0x1.3d235496b545cp+10, 0x1.ebfb49de1e44dp+10},
         {0x1.2536035590b4ep-8, 0x1.ba20501350855p-21}},  // im 894
        {3, {-0x1.e1a4d9e1649b7p-4, -0x1.8f562d41487bcp+11}, {-0x1.54b95a2936b03p+5, -0x1.1a944dc0c68b0p+20},
         {0x1.69c671289ff8ap-9, -0x1.0042ecafbacdcp-35}},  // im 1,001
        {3, {-0x1.eaf27eaf9ad22p+490, -0x1.ba544c49f1b8ep+499}, {0x1.ff5a8e2590c7fp-486, 0x1.cb868eda72f54p-477},
         {-0x1.ecd708886d86dp+975, -0x1.6a6e1aad8e38cp+958}},  // im 99, wide
        {3, {-0x1.e1bf4ad424ca2p+531, -0x1.cfa7105472591p+518}, {-0x1.4ba49e3712eaep-209, -0x1.3f7fca7af5256p-222},
         {0x1.73de194eb0c2fp+740, -0x1.6729d5b557504p+717}},  // im 946, wide
        {3, {0x1.06616f387f4e3p-517, -0x1.f914bc857d902p-513}, {-0x1.86cb2570609f9p+493, 0x1.77edd199e41e4p+498},
         {-0x1.57f31fbb5c793p-1011, 0x0.0cacdde0c35fdp-1022}},  // im subnormal, a fraction of an ulp of re
    };
    for (const auto& c : cases) {
        Complex left = c.left;
        table->operators[c.slot](&left, &c.right);
        Complex value = c.slot == 2 ? cx_mul(c.left, c.right) : cx_div(c.left, c.right);
        for (Complex got : {left, value})
            EXPECT_TRUE(Same(got.re, c.before.re) && Same(got.im, c.before.im))
                << "slot " << c.slot << std::hexfloat << ": " << got.re << " " << got.im;
    }
}

// The exact products are Dekker's in doubles for parts within 2^±450, the
// same steps on the mantissas carried wide beyond. Scaling the operands of
// a product by 2^600 and 2^-600, or both of a quotient by 2^600, changes no
// result, whichever way it was taken. Operands whose part cancels to 2^-6 ..
// 2^-60 of its first product, about the switch and far beyond it.
TEST_F(Operators, ExactProductsInDoublesAreTheWideOnes)
{
    uint64_t state = 0x5eed;
    auto unit = [&state] {  // [0, 1)
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (double)(state >> 11) * 0x1p-53;
    };
    auto part = [&unit] { return (unit() < 0.5 ? -1 : 1) * ldexp(1 + unit(), (int)(unit() * 40) - 20); };
    int careful = 0;
    for (int i = 0; i < 4000; i++) {
        bool product = i % 2 == 0, real = i % 4 < 2;
        double a = part(), b = part(), c = part();
        double eta = (unit() < 0.5 ? -1 : 1) * ldexp(1, -6 - (int)(unit() * 55));
        // d such that the real or the imaginary part of the product or quotient cancels
        double d = (product ? (real ? a * c / b : -b * c / a) : (real ? -a * c / b : b * c / a)) * (1 + eta);
        Complex p = {a, b}, q = {c, d};
        Complex ps = {ldexp(a, 600), ldexp(b, 600)}, qs = {ldexp(c, product ? -600 : 600), ldexp(d, product ? -600 : 600)};
        Complex plain = product ? cx_mul(p, q) : cx_div(p, q);
        Complex wide = product ? cx_mul(ps, qs) : cx_div(ps, qs);
        ASSERT_TRUE(Same(plain.re, wide.re) && Same(plain.im, wide.im))
            << (product ? "mul " : "div ") << std::hexfloat << a << " " << b << " " << c << " " << d;
        if (product)
            careful += real ? cancels(a * c - b * d, a * c) : cancels(a * d + b * c, a * d);
        else
            careful += real ? cancels(a * c + b * d, a * c) : cancels(b * c - a * d, b * c);
    }
    EXPECT_GT(careful, 1500);  // most of them took the exact products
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
