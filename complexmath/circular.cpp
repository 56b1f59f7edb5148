// circular.cpp: sine, cosine, tangent and their hyperbolic counterparts.
//
//   cx_sin({1, 1})     ~= 1.29845758142 + 0.634963914785i
//   cx_cos({1, 0})     ~= 0.540302305868 - 0i
//   cx_tanh({1, -0.0}) ~= 0.761594155956 + 0i
//
// Only the real-argument shortcuts of tan and tanh are special cases; every
// other sign of zero, infinity and NaN comes out of the formulas.
#include "complexmath.h"
#include "libm.h"

/* sin z = sin x cosh y + i cos x sinh y */
Complex cx_sin(Complex z)
{
    return {libm::sin(z.re) * libm::cosh(z.im), libm::cos(z.re) * libm::sinh(z.im)};
}

/* cos z = cos x cosh y - i sin x sinh y; the negated product makes cos(1 + 0i) - 0i */
Complex cx_cos(Complex z)
{
    return {libm::cos(z.re) * libm::cosh(z.im), -(libm::sin(z.re) * libm::sinh(z.im))};
}

/* tan z = sin z / cos z; the real tangent with +0i for a zero y */
Complex cx_tan(Complex z)
{
    if (z.im == 0)
        return {libm::tan(z.re), 0};
    return cx_div(cx_sin(z), cx_cos(z));
}

/* e^-z as exp((-1 + 0i) z), the constant's zero part included */
static Complex exp_negated(Complex z) { return cx_exp(cx_mul({-1, 0}, z)); }

/* sinh z = (e^z - e^-z) / (2 + 0i); NaN once e^|x| overflows */
Complex cx_sinh(Complex z)
{
    return cx_div(cx_sub(cx_exp(z), exp_negated(z)), {2, 0});
}

/* cosh z = (e^z + e^-z) / (2 + 0i) */
Complex cx_cosh(Complex z)
{
    return cx_div(cx_add(cx_exp(z), exp_negated(z)), {2, 0});
}

/* tanh z = sinh z / cosh z; the real tanh with +0i for a zero y */
Complex cx_tanh(Complex z)
{
    if (z.im == 0)
        return {libm::tanh(z.re), 0};
    return cx_div(cx_sinh(z), cx_cosh(z));
}
