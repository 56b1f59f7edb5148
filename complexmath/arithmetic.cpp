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
//
// The band between the switches: a part whose binade lies more than kCancel
// below its first product's but whose sum is still at least 2^-12 of it was
// the plain part before the switch moved, and stays so, bit for bit,
// wherever that is within 2^10 ulps of the formula's exact value (kKeep);
// only the others take the exact products' value.
#include "formulas.h"

// Parts zero or within 2^-kExact .. 2^(kExact + 1) keep every step of the
// exact products normal in doubles: a product is at least 2^-900, its
// smallest partial product (the low halves', at least 2^-106 of it) at
// least 2^-1006; 2^27 times a part and the divisor cc + dd stay far below
// the overflow. Nothing then rounds below 2^-1022, so the doubles are the
// wide steps scaled by powers of two, bit for bit.
constexpr int kExact = 450;

// The plain part is kept in the band where its error, taken from the exact
// products, is at most kKeep ulps of the exact value. That error is formed
// to within 2^-50 of itself (a few roundings of terms no larger than it, or
// of an ulp), under 2^-40 ulps at 2^10, and the exact value's ulp is read
// off its nearest double, which the careful sum gives but where the exact
// value lies within 2^-40 ulps of a halfway point: the margin of 2^-32 ulps
// covers both, so a kept part is within 2^10 ulps and a part taken anew was
// beyond 1024 - 2^-31.
constexpr double kKeep = 1024 - 0x1p-32;

// Where the plain part stayed before the switch moved: its sum at least
// 2^-12 of its first product (a part below was taken from the exact
// products then as now).
static bool kept_before(double sum, double term) { return libm::fabs(sum) * 4096 >= libm::fabs(term); }
static bool kept_before(Wide sum, Wide term) { return !(libm::fabs(sum) * Wide(4096.0) < libm::fabs(term)); }

// Whether a part whose nearest double is v and whose plain value is off by
// err (either sign) is kept.
static bool keeps(double err, double v)
{
    return libm::fabs(v) >= 0x1p-960 && libm::fabs(err) <= kKeep * ulp_normal(v);
}

/* a c + b d exactly, as hi + lo: hi the rounded sum of the rounded products,
   the plain part; lo the rest, rounded */
[[gnu::always_inline]] static inline Exact exact_dot(double a, double c, double b, double d)
{
    Exact p = two_prod(a, c), q = two_prod(b, d);
    Exact s = two_sum(p.hi, q.hi);
    return {s.hi, s.lo + (p.lo + q.lo)};
}

/* r - n / s for the plain quotient r = n.hi / s.hi (rounded), n and s exact
   as hi + lo: (r s - n) / s, with r s.hi exact (Dekker) and r s.hi - n.hi
   exact (Sterbenz: r s.hi is within an ulp of n.hi) */
[[gnu::always_inline]] static inline double quotient_error(double r, Exact n, Exact s)
{
    Exact h = two_prod(r, s.hi);
    return (((h.hi - n.hi) + h.lo) + (r * s.lo - n.lo)) / s.hi;
}

/* a c + b d of a product: the plain part where the band keeps it, else the
   exact products' */
static double product_part(double a, double c, double b, double d)
{
    Exact s = exact_dot(a, c, b, d);
    double careful = s.hi + s.lo;
    if (kept_before(s.hi, a * c) && keeps(s.lo, careful))
        return s.hi;
    return careful;
}

/* (a c + b d) / (qc qc + qd qd) of a quotient, plain the plain part, sum the
   plain divisor: plain where the band keeps it, else the exact numerator's */
