// circular.cpp: sine, cosine, tangent and their hyperbolic counterparts.
//
//   cx_sin({1, 1})     ~= 1.29845758142 + 0.634963914785i
//   cx_cos({1, 0})     ~= 0.540302305868 - 0i
//   cx_tanh({1, -0.0}) ~= 0.761594155956 + 0i
//   cx_tan({0.5, 400}) == 0 + 1i (its real part, 1.7e-348, rounds to +0)
//   cx_sinh({710.2, 1}) ~= 7.2e307 + 1.1e308i, though e^710.2 overflows
//
// Only the real-argument shortcuts of tan and tanh are special cases; every
// other sign of zero, infinity and NaN comes out of the formulas. Where the
// C library's cosh, sinh or exp of a part overflows, the formula is carried
// wide with their values beyond the double range: a result part comes out
// finite wherever its exact value is a double. Where a part of the exact
// value itself overflows, the result stays the formula's in doubles
// (past_overflow): cx_cosh({800, 0}) is NaN + NaN i.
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

// f at z carried wide, cosh, sinh and exp past their overflow included: the
// wide result where both its parts are finite, as they are wherever the exact
// value's are; else a part of the exact value overflows, and the result is
// the formula's in doubles, as it always was.
template <class F>
[[gnu::noinline]] static Complex past_overflow(Complex z, F f)
{
    Complex w = narrow(f(widen(z)));
    if (libm::isfinite(w.re) && libm::isfinite(w.im))
        return w;
    return f(z);
}

/* sin z; from |y| = 710, where cosh y and sinh y near the largest double, carried wide */
Complex cx_sin(Complex z)
{
    if (libm::fabs(z.im) < 710)
        return sin_of(z);
    return past_overflow(z, [](auto w) { return sin_of(w); });
}

/* cos z; from |y| = 710 carried wide, as sin z */
Complex cx_cos(Complex z)
{
    if (libm::fabs(z.im) < 710)
        return cos_of(z);
    return past_overflow(z, [](auto w) { return cos_of(w); });
}

/* tan z = sin z / cos z, sin x, cos x, cosh y and sinh y each taken once:
   with s = sin x, c = cos x, C = cosh y, S = sinh y, the quotient
   (s C + i c S) / (c C - i s S). careful: the real part
   ((s C)(c C) + (c S)(-(s S))) / d, d = |cos z|^2, in its identical form
   s c / d (cosh^2 y - sinh^2 y = 1); a zero x gives +0, as the formula */
template <class T>
static ComplexOf<T> tan_of(ComplexOf<T> z, bool careful, T* plain = nullptr)
{
    T s = libm::sin(z.re), c = libm::cos(z.re), C = libm::cosh(z.im), S = libm::sinh(z.im);
    ComplexOf<T> n = {s * C, c * S}, d = {c * C, -(s * S)};
    ComplexOf<T> q = cdiv(n, d);
    if (careful) {
        if (plain)
            *plain = q.re;
        q.re = (s * c + 0.0) / (d.re * d.re + d.im * d.im);
    }
    return q;
}

// Where the small part of tan (g = Im z) or tanh (g = Re z) cancels, from
// |g| = 2.75 on. That part is s c (C^2 - S^2) / d, C = cosh g and S = sinh g,
// its two terms each about |s c| C^2: each carries three roundings (3u, u =
// 2^-53) and twice the error e of the C library's cosh or sinh (for tanh,
// of the exponentials its cosh and sinh are made of), so the part is off by
// up to 2 (3u + 2e) C^2 of itself, (6 + 4 e/u) C^2 ulps. With those
// functions within an ulp (e <= 2u) that is 14 cosh^2 g ulps, below 2^10 up
// to |g| = 2.83, and 870 at 2.75 (measured with glibc's, 40,000 points of
// each function with |g| within 2.5 .. 4 or 2 .. 4: at most about 7 cosh^2 g,
// 244 ulps just below 2.75). g is finite: an infinite one keeps the
// formula's NaN.
constexpr double kCancelFrom = 2.75;

static bool small_part_cancels(double g)
{
    return libm::fabs(g) >= kCancelFrom && libm::fabs(g) <= 0x1.fffffffffffffp1023;
}

// Below |g| = 4 the small part was the plain one before the switch moved,
// and stays so, bit for bit, wherever it is within 2^10 ulps of the
// formula's exact value: within 2^10 ulps of the careful part, less that
// part's own error. The careful s c / d carries the error e of each of s,
// c, C and S and seven roundings (s c, the two products, their squares, the
// sum, the quotient), 2e + u + 2 (2e + u) + 2u + u = 6e + 5u of itself; tanh
// takes its C and S from e^x and e^-x with cos y and sin y, whose products
// and sum add three roundings more, 6e + 8u. With the C library's functions
// within half an ulp (e <= u, as glibc's measure) that is below 11 and 14
// ulps, the margins of kTanKeep and kTanhKeep (measured: at most 5.2 and
// 5.7 on 20,000 points of each).
constexpr double kKeptBelow = 4;
constexpr double kTanKeep = 1024 - 11, kTanhKeep = 1024 - 14;

