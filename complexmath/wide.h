// wide.h: doubles with a wider exponent range, for the intermediate values of
// the formulas where plain doubles would overflow or underflow, and exact
// sums and products of doubles, for the steps where they would cancel.
// Internal to complexmath/.
//
//   Wide s = Wide(1e200) * Wide(1e200) + Wide(1e200) * Wide(1e200);
//   narrow(libm::sqrt(s)) == 1.4142135623730951e200
//
// A value is m * 2^e with 1 <= |m| < 2 and an int e. Every operation rounds
// its mantissa once, as the double operation rounds the same value, so that
// where a double result is normal the wide one is the same number: a formula
// evaluated in Wide gives, bit for bit, the result of the same formula in
// doubles wherever no intermediate left the double range. Zeros, infinities
// and NaN are held as the double itself with e = 0 and follow the IEEE rules.
// Below the normal range a product, quotient or sum also keeps the sign of
// what its rounding dropped, so that narrowing it to a subnormal rounds the
// exact value once, as the double operation does, not the rounded m again.
#ifndef CXNUM_WIDE_H
#define CXNUM_WIDE_H

#include <cstdint>
#include <cstring>

#include "libm.h"

struct Wide {
    double m;
    int e;
    int low;  // the sign of the exact result minus m 2^e, where that is below 2^-1022; else 0

    Wide() = default;
    Wide(double x);  // the double's own value, subnormals included
};

