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

// The careful logarithm and arctangent in two doubles: a value from a table
// of 33 points, and a short series about it whose first terms are carried in
// two doubles. The tables are mpmath's values rounded to two doubles.
namespace {

// atan(k / 32), k = 0 .. 32
constexpr Exact kAtan[33] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// log(1 + k / 32), k = -10 .. 14
constexpr Exact kLog[25] = {
    {-0x1.7fafa3bd8151cp-2, 0x1.219024acd3b77p-58},
    {-0x1.522ae0738a3d8p-2, 0x1.8f7e9b38a6979p-57},
    {-0x1.269621134db92p-2, -0x1.e0efadd9db02bp-56},
    {-0x1.f991c6cb3b379p-3, -0x1.f665066f980a2p-57},
    {-0x1.a93ed3c8ad9e3p-3, -0x1.bcafa9de97203p-57},
    {-0x1.5bf406b543db2p-3, 0x1.1f5b44c0df7e7p-61},
    {-0x1.1178e8227e47cp-3, 0x1.0e63a5f01c691p-58},
    {-0x1.9335e5d594989p-4, 0x1.478a85704ccb7p-58},
    {-0x1.08598b59e3a07p-4, 0x1.dd7009902bf32p-58},
    {-0x1.0415d89e74444p-5, -0x1.c05cf1d753622p-59},
    {0x0.0p+0, 0x0.0p+0},
    {0x1.f829b0e783300p-6, 0x1.33e3f04f1ef23p-60},
    {0x1.f0a30c01162a6p-5, 0x1.85f325c5bbacdp-59},
    {0x1.6f0d28ae56b4cp-4, -0x1.906d99184b992p-58},
    {0x1.e27076e2af2e6p-4, -0x1.61578001e0162p-60},
    {0x1.29552f81ff523p-3, 0x1.301771c407dbfp-57},
    {0x1.5ff3070a793d4p-3, -0x1.bc60efafc6f6ep-58},
    {0x1.9525a9cf456b4p-3, 0x1.d904c1d4e2e26p-57},
    {0x1.c8ff7c79a9a22p-3, -0x1.4f689f8434012p-57},
    {0x1.fb9186d5e3e2bp-3, -0x1.caaae64f21acbp-57},
    {0x1.1675cababa60ep-2, 0x1.ce63eab883717p-61},
    {0x1.2e8e2bae11d31p-2, -0x1.8f4cdb95ebdf9p-56},
    {0x1.4618bc21c5ec2p-2, 0x1.f42decdeccf1dp-56},
    {0x1.5d1bdbf5809cap-2, 0x1.4236383dc7fe1p-56},
    {0x1.739d7f6bbd007p-2, -0x1.8c76ceb014b04p-56},
};

constexpr Exact kThird = {0x1.5555555555555p-2, 0x1.5555555555555p-56};
constexpr Exact kFifth = {0x1.999999999999ap-3, -0x1.999999999999ap-57};
constexpr Exact kSeventh = {0x1.2492492492492p-3, 0x1.2492492492492p-57};

// The integer nearest x, for |x| < 2^51.
int nearest_int(double x)
{
    constexpr double kShift = 0x1.8p52;
    return static_cast<int>((x + kShift) - kShift);
}

}  // namespace

/* log s = log c + 2 atanh u, c = 1 + k/32 nearest s, u = (s - c)/(s + c), |u| <= 2^-6.4:
   atanh u = u + u^3 (1/3 + v/5 + v^2/7 + v^3 (1/9 + v/11 + ... + v^5/19)), v = u^2
   <= 2^-12.9; the tail v^3 (...) below 2^-38, in one double */
Exact log_near_one(Exact s)
{
    int k = nearest_int((s.hi - 1) * 32);
    double c = 1 + k * 0x1p-5;
    Exact num = two_sum(s.hi - c, s.lo);  // s.hi - c is exact: they are within a factor 2
    Exact den = dd_plus(two_sum(s.hi, c), s.lo);
    Exact u = dd_div(num, den);
    Exact v = dd_mul(u, u);
    double w = v.hi;
    double tail = w * (1.0 / 9 + w * (1.0 / 11 + w * (1.0 / 13 + w * (1.0 / 15 + w * (1.0 / 17 + w * (1.0 / 19))))));
    Exact p = dd_plus(kFifth, dd_mul(v, dd_plus(kSeventh, tail)));
    p = dd_plus(kThird, dd_mul(v, p));
    Exact atanh = dd_plus(u, dd_mul(dd_mul(u, v), p));
    return dd_plus(kLog[k + 10], dd_times(atanh, 2));
}

/* atan q = atan(k/32) + atan s, q = y/x in two doubles, k/32 nearest q,
   s = (q - k/32)/(1 + q k/32), |s| <= 2^-6: atan s = s - s^3 (1/3 - v/5 + v^2/7
   - v^3 (1/9 - v/11 + ... + v^4/17)), v = s^2 <= 2^-12, the tail below 2^-37 in
   one double */
Exact atan_ratio(double y, double x)
{
    double q = y / x;
    Exact p = two_prod(q, x);
    Exact qq = two_sum(q, ((y - p.hi) - p.lo) / x);  // y - p.hi is exact
    int k = nearest_int(qq.hi * 32);
    double q0 = k * 0x1p-5;
    Exact num = two_sum(qq.hi - q0, qq.lo);  // exact: within a factor 2, or q0 = 0
    Exact pq = two_prod(qq.hi, q0);
    Exact den = dd_plus(two_sum(1, pq.hi), pq.lo + qq.lo * q0);
    Exact s = dd_div(num, den);
    Exact v = dd_mul(s, s);
    double w = v.hi;
    double tail = w * (1.0 / 9 - w * (1.0 / 11 - w * (1.0 / 13 - w * (1.0 / 15 - w * (1.0 / 17)))));
    Exact t = dd_plus(kFifth, dd_mul(v, dd_plus(dd_neg(kSeventh), tail)));
    t = dd_plus(kThird, dd_neg(dd_mul(v, t)));
    Exact atan = dd_plus(s, dd_neg(dd_mul(dd_mul(s, v), t)));
    return dd_plus(kAtan[k], atan);
}
