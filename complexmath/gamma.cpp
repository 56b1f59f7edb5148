// gamma.cpp: projection of doubly infinite values, and the Gamma function.
//
//   cx_proj({-INFINITY, INFINITY}) == +inf + 0i
//   cx_gamma({5, 0})               == 24 + 0i, exactly
//   cx_gamma({1, 1})               ~= 0.4980234 - 0.1549346i
//
// Gamma: a running product at the positive integers, signed infinities at
// the poles and from 170 up, reflection left of 0.5, and Windschitl's form
// of Stirling's approximation elsewhere (about 0.6 % high at 0.5).
#include <cstdint>
#include <limits>

#include "complexmath.h"
#include "libm.h"

static constexpr double kInf = std::numeric_limits<double>::infinity();
static constexpr double kPi = 3.141592653589793;
static constexpr double kE = 2.718281828459045;
static constexpr double kTwoPi = 6.283185307179586;

/* proj z = +inf + 0i when both parts are infinite, else z */
Complex cx_proj(Complex z)
{
    if (libm::isinf(z.re) && libm::isinf(z.im))
        return {kInf, 0};
    return z;
}

/* Gamma(a), a <= 0 integral: +inf for even a, -inf for odd; -inf counts as even */
static Complex gamma_pole(double a)
{
    bool even = true;
    if (a >= -2147483648.0)
        even = static_cast<int32_t>(a) % 2 == 0;
    else if (libm::isfinite(a))
        even = libm::fmod(a, 2.0) == 0;  // exact for every double
    return {even ? kInf : -kInf, 0};
}

/* Gamma(a) = (a - 1)! for integral a, with +inf from 170 up (169! and 170! included) */
static Complex gamma_integral(double a)
{
    if (a >= 170)
        return {kInf, 0};
    if (a <= 0)
        return gamma_pole(a);
    double p = 1.0;
    for (int32_t k = 1; k < a; k = k + 1)
        p = p * k;
    return {p, 0};
}

/* Gamma z ~ ((z/e) sqrt(z sinh(1/z) + 1/(810 z^6)))^z sqrt(2 pi / z) */
static Complex gamma_windschitl(Complex z)
{
    Complex v = cx_div({1, 0}, cx_mul({810, 0}, cx_pow(z, {6, 0})));
    Complex h = cx_sinh(cx_div({1, 0}, z));
    Complex r2 = cx_pow(cx_add(cx_mul(z, h), v), {0.5, 0});
    Complex r3 = cx_pow(cx_mul(cx_div(z, {kE, 0}), r2), z);
    Complex r4 = cx_pow(cx_div({kTwoPi, 0}, z), {0.5, 0});
    return cx_mul(r3, r4);
}

/* Gamma z = pi / (sin(pi z) Gamma(1 - z)) left of 0.5, as two quotients */
Complex cx_gamma(Complex z)
{
    if (z.im == 0 && libm::floor(z.re) == z.re)
        return gamma_integral(z.re);
    if (z.re < 0.5) {
        Complex g = cx_gamma({1 - z.re, 0 - z.im});  // re >= 0.5: reflects no further
        Complex s = cx_sin(cx_mul({kPi, 0}, z));
        return cx_div(cx_div({kPi, 0}, s), g);
    }
    return gamma_windschitl(z);
}
