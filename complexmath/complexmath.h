// complexmath.h: the complex number record and the cx_ functions.
//
// Pure functions on IEEE doubles, each one closed formula evaluated
// operation by operation as it is written; signed zeros, infinities and NaN
// come out of the formulas, never out of special cases added on top. Two
// things are added to plain double evaluation, and only where it would give
// a plainly wrong result: intermediates that would overflow or underflow are
// carried in a wider exponent range, and a step that would cancel away the
// digits of the result is evaluated in an identical form that does not, or
// with more precision (each function's comment names where). Elsewhere every
// result is the formula evaluated in doubles, bit for bit. Nothing here knows
// about the script runtime.
//
//   Complex z = {3, 4};
//   Complex r = cx_sqrt(z);            // 2 + 1i
//   Complex q = cx_div(z, Complex{0, 1}); // 4 - 3i
#ifndef CXNUM_COMPLEXMATH_H
#define CXNUM_COMPLEXMATH_H

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A complex value: real part, then imaginary part. The library's formulas
// are written once over the number type of the parts; Complex, two doubles,
// is what the runtime stores and what every cx_ function takes and gives.
template <class T>
struct ComplexOf {
    T re;
    T im;
};
using Complex = ComplexOf<double>;

static_assert(sizeof(Complex) == 16, "a complex value is two doubles, no header");

// Inside the plug-in every function is its own (hidden): a 32-bit
// build then calls and reaches them directly, without setting up the global
// offset table first. What the runtime finds by name says so itself.
#if defined(__GNUC__) && !defined(_WIN32)
#pragma GCC visibility push(hidden)
#endif

// Sums and differences, part by part.
inline Complex cx_add(Complex p, Complex q) { return {p.re + q.re, p.im + q.im}; }
inline Complex cx_sub(Complex p, Complex q) { return {p.re - q.re, p.im - q.im}; }

// The library's one product and quotient, also behind the script operators:
// (a + bi)(c + di) = (ac - bd) + (ad + bc)i and
// (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd), a real constant k
// entering as k + 0i, with no shortcut for zero parts and no test of the
// divisor. Where a product or the divisor would leave the double range
// (parts beyond about 2^500 or below 2^-500) they are carried in a wider
// exponent range, so that a finite quotient stays finite: (1e200 + 1e200i) /
// (1e200 + 1e200i) is 1 + 0i. Inline, because each is one script operator and
// a call would cost more than its arithmetic.
inline Complex cx_mul(Complex p, Complex q);
inline Complex cx_div(Complex p, Complex q);
inline void cx_mul_to(Complex* left, const Complex* right);
inline void cx_div_to(Complex* left, const Complex* right);

// Construction and parts (script ids 0 to 6).
inline Complex cx_make(double re, double im) { return {re, im}; }
Complex cx_polar(double r, double theta);
double cx_abs(Complex z);
double cx_arg(Complex z);
Complex cx_conj(Complex z);
inline double cx_re(Complex z) { return z.re; }
inline double cx_im(Complex z) { return z.im; }

// Logarithms, exponential, power, square root.
Complex cx_log(Complex z);
Complex cx_logbase(Complex z, Complex base);
Complex cx_log10(Complex z);
Complex cx_exp(Complex z);
Complex cx_pow(Complex z, Complex w);
Complex cx_sqrt(Complex z);

// Circular and hyperbolic functions and their inverses.
Complex cx_sin(Complex z);
Complex cx_cos(Complex z);
Complex cx_tan(Complex z);
Complex cx_asin(Complex z);
// The arccosine, pi/2 - asin z part by part with pi/2 the double
// 1.5707963267948966 (script id 41).
Complex cx_acos(Complex z);
Complex cx_atan(Complex z);
Complex cx_sinh(Complex z);
Complex cx_cosh(Complex z);
Complex cx_tanh(Complex z);
Complex cx_asinh(Complex z);
Complex cx_acosh(Complex z);
Complex cx_atanh(Complex z);

// Projection and Gamma.
Complex cx_proj(Complex z);
Complex cx_gamma(Complex z);

// The product and quotient the careful way, for any operands: the plain
// evaluation's bits wherever that is right, a part whose two terms cancel
// taken from the exact products, and intermediates carried wide beyond the
// double range. The inline ones below call them where their tests decline.
[[gnu::cold]] void cx_mul_careful(Complex* left, const Complex* right);
[[gnu::cold]] void cx_div_careful(Complex* left, const Complex* right);
[[gnu::cold]] Complex cx_mul_careful(Complex p, Complex q);
[[gnu::cold]] Complex cx_div_careful(Complex p, Complex q);

#include "lanes.h"

// In place, as the script operators compute them: *left = *left * *right and
// *left / *right. Both operands are read before the result is written, so
// left and right may be the same value.
// The plain evaluation in place where it is right: false, and *left
// untouched, where the careful one is needed.
inline bool cx_mul_plain_to(Complex* left, const Complex* right)
{
#if defined(__SSE2__)
    lanes::Result r = lanes::mul(left, right);
    if (__builtin_expect(!lanes::quick(r), 0) && !lanes::plain_product(left, right, kSquare))
        return false;
    lanes::store(left, r.value);
    return true;
#else
    Complex p = *left, q = *right;
    if (!in_range(p, q, kSquare))
        return false;
    double ac = p.re * q.re, bd = p.im * q.im, ad = p.re * q.im, bc = p.im * q.re;
    Complex z = {ac - bd, ad + bc};
    if (cancels(z.re, ac) || cancels(z.im, ad))
        return false;
    *left = z;
    return true;
#endif
}

inline bool cx_div_plain_to(Complex* left, const Complex* right)
{
#if defined(__SSE2__)
    lanes::Result r = lanes::div(left, right);
    if (__builtin_expect(!lanes::quick_quotient(r), 0) && !lanes::plain_quotient(left, right, kSquare))
        return false;
    lanes::store(left, r.value);
    return true;
#else
    Complex p = *left, q = *right;
    if (!in_range(p, q, kSquare))
        return false;
    double d = q.re * q.re + q.im * q.im;
    double ac = p.re * q.re, bc = p.im * q.re;
    double re = ac + p.im * q.im, im = bc - p.re * q.im;
    if (cancels(re, ac) || cancels(im, bc))
        return false;
    *left = {re / d, im / d};
    return true;
#endif
}

inline void cx_mul_to(Complex* left, const Complex* right)
{
    if (!cx_mul_plain_to(left, right))
        cx_mul_careful(left, right);
}

inline void cx_div_to(Complex* left, const Complex* right)
{
    if (!cx_div_plain_to(left, right))
        cx_div_careful(left, right);
}

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i */
inline Complex cx_mul(Complex p, Complex q)
{
#if defined(__SSE2__)
    lanes::Result r = lanes::mul(p, q);
    if (__builtin_expect(lanes::quick(r), 1) || lanes::plain(r, p, q, kSquare))
        return lanes::complex(r.value);
    return cx_mul_careful(p, q);
#else
    cx_mul_to(&p, &q);
    return p;
#endif
}

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd); a zero divisor gives NaN or inf parts */
inline Complex cx_div(Complex p, Complex q)
{
#if defined(__SSE2__)
    lanes::Result r = lanes::div(p, q);
    if (__builtin_expect(lanes::quick_quotient(r), 1) || lanes::plain(r, p, q, kSquare))
        return lanes::complex(r.value);
    return cx_div_careful(p, q);
#else
    cx_div_to(&p, &q);
    return p;
#endif
}

#if defined(__GNUC__) && !defined(_WIN32)
#pragma GCC visibility pop
#endif

#endif
