// wide.cpp: the arithmetic and the real functions of wide values.
//
//   libm::log(Wide(1e-200) * Wide(1e-200)) == -921.0340371976183
//   libm::pow(Wide(1e60), 6)               == 1e360, a wide value
//
// A value that is a double gets the C library's result, so that a formula
// evaluated wide gives the plain evaluation's result bit for bit wherever
// that stayed in range; the others are taken apart as m 2^e.
#include "wide.h"

// The arithmetic: each result rounded once, as the double operation rounds
// the same value.

Wide::Wide(double x)
{
    if (x != 0 && libm::isfinite(x) && (wide::bits(x) >> 52 & 0x7ff) == 0)
        *this = wide::make(x * 0x1p64, -64);  // a subnormal, scaled up exactly
    else
        *this = wide::make(x, 0);
}

static int sign(double x) { return (x > 0) - (x < 0); }

Wide wide::product_below(Wide x, Wide y)
{
    if (special(x) || special(y))
        return make(x.m * y.m, x.e + y.e);
    Exact p = two_prod(x.m, y.m);  // mantissas in 1..2: exact
    return make(p.hi, x.e + y.e, sign(p.lo));
}

Wide wide::quotient_below(Wide x, Wide y)
{
    double q = x.m / y.m;
    if (special(x) || special(y))
        return make(q, x.e - y.e);
    Exact p = two_prod(q, y.m);  // within an ulp of x.m: x.m - p.hi is exact, and so the remainder
    double r = (x.m - p.hi) - p.lo;
    return make(q, x.e - y.e, sign(r) * sign(y.m));
}

double narrow(Wide x)
{
    if (x.e >= -1022) {
        if (x.e > 1023)
            return x.m * 0x1p1023 * 2.0;  // a signed infinity
        return x.m * wide::pow2(x.e);
    }
    if (x.e < -1022 - 1074)
        return x.m * 0.0;
    double t = x.m * wide::pow2(x.e + 1074);  // exact: x in units of the smallest subnormal
    if (x.low != 0) {
        double whole = libm::floor(libm::fabs(t));
        if (libm::fabs(t) - whole == 0.5) {  // m was rounded onto a tie: the exact value lies off it
            double n = sign(t) * x.low > 0 ? whole + 1 : whole;
            return (t < 0 ? -n : n) * 0x1p-1074;  // exact
        }
    }
    return t * 0x1p-1074;  // rounds once
}

bool fits(Wide x)
{
    if (x.e >= -1022)
        return x.e <= 1023;
    if (x.e < -1074)
        return false;
    double t = x.m * wide::pow2(x.e + 1074);  // the bits a subnormal keeps, as an integer
    return t == static_cast<double>(static_cast<int64_t>(t));
}

Wide operator+(Wide x, Wide y)
{
    if (x.m == 0)
        return y.m == 0 ? Wide(x.m + y.m) : y;  // the signs of zero sums as IEEE
    if (y.m == 0)
        return x;
    if (wide::special(x) || wide::special(y))
        return Wide(x.m + y.m);
    if (x.e < y.e) {
        Wide t = x;
        x = y;
        y = t;
    }
    int d = x.e - y.e;
    if (d > 60)  // y is below half an ulp of x: the double sum is x
        return wide::raw(x.m, x.e, x.e < -1022 ? sign(y.m) : 0);
    double t = y.m * wide::pow2(-d);
    if (static_cast<unsigned>(x.e + 1077) < 56u) {  // the sum may be a subnormal's, as above
        Exact s = two_sum(x.m, t);
        return wide::make(s.hi, x.e, sign(s.lo));
    }
    return wide::make(x.m + t, x.e);
}

bool operator<(Wide x, Wide y) { return (x - y).m < 0; }
bool operator>(Wide x, Wide y) { return (x - y).m > 0; }
bool operator<=(Wide x, Wide y) { return (x - y).m <= 0; }
bool operator>=(Wide x, Wide y) { return (x - y).m >= 0; }

