// formulas.h: what the cx_ formulas share: the complex sum, difference,
// product and quotient over any number type, the test that chooses the
// plain double evaluation, and the exact sums and products of the careful
// steps. Internal to complexmath/.
//
// Each formula is a template written once over the number type of its parts
// and evaluated two ways: in doubles, the fast path, and in Wide, whose
// results are the same bit for bit wherever no intermediate leaves the
// double range. A cx_ function takes the fast path when a cheap test on its
// arguments shows that no intermediate can leave the range:
//
//   Complex cx_abs_like(Complex z)
//   {
//       if (in_range(z, kSquare))
//           return modulus_of(z);
//       return narrow(modulus_of(widen(z)));
//   }
#ifndef CXNUM_FORMULAS_H
#define CXNUM_FORMULAS_H

#include "complexmath.h"
#include "libm.h"
#include "wide.h"

template <class T>
inline ComplexOf<T> cadd(ComplexOf<T> p, ComplexOf<T> q)
{
    return {p.re + q.re, p.im + q.im};
}

template <class T>
inline ComplexOf<T> csub(ComplexOf<T> p, ComplexOf<T> q)
{
    return {p.re - q.re, p.im - q.im};
}

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i */
template <class T>
inline ComplexOf<T> cmul(ComplexOf<T> p, ComplexOf<T> q)
{
    return {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re};
}

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd) */
template <class T>
inline ComplexOf<T> cdiv(ComplexOf<T> p, ComplexOf<T> q)
{
    T d = q.re * q.re + q.im * q.im;
    return {(p.re * q.re + p.im * q.im) / d, (p.im * q.re - p.re * q.im) / d};
}

inline ComplexOf<Wide> widen(Complex z) { return {Wide(z.re), Wide(z.im)}; }
inline Complex narrow(ComplexOf<Wide> z) { return {narrow(z.re), narrow(z.im)}; }
inline double narrow(double x) { return x; }
inline Complex narrow(Complex z) { return z; }

// The formula f evaluated wide at z, rounded to doubles. Out of line, so
// that the fast path beside it costs what the plain formula costs.
template <class F>
[[gnu::noinline]] auto wide_path(Complex z, F f)
{
    return narrow(f(widen(z)));
}

// Whether a squared modulus s = a*a + b*b of doubles is the wide one: no
// square overflowed, and a square that underflowed lies below 2^-120 of s,
// far under its rounding. One test after the fact, instead of two before.
inline bool square_in_range(double s)
{
    return s >= 0x1p-900 && s <= 0x1.fffffffffffffp1023;
}

/* ulp(x) = 2^(e - 52) for x = m 2^e, 1 <= |m| < 2, x at least 2^-969; in
   an SSE2 register where there is one, which a 32-bit build would otherwise
   pass through the stack in halves (and stall on reading them whole) */
inline double ulp_normal(double x)
{
#if defined(__SSE2__)
    __m128i u = _mm_and_si128(_mm_castpd_si128(_mm_set_sd(x)), _mm_set_epi32(0, 0, 0x7ff00000, 0));
    return _mm_cvtsd_f64(_mm_castsi128_pd(_mm_sub_epi64(u, _mm_set_epi32(0, 0, 52 << 20, 0))));
#else
    return wide::from_bits((wide::bits(x) & (0x7ffull << 52)) - (52ull << 52));
#endif
}

/* ulp(x): 2^(e - 52) for a normal x, 2^-1074 below; NaN for NaN */
inline double ulp_of(double x)
{
    if (libm::fabs(x) >= 0x1p-969)
        return ulp_normal(x);
    uint64_t biased = wide::bits(x) >> 52 & 0x7ff;
    if (biased == 0)
        return wide::from_bits(1);
    return biased <= 53 ? wide::from_bits(1ull << (biased - 1)) : x;
}

