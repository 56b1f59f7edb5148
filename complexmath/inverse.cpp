// inverse.cpp: inverse circular and hyperbolic functions, each one closed
// logarithmic formula with its square roots taken by cx_pow(w, 0.5 + 0i).
//
//   cx_asin({2, 0})       ~= 1.57079632679 - 1.31695789692i
//   cx_atanh({-1, 0})     == -inf + NaN i, a singular point
//   cx_asin({0, 1e-20})   == 0 + 1e-20i
//   cx_atan({1e300, 1})   ~= 1.57079632679 + 1e-300i
//
// Each formula ends in the logarithm of a value a whose modulus is 1 where
// the function is real and near its zeros, and which is a small difference
// of two large terms in one half-plane. Three kinds of region take a careful
// step there, each named in the function's comment:
// - near the branch points, where 1 - z^2 (or z^2 + 1) is small, its real
//   part is formed from the exact squares;
// - near the zeros, where log|a| keeps only the rounding of |a|^2 against 1,
//   it is taken from a b = 1 as log1p((|a|^2 - |b|^2) / |b|^2) / 4, with
//   |a|^2 - |b|^2 written out so that nothing cancels;
// - where the two terms of a cancel, a is taken as 1 / b, b their difference.
// Parts beyond 2^250 or below 2^-250 carry the squares wide.
#include "formulas.h"

namespace {

// Both parts of w below the bound, w not zero.
template <class T>
bool near_zero(ComplexOf<T> w, double bound)
{
    return libm::fabs(w.re) < bound && libm::fabs(w.im) < bound && (w.re != 0 || w.im != 0);
}

// Both parts of z below 2^-8, z not zero: there the functions are about z.
bool small(Complex z) { return near_zero(z, 0x1p-8); }
bool small(ComplexOf<Wide> z) { return small(narrow(z)); }

// Whether sum keeps less than 2^-12 of term: the other term cancelled it.
// The two terms of the inverse functions' logarithm differ by 1 / sum, so
// that needs a term beyond 32 in |re| + |im| (then 1/sum is at most about
// 65, the ratio at most 2080): below that the answer is no, without looking.
template <class T>
bool cancels(ComplexOf<T> sum, ComplexOf<T> term)
{
    T big = libm::fabs(term.re) + libm::fabs(term.im);
    return big > 32 && libm::isfinite(big) && (libm::fabs(sum.re) + libm::fabs(sum.im)) * 0x1p12 < big;
}

/* 1 - x^2 + y^2 from the exact squares, rounded once; |x| within a factor 2 of 1 */
double one_minus_squares(double x, double y)
{
    Exact p = two_prod(x, x), q = two_prod(y, y);
    Exact s = two_sum(1 - p.hi, q.hi);
    return s.hi + (s.lo + (q.lo - p.lo)) + 0.0;  // an exact zero is +0, as 1 - t.re gives
}

/* log|a| for a b = 1, given g = Re(a conj(a) - b conj(b)) / 4 written without cancellation:
   log(|a|^2 / |b|^2) / 4 = log1p(4 g / |b|^2) / 4; log 1 is +0 */
double log_modulus(double g, Complex b)
{
    return 0.25 * log1p_small(4 * g / (b.re * b.re + b.im * b.im), 0) + 0.0;
}

/* log(u + s) of asin (u = iz, s = sqrt(1 - z^2)) and asinh (u = z,
   s = sqrt(z^2 + 1)): a = u + s, taken as 1 / b, b = s - u, where the two
   cancel; where careful, log|a| from ab = 1 and |a|^2 - |b|^2 =
   4 Re(s conj(u)). */
template <class T>
[[gnu::always_inline]] inline ComplexOf<T> log_of_sum(ComplexOf<T> u, ComplexOf<T> s, bool careful)
{
    ComplexOf<T> a = cadd(u, s);
    if (cancels(a, u))
        a = cdiv({1, 0}, csub(s, u));
    if (careful) {
        Complex sd = narrow(s), ud = narrow(u);
        return {log_modulus(sd.re * ud.re + sd.im * ud.im, cx_sub(sd, ud)), libm::atan2(a.im, a.re)};
    }
    return log_of(a);
}

/* log(iz + sqrt(1 - z^2)), the logarithm of asin z = -i log(...).
   Near +-1 (both parts of 1 - z^2 below the bound): the real part of
   1 - z^2 from exact squares, and log|a| from b = sqrt(1 - z^2) - iz with
   |a|^2 - |b|^2 = 4 Re(sqrt(1 - z^2) conj(iz)). At small z, log|a| the
   same way. Where iz and sqrt(1 - z^2) cancel (Im z > 0 and |z| beyond
   about 45, and the negative real axis): a = 1 / b. */
template <class T>
[[gnu::always_inline]] inline ComplexOf<T> asin_log(ComplexOf<T> z, double bound)
{
    ComplexOf<T> t = cmul(z, z);
    ComplexOf<T> w = {1 - t.re, 0 - t.im};
    bool branch = near_zero(w, bound);
    if (branch)
        w.re = one_minus_squares(narrow(z.re), narrow(z.im));
    ComplexOf<T> s = pow_of(w, {0.5, 0});
    return log_of_sum(cmul({0, 1}, z), s, branch || small(z));
}

/* asin z = -i log(iz + sqrt(1 - z^2)) */
template <class T>
[[gnu::always_inline]] inline ComplexOf<T> asin_of(ComplexOf<T> z, double bound)
{
    return cmul({0, -1}, asin_log(z, bound));
}

[[gnu::always_inline]] inline Complex asin_near(Complex z, double bound)
{
    if (in_range(z, kFourth))
        return asin_of(z, bound);
    return wide_path(z, [bound](auto w) { return asin_of(w, bound); });
}

}  // namespace