namespace {

constexpr double kLn2Hi = 0x1.62e42feep-1;  // 32 bits: e * kLn2Hi is exact for |e| < 2^21
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 1.4426950408889634;

// ln 2 for the exponential's reduction: 24 bits, so that k kExpLn2Hi is exact for |k| < 2^29
constexpr double kExpLn2Hi = 0x1.62e42ep-1;
constexpr double kExpLn2Lo = 0x1.efa39ef35793cp-25;

// e^x for a finite x outside the range of exp's normal results, as e^r 2^k (Cody and Waite):
// k the integer nearest x / ln 2, r = x - k ln 2 within about ln 2 / 2, x - k kExpLn2Hi exact.
// From |x| = 2^25 on, k is beyond every exponent a value holds: an infinity or a zero.
Wide exp_beyond(double x)
{
    if (!(libm::fabs(x) < 0x1p25))
        return wide::make(1.0, x > 0 ? wide::kHuge + 1 : -wide::kHuge - 1);
    double k = libm::floor(x * kInvLn2 + 0.5);
    double r = (x - k * kExpLn2Hi) - k * kExpLn2Lo;
    return wide::make(libm::exp(r), static_cast<int>(k));
}

// The sign of x as +-1, or x itself when it is zero, infinite or NaN.
double unit(Wide x) { return wide::special(x) ? x.m : (x.m < 0 ? -1.0 : 1.0); }

// Whether a double result of a double argument is neither an overflow nor
// an underflow: normal, or a special value the function itself gives.
bool held(double p) { return libm::isnan(p) || (p != 0 && libm::isfinite(p) && libm::fabs(p) >= 0x1p-1022); }

}  // namespace

namespace libm {

Wide sqrt(Wide x)
{
    if (fits(x))
        return Wide(sqrt(narrow(x)));
    if (x.m < 0)
        return Wide(sqrt(-1.0));
    double m = x.m;
    int e = x.e;
    if (e & 1) {  // an odd exponent: sqrt(2m) 2^((e - 1) / 2)
        m = m * 2;
        e = e - 1;
    }
    return wide::make(sqrt(m), e / 2);
}

Wide log(Wide x)
{
    if (fits(x))
        return Wide(log(narrow(x)));
    if (x.m < 0)
        return Wide(log(-1.0));
    // |e| > 1000: e ln 2 leads and log m, below 0.7, adds without cancelling
    return Wide(x.e * kLn2Hi + (x.e * kLn2Lo + log(x.m)));
}

Wide atan2(Wide y, Wide x)
{
    if (fits(y) && fits(x)) {  // the C library's result, but where it underflows: y / x below
        double t = atan2(narrow(y), narrow(x));
        if (held(t) || wide::special(y) || wide::special(x))
            return Wide(t);
    }
    // A zero, infinite or NaN part: only the other's sign counts.
    if (wide::special(y) || wide::special(x))
        return Wide(atan2(unit(y), unit(x)));
    int d = y.e - x.e;
    if (d < -1000)  // |y / x| < 2^-999: y / x itself beside +x, +-pi beside -x
        return x.m > 0 ? y / x : Wide(atan2(y.m * 0.0, -1.0));
    if (d > 1000)  // +-pi/2
        return Wide(atan2(y.m, 0.0));
    int k = d > 0 ? y.e : x.e;  // the larger of the two near 1, the other still normal
    return Wide(atan2(narrow(wide::make(y.m, y.e - k)), narrow(wide::make(x.m, x.e - k))));
}

Wide pow(Wide x, double c)
{
    if (!isfinite(c))  // x beyond the range is 0 or inf there, either sign: the C library's rules
        return Wide(pow(narrow(x), c));
    if (fits(x)) {
        double p = pow(narrow(x), c);
        if (wide::special(x) || held(p))
            return Wide(p);
    }
    // The result leaves the double range, or x is beyond it.
    if (x.m < 0) {
        if (floor(c) != c)
            return Wide(sqrt(-1.0));
        Wide p = pow(-x, c);
        return fmod(c, 2.0) != 0 ? -p : p;
    }
    if (c == 0.5)
        return sqrt(x);
    // x^c = 2^(c e + c log2 m), split into an integer and a fraction in [0, 1);
    // beyond 2^29 in either term the result is an infinity or a zero
    Exact ce = two_prod(c, x.e);  // exactly c e: its fraction is the result's leading bits
    double cm = c * (log(x.m) * kInvLn2);
    if (!(fabs(ce.hi) <= 0x1p29 && fabs(cm) <= 0x1p29))
        return Wide(ce.hi + cm > 0 ? 1e300 * 1e300 : 0.0);
    double n = floor(ce.hi);
    double f = (ce.hi - n) + (ce.lo + cm);
    double fn = floor(f);
    return wide::make(pow(2.0, f - fn), static_cast<int>(n) + static_cast<int>(fn));
}

// Below the double range sin x and sinh x round to x, and
// cos x and cosh x to 1; above it the C library's value of an infinity.
Wide sin(Wide x) { return fits(x) || x.e > 0 ? Wide(sin(narrow(x))) : x; }
Wide cos(Wide x) { return fits(x) || x.e > 0 ? Wide(cos(narrow(x))) : Wide(1.0); }

// Where the C library's cosh or sinh of a double overflows (|x| from 710.48),
// e^|x| / 2 with the sign: e^-|x| is far below its last bit.
Wide sinh(Wide x)
{
    if (!fits(x) && x.e <= 0)
        return x;
    double d = narrow(x), s = sinh(d);
    if (isfinite(s) || !isfinite(d))
        return Wide(s);
    Wide h = exp_beyond(fabs(d)) * Wide(0.5);
    return d < 0 ? -h : h;
}

Wide cosh(Wide x)
{
    if (!fits(x) && x.e <= 0)
        return Wide(1.0);
    double d = narrow(x), c = cosh(d);
    if (isfinite(c) || !isfinite(d))
        return Wide(c);
    return exp_beyond(fabs(d)) * Wide(0.5);
}

// Past exp's overflow (x from 709.78) and below its normal results (x below
// -708.4), e^x carried wide.
Wide exp(Wide x)
{
    double d = narrow(x), p = exp(d);
    if (held(p) || !isfinite(d))
        return Wide(p);
    return exp_beyond(d);
}

// e^(hi + lo): within the double range e^hi (1 + lo); beyond it e^r 2^k,
// k the integer nearest x / ln 2 and r = x - k ln 2 in two doubles, ln 2 in
// three parts, the first two of 21 bits so that k times them is exact.
Wide exp(Exact x)
{
    if (fabs(x.hi) < 708) {
        double e = exp(x.hi);
        return Wide(e + e * x.lo);
    }
    if (!(fabs(x.hi) < 0x1p30))
        return isnan(x.hi) ? Wide(x.hi) : wide::make(1.0, x.hi > 0 ? wide::kHuge + 1 : -wide::kHuge - 1);
    constexpr double kLn2[] = {0x1.62e43p-1, -0x1.05c61p-29, -0x1.950d871319ff0p-54};
    double k = floor(x.hi * kInvLn2 + 0.5);
    Exact r = two_sum(x.hi - k * kLn2[0], -k * kLn2[1]);  // x.hi - k kLn2[0] is exact
    r = two_sum(r.hi, r.lo + (x.lo - k * kLn2[2]));
    double e = exp(r.hi);
    return wide::make(e + e * r.lo, static_cast<int>(k));
}

}  // namespace libm