// Whether a plain part stays, bit for bit, beside the careful value of a
// region that was plain before: within limit ulps of it, ulps of the careful
// part where that is normal, and else of the larger part (other), as an
// exact part of zero or a subnormal is judged. NaN never stays.
inline bool keeps_plain(double plain, double careful, double other, double limit)
{
    double unit = ulp_of(libm::fabs(careful) >= 0x1p-1022 || libm::fabs(careful) > libm::fabs(other) ? careful : other);
    return libm::fabs(plain - careful) <= limit * unit;
}

// log(1 + d) for |d| <= 1/4, d given as hi + lo: hi, then the rest of the
// series, at most an eighth of hi, in plain doubles. Within about 0.5 ulp.
double log1p_small(double hi, double lo);

// log|z| for z = a + bi with |z|^2 within 2^-9 of 1, as log1p(|z|^2 - 1) / 2
// with |z|^2 - 1 formed exactly: the careful log|z| that log_of takes there.
// hi is the result, within about 0.5 ulp; hi + lo is good to about 2^-70
// relative, for a power that multiplies it by a large exponent.
Exact log_modulus_near_one(double a, double b);

/* log z = log|z| + i atan2(im, re) as it stands, for a z whose |z|^2 its
   caller's test keeps beyond 2^-9 of 1, where log_of takes no careful step */
template <class T>
inline ComplexOf<T> log_off_circle(ComplexOf<T> z)
{
    return {libm::log(libm::sqrt(z.re * z.re + z.im * z.im)), libm::atan2(z.im, z.re)};
}

// The careful exponentials of the complex power and of Gamma (exp_log.cpp):
// log z = (J ln2/2 + g) + i (j pi/2 + u), J and j integers, g and u in two
// doubles (|g| <= 0.18, |u| <= pi/4), good to about 2^-105, for a finite
// nonzero z.
struct LogParts {
    double J;
    Exact g;
    int j;
    Exact u;
};
LogParts log_parts(ComplexOf<Wide> z);
LogParts log_parts(Complex z);  // the same of a double z
Exact log_modulus(const LogParts& l);  // log|z| and arg z in two doubles
Exact log_phase(const LogParts& l);

// An exponent X + iY: X in two doubles, Y as turns, Y 2/pi summed from
// doubles each reduced mod 4 exactly, so that Y may be of any size.
struct PowerExponent {
    Exact x;
    Exact turns;
};
PowerExponent power_exponent(const LogParts& l, double c, double d);  // (c + di) log z
void add_turns(PowerExponent* p, double t);  // Y += t pi/2
void add_turns(PowerExponent* p, Exact t);
void add_angle(PowerExponent* p, double y);  // Y += y
void add_angle(PowerExponent* p, Exact y);
ComplexOf<Wide> exp_turns(const PowerExponent& p);  // e^X (cos Y + i sin Y)
Complex exp_turns_in_range(const PowerExponent& p);  // the same, |X| < 708
Exact turns_of(Exact y);  // y 2/pi, for a y below about 2^40

// Whether each part of p lies within n ulps of q's (a zero or subnormal part
// of q judged in ulps of its larger part), or in_norm, both in ulps of q's
// larger part. A careful step keeps a plain result within kKeptUlps of its
// own, which is within a few ulps of the exact value: so the plain results
// within 2^10 ulps stay as they were, bit for bit.
bool agrees(Complex p, Complex q, double n, bool in_norm = false);
constexpr double kKeptUlps = 1016;

// The formulas other files call: in exp_log.cpp, circular.cpp.
template <class T> ComplexOf<T> log_of(ComplexOf<T> z);
template <class T> ComplexOf<T> exp_of(ComplexOf<T> z);
template <class T> ComplexOf<T> pow_of(ComplexOf<T> z, Complex w);
template <class T> ComplexOf<T> pow_as_written(ComplexOf<T> z, Complex w);
template <class T> ComplexOf<T> sin_of(ComplexOf<T> z);
template <class T> ComplexOf<T> sinh_formula(ComplexOf<T> z);

#endif
