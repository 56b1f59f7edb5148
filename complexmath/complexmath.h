// complexmath.h: the complex number record and the cx_ functions.
//
// Pure functions on plain IEEE doubles, evaluated operation by operation as
// their formulas are written; signed zeros, infinities and NaN come out of
// the formulas, never out of special cases added on top. Nothing here knows
// about the script runtime.
//
//   Complex z = {3, 4};
//   Complex r = cx_sqrt(z);            // 2 + 1i
//   Complex q = cx_div(z, Complex{0, 1}); // 4 - 3i
#ifndef CXNUM_COMPLEXMATH_H
#define CXNUM_COMPLEXMATH_H

struct Complex {
    double re;
    double im;
};

static_assert(sizeof(Complex) == 16, "a complex value is two doubles, no header");

// The one product and quotient of the library, also behind the script
// operators. A real constant k always enters as k + 0i: no shortcut for zero
// parts, no scaling, no test of the divisor.
inline Complex cx_add(Complex p, Complex q) { return {p.re + q.re, p.im + q.im}; }
inline Complex cx_sub(Complex p, Complex q) { return {p.re - q.re, p.im - q.im}; }

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i */
inline Complex cx_mul(Complex p, Complex q)
{
    return {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re};
}

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd) */
inline Complex cx_div(Complex p, Complex q)
{
    double d = q.re * q.re + q.im * q.im;
    return {(p.re * q.re + p.im * q.im) / d, (p.im * q.re - p.re * q.im) / d};
}

// Construction and parts (script ids 0 to 6).
Complex cx_make(double re, double im);
Complex cx_polar(double r, double theta);
double cx_abs(Complex z);
double cx_arg(Complex z);
Complex cx_conj(Complex z);
double cx_re(Complex z);
double cx_im(Complex z);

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

#endif
