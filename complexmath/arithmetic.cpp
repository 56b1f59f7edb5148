// arithmetic.cpp: the careful product and quotient, where the inline ones in
// complexmath.h would leave the double range or cancel a part.
//
//   cx_mul({1e200, 1e200}, {1e200, -1e200})            == 2e400, inf: the true part
//   cx_div({1e200, 1e200}, {1e200, 1e200})             == 1 + 0i
//   cx_mul({1 + 0x1p-52, 1}, {1 + 0x1p-52, 1 + 0x1p-51}) == 0x1p-104 + ...i, not 0
//
// Written as the formulas write them; a part whose two terms cancel (the
// switch is cancels() in lanes.h) is the sum of the two exact products,
// rounded once, which is the exact value of that part of the formula. The
// exact products are Dekker's in plain doubles where the parts allow it,
// and the same steps on the parts' mantissas carried wide beyond: the two
// give the same bits wherever both apply.
#include "formulas.h"

// Parts zero or within 2^-kExact .. 2^(kExact + 1) keep every step of the
// exact products normal in doubles: a product is at least 2^-900, its
// smallest partial product (the low halves', at least 2^-106 of it) at
// least 2^-1006; 2^27 times a part and the divisor cc + dd stay far below
// the overflow. Nothing then rounds below 2^-1022, so the doubles are the
// wide steps scaled by powers of two, bit for bit.
constexpr int kExact = 450;

/* a c + b d from the exact products, rounded about once; an exact zero is +0 */
static double dot(double a, double c, double b, double d)
{
    Exact p = two_prod(a, c), q = two_prod(b, d);
    Exact s = two_sum(p.hi, q.hi);
    return s.hi + (s.lo + (p.lo + q.lo));
}

// cancels() for wide values: their bits as a double would hold them, the
// exponent beyond its field.
static bool cancels(Wide sum, Wide term)
{
    if (wide::special(term) || !libm::isfinite(sum))
        return false;
    if (sum.m == 0)
        return true;
    int binades = term.e - sum.e;
    if (binades > 1024 || binades < -1024)  // decided, and kept within int64_t below
        return binades > 0;
    const uint64_t fraction = (1ull << 52) - 1;
    int64_t d = static_cast<int64_t>(binades) * (int64_t{1} << 52) +
                static_cast<int64_t>(wide::bits(term.m) & fraction) - static_cast<int64_t>(wide::bits(sum.m) & fraction);
    return (d >> 32) > (kCancel << 20);
}

/* a c + b d as dot() evaluates it, on the mantissas, the exponents apart */
static Wide wide_dot(double a, double c, double b, double d)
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

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i, carried wide; out of line, beside the doubles' path */
[[gnu::noinline]] static Complex mul_wide(Complex p, Complex q)
{
    Wide ac = Wide(p.re) * Wide(q.re), bd = Wide(p.im) * Wide(q.im);
    Wide ad = Wide(p.re) * Wide(q.im), bc = Wide(p.im) * Wide(q.re);
    ComplexOf<Wide> z = {ac - bd, ad + bc};
    if (cancels(z.re, ac))
        z.re = wide_dot(p.re, q.re, -p.im, q.im);
    if (cancels(z.im, ad))
        z.im = wide_dot(p.re, q.im, p.im, q.re);
    return narrow(z);
}

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd), carried wide; out of line */
[[gnu::noinline]] static Complex div_wide(Complex p, Complex q)
{
    Wide c = Wide(q.re), d = Wide(q.im);
    Wide s = c * c + d * d;
    Wide ac = Wide(p.re) * c, bc = Wide(p.im) * c;
    ComplexOf<Wide> n = {ac + Wide(p.im) * d, bc - Wide(p.re) * d};
    if (cancels(n.re, ac))
        n.re = wide_dot(p.re, q.re, p.im, q.im);
    if (cancels(n.im, bc))
        n.im = wide_dot(p.im, q.re, -p.re, q.im);
    return narrow(ComplexOf<Wide>{n.re / s, n.im / s});
}

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i */
void cx_mul_careful(Complex* left, const Complex* right)
{
    Complex p = *left, q = *right;
    if (!in_range(p, q, kExact)) {
        *left = mul_wide(p, q);
        return;
    }
    Checked z = checked_mul(p, q);
    if (z.cancel & 1)
        z.value.re = dot(p.re, q.re, -p.im, q.im);
    if (z.cancel & 2)
        z.value.im = dot(p.re, q.im, p.im, q.re);
    *left = z.value;
}

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd); a zero divisor gives NaN or inf parts */
void cx_div_careful(Complex* left, const Complex* right)
{
    Complex p = *left, q = *right;
    if (!in_range(p, q, kExact)) {
        *left = div_wide(p, q);
        return;
    }
    Checked z = checked_div(p, q);
    double s = q.re * q.re + q.im * q.im;
    if (z.cancel & 1)
        z.value.re = dot(p.re, q.re, p.im, q.im) / s;
    if (z.cancel & 2)
        z.value.im = dot(p.im, q.re, -p.re, q.im) / s;
    *left = z.value;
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
