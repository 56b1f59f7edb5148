// parts.cpp: construction of complex values and their parts.
//
//   cx_abs(cx_make(3, 4)) == 5
//   cx_polar(2, 0)        == 2 + 0i
//   cx_abs(cx_make(1e200, 1e200)) == 1.4142135623730951e200
#include "formulas.h"

/* polar(r, t) = r cos t + (r sin t) i */
Complex cx_polar(double r, double theta)
{
    return {libm::cos(theta) * r, libm::sin(theta) * r};
}

/* |z| = sqrt(re^2 + im^2) */
template <class T>
static T modulus(ComplexOf<T> z) { return libm::sqrt(z.re * z.re + z.im * z.im); }

/* |z|; the squares carried wide where a part is beyond 2^500 or below 2^-500:
   with both parts zero or within those bounds each square lies within
   2^-1000 .. 2^1002, normal, and their sum is finite */
double cx_abs(Complex z)
{
    if (in_range(z, kSquare))
        return modulus(z);
    return wide_path(z, [](auto w) { return modulus(w); });
}

/* conj z = re - im i; a zero im flips its sign too */
Complex cx_conj(Complex z) { return {z.re, -z.im}; }

/* arg z = atan2(im, re); follows the sign of a zero im */
double cx_arg(Complex z) { return libm::atan2(z.im, z.re); }

