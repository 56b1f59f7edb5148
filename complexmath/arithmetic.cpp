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

void cx_mul_wide(Complex* left, const Complex* right) { *left = narrow(cmul(widen(*left), widen(*right))); }
void cx_div_wide(Complex* left, const Complex* right) { *left = narrow(cdiv(widen(*left), widen(*right))); }
