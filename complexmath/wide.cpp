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

}  // namespace libm
