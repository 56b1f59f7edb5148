// exp_log.cpp: logarithms, exponential, power and square root.
//
//   cx_log({-1, 0})            == 0 + 3.141592653589793i
//   cx_pow({-4, 0}, {1.5, 0})  == 0 - 8i, exactly
//   cx_sqrt({-4, -0.0})        == 0 + 2i, exactly
//
// Real powers of bases on the negative real axis and on the imaginary axis
// are taken as whole quarter turns, so the parts that should vanish are
// exact zeros instead of the rounding residue of a polar form.
#include <cstdint>

#include "complexmath.h"
#include "libm.h"

/* log z = log|z| + i atan2(im, re); |z|^2 unscaled */
Complex cx_log(Complex z)
{
    double r = libm::sqrt(z.re * z.re + z.im * z.im);
    return {libm::log(r), libm::atan2(z.im, z.re)};
}

/* log_v z = log z / log v, the full complex quotient */
Complex cx_logbase(Complex z, Complex base)
{
    return cx_div(cx_log(z), cx_log(base));
}

/* log10 z = log z / log(10 + 0i); log 0 gives -inf + NaN i through 0 * inf */
Complex cx_log10(Complex z) { return cx_logbase(z, {10, 0}); }

/* exp z = e^re cos im + i e^re sin im; inf * 0 stays NaN */
Complex cx_exp(Complex z)
{
    double e = libm::exp(z.re);
    return {libm::cos(z.im) * e, libm::sin(z.im) * e};
}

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
static Complex quarter_turn(double p, int k)
{
    switch (k) {
    case 0: return {p, 0};
    case 1: return {0, p};
    case 2: return {-p, 0};
    default: return {0, -p};
    }
}

/* z^w = exp(w log z); real w: quarter turns on the axes, else r^c e^(i c theta) */
Complex cx_pow(Complex z, Complex w)
{
    double a = z.re, b = z.im, c = w.re;

    if (w.im != 0)                            // NaN too
        return cx_exp(cx_mul(w, cx_log(z)));
    // (-|a|)^c = |a|^c i^(2c); the sign of a zero b is not looked at
    if (a < 0 && b == 0 && libm::floor(c + c) == c + c)
        return quarter_turn(libm::pow(-a, c), quarter_index(c + c));
    // (bi)^c = b^c i^c, pow giving the signed power for an integral c
    if (a == 0 && b != 0 && libm::floor(c) == c)
        return quarter_turn(libm::pow(b, c), quarter_index(c));
    double theta = libm::atan2(b, a);
    if (theta == 0)
        return {libm::pow(a, c), 0};
    double r = libm::pow(libm::sqrt(a * a + b * b), c);
    double phi = theta * c;
    return {libm::cos(phi) * r, libm::sin(phi) * r};
}

/* sqrt z = z^(0.5 + 0i): exact 0 + 2i for -4 + 0i and for -4 - 0i */
Complex cx_sqrt(Complex z) { return cx_pow(z, {0.5, 0}); }