/* the careful part of r in the band, or the plain one where it stays */
static double band_part(double g, double plain, double careful, double other, double limit)
{
    if (!(libm::fabs(g) < kKeptBelow))
        return careful;
    return keeps_plain(plain, careful, other, limit) ? plain : careful;
}

// Beyond |g| = 512 the quotient is decided: its small part lies below
// 2^-1400 (a zero of the sign of its exact value) and the other is +-1
// exactly. It is evaluated at g = +-512, so that no exponent grows without
// bound on the way (g goes up to the largest double).
static double decided(double g) { return libm::fabs(g) > 512 ? (g > 0 ? 512.0 : -512.0) : g; }

/* tan z carried wide with its careful real part, the plain one where the band keeps it */
static Complex tan_band(ComplexOf<Wide> z)
{
    Wide plain;
    Complex r = narrow(tan_of(z, true, &plain));
    r.re = band_part(narrow(z.im), narrow(plain), r.re, r.im, kTanKeep);
    return r;
}

[[gnu::noinline]] static Complex tan_large(Complex z)
{
    if (!small_part_cancels(z.im))
        return wide_path(z, [](auto w) { return tan_of(w, false); });
    if (libm::fabs(z.im) < kKeptBelow)
        return tan_band(widen(z));
    z.im = decided(z.im);
    return wide_path(z, [](auto w) { return tan_of(w, true); });
}

/* tan z = sin z / cos z; the real tangent with +0i for a zero y.
   From |y| = 2.75, where the real part cancels, it is taken in its
   identical form (tan_of, careful); below |y| = 4, where it was plain
   before, the plain part stays wherever it is within kTanKeep ulps of the
   careful one (band_part). From |y| = 350, where (cos x cosh y)^2
   overflows, the quotient is carried wide, and beyond |y| = 512 it is
   decided (decided). */
Complex cx_tan(Complex z)
{
    if (z.im == 0)
        return {libm::tan(z.re), 0};
    if (in_range(z, kSquare) && libm::fabs(z.im) < 350) {
        double plain;
        Complex r = tan_of(z, libm::fabs(z.im) >= kCancelFrom, &plain);  // one call, inlined
        if (libm::fabs(z.im) >= kCancelFrom)
            r.re = band_part(z.im, plain, r.re, r.im, kTanKeep);
        return r;
    }
    return tan_large(z);
}

// The real functions of the hyperbolic formulas, each taken once: e^z and
// e^-z from e^x, e^-x, cos y and sin y, and 2 sinh x where the real part is
// small (small_real_part). The formula's e^-z is exp((-1 + 0i) z) =
// e^(-x - 0 y) (cos(-y + 0 x) + i sin(-y + 0 x)): for finite parts that is
// e^-x (cos y - i sin y), the same bits because the C library's sin is odd
// and its cos even (sin(-y) = -sin y, cos(-y) = cos y: glibc's and
// msvcrt's are, libm_symmetry checks them), and the sign of a zero -y + 0 x
// reaches no sum below. Where x or y is not finite, e^z or e^-z has an
// infinite or NaN part either way, and the division by 2 + 0i makes both
// parts of sinh and cosh NaN alike.
template <class T>
struct Exponentials {
    ComplexOf<T> plus, minus;  // e^z, e^-z
    T c, s;                    // cos y, sin y
    T sinh2;                   // 2 sinh x where the real part is small, else 0
};

// Where 0 < |x| < 2^-9, e^x and e^-x are both within 2^-9 of 1 and
// their difference keeps only the rounding of the two.
template <class T>
static bool small_real_part(ComplexOf<T> z)
{
    return libm::fabs(z.re) < 0x1p-9 && z.re != 0;
}

template <class T>
[[gnu::always_inline]] static inline Exponentials<T> exponentials(ComplexOf<T> z)
{
    T c = libm::cos(z.im), s = libm::sin(z.im);
    T e = libm::exp(z.re), f = libm::exp(-z.re);
    Exponentials<T> x = {{c * e, s * e}, {c * f, -s * f}, c, s, T(0.0)};
    if (small_real_part(z))
        x.sinh2 = 2 * libm::sinh(z.re);
    return x;
}

