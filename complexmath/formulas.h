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
LogParts log_parts(Complex z, int);  // the same of a double z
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
