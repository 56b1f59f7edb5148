// inverse.cpp: inverse circular and hyperbolic functions, each one closed
// logarithmic formula with its square roots taken by cx_pow(w, 0.5 + 0i).
//
//   cx_asin({2, 0})   ~= 1.57079632679 - 1.31695789692i
//   cx_atanh({-1, 0}) == -inf + NaN i, a singular point
//
// The arccosine is pi/2 - asin z, formed by the caller.
#include "complexmath.h"

/* asin z = -i log(iz + sqrt(1 - z^2)) */
Complex cx_asin(Complex z)
{
    Complex t = cx_mul(z, z);
    Complex s = cx_pow({1 - t.re, 0 - t.im}, {0.5, 0});
    Complex u = cx_mul({0, 1}, z);
    return cx_mul({0, -1}, cx_log(cx_add(u, s)));
}

/* atan z = (i/2) log((1 - iz) / (1 + iz)) */
Complex cx_atan(Complex z)
{
    Complex u = cx_mul({0, 1}, z);
    Complex q = cx_div({1 - u.re, 0 - u.im}, {u.re + 1, u.im + 0});
    return cx_mul({0, 0.5}, cx_log(q));
}

/* asinh z = log(z + sqrt(z^2 + 1)) */
Complex cx_asinh(Complex z)
{
    Complex t = cx_mul(z, z);
    Complex s = cx_pow({t.re + 1, t.im + 0}, {0.5, 0});
    return cx_log(cx_add(z, s));
}

/* acosh z = log(z + sqrt(z - 1) sqrt(z + 1)) */
Complex cx_acosh(Complex z)
{
    Complex p = cx_pow({z.re - 1, z.im - 0}, {0.5, 0});
    Complex q = cx_pow({z.re + 1, z.im + 0}, {0.5, 0});
    return cx_log(cx_add(cx_mul(p, q), z));
}

/* atanh z = (1/2) log((1 + z) / (1 - z)) */
Complex cx_atanh(Complex z)
{
    Complex q = cx_div({z.re + 1, z.im + 0}, {1 - z.re, 0 - z.im});
    return cx_mul({0.5, 0}, cx_log(q));
}