static double quotient_part(double a, double c, double b, double d, Complex q, double sum, double plain)
{
    Exact n = exact_dot(a, c, b, d);
    double careful = (n.hi + n.lo) / sum;
    if (!kept_before(n.hi, a * c))
        return careful;
    // The numerator's error alone decides unless it is within 8 ulps of the
    // limit: the division's rounding and the divisor's three move the part
    // by 2.5 ulps of the plain one, 5 of the exact value's if that lies a
    // binade lower. Its ulp is the careful part's, or the next binade's
    // where that is within 2^-49 of a power of two.
    double e = libm::fabs(n.lo / sum), m = libm::fabs(careful);
    if (e <= (kKeep - 8) * ulp_normal(m * (1 - 0x1p-49)))
        return plain;
    if (e > (kKeep + 8) * ulp_normal(m * (1 + 0x1p-49)))
        return careful;
    double err = quotient_error(plain, n, exact_dot(q.re, q.re, q.im, q.im));
    return keeps(err, plain - err) ? plain : careful;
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

/* a c + b d as exact_dot() takes it, on the mantissas: (m.hi + m.lo) 2^e,
   m.hi 2^e the sum of the rounded products as Wide rounds it; false where
   an operand is not finite or both products are zero */
static bool mantissa_dot(double a, double c, double b, double d, Exact* m, int* e)
{
    Wide wa(a), wc(c), wb(b), wd(d);
    if (!libm::isfinite(a) || !libm::isfinite(b) || !libm::isfinite(c) || !libm::isfinite(d))
        return false;
    bool first = a != 0 && c != 0, second = b != 0 && d != 0;
    if (!first && !second)
        return false;
    Exact p = first ? two_prod(wa.m, wc.m) : Exact{0, 0}, q = second ? two_prod(wb.m, wd.m) : Exact{0, 0};
    int f = wa.e + wc.e, g = wb.e + wd.e;
    if (!first || (second && f < g)) {
        Exact t = p;
        p = q;
        q = t;
        int u = f;
        f = g;
        g = u;
    }
    *e = f;
    if (!first || !second || f - g > 200) {  // the smaller product far below half an ulp of the larger
        *m = p;
        return true;
    }
    double scale = wide::pow2(g - f);
    Exact s = two_sum(p.hi, q.hi * scale);
    *m = {s.hi, s.lo + (p.lo + q.lo * scale)};
    return true;
}

// The band's test on the wide path, on the mantissas, for a part whose
// nearest double is normal: the value there is the mantissas' times a power
// of two, and so are its error and its ulp.
static bool product_keeps(double a, double c, double b, double d)
{
    Exact m;
    int e;
    return mantissa_dot(a, c, b, d, &m, &e) && keeps(m.lo, m.hi + m.lo);
}

static bool quotient_keeps(double a, double c, double b, double d, Complex q)
{
    Exact n, s;
    int e, f;
    if (!mantissa_dot(a, c, b, d, &n, &e) || !mantissa_dot(q.re, q.re, q.im, q.im, &s, &f))
        return false;
    double r = n.hi / s.hi;
    double err = quotient_error(r, n, s);
    return keeps(err, r - err);
}

// A part of the wide path that cancels: its plain and careful doubles, and
// whether it is in the band with its decision still open. A part whose
// careful double is zero or subnormal is judged as such an exact part is,
// in ulps of the larger part of the result (settle()).
struct Band {
    bool cancel = false, open = false, normal = true;
    double plain = 0, careful = 0;
};

static Band band(double plain, double careful, bool kept_before)
{
    Band b;
    b.cancel = true;
    b.open = kept_before;
    b.normal = libm::fabs(careful) >= 0x1p-1022 || !libm::isfinite(careful);
    b.plain = plain;
    b.careful = careful;
    return b;
}

// A zero or subnormal careful part: its own error is a few ulps of the
// smallest subnormal at most (the wide steps' roundings, and narrowing's),
// no more than 4 of the unit, so the plain part is kept within 1020 units.
static bool tiny_keeps(const Band& b, double other) { return keeps_plain(b.plain, b.careful, other, 1020); }

static Complex settle(const Band& re, const Band& im, Complex r)
{
    if (re.cancel && re.normal && !re.open)
        r.re = re.careful;
    if (im.cancel && im.normal && !im.open)
        r.im = im.careful;
    Complex other = r;
    if (re.cancel && !re.normal && (!re.open || !tiny_keeps(re, other.im)))
        r.re = re.careful;
    if (im.cancel && !im.normal && (!im.open || !tiny_keeps(im, other.re)))
        r.im = im.careful;
    return r;
}

/* a c + b d from the exact products of the mantissas, the exponents apart, rounded about once */
static Wide wide_dot(double a, double c, double b, double d)
{
    Wide wa(a), wc(c), wb(b), wd(d);
    if (wide::special(wa) || wide::special(wc) || wide::special(wb) || wide::special(wd))
        return wa * wc + wb * wd;
    Exact m;  // both products nonzero and finite: mantissa_dot holds them
    int e;
    mantissa_dot(a, c, b, d, &m, &e);
    double r = m.hi + m.lo;
    return r == 0 ? Wide(0.0) : wide::make(r, e);
}

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i, carried wide; out of line, beside the doubles' path */
[[gnu::noinline]] static Complex mul_wide(Complex p, Complex q)
{
    Wide ac = Wide(p.re) * Wide(q.re), bd = Wide(p.im) * Wide(q.im);
    Wide ad = Wide(p.re) * Wide(q.im), bc = Wide(p.im) * Wide(q.re);
    ComplexOf<Wide> z = {ac - bd, ad + bc};
    Complex plain = narrow(z), r = plain;
    Band re, im;
    if (cancels(z.re, ac)) {
        re = band(plain.re, narrow(wide_dot(p.re, q.re, -p.im, q.im)), kept_before(z.re, ac));
        if (re.normal && re.open)
            re.open = product_keeps(p.re, q.re, -p.im, q.im);
    }
    if (cancels(z.im, ad)) {
        im = band(plain.im, narrow(wide_dot(p.re, q.im, p.im, q.re)), kept_before(z.im, ad));
        if (im.normal && im.open)
            im.open = product_keeps(p.re, q.im, p.im, q.re);
    }
    return settle(re, im, r);
}

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd), carried wide; out of line */
[[gnu::noinline]] static Complex div_wide(Complex p, Complex q)
{
    Wide c = Wide(q.re), d = Wide(q.im);
    Wide s = c * c + d * d;
    Wide ac = Wide(p.re) * c, bc = Wide(p.im) * c;
    ComplexOf<Wide> n = {ac + Wide(p.im) * d, bc - Wide(p.re) * d};
    Complex plain = narrow(ComplexOf<Wide>{n.re / s, n.im / s}), r = plain;
    Band re, im;
    if (cancels(n.re, ac)) {
        re = band(plain.re, narrow(wide_dot(p.re, q.re, p.im, q.im) / s), kept_before(n.re, ac));
        if (re.normal && re.open)
            re.open = quotient_keeps(p.re, q.re, p.im, q.im, q);
    }
    if (cancels(n.im, bc)) {
        im = band(plain.im, narrow(wide_dot(p.im, q.re, -p.re, q.im) / s), kept_before(n.im, bc));
        if (im.normal && im.open)
            im.open = quotient_keeps(p.im, q.re, -p.re, q.im, q);
    }
    return settle(re, im, r);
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
        z.value.re = product_part(p.re, q.re, -p.im, q.im);
    if (z.cancel & 2)
        z.value.im = product_part(p.re, q.im, p.im, q.re);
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
        z.value.re = quotient_part(p.re, q.re, p.im, q.im, q, s, z.value.re);
    if (z.cancel & 2)
        z.value.im = quotient_part(p.im, q.re, -p.re, q.im, q, s, z.value.im);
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
