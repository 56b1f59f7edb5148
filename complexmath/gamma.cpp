// gamma.cpp: projection of doubly infinite values, and the Gamma function.
//
//   cx_proj({-INFINITY, INFINITY}) == +inf + 0i
//   cx_gamma({5, 0})               == 24 + 0i, exactly
//   cx_gamma({1, 1})               ~= 0.4980234 - 0.1549346i
//
// Gamma: a running product at the positive integers, signed infinities at
// the poles and from 170 up, reflection left of 0.5, and Windschitl's form
// of Stirling's approximation elsewhere (about 0.6 % high at 0.5). Its
// intermediates are carried wide where they would leave the double range;
// its sinh(1/z) is the formula's as written.
#include <cstdint>
#include <limits>

#include "formulas.h"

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

/* Gamma z ~ ((z/e) sqrt(z sinh(1/z) + 1/(810 z^6)))^z sqrt(2 pi / z), the
   power to the exponent z itself */
template <class T>
static ComplexOf<T> gamma_windschitl(ComplexOf<T> z)
{
    ComplexOf<T> v = cdiv({1, 0}, cmul({810, 0}, pow_of(z, {6, 0})));
    ComplexOf<T> h = sinh_formula(cdiv({1, 0}, z));
    ComplexOf<T> r2 = pow_of(cadd(cmul(z, h), v), {0.5, 0});
    ComplexOf<T> r3 = pow_of(cmul(cdiv(z, {kE, 0}), r2), narrow(z));
    ComplexOf<T> r4 = pow_of(cdiv({kTwoPi, 0}, z), {0.5, 0});
    return cmul(r3, r4);
}

template <class T>
static ComplexOf<T> gamma_any(ComplexOf<T> z);

/* Gamma z = pi / (sin(pi z) Gamma(1 - z)) left of 0.5, as two quotients;
   z is not a real integer */
template <class T>
static ComplexOf<T> gamma_of(ComplexOf<T> z)
{
    if (z.re < 0.5) {
        ComplexOf<T> g = gamma_any(ComplexOf<T>{1 - z.re, 0 - z.im});  // re >= 0.5: reflects no further
        ComplexOf<T> s = sin_of(cmul({kPi, 0}, z));
        return cdiv(cdiv({kPi, 0}, s), g);
    }
    return gamma_windschitl(z);
}

/* Gamma of 1 - z in the reflection: its parts are doubles, rounded as in doubles */
template <class T>
static ComplexOf<T> gamma_any(ComplexOf<T> z)
{
    Complex zd = narrow(z);
    if (zd.im == 0 && libm::floor(zd.re) == zd.re) {
        Complex g = gamma_integral(zd.re);
        return {g.re, g.im};
    }
    return gamma_of(z);
}

/* Gamma z. Carried wide where an intermediate can leave the double range:
   a part beyond 2^80 (810 z^6 squared) or below 2^-500, |Im z| from 100
   (sin(pi z) squared in the reflection), and wherever the plain evaluation
   ends in an infinite or NaN part (a product near the largest double). */
Complex cx_gamma(Complex z)
{
    if (z.im == 0 && libm::floor(z.re) == z.re)
        return gamma_integral(z.re);
    if (in_range(z, kSquare) && libm::fabs(z.re) < 0x1p80 && libm::fabs(z.im) < 100) {
        Complex g = gamma_of(z);
        if (libm::isfinite(g.re) && libm::isfinite(g.im))
            return g;
    }
    return wide_path(z, [](auto w) { return gamma_of(w); });
}