// The careful logarithm and arctangent in two doubles: a value from a table,
// and a short series about it whose first terms are carried in two doubles.
// The tables are mpmath's values rounded to two doubles.
namespace {

// atan(k / 128), k = 0 .. 128
constexpr Exact kAtan[129] = {
    {0x0.0p+0, 0x0.0p+0}, {0x1.fffd555bbba97p-8, 0x1.68062351fbbe6p-63},
    {0x1.fff555bbb729bp-7, -0x1.220c39d4dff50p-61}, {0x1.7fee0184a5c36p-6, -0x1.43189fc0a354bp-60},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60}, {0x1.3fd65f169c9d9p-5, 0x1.7230a716461b5p-61},
    {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63}, {0x1.bf8ddf139c444p-5, -0x1.89fe34b2a7fa8p-59},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60}, {0x1.1f86dbf082d59p-4, -0x1.095dc7732ef81p-59},
    {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58}, {0x1.5f2324fd2d7b2p-4, 0x1.8a8da4401318ep-58},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58}, {0x1.9e94153cfdcf1p-4, 0x1.a332e1d69c47ep-58},
    {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58}, {0x1.ddd21701eba6ep-4, 0x1.94effcd76fe58p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59}, {0x1.0e6adccf40882p-3, -0x1.d71a31bb98d0dp-57},
    {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59}, {0x1.2dcbdb2fba1ffp-3, 0x1.8f28705561534p-58},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57}, {0x1.4d087a9da4f17p-3, 0x1.1f323f1adf158p-57},
    {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58}, {0x1.6c1d4898933d9p-3, -0x1.2954a7603c427p-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58}, {0x1.8b06ee2879c29p-3, -0x1.118cd30308c4fp-57},
    {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59}, {0x1.a9c231b403279p-3, 0x1.0e8bbe89cca85p-57},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61}, {0x1.c84bf8a742e6ep-3, -0x1.95bdd0682ea26p-58},
    {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57}, {0x1.e6a148e96ec4dp-3, 0x1.866b22029f765p-57},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57}, {0x1.025fa510665b6p-2, -0x1.672df6832fa48p-56},
    {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56}, {0x1.1151a362431cap-2, -0x1.4dc8dc9077b9fp-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57}, {0x1.2025567e47c96p-2, -0x1.1832328f4290ep-57},
    {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56}, {0x1.2ed987a823cfep-2, 0x1.b91258ea012cap-57},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57}, {0x1.3d6d129271134p-2, 0x1.137ca41cc958ap-56},
    {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56}, {0x1.4bdee586890e7p-2, -0x1.e4dc77c22a757p-57},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57}, {0x1.5a2e0175e0f4ep-2, 0x1.13b7a8f82e457p-56},
    {0x1.614840309cfe2p-2, -0x1.a725715711f00p-56}, {0x1.685979f5fa6fep-2, -0x1.257814d1ada9cp-59},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56}, {0x1.7660752817502p-2, -0x1.dd11791cc7600p-59},
    {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56}, {0x1.84422b8df95d7p-2, 0x1.d76a0299b41b6p-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56}, {0x1.91fde7cd0c662p-2, 0x1.1074188054b53p-56},
    {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56}, {0x1.9f93066168002p-2, -0x1.c827047c9439ap-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56}, {0x1.ad00f5422058bp-2, 0x1.fc4c33891d2e8p-56},
    {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca5040p-56}, {0x1.ba473378624a5p-2, 0x1.519a1b46e4affp-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56}, {0x1.c76550aad71f9p-2, -0x1.74b8bff7043e4p-56},
    {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56}, {0x1.d45aec9ec862bp-2, 0x1.89421163ef92dp-57},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56}, {0x1.e127b6b0744b0p-2, -0x1.2b0986398d4abp-58},
    {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56}, {0x1.edcb6d43f8435p-2, -0x1.fc976330884e4p-58},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57}, {0x1.fa45dd3029259p-2, -0x1.ca563dc28d8b5p-56},
    {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55}, {0x1.034b709250488p-1, 0x1.8f9b38d855410p-56},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56}, {0x1.095f30861a590p-1, -0x1.121b20a15a9f3p-56},
    {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58}, {0x1.0f5e28b67e295p-1, 0x1.311b17ec990d0p-65},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58}, {0x1.154859637646ap-1, -0x1.4ba7c548bf3c3p-55},
    {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55}, {0x1.1b1dc87904285p-1, -0x1.21e8c8aef8f29p-57},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58}, {0x1.20de813e823b2p-1, -0x1.791d753ebb744p-55},
    {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57}, {0x1.268a940696da6p-1, 0x1.d1348a04c73ccp-58},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56}, {0x1.2c2215e024466p-1, -0x1.4b810da3a4be1p-59},
    {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55}, {0x1.31a52048874bep-1, 0x1.40cab87a7ac24p-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55}, {0x1.3713d0df6c504p-1, -0x1.4f789e031606dp-58},
    {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55}, {0x1.3c6e491c78dc5p-1, -0x1.e145094fd0ba7p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56}, {0x1.41b4ae06fea41p-1, 0x1.3d60a53277652p-57},
    {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56}, {0x1.46e727efe4716p-1, -0x1.39b9b1b844cc9p-57},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56}, {0x1.4c05e22de94e5p-1, -0x1.c0ac1f09f2edfp-55},
    {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55}, {0x1.51110adc5ed81p-1, 0x1.23dcd6832a63ep-56},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55}, {0x1.5608d29c70c34p-1, 0x1.9939cf0de8088p-55},
    {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a950p-56}, {0x1.5aed6c5909517p-1, 0x1.7312f714a9436p-55},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57}, {0x1.5fbf0d0d5cc4ap-1, -0x1.b4cfd000b7158p-58},
    {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57}, {0x1.647deb8e20b90p-1, -0x1.eca04023a51cfp-58},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56}, {0x1.692a40556fb6ap-1, 0x1.d94b95a8ea2ccp-55},
    {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55}, {0x1.6dc44551553afp-1, -0x1.bf8863573828ep-58},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56}, {0x1.724c35b4fae7bp-1, 0x1.948b32db3499bp-58},
    {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59}, {0x1.76c24dcc6c6c0p-1, 0x1.1952551adc83dp-55},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55}, {0x1.7b26cad2e50fep-1, -0x1.ce80df30411fbp-55},
    {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55}, {0x1.7f79eacb97898p-1, 0x1.fd5ca80ead221p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56}, {0x1.83bbec5cdee22p-1, 0x1.3107104ffc6c3p-57},
    {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57}, {0x1.87ed0eadc5a2ap-1, 0x1.0af5ad957f4bcp-56},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55}, {0x1.8c0d9145cf49dp-1, 0x1.bea4076dc4333p-55},
    {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56}, {0x1.901db3eeef187p-1, 0x1.68665e5603c8fp-55},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// log(1 + k / 64), k = -20 .. 27
