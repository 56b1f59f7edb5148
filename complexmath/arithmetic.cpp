// arithmetic.cpp: the complex product and quotient of two values, as the
// script operators * and / and the formulas use them.
//
//   cx_mul({1, 2}, {3, -4})             == 11 + 2i
//   cx_div({1e200, 1e200}, {1e200, 1e200}) == 1 + 0i
//
// Written as the formulas write them; where a part lies beyond 2^500 or below
// 2^-500 a product or the divisor could leave the double range, and the
// same operations are carried wide.
#include "formulas.h"

[[gnu::noinline]] static Complex mul_wide(Complex p, Complex q) { return narrow(cmul(widen(p), widen(q))); }
[[gnu::noinline]] static Complex div_wide(Complex p, Complex q) { return narrow(cdiv(widen(p), widen(q))); }

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i */
Complex cx_mul(Complex p, Complex q)
{
    if (in_range(p, q, kSquare))
        return cmul(p, q);
    return mul_wide(p, q);
}

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd); a zero divisor gives NaN or inf parts */
Complex cx_div(Complex p, Complex q)
{
    if (in_range(p, q, kSquare))
        return cdiv(p, q);
    return div_wide(p, q);
}
