// circular.cpp: sine, cosine, tangent and their hyperbolic counterparts.
//
//   cx_sin({1, 1})     ~= 1.29845758142 + 0.634963914785i
//   cx_cos({1, 0})     ~= 0.540302305868 - 0i
//   cx_tanh({1, -0.0}) ~= 0.761594155956 + 0i
//   cx_tan({0.5, 400}) == 0 + 1i (its real part, 1.7e-348, rounds to +0)
//
// Only the real-argument shortcuts of tan and tanh are special cases; every
// other sign of zero, infinity and NaN comes out of the formulas.
#include "formulas.h"

/* sin z = sin x cosh y + i cos x sinh y */
template <class T>
ComplexOf<T> sin_of(ComplexOf<T> z)
{
    return {libm::sin(z.re) * libm::cosh(z.im), libm::cos(z.re) * libm::sinh(z.im)};
}

/* cos z = cos x cosh y - i sin x sinh y; the negated product makes cos(1 + 0i) - 0i */
template <class T>
static ComplexOf<T> cos_of(ComplexOf<T> z)
{
    return {libm::cos(z.re) * libm::cosh(z.im), -(libm::sin(z.re) * libm::sinh(z.im))};
}

Complex cx_sin(Complex z) { return sin_of(z); }
Complex cx_cos(Complex z) { return cos_of(z); }

/* tan z = sin z / cos z; the real tangent with +0i for a zero y.
   From |y| = 350, where (cos x cosh y)^2 overflows, the quotient is carried
   wide: it stays finite until cosh y itself overflows at |y| = 710.5. */
Complex cx_tan(Complex z)
{
    if (z.im == 0)
        return {libm::tan(z.re), 0};
    if (in_range(z, kSquare) && libm::fabs(z.im) < 350)
        return cdiv(sin_of(z), cos_of(z));
    return wide_path(z, [](auto w) { return cdiv(sin_of(w), cos_of(w)); });
}

/* e^-z as exp((-1 + 0i) z), the constant's zero part included */
template <class T>
static ComplexOf<T> exp_negated(ComplexOf<T> z) { return exp_of(cmul({-1, 0}, z)); }

/* sinh z = (e^z - e^-z) / (2 + 0i), as written */
template <class T>
ComplexOf<T> sinh_formula(ComplexOf<T> z)
{
    return cdiv(csub(exp_of(z), exp_negated(z)), {2, 0});
}

// Where 0 < |x| < 2^-9, e^x and e^-x are both within 2^-9 of 1 and
// their difference keeps only the rounding of the two.
template <class T>
static bool small_real_part(ComplexOf<T> z)
{
    return libm::fabs(z.re) < 0x1p-9 && z.re != 0;
}

/* sinh z = (e^z - e^-z) / (2 + 0i).
   For 0 < |x| < 2^-9 the real part of e^z - e^-z, cos y (e^x - e^-x),
   cancels: it is taken as cos y * 2 sinh x, its identical form. */
template <class T>
static ComplexOf<T> sinh_of(ComplexOf<T> z)
{
    ComplexOf<T> d = csub(exp_of(z), exp_negated(z));
    if (small_real_part(z))
        d.re = libm::cos(z.im) * (2 * libm::sinh(z.re));
    return cdiv(d, {2, 0});
}

/* cosh z = (e^z + e^-z) / (2 + 0i).
   For 0 < |x| < 2^-9 the imaginary part of e^z + e^-z, sin y (e^x - e^-x),
   cancels: it is taken as sin y * 2 sinh x. A zero y keeps the zero the
   formula gives. */
template <class T>
static ComplexOf<T> cosh_of(ComplexOf<T> z)
{
    ComplexOf<T> d = cadd(exp_of(z), exp_negated(z));
    if (small_real_part(z) && z.im != 0)
        d.im = libm::sin(z.im) * (2 * libm::sinh(z.re));
    return cdiv(d, {2, 0});
}

/* sinh z; from |x| = 709 the doubled difference 2 (e^z - e^-z) is carried
   wide, finite until e^|x| itself overflows at 709.78 (then NaN, as written) */
Complex cx_sinh(Complex z)
{
    if (libm::fabs(z.re) < 709)
        return sinh_of(z);
    return wide_path(z, [](auto w) { return sinh_of(w); });
}

Complex cx_cosh(Complex z)
{
    if (libm::fabs(z.re) < 709)
        return cosh_of(z);
    return wide_path(z, [](auto w) { return cosh_of(w); });
}

/* tanh z = sinh z / cosh z; the real tanh with +0i for a zero y.
   From |x| = 350, where the squares of the quotient overflow, it is carried
   wide, finite until e^|x| overflows at 709.78. */
Complex cx_tanh(Complex z)
{
    if (z.im == 0)
        return {libm::tanh(z.re), 0};
    if (in_range(z, kSquare) && libm::fabs(z.re) < 350)
        return cdiv(sinh_of(z), cosh_of(z));
    return wide_path(z, [](auto w) { return cdiv(sinh_of(w), cosh_of(w)); });
}

template ComplexOf<double> sin_of(ComplexOf<double>);
template ComplexOf<Wide> sin_of(ComplexOf<Wide>);
template ComplexOf<double> sinh_formula(ComplexOf<double>);
template ComplexOf<Wide> sinh_formula(ComplexOf<Wide>);