constexpr Exact kLog[48] = {
    {-0x1.7fafa3bd8151cp-2, 0x1.219024acd3b77p-58}, {-0x1.68ac83e9c6a14p-2, -0x1.a64eadd740178p-58},
    {-0x1.522ae0738a3d8p-2, 0x1.8f7e9b38a6979p-57}, {-0x1.3c25277333184p-2, 0x1.2ad27e50a8ec6p-56},
    {-0x1.269621134db92p-2, -0x1.e0efadd9db02bp-56}, {-0x1.1178e8227e47cp-2, 0x1.0e63a5f01c691p-57},
    {-0x1.f991c6cb3b379p-3, -0x1.f665066f980a2p-57}, {-0x1.d1037f2655e7bp-3, -0x1.60629242471a2p-57},
    {-0x1.a93ed3c8ad9e3p-3, -0x1.bcafa9de97203p-57}, {-0x1.823c16551a3c2p-3, 0x1.1232ce70be781p-57},
    {-0x1.5bf406b543db2p-3, 0x1.1f5b44c0df7e7p-61}, {-0x1.365fcb0159016p-3, -0x1.7d411a5b944adp-58},
    {-0x1.1178e8227e47cp-3, 0x1.0e63a5f01c691p-58}, {-0x1.da727638446a2p-4, -0x1.401fa71733019p-58},
    {-0x1.9335e5d594989p-4, 0x1.478a85704ccb7p-58}, {-0x1.4d3115d207eacp-4, -0x1.769f42c7842ccp-58},
    {-0x1.08598b59e3a07p-4, 0x1.dd7009902bf32p-58}, {-0x1.894aa149fb343p-5, -0x1.a8be97660a23dp-60},
    {-0x1.0415d89e74444p-5, -0x1.c05cf1d753622p-59}, {-0x1.0205658935847p-6, -0x1.27c8e8416e71fp-60},
    {0x0.0p+0, 0x0.0p+0}, {0x1.fc0a8b0fc03e4p-7, -0x1.83092c59642a1p-62},
    {0x1.f829b0e783300p-6, 0x1.33e3f04f1ef23p-60}, {0x1.77458f632dcfcp-5, 0x1.18d3ca87b9296p-59},
    {0x1.f0a30c01162a6p-5, 0x1.85f325c5bbacdp-59}, {0x1.341d7961bd1d1p-4, -0x1.b599f227becbbp-58},
    {0x1.6f0d28ae56b4cp-4, -0x1.906d99184b992p-58}, {0x1.a926d3a4ad563p-4, 0x1.942f48aa70ea9p-58},
    {0x1.e27076e2af2e6p-4, -0x1.61578001e0162p-60}, {0x1.0d77e7cd08e59p-3, 0x1.9a5dc5e9030acp-57},
    {0x1.29552f81ff523p-3, 0x1.301771c407dbfp-57}, {0x1.44d2b6ccb7d1ep-3, 0x1.9f4f6543e1f88p-57},
    {0x1.5ff3070a793d4p-3, -0x1.bc60efafc6f6ep-58}, {0x1.7ab890210d909p-3, 0x1.be36b2d6a0608p-59},
    {0x1.9525a9cf456b4p-3, 0x1.d904c1d4e2e26p-57}, {0x1.af3c94e80bff3p-3, -0x1.398cff3641985p-58},
    {0x1.c8ff7c79a9a22p-3, -0x1.4f689f8434012p-57}, {0x1.e27076e2af2e6p-3, -0x1.61578001e0162p-59},
    {0x1.fb9186d5e3e2bp-3, -0x1.caaae64f21acbp-57}, {0x1.0a324e27390e3p-2, 0x1.7dcfde8061c03p-56},
    {0x1.1675cababa60ep-2, 0x1.ce63eab883717p-61}, {0x1.22941fbcf7966p-2, -0x1.76f5eb09628afp-56},
    {0x1.2e8e2bae11d31p-2, -0x1.8f4cdb95ebdf9p-56}, {0x1.3a64c556945eap-2, -0x1.c68651945f97cp-57},
    {0x1.4618bc21c5ec2p-2, 0x1.f42decdeccf1dp-56}, {0x1.51aad872df82dp-2, 0x1.3927ac19f55e3p-59},
    {0x1.5d1bdbf5809cap-2, 0x1.4236383dc7fe1p-56}, {0x1.686c81e9b14afp-2, -0x1.ddea0f7f58e3dp-57},
};

