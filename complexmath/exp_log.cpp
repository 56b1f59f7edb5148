// exp_log.cpp: logarithms, exponential, power and square root.
//
//   cx_log({-1, 0})            == 0 + 3.141592653589793i
//   cx_pow({-4, 0}, {1.5, 0})  == 0 - 8i, exactly
//   cx_sqrt({-4, -0.0})        == 0 + 2i, exactly
//   cx_log({1e-200, 0})        ~= -460.517018598809 + 0i
//
// Real powers of bases on the negative real axis and on the imaginary axis
// are taken as whole quarter turns, so the parts that should vanish are
// exact zeros instead of the rounding residue of a polar form. A squared
// modulus beyond the double range is carried wide.
#include <cstdint>

#include "formulas.h"

/* log(1 + d) = d - d^2/2 + d^3 (1/3 - d/4 + d^2/5 - ...), |d| <= 1/4, d = hi + lo:
   d - d^2/2 in two doubles, so that a result next to a rounding tie (log of
   1 - 2^-52) rounds the right way; the cubic rest, below a 48th of d, in one.
   The result as a double and what its rounding left, for a caller that
   multiplies it by a large number. */
static Exact log1p_parts(double hi, double lo)
{
    static constexpr double kTerms[] = {  // (-1)^(k+1) / k for k = 3 .. 32
        1.0 / 3,  -1.0 / 4,  1.0 / 5,  -1.0 / 6,  1.0 / 7,  -1.0 / 8,  1.0 / 9,  -1.0 / 10,
        1.0 / 11, -1.0 / 12, 1.0 / 13, -1.0 / 14, 1.0 / 15, -1.0 / 16, 1.0 / 17, -1.0 / 18,
        1.0 / 19, -1.0 / 20, 1.0 / 21, -1.0 / 22, 1.0 / 23, -1.0 / 24, 1.0 / 25, -1.0 / 26,
        1.0 / 27, -1.0 / 28, 1.0 / 29, -1.0 / 30, 1.0 / 31, -1.0 / 32,
    };
    double series = 0;
    for (int k = sizeof kTerms / sizeof kTerms[0] - 1; k >= 0; --k)
        series = series * hi + kTerms[k];
    Exact sq = two_prod(hi, hi);  // d^2 = sq + 2 hi lo
    Exact s = two_sum(hi, -0.5 * sq.hi);
    double rest = s.lo + (lo - 0.5 * sq.lo - hi * lo + sq.hi * hi * series);
    double r = s.hi + rest;
    return {r, rest - (r - s.hi)};  // |rest| is below |s.hi|: exact
}

double log1p_small(double hi, double lo) { return log1p_parts(hi, lo).hi; }

/* |z|^2 - 1 = a^2 + b^2 - 1 from the exact squares, |a| >= |b|, a^2 + b^2 near 1:
   a^2 - 1 and the sum with b^2 cancel to a few units of 2^-53 or less (each
   error of two_sum exact), and what is left, four terms of that size, is
   summed with their errors carried: the sum is good to about 2^-150. */
static Exact square_minus_one(double a, double b)
{
    Exact p = two_prod(a, a), q = two_prod(b, b);
    Exact s = two_sum(p.hi, -1.0), t = two_sum(s.hi, q.hi);
    Exact u = two_sum(t.hi, p.lo), v = two_sum(u.hi, q.lo);
    return two_sum(v.hi, ((s.lo + t.lo) + u.lo) + v.lo);
}

/* log|z| = log1p(|z|^2 - 1) / 2 with |z|^2 - 1 exact, for |z|^2 within 2^-9
   of 1, where log(sqrt(|z|^2)) keeps only the rounding of |z|^2 against 1:
   the careful log|z| of every formula that takes a logarithm (log_of), as a
   double and the rest of its rounding. Its parts are doubles: a wide one
   near 1 is one exactly, and a smaller part lost in narrowing was below
   the rounding of the other's square. */
Exact log_modulus_near_one(double a, double b)
{
    if (libm::fabs(a) < libm::fabs(b)) {
        double t = a;
        a = b;
        b = t;
    }
    Exact d = square_minus_one(a, b);
    Exact l = log1p_parts(d.hi, d.lo);
    return {0.5 * l.hi, 0.5 * l.lo};
}

// Whether |z|^2, given as s, is within 2^-9 of 1: there log(sqrt(s)) would lose
// more than about 2^9 ulps to the rounding of s (0.75 / |s - 1| ulps).
template <class T>
static bool near_unit_circle(T s)
{
    return libm::fabs(narrow(s) - 1) < 0x1p-9;
}

/* log z = log|z| + i atan2(im, re), log|z| = log(sqrt(|z|^2)); near the unit
   circle (|z|^2 within 2^-9 of 1) log|z| is the careful one,
   log_modulus_near_one, which every formula taking a logarithm gets here */