namespace wide {

inline uint64_t bits(double x)
{
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

inline double from_bits(uint64_t u)
{
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// 2^k as a double, for -1022 <= k <= 1023.
inline double pow2(int k) { return from_bits(static_cast<uint64_t>(k + 1023) << 52); }

// Exponents beyond these hold no double result: the value is an infinity or a
// zero in every formula, and the exponent arithmetic stays far from int's end.
constexpr int kHuge = 1 << 24;

// m * 2^e for a finite nonzero m whose magnitude is within 2^-1000..2^1000,
// brought to 1 <= |m| < 2 exactly; other m are zeros, infinities or NaN.
inline Wide make(double m, int e)
{
    Wide w;
    uint64_t u = bits(m);
    int biased = static_cast<int>(u >> 52 & 0x7ff);
    w.low = 0;
    if (biased == 0 || biased == 0x7ff) {  // zero, infinity, NaN
        w.m = m;
        w.e = 0;
        return w;
    }
    w.m = from_bits((u & ~(0x7ffull << 52)) | (1023ull << 52));
    w.e = e + (biased - 1023);
    if (w.e > kHuge) {
        w.m = w.m * 1e300 * 1e300;  // a signed infinity
        w.e = 0;
    } else if (w.e < -kHuge) {
        w.m = w.m * 0.0;  // a signed zero
        w.e = 0;
    }
    return w;
}

// The same with low, the sign of what rounding m dropped, kept below 2^-1022.
inline Wide make(double m, int e, int low)
{
    Wide w = make(m, e);
    if (w.e < -1022 && w.m != 0 && libm::isfinite(w.m))
        w.low = low;
    return w;
}

inline bool special(Wide x) { return x.m == 0 || !libm::isfinite(x.m); }

// The fields as they are, for values already in the held form.
inline Wide raw(double m, int e, int low = 0)
{
    Wide w;
    w.m = m;
    w.e = e;
    w.low = low;
    return w;
}

// Products and quotients whose result lies below 2^-1022, with the sign of
// what rounding dropped (out of line: the rare case).
[[gnu::cold]] Wide product_below(Wide x, Wide y);
[[gnu::cold]] Wide quotient_below(Wide x, Wide y);

}  // namespace wide

// The operations: products and quotients inline, the rest out of line. They
// run only on the wide path, and all inlined into every formula they would
// double the library's code.

// The nearest double, rounded once: infinities beyond the double range,
// subnormals and zeros below it. A subnormal is the exact result of the
// operation that made x rounded once: where m lies halfway between two
// subnormals, the sign of what m's rounding dropped decides.
double narrow(Wide x);

// Whether x is a double exactly (normal, subnormal, zero or special), so that
// a real function of it can be the C library's own.
bool fits(Wide x);

inline Wide operator-(Wide x) { return wide::raw(-x.m, x.e, -x.low); }

// A product of mantissas is below 2 * 2, a quotient above 1 / 2: for these
// exponents the result may be a subnormal's, from 2^-1076 (which rounds to
// 0 or to the least subnormal) to 2^-1022. Below, narrowing gives a zero
// whatever the rounding dropped.
[[gnu::always_inline]] inline Wide operator*(Wide x, Wide y)
{
    if (static_cast<unsigned>(x.e + y.e + 1077) < 55u)
        return wide::product_below(x, y);
    return wide::make(x.m * y.m, x.e + y.e);
}

[[gnu::always_inline]] inline Wide operator/(Wide x, Wide y)
{
    if (static_cast<unsigned>(x.e - y.e + 1076) < 55u)
        return wide::quotient_below(x, y);
    return wide::make(x.m / y.m, x.e - y.e);
}

Wide operator+(Wide x, Wide y);
inline Wide operator-(Wide x, Wide y) { return x + -y; }

// Comparisons: the sign of the exact difference, which rounding keeps.
inline bool operator==(Wide x, Wide y) { return x.m == y.m && x.e == y.e; }
inline bool operator!=(Wide x, Wide y) { return !(x == y); }
bool operator<(Wide x, Wide y);
bool operator>(Wide x, Wide y);
bool operator<=(Wide x, Wide y);
bool operator>=(Wide x, Wide y);

// Exact sums and products (Knuth, Dekker): s + e is exactly a + b, p + e
// exactly a * b, for doubles whose results are normal.
struct Exact {
    double hi;
    double lo;
};

// x rounded to an integer, ties to even, for |x| below 2^51: the sum with
// 1.5 2^52 keeps no bits below the units.
inline double to_integer(double x)
{
    constexpr double kShift = 0x1.8p52;
    return (x + kShift) - kShift;
}

inline Exact two_sum(double a, double b)
{
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

inline Exact two_prod(double a, double b)
{
    constexpr double split = 134217729.0;  // 2^27 + 1
    double p = a * b;
    double ca = split * a, cb = split * b;
    double ah = ca - (ca - a), bh = cb - (cb - b);
    double al = a - ah, bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// Two-double arithmetic: a value hi + lo with |lo| at most about half an ulp
// of hi, each operation good to about 2^-104 of its result (of the larger
// operand for a sum), for the careful steps that need log z or an angle
// beyond double precision.
inline Exact dd_times(Exact x, double y)
{
    Exact p = two_prod(x.hi, y);
    return two_sum(p.hi, p.lo + x.lo * y);
}

inline Exact dd_mul(Exact x, Exact y)
{
    Exact p = two_prod(x.hi, y.hi);
    return two_sum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

inline Exact dd_plus(Exact x, Exact y)
{
    Exact s = two_sum(x.hi, y.hi);
    return two_sum(s.hi, s.lo + (x.lo + y.lo));
}

inline Exact dd_plus(Exact x, double y)
{
    Exact s = two_sum(x.hi, y);
    return two_sum(s.hi, s.lo + x.lo);
}

inline Exact dd_neg(Exact x) { return {-x.hi, -x.lo}; }

inline Exact dd_over(Exact x, double y)
{
    double q = x.hi / y;
    Exact p = two_prod(q, y);
    return two_sum(q, (((x.hi - p.hi) - p.lo) + x.lo) / y);
}

inline Exact dd_div(Exact x, Exact y)
{
    double q = x.hi / y.hi;
    Exact r = dd_plus(x, dd_neg(dd_times(y, q)));  // x - q y, which cancels to about 2^-53 of x
    return two_sum(q, r.hi / y.hi);
}

// log s for s = hi + lo within 0.7 .. 1.42, and atan(y / x) for 0 <= y <=
// x, x normal: each in two doubles, within about 2^-105 (absolute).
Exact log_near_one(Exact s);
Exact atan_ratio(double y, double x);

// Real functions of wide values, beside the C library's functions of doubles.
// A value that is a double gets the C library's own result wherever that is
// one (a normal double for exp and atan2, a finite one for cosh and sinh); the others
// get the function's value, also where it lies beyond the double range:
// exp(800) is about 1.3 * 2^1154, which cos y can bring back into range.
namespace libm {

Wide sqrt(Wide x);
Wide log(Wide x);
Wide atan2(Wide y, Wide x);
Wide pow(Wide x, double c);
Wide sin(Wide x);
Wide cos(Wide x);
Wide sinh(Wide x);
Wide cosh(Wide x);
Wide exp(Wide x);
Wide exp(Exact x);  // e^(hi + lo), within about 1 ulp
inline Wide fabs(Wide x) { return wide::raw(fabs(x.m), x.e); }
inline bool isfinite(Wide x) { return isfinite(x.m); }

}  // namespace libm

#endif