/* asin z = -i log(iz + sqrt(1 - z^2)); careful within 2^-20 of +-1, at
   small z and in the cancelling half-plane, as asin_log says */
Complex cx_asin(Complex z) { return asin_near(z, 0x1p-20); }

/* acos z = (h - a.re, 0 - a.im), a = asin z, h = 1.5707963267948966.
   Near z = 1 the arccosine is small and every error of a in ulps of h is
   many ulps of it: the careful step of 1 - z^2 starts at 2^-12 there. */
Complex cx_acos(Complex z)
{
    Complex a = asin_near(z, z.re > 0 ? 0x1p-12 : 0x1p-20);
    return {1.5707963267948966 - a.re, 0.0 - a.im};
}

/* atan z = (i/2) log((1 - iz) / (1 + iz)).
   With iz = (u, v) the quotient's imaginary numerator is -2v: once |u|
   passes 2^53, 1 -+ u round to -+u and the written difference of products
   loses it, and the sign of the result's real part with it; there it is
   taken as -2v. At small z, log|q| = log1p(-4u / |1 + iz|^2) / 2. */
template <class T>
static ComplexOf<T> atan_of(ComplexOf<T> z)
{
    ComplexOf<T> u = cmul({0, 1}, z);
    ComplexOf<T> n = {1 - u.re, 0 - u.im}, d = {u.re + 1, u.im + 0};
    ComplexOf<T> q = cdiv(n, d);
    if (libm::fabs(u.re) >= 0x1p53 && u.im != 0)
        q.im = -2 * u.im / (d.re * d.re + d.im * d.im);
    if (small(z)) {
        Complex dd = narrow(d);
        T re = 0.5 * log1p_small(-4 * narrow(u.re) / (dd.re * dd.re + dd.im * dd.im), 0) + 0.0;
        return cmul({0, 0.5}, ComplexOf<T>{re, libm::atan2(q.im, q.re)});
    }
    return cmul({0, 0.5}, log_of(q));
}

Complex cx_atan(Complex z)
{
    if (in_range(z, kFourth))
        return atan_of(z);
    return wide_path(z, [](auto w) { return atan_of(w); });
}

/* asinh z = log(z + sqrt(z^2 + 1)).
   Near +-i (both parts of z^2 + 1 below 2^-20): its real part from exact
   squares, and log|a| from b = sqrt(z^2 + 1) - z with |a|^2 - |b|^2 =
   4 Re(sqrt(z^2 + 1) conj(z)); at small z log|a| the same way. Where z and
   the root cancel (Re z < 0 and |z| beyond about 45): a = 1 / b. */
template <class T>
static ComplexOf<T> asinh_of(ComplexOf<T> z)
{
    ComplexOf<T> t = cmul(z, z);
    ComplexOf<T> w = {t.re + 1, t.im + 0};
    bool branch = near_zero(w, 0x1p-20);
    if (branch)
        w.re = one_minus_squares(narrow(z.im), narrow(z.re));
    ComplexOf<T> s = pow_of(w, {0.5, 0});
    return log_of_sum(z, s, branch || small(z));
}

Complex cx_asinh(Complex z)
{
    if (in_range(z, kFourth))
        return asinh_of(z);
    return wide_path(z, [](auto w) { return asinh_of(w); });
}

/* acosh z = log(z + sqrt(z - 1) sqrt(z + 1)).
   Near z = 1 (both parts of z - 1 below 2^-18), log|a| from b = z - m, m
   the product of the roots, with |a|^2 - |b|^2 = 4 Re(m conj(z)). */
template <class T>
static ComplexOf<T> acosh_of(ComplexOf<T> z)
{
    ComplexOf<T> p = pow_of(ComplexOf<T>{z.re - 1, z.im - 0}, {0.5, 0});
    ComplexOf<T> q = pow_of(ComplexOf<T>{z.re + 1, z.im + 0}, {0.5, 0});
    ComplexOf<T> m = cmul(p, q);
    ComplexOf<T> a = cadd(m, z);
    if (near_zero(ComplexOf<T>{z.re - 1, z.im}, 0x1p-18)) {
        Complex md = narrow(m), zd = narrow(z);
        return {log_modulus(md.re * zd.re + md.im * zd.im, cx_sub(zd, md)), libm::atan2(a.im, a.re)};
    }
    return log_of(a);
}

Complex cx_acosh(Complex z)
{
    if (in_range(z, kSquare))
        return acosh_of(z);
    return wide_path(z, [](auto w) { return acosh_of(w); });
}

/* atanh z = (1/2) log((1 + z) / (1 - z)).
   The quotient's imaginary numerator is 2y: once |x| passes 2^53 the written
   difference of products loses it, and there it is taken as 2y. At small z,
   log|q| = log1p(4x / |1 - z|^2) / 2. */
template <class T>
static ComplexOf<T> atanh_of(ComplexOf<T> z)
{
    ComplexOf<T> n = {z.re + 1, z.im + 0}, d = {1 - z.re, 0 - z.im};
    ComplexOf<T> q = cdiv(n, d);
    if (libm::fabs(z.re) >= 0x1p53 && z.im != 0)
        q.im = 2 * z.im / (d.re * d.re + d.im * d.im);
    if (small(z)) {
        Complex dd = narrow(d);
        T re = 0.5 * log1p_small(4 * narrow(z.re) / (dd.re * dd.re + dd.im * dd.im), 0) + 0.0;
        return cmul({0.5, 0}, ComplexOf<T>{re, libm::atan2(q.im, q.re)});
    }
    return cmul({0.5, 0}, log_of(q));
}

Complex cx_atanh(Complex z)
{
    if (in_range(z, kFourth))
        return atanh_of(z);
    return wide_path(z, [](auto w) { return atanh_of(w); });
}