template <class T>
ComplexOf<T> log_of(ComplexOf<T> z)
{
    T s = z.re * z.re + z.im * z.im;
    if (near_unit_circle(s))
        return {T(log_modulus_near_one(narrow(z.re), narrow(z.im)).hi), libm::atan2(z.im, z.re)};
    return {libm::log(libm::sqrt(s)), libm::atan2(z.im, z.re)};
}

/* log z = log|z| + i atan2(im, re), the squared modulus carried wide where a
   part is beyond 2^500 or below 2^-500 (the squares of the others are normal
   and their sum finite); near the unit circle log|z| from the exact |z|^2 - 1
   (log_of). Near z = 1 + 0i both parts are accurate; the real part is
   log1p(|z|^2 - 1) / 2 even where |z|^2 - 1 is just the square of a tiny
   im, whose log|re| would be 0 (1 + 1e-20i). */
Complex cx_log(Complex z)
{
    if (in_range(z, kSquare))
        return log_of(z);
    return wide_path(z, [](auto v) { return log_of(v); });
}

/* log_v z = log z / log v, the full complex quotient */
Complex cx_logbase(Complex z, Complex base)
{
    return cx_div(cx_log(z), cx_log(base));
}

/* log10 z = log z / log(10 + 0i), cx_logbase(z, 10 + 0i) with log(10 + 0i)
   taken from its formula, which the compiler evaluates once; log 0 gives
   -inf + NaN i through 0 * inf */
Complex cx_log10(Complex z) { return cx_div(cx_log(z), log_of(Complex{10, 0})); }

/* exp z = e^re cos im + i e^re sin im; inf * 0 stays NaN */
template <class T>
ComplexOf<T> exp_of(ComplexOf<T> z)
{
    T e = libm::exp(z.re);
    return {libm::cos(z.im) * e, libm::sin(z.im) * e};
}

/* exp z = e^re cos im + i e^re sin im: no intermediate beyond the result */
Complex cx_exp(Complex z) { return exp_of(z); }

/* k = t mod 4 in 0..3 for an integral t; an infinite t turns by nothing */
static int quarter_index(double t)
{
    if (t > -2147483648.0 && t < 2147483648.0)
        return static_cast<int32_t>(t) & 3;  // two's complement: -1 -> 3
    if (libm::isfinite(t)) {
        double m = libm::fmod(t, 4.0);       // exact, with the sign of t
        return static_cast<int>(m < 0 ? m + 4 : m);
    }
    return 0;
}

/* p i^k, every zero part +0 */
template <class T>
static ComplexOf<T> quarter_turn(T p, int k)
{
    switch (k) {
    case 0: return {p, 0.0};
    case 1: return {0.0, p};
    case 2: return {-p, 0.0};
    default: return {0.0, -p};
    }
}

/* z^w = exp(w log z); real w: quarter turns on the axes, else r^c e^(i c theta) */
template <class T>
ComplexOf<T> pow_of(ComplexOf<T> z, Complex w)
{
    T a = z.re, b = z.im;
    double c = w.re;

    if (w.im != 0)                            // NaN too
        return exp_of(cmul(ComplexOf<T>{w.re, w.im}, log_of(z)));
    // (-|a|)^c = |a|^c i^(2c); the sign of a zero b is not looked at
    if (a < 0 && b == 0 && libm::floor(c + c) == c + c)
        return quarter_turn(libm::pow(-a, c), quarter_index(c + c));
    // (bi)^c = b^c i^c, pow giving the signed power for an integral c
    if (a == 0 && b != 0 && libm::floor(c) == c)
        return quarter_turn(libm::pow(b, c), quarter_index(c));
    T theta = libm::atan2(b, a);
    if (theta == 0)
        return {libm::pow(a, c), 0.0};
    T r = libm::pow(libm::sqrt(a * a + b * b), c);
    T phi = theta * c;
    return {libm::cos(phi) * r, libm::sin(phi) * r};
}

/* z^w = exp(w log z), the squared modulus of z carried wide beyond 2^500 */
Complex cx_pow(Complex z, Complex w)
{
    if (in_range(z, kSquare))
        return pow_of(z, w);
    return wide_path(z, [w](auto v) { return pow_of(v, w); });
}

/* sqrt z = z^(0.5 + 0i): exact 0 + 2i for -4 + 0i and for -4 - 0i */
Complex cx_sqrt(Complex z) { return cx_pow(z, {0.5, 0}); }

template ComplexOf<double> log_of(ComplexOf<double>);
template ComplexOf<Wide> log_of(ComplexOf<Wide>);
template ComplexOf<double> exp_of(ComplexOf<double>);
template ComplexOf<Wide> exp_of(ComplexOf<Wide>);
template ComplexOf<double> pow_of(ComplexOf<double>, Complex);
template ComplexOf<Wide> pow_of(ComplexOf<Wide>, Complex);