constexpr Exact kThird = {0x1.5555555555555p-2, 0x1.5555555555555p-56};
constexpr Exact kFifth = {0x1.999999999999ap-3, -0x1.999999999999ap-57};

// The integer nearest x, for |x| < 2^51.
int nearest_int(double x)
{
    return static_cast<int>(to_integer(x));
}

// x^2 for x in two doubles
Exact dd_square(Exact x)
{
    Exact p = two_prod(x.hi, x.hi);
    return two_sum(p.hi, p.lo + 2 * x.hi * x.lo);
}

}  // namespace

/* log s = log c + 2 atanh u, c = 1 + k/64 nearest s, u = (s - c)/(s + c), |u| <= 2^-7.4:
   atanh u = u + u^3 (1/3 + v/5 + v^2 (1/7 + v/9 + v^2/11 + v^3/13)), v = u^2 <= 2^-14.9,
   the terms from v^2 on (below 2^-32) in one double */
Exact log_near_one(Exact s)
{
    int k = nearest_int((s.hi - 1) * 64);
    double c = 1 + k * 0x1p-6;
    Exact num = two_sum(s.hi - c, s.lo);  // s.hi - c is exact: they are within a factor 2
    Exact den = dd_plus(two_sum(s.hi, c), s.lo);
    Exact u = dd_div(num, den);
    Exact v = dd_square(u);
    double w = v.hi;
    Exact p = dd_plus(kThird, dd_plus(dd_mul(v, kFifth), w * w * (1.0 / 7 + w * (1.0 / 9 + w * (1.0 / 11 + w * (1.0 / 13))))));
    Exact atanh = dd_plus(u, dd_mul(dd_mul(u, v), p));
    return dd_plus(kLog[k + 20], Exact{2 * atanh.hi, 2 * atanh.lo});
}

/* atan(y/x) = atan(k/128) + atan s, k/128 nearest y/x, s = (y - x k/128) /
   (x + y k/128), |s| <= 2^-8, numerator and denominator in two doubles from
   exact products: atan s = s - s^3 (1/3 - v/5 + v^2 (1/7 - v/9 + v^2/11)),
   v = s^2 <= 2^-16, the terms from v^2 on (below 2^-34) in one double */
Exact atan_ratio(double y, double x)
{
    int k = nearest_int(y / x * 128);
    double q0 = k * 0x1p-7;
    Exact px = two_prod(q0, x), py = two_prod(q0, y);
    Exact num = two_sum(y - px.hi, -px.lo);  // y - px.hi is exact: within a factor 2, or px = 0
    Exact den = dd_plus(two_sum(x, py.hi), py.lo);
    Exact s = dd_div(num, den);
    Exact v = dd_square(s);
    double w = v.hi;
    Exact r = dd_plus(kThird, dd_plus(dd_mul(v, dd_neg(kFifth)), w * w * (1.0 / 7 - w * (1.0 / 9 - w * (1.0 / 11)))));
    Exact atan = dd_plus(s, dd_neg(dd_mul(dd_mul(s, v), r)));
    return dd_plus(kAtan[k], atan);
}
