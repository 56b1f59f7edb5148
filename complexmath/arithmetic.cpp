// arithmetic.cpp: the careful product and quotient, where the inline ones in
// complexmath.h would leave the double range or cancel a part.
//
//   cx_mul({1e200, 1e200}, {1e200, -1e200})            == 2e400, inf: the true part
//   cx_div({1e200, 1e200}, {1e200, 1e200})             == 1 + 0i
//   cx_mul({1 + 0x1p-52, 1}, {1 + 0x1p-52, 1 + 0x1p-51}) == 0x1p-104 + ...i, not 0
//
// Written as the formulas write them, the same operations carried wide; a
// part whose two terms cancel is the sum of the two exact products, rounded
// once, which is the exact value of that part of the formula.
#include "formulas.h"

// Whether the sum of two terms keeps less than 2^-kCancel of the first.
static bool cancels(Wide sum, Wide term)
{
    if (wide::special(term) || !libm::isfinite(sum))
        return false;
    return libm::fabs(sum) * Wide(1 << kCancel) < libm::fabs(term);
}

/* a c + b d from the exact products, rounded about once; an exact zero is +0 */
static Wide dot(double a, double c, double b, double d)
{
    Wide wa(a), wc(c), wb(b), wd(d);
    if (wide::special(wa) || wide::special(wc) || wide::special(wb) || wide::special(wd))
        return wa * wc + wb * wd;
    Exact p = two_prod(wa.m, wc.m), q = two_prod(wb.m, wd.m);  // mantissas: exact, in range
    int e = wa.e + wc.e, f = wb.e + wd.e;
    if (e < f) {
        Exact t = p;
        p = q;
        q = t;
        int u = e;
        e = f;
        f = u;
    }
    if (e - f > 200)  // the smaller product lies below 2^-140 of an ulp of the larger
        return wide::make(p.hi, e);
    double scale = wide::pow2(f - e);  // exact: the scaled terms stay normal
    Exact s = two_sum(p.hi, q.hi * scale);
    double r = s.hi + (s.lo + (p.lo + q.lo * scale));
    return r == 0 ? Wide(0.0) : wide::make(r, e);
}

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i */
void cx_mul_careful(Complex* left, const Complex* right)
{
    Complex p = *left, q = *right;
    Wide ac = Wide(p.re) * Wide(q.re), bd = Wide(p.im) * Wide(q.im);
    Wide ad = Wide(p.re) * Wide(q.im), bc = Wide(p.im) * Wide(q.re);
    ComplexOf<Wide> z = {ac - bd, ad + bc};
    if (cancels(z.re, ac))
        z.re = dot(p.re, q.re, -p.im, q.im);
    if (cancels(z.im, ad))
        z.im = dot(p.re, q.im, p.im, q.re);
    *left = narrow(z);
}

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd); a zero divisor gives NaN or inf parts */
void cx_div_careful(Complex* left, const Complex* right)
{
    Complex p = *left, q = *right;
    Wide c = Wide(q.re), d = Wide(q.im);
    Wide s = c * c + d * d;
    Wide ac = Wide(p.re) * c, bc = Wide(p.im) * c;
    ComplexOf<Wide> n = {ac + Wide(p.im) * d, bc - Wide(p.re) * d};
    if (cancels(n.re, ac))
        n.re = dot(p.re, q.re, p.im, q.im);
    if (cancels(n.im, bc))
        n.im = dot(p.im, q.re, -p.re, q.im);
    *left = narrow(ComplexOf<Wide>{n.re / s, n.im / s});
}

Complex cx_mul_careful(Complex p, Complex q)
{
    cx_mul_careful(&p, &q);
    return p;
}

Complex cx_div_careful(Complex p, Complex q)
{
    cx_div_careful(&p, &q);
    return p;
}