/* sinh z = (e^z - e^-z) / (2 + 0i), as written */
template <class T>
ComplexOf<T> sinh_formula(ComplexOf<T> z)
{
    Exponentials<T> x = exponentials(z);
    return cdiv(csub(x.plus, x.minus), {2, 0});
}

/* sinh z = (e^z - e^-z) / (2 + 0i).
   For 0 < |x| < 2^-9 the real part of e^z - e^-z, cos y (e^x - e^-x),
   cancels: it is taken as cos y * 2 sinh x, its identical form. */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> sinh_of(const Exponentials<T>& x, ComplexOf<T> z)
{
    ComplexOf<T> d = csub(x.plus, x.minus);
    if (small_real_part(z))
        d.re = x.c * x.sinh2;
    return cdiv(d, {2, 0});
}

/* cosh z = (e^z + e^-z) / (2 + 0i).
   For 0 < |x| < 2^-9 the imaginary part of e^z + e^-z, sin y (e^x - e^-x),
   cancels: it is taken as sin y * 2 sinh x. A zero y keeps the zero the
   formula gives. */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> cosh_of(const Exponentials<T>& x, ComplexOf<T> z)
{
    ComplexOf<T> d = cadd(x.plus, x.minus);
    if (small_real_part(z) && z.im != 0)
        d.im = x.s * x.sinh2;
    return cdiv(d, {2, 0});
}

/* sinh z; from |x| = 709, where the doubled difference 2 (e^z - e^-z)
   overflows, carried wide, e^|x| past its overflow at 709.78 included */
Complex cx_sinh(Complex z)
{
    if (libm::fabs(z.re) < 709)
        return sinh_of(exponentials(z), z);
    return past_overflow(z, [](auto w) { return sinh_of(exponentials(w), w); });
}

/* cosh z; from |x| = 709 carried wide, as sinh z */
Complex cx_cosh(Complex z)
{
    if (libm::fabs(z.re) < 709)
        return cosh_of(exponentials(z), z);
    return past_overflow(z, [](auto w) { return cosh_of(exponentials(w), w); });
}

/* tanh z = sinh z / cosh z, from one set of exponentials. careful: the
   imaginary part sin y cos y (cosh^2 x - sinh^2 x) / |cosh z|^2 taken as
   sin y cos y / |cosh z|^2, its identical form */
template <class T>
static ComplexOf<T> tanh_of(ComplexOf<T> z, bool careful, T* plain = nullptr)
{
    Exponentials<T> x = exponentials(z);
    ComplexOf<T> c = cosh_of(x, z), q = cdiv(sinh_of(x, z), c);
    if (careful) {
        if (plain)
            *plain = q.im;
        q.im = x.s * x.c / (c.re * c.re + c.im * c.im);
    }
    return q;
}

/* tanh z carried wide with its careful imaginary part, the plain one where the band keeps it */
static Complex tanh_band(ComplexOf<Wide> z)
{
    Wide plain;
    Complex r = narrow(tanh_of(z, true, &plain));
    r.im = band_part(narrow(z.re), narrow(plain), r.im, r.re, kTanhKeep);
    return r;
}

[[gnu::noinline]] static Complex tanh_large(Complex z)
{
    if (!small_part_cancels(z.re))
        return wide_path(z, [](auto w) { return tanh_of(w, false); });
    if (libm::fabs(z.re) < kKeptBelow)
        return tanh_band(widen(z));
    z.re = decided(z.re);
    return wide_path(z, [](auto w) { return tanh_of(w, true); });
}

/* tanh z = sinh z / cosh z; the real tanh with +0i for a zero y.
   From |x| = 2.75, where the imaginary part cancels, it is taken in its
   identical form (tanh_of, careful); below |x| = 4 the plain part stays
   wherever it is within kTanhKeep ulps of the careful one (band_part).
   From |x| = 350, where the squares of
   the quotient overflow, carried wide; beyond |x| = 512 decided (decided). */
Complex cx_tanh(Complex z)
{
    if (z.im == 0)
        return {libm::tanh(z.re), 0};
    if (in_range(z, kSquare) && libm::fabs(z.re) < 350) {
        double plain;
        Complex r = tanh_of(z, libm::fabs(z.re) >= kCancelFrom, &plain);  // one call, inlined
        if (libm::fabs(z.re) >= kCancelFrom)
            r.im = band_part(z.re, plain, r.im, r.re, kTanhKeep);
        return r;
    }
    return tanh_large(z);
}

template ComplexOf<double> sin_of(ComplexOf<double>);
template ComplexOf<Wide> sin_of(ComplexOf<Wide>);
template ComplexOf<double> sinh_formula(ComplexOf<double>);
template ComplexOf<Wide> sinh_formula(ComplexOf<Wide>);
