// gamma.cpp: projection of doubly infinite values, and the Gamma function.
//
//   cx_proj({-INFINITY, INFINITY}) == +inf + 0i
//   cx_gamma({5, 0})               == 24 + 0i, exactly
//   cx_gamma({1, 1})               ~= 0.4980234 - 0.1549346i
//
// Gamma: a running product at the positive integers, signed infinities at
// the poles and from 170 up, reflection left of 0.5, and Windschitl's form
// of Stirling's approximation elsewhere (about 0.6 % high at 0.5). Its
// intermediates are carried wide where they would leave the double range,
// the real exponentials, cosh and sinh beyond it included; its sinh(1/z) is
// the formula's as written.
//
//   cx_gamma({-100.5, 0})       ~= -3.3536908e-159 (|Gamma(101.5)|^2 is 8.6e317)
//   cx_gamma({-3.8722, 306.09}) ~= 5.09e-220 + 1.09e-220i (sin(pi z) is 1e417)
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
   power to the exponent z itself; with doubled, that power of the doubles
   its base rounds to, as it was before e^X was carried past its overflow */
template <class T>
static ComplexOf<T> gamma_windschitl(ComplexOf<T> z, bool doubled = false)
{
    ComplexOf<T> v = cdiv({1, 0}, cmul({810, 0}, pow_as_written(z, {6, 0})));
    ComplexOf<T> h = sinh_formula(cdiv({1, 0}, z));
    ComplexOf<T> r2 = pow_as_written(cadd(cmul(z, h), v), {0.5, 0});
    ComplexOf<T> b = cmul(cdiv(z, {kE, 0}), r2);
    ComplexOf<T> r3 = pow_as_written(b, narrow(z));
    if (doubled) {
        Complex p = pow_as_written(narrow(b), narrow(z));
        r3 = {p.re, p.im};
    }
    ComplexOf<T> r4 = pow_as_written(cdiv({kTwoPi, 0}, z), {0.5, 0});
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

// Left of -9e5 or from |Im z| = 2^21 on, the reflection's Gamma(1 - z)
// (Gamma(9e5) is 2^(1.65e7)) or sin(pi z) grows past every exponent a wide
// value holds, while Gamma z itself lies below 2^-1000000: zero is decided.
static bool reflection_vanishes(Complex z)
{
    bool finite = libm::isfinite(z.re) && libm::isfinite(z.im);
    return finite && z.re < 0.5 && (z.re < -9e5 || libm::fabs(z.im) >= 0x1p21);
}

/* Gamma z carried wide. Where Gamma itself overflows off the real axis
   (right of 0.5), its power ((z/e) r)^z = e^(z log((z/e) r)) is taken as it
   was before its e^X was carried past the C library's overflow, and gives
   the infinite and NaN parts it always gave. On the real axis that power is
   a real one, carried wide before; beyond 2^500 e^X is infinite or zero
   either way. */
[[gnu::noinline]] static Complex gamma_wide(Complex z)
{
    if (reflection_vanishes(z))
        return {0, 0};
    Complex g = narrow(gamma_of(widen(z)));
    if ((libm::isfinite(g.re) && libm::isfinite(g.im)) || !(z.re >= 0.5) || z.im == 0 ||
        !(libm::fabs(z.re) < 0x1p500 && libm::fabs(z.im) < 0x1p500))
        return g;
    return narrow(gamma_windschitl(widen(z), true));
}

/* Gamma z. In doubles where no intermediate can leave their range, by one
   test of z: its parts zero or within 2^-500..2^500 (their products normal);
   |Im z| below 100, so that |sin(pi z)|^2 <= cosh(pi Im z)^2 < 1e273; and
   -95 < Re z < 171. Windschitl's power (w r / e)^w at w = x + iy, with
   r = 1 + 1/(12 w^2) + ... (at most 1.35, at w = 0.5), has modulus about
   e^(x log|w| - x - y arg w) <= (x/e)^x, the exponent falling as |y| grows:
   e^708 at x = 171. In the reflection, at w = 1 - z with x < 96, that is
   e^247, and |Gamma(1 - z)| <= Gamma(96) = 1e148 keeps its square, the
   quotient's divisor, below 1e297. Elsewhere carried wide. */
Complex cx_gamma(Complex z)
{
    if (z.im == 0 && libm::floor(z.re) == z.re)
        return gamma_integral(z.re);
    if (in_range(z, kSquare) && z.re > -95 && z.re < 171 && libm::fabs(z.im) < 100)
        return gamma_of(z);
    return gamma_wide(z);
}
