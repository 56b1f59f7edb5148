// inverse.cpp: inverse circular and hyperbolic functions, each one closed
// logarithmic formula with its square roots taken by cx_pow(w, 0.5 + 0i).
//
//   cx_asin({2, 0})       ~= 1.57079632679 - 1.31695789692i
//   cx_atanh({-1, 0})     == -inf + NaN i, a singular point
//   cx_asin({0, 1e-20})   == 0 + 1e-20i
//   cx_atan({1, 1e300})   ~= 1.57079632679 + 1e-300i
//
// Each formula ends in the logarithm of a value a whose modulus is 1 where
// the function is real, and which is a small difference of two large terms
// in one half-plane. Each function tests its argument once, before its
// formula, for the regions where a part of the result would lose its digits
// in doubles (each named in the function's comment), and elsewhere
// evaluates the formula in doubles and nothing else. In the regions the same
// formula takes these careful steps:
// - next to the segment of the axis where the function is real (and at
//   large |z| for atan and atanh), where log|a| would keep only the
//   rounding of |a|^2 against 1: log|a| = log1p(t) / 4 from a b = 1 and
//   t = (|a|^2 - |b|^2) / |b|^2, the difference written out so that
//   nothing cancels (|a|^2 / |b|^2 = |a|^4 = 1 + t);
// - near the branch points, where 1 - z^2 (or z^2 + 1) is small, its real
//   part from the exact squares;
// - in the half-plane where the two terms of a cancel, a = 1 / b, b their
//   difference.
// Parts beyond 2^250 or below 2^-250 (2^500 for acosh) carry the formula
// wide, with the same steps.
#include "formulas.h"

namespace {

// The careful steps of a formula, decided on its argument.
struct Steps {
    bool log1p;       // log|a| from log1p(t)
    bool squares;     // the real part of 1 - z^2 (z^2 + 1) from exact squares
    bool reciprocal;  // a = 1 / b
};

constexpr Steps kPlain = {false, false, false};

}  // namespace

/* 1 - x^2 + y^2 from the exact squares, rounded once; |x| within a factor 2 of 1 */
static double one_minus_squares(double x, double y)
{
    Exact p = two_prod(x, x), q = two_prod(y, y);
    Exact s = two_sum(1 - p.hi, q.hi);
    return s.hi + (s.lo + (q.lo - p.lo)) + 0.0;  // an exact zero is +0, as 1 - t.re gives
}

/* log a for a b = 1, given g = Re(a conj(a) - b conj(b)) / 4 written without
   cancellation: log|a| = log1p(4 g / |b|^2) / 4 (the regions keep |t| below
   1/4, log1p_small's range; log 1 is +0), the angle as log_of takes it */
template <class T>
static ComplexOf<T> log_of_unit(ComplexOf<T> a, T g, ComplexOf<T> b)
{
    double t = narrow(4 * g / (b.re * b.re + b.im * b.im));
    return {0.25 * log1p_small(t, 0) + 0.0, libm::atan2(a.im, a.re)};
}

/* log(u + s) of asin (u = iz, s = sqrt(1 - z^2)) and asinh (u = z,
   s = sqrt(z^2 + 1)), with b = s - u and (u + s) b = 1: where the two
   terms cancel a = 1 / b; log|a| from |a|^2 - |b|^2 = 4 Re(s conj(u)),
   whose two products have the same sign */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> log_of_sum(ComplexOf<T> u, ComplexOf<T> s, Steps st)
{
    ComplexOf<T> a = st.reciprocal ? cdiv({1, 0}, csub(s, u)) : cadd(u, s);
    if (st.log1p)
        return log_of_unit(a, s.re * u.re + s.im * u.im, csub(s, u));
    return log_of(a);
}

/* sqrt(1 - z^2) of asin z */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> asin_root(ComplexOf<T> z, Steps st)
{
    ComplexOf<T> t = cmul(z, z);
    ComplexOf<T> w = {1 - t.re, 0 - t.im};
    if (st.squares)
        w.re = one_minus_squares(narrow(z.re), narrow(z.im));
    return pow_of(w, {0.5, 0});
}

/* asin z = -i log(iz + sqrt(1 - z^2)) */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> asin_of(ComplexOf<T> z, Steps st)
{
    return cmul({0, -1}, log_of_sum(cmul({0, 1}, z), asin_root(z, st), st));
}

static bool finite(Complex z) { return libm::isfinite(z.re) && libm::isfinite(z.im); }

// Both parts of w below the bound, w not zero.
static bool near_zero(Complex w, double bound)
{
    return libm::fabs(w.re) < bound && libm::fabs(w.im) < bound && (w.re != 0 || w.im != 0);
}

// The box |y| < h, |x| < 1 + 2^-8 next to the segment [-1, 1] of the x
// axis: with h = 2^-8 every step of asin next to the segment and near its
// ends lies in it (asinh's at (y, x)), with h = 2^-6 every step of acosh,
// so that outside it (and the cancelling half-plane) their formulas run
// plain.
static bool near_segment(double x, double y, double h)
{
    return libm::fabs(y) < h && libm::fabs(x) < 1 + 0x1p-8;
}

// Where iz + sqrt(1 - z^2) cancels, by a factor of about 2 |z|^2, which
// costs a part up to about three times that in ulps: the half-plane y > 0
// and the negative real axis (where sqrt(1 - z^2) is +i sqrt(x^2 - 1),
// whatever the sign of y's zero); beyond 8 in |x| + |y|, where that is
// above 2^7. The size is tested first: ordinary arguments fall through it,
// where y's sign would be a branch they take either way.
static bool cancelling(double x, double y)
{
    return libm::fabs(x) + libm::fabs(y) > 8 && (y > 0 || (y == 0 && x < 0));
}

// The steps of asin at z = (x, y); asinh's are asin's at (y, -x). With
// w = 1 - z^2 as the formula forms it, next to the segment |Im asin z| is
// about |y| / sqrt(w.re), and the plain log|a|, within an ulp or two of 1
// of it, costs about 1.3 / |Im asin z| ulps of it: log1p where y^2 < 2^-16
// w.re, |Im asin z| below about 2^-8, and where both parts of z are below
// 2^-8, where all of asin z is small. Where both parts of w are below 2^-10
// (within about 2^-11 of +-1) its plain real part would cost up to about
// 0.7 / |w| ulps of a part: exact squares there, and log1p with them
// (|Im asin z| is below 2^-5 there).
static Steps asin_steps(double x, double y)
{
    Complex t = cmul(Complex{x, y}, Complex{x, y});
    Complex w = {1 - t.re, 0 - t.im};
    bool squares = near_zero(w, 0x1p-10);
    bool log1p = squares || near_zero(Complex{x, y}, 0x1p-8) || y * y < 0x1p-16 * w.re;
    bool finite = libm::isfinite(x) && libm::isfinite(y);
    return {log1p, squares, finite && cancelling(x, y)};
}

[[gnu::noinline]] static Complex asin_careful(Complex z)
{
    Steps st = asin_steps(z.re, z.im);
    if (in_range(z, kFourth))
        return asin_of(z, st);
    return narrow(asin_of(widen(z), st));
}

/* asin z = -i log(iz + sqrt(1 - z^2)); careful next to [-1, 1], near +-1
   and in the cancelling half-plane, as asin_steps says */
Complex cx_asin(Complex z)
{
    if (in_range(z, kFourth) && !near_segment(z.re, z.im, 0x1p-8) && !cancelling(z.re, z.im))
        return asin_of(z, kPlain);
    return asin_careful(z);
}

constexpr double kHalfPi = 1.5707963267948966;         // h, the formula's pi/2
constexpr double kHalfPiLow = 0x1.1a62633145c07p-54;  // pi/2 - h, 6.1e-17 (the nearest double)

/* sqrt(1 - z^2) for acos_of, from its parts: with w = 1 - z^2 (1 - x^2 + y^2
   from the exact squares where 1/2 < x < 2) and m = |w|, the larger part
   b = sqrt((m + |w.re|) / 2) and the other w.im / (2 b), each within a few
   ulps, where the polar form's small part keeps the rounding of its angle
   (some 2^8 ulps next to the negative real axis). The principal root, as
   the power's: Re >= 0, and Im >= 0 where w.im is a zero. */
template <class T>
static ComplexOf<T> root_by_parts(ComplexOf<T> z)
{
    ComplexOf<T> t = cmul(z, z);
    ComplexOf<T> w = {1 - t.re, 0 - t.im};
    double x = narrow(z.re);
    if (x > 0.5 && x < 2)
        w.re = one_minus_squares(x, narrow(z.im));
    T m = libm::sqrt(w.re * w.re + w.im * w.im);
    T big = libm::sqrt((m + libm::fabs(w.re)) * 0.5);
    if (big == T(0.0))
        return {big, big};
    T small = w.im / (2 * big);
    if (!(w.re < T(0.0)))
        return {big, small};
    return {libm::fabs(small), w.im < T(0.0) ? -big : big};
}

/* Re acos z = h - a.re, a = asin z = -i log g, g = iz + sqrt(1 - z^2), where
   it is small: a.re = atan2(g.im, g.re) with g.im > 0 (x > 0), so a.re is
   pi/2 - atan2(g.re, g.im) and h - a.re = atan2(g.re, g.im) - (pi/2 - h):
   the arcsine's real part to twice the precision, rounded once. g is taken
   without cancelling: the root by its parts (root_by_parts), and g as the
   sum where y <= 0, whose real terms -y and Re sqrt(1 - z^2) are both >= 0,
   and as 1 / (sqrt(1 - z^2) - iz) where y > 0 (the terms of the difference
   have one sign there). Where g.re is 0 (the real axis from 1 on) a.re is h
   exactly, and the result the formula's h - h = +0. */
template <class T>
static double acos_real(ComplexOf<T> z, bool upper, double re)
{
    ComplexOf<T> s = root_by_parts(z), u = cmul({0, 1}, z);
    ComplexOf<T> g = upper ? cdiv({1, 0}, csub(s, u)) : cadd(u, s);
    if (g.re == T(0.0))
        return re;
    return narrow(libm::atan2(g.re, g.im)) - kHalfPiLow;
}

// The plain real part, h - a.re, was the result before this region took the
// careful one; it stays within 2^10 ulps of the formula's exact value, less
// the careful part's own error: the root's parts within about 2 ulps each,
// g's within 3 (one sum, or a difference and a reciprocal, more), whose
// ratio moves the small angle atan2(g.re, g.im) by 6 at most, and atan2's
// rounding and the constant's difference add 1: 7 ulps (measured: at most
// 4.7 on the region's grid points), a margin of 8.
constexpr double kAcosKeep = 1024 - 8;

[[gnu::noinline]] static double acos_real(Complex z, double re)
{
    if (in_range(z, kFourth))
        return acos_real(z, z.im > 0, re);
    return acos_real(widen(z), z.im > 0, re);
}

/* acos z = (h - a.re, 0 - a.im), a = asin z, h = 1.5707963267948966.
   Where the real part is below 1/8 (next to the ray z >= 1 and in the
   wedge around it) h - a.re keeps the rounding of a.re against h, and
   a.re's own, which its sum iz + sqrt(1 - z^2) makes some 60 ulps of h in
   the upper half-plane up to |z| = 8, where asin's reciprocal starts: the
   part was up to 7,000 ulps off at 0.005, 1,600 at 0.06 and 500 above 1/8
   (on 160,000 points). There the real part is taken from the arcsine's to
   twice the precision (acos_real), but the plain h - a.re stays, bit for
   bit, wherever it is within kAcosKeep ulps of that; finite parts only, an
   infinite one keeps the formula's result. The imaginary part is the
   formula's. */
Complex cx_acos(Complex z)
{
    Complex a = cx_asin(z);
    Complex r = {kHalfPi - a.re, 0.0 - a.im};
    if (libm::fabs(r.re) < 0.125 && finite(z)) {
        double careful = acos_real(z, r.re);
        if (!keeps_plain(r.re, careful, r.im, kAcosKeep))
            r.re = careful;
    }
    return r;
}

/* atan z = (i/2) log((1 - iz) / (1 + iz)), iz = (u, v): the quotient q has
   |q|^2 = 1 + t, t = -4u / |1 + iz|^2. Careful: log|q| = log1p(t) / 2; and
   once |u| passes 2^53, 1 -+ u round to -+u and the quotient's imaginary
   numerator -2v is lost with the sign of the result's real part: it is
   taken as -2v there (|t| <= 2^-51, inside the careful region). */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> atan_of(ComplexOf<T> z, bool careful)
{
    ComplexOf<T> u = cmul({0, 1}, z);
    ComplexOf<T> n = {1 - u.re, 0 - u.im}, d = {u.re + 1, u.im + 0};
    ComplexOf<T> q = cdiv(n, d);
    if (!careful)  // |q|^2 = 1 + t with |t| >= 2^-5
        return cmul({0, 0.5}, log_off_circle(q));
    T dd = d.re * d.re + d.im * d.im;
    if (libm::fabs(u.re) >= 0x1p53 && u.im != 0)
        q.im = -2 * u.im / dd;
    T re = 0.5 * log1p_small(narrow(-4 * u.re / dd), 0) + 0.0;
    return cmul({0, 0.5}, ComplexOf<T>{re, libm::atan2(q.im, q.re)});
}

/* |4 p| < 2^-5 |d|^2, d = (dr, di): t = 4p / |d|^2 of the atan and atanh
   quotient below 2^-5, where the plain log|q|, about t / 2 with the
   rounding of |q|^2 against 1, would cost about 4 / |t| ulps of it, up to
   2^7 and more. An overflowing |d|^2 passes (t is below 2^-500 there), an
   infinite p does not. */
static bool quotient_near_one(double p, double dr, double di)
{
    return libm::fabs(p) < (dr * dr + di * di) * 0x1p-7;
}

// atan's quotient near 1: iz = (u, v), |1 + iz|^2 = (u + 1)^2 + v^2 as the
// formula forms it.
static bool atan_near_one(Complex z)
{
    Complex u = cmul({0, 1}, z);
    return quotient_near_one(u.re, u.re + 1, u.im + 0);
}

[[gnu::noinline]] static Complex atan_careful(Complex z)
{
    bool careful = finite(z) && atan_near_one(z);
    if (in_range(z, kFourth))
        return atan_of(z, careful);
    return narrow(atan_of(widen(z), careful));
}

/* atan z; careful where |t| < 2^-5, next to the real axis and at large |z|
   (4 |Im z| < 2^-5 ((1 - Im z)^2 + (Re z)^2), the quotient's divisor) */
Complex cx_atan(Complex z)
{
    if (in_range(z, kFourth) && !atan_near_one(z))
        return atan_of(z, false);
    return atan_careful(z);
}

/* asinh z = log(z + sqrt(z^2 + 1)) */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> asinh_of(ComplexOf<T> z, Steps st)
{
    ComplexOf<T> t = cmul(z, z);
    ComplexOf<T> w = {t.re + 1, t.im + 0};
    if (st.squares)
        w.re = one_minus_squares(narrow(z.im), narrow(z.re));
    ComplexOf<T> s = pow_of(w, {0.5, 0});
    return log_of_sum(z, s, st);
}

[[gnu::noinline]] static Complex asinh_careful(Complex z)
{
    Steps st = asin_steps(z.im, -z.re);
    if (in_range(z, kFourth))
        return asinh_of(z, st);
    return narrow(asinh_of(widen(z), st));
}

/* asinh z = log(z + sqrt(z^2 + 1)); careful next to the segment [-i, i],
   near +-i and in the cancelling half-plane Re z < 0 (and on the negative
   imaginary axis): asin's steps at (Im z, -Re z) */
Complex cx_asinh(Complex z)
{
    if (in_range(z, kFourth) && !near_segment(z.im, z.re, 0x1p-8) && !cancelling(z.im, -z.re))
        return asinh_of(z, kPlain);
    return asinh_careful(z);
}

/* acosh z = log(z + sqrt(z - 1) sqrt(z + 1)); m the product of the roots,
   b = z - m, a b = 1, |a|^2 - |b|^2 = 4 Re(m conj(z)), whose two products
   have the same sign (m lies in z's quadrant) */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> acosh_of(ComplexOf<T> z, Steps st)
{
    ComplexOf<T> p = pow_of(ComplexOf<T>{z.re - 1, z.im - 0}, {0.5, 0});
    ComplexOf<T> q = pow_of(ComplexOf<T>{z.re + 1, z.im + 0}, {0.5, 0});
    ComplexOf<T> m = cmul(p, q);
    ComplexOf<T> a = cadd(m, z);
    if (st.log1p)
        return log_of_unit(a, m.re * z.re + m.im * z.im, csub(z, m));
    return log_of(a);
}

// Re acosh z = |Im asin z| ~ |y| / sqrt(1 - x^2 + y^2) next to the segment,
// but a, a sum with a product of two roots, carries more rounding than
// asin's: the plain log|a| costs about 5 / Re acosh z ulps of it. log1p
// where y^2 < 2^-12 (1 - x^2 + y^2), Re acosh z below about 2^-6, and within
// 2^-14 of +-1 in both parts, where it is below about 2^-6 too. Nothing
// else cancels: z - 1 and z + 1 are exact there, and the root of the one
// next to the negative real axis keeps its small real part (pow_of's
// careful phase), which Re(m conj(z)) needs.
static Steps acosh_steps(double x, double y)
{
    bool ends = libm::fabs(y) < 0x1p-14 && libm::fabs(libm::fabs(x) - 1) < 0x1p-14;
    return {ends || y * y < 0x1p-12 * (1 - (x * x - y * y)), false, false};
}

[[gnu::noinline]] static Complex acosh_careful(Complex z)
{
    Steps st = acosh_steps(z.re, z.im);
    if (in_range(z, kSquare))
        return acosh_of(z, st);
    return narrow(acosh_of(widen(z), st));
}

/* acosh z = log(z + sqrt(z - 1) sqrt(z + 1)); careful next to [-1, 1] and
   near +-1, as acosh_steps says */
Complex cx_acosh(Complex z)
{
    if (in_range(z, kSquare) && !near_segment(z.re, z.im, 0x1p-6))
        return acosh_of(z, kPlain);
    return acosh_careful(z);
}

/* atanh z = (1/2) log((1 + z) / (1 - z)): |q|^2 = 1 + t, t = 4x / |1 - z|^2.
   Careful: log|q| = log1p(t) / 2; and beyond |x| = 2^53 the quotient's
   imaginary numerator as 2y, as in atan. */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> atanh_of(ComplexOf<T> z, bool careful)
{
    ComplexOf<T> n = {z.re + 1, z.im + 0}, d = {1 - z.re, 0 - z.im};
    ComplexOf<T> q = cdiv(n, d);
    if (!careful)  // |q|^2 = 1 + t with |t| >= 2^-5
        return cmul({0.5, 0}, log_off_circle(q));
    T dd = d.re * d.re + d.im * d.im;
    if (libm::fabs(z.re) >= 0x1p53 && z.im != 0)
        q.im = 2 * z.im / dd;
    T re = 0.5 * log1p_small(narrow(4 * z.re / dd), 0) + 0.0;
    return cmul({0.5, 0}, ComplexOf<T>{re, libm::atan2(q.im, q.re)});
}

[[gnu::noinline]] static Complex atanh_careful(Complex z)
{
    bool careful = finite(z) && quotient_near_one(z.re, 1 - z.re, 0 - z.im);
    if (in_range(z, kFourth))
        return atanh_of(z, careful);
    return narrow(atanh_of(widen(z), careful));
}

/* atanh z; careful where |t| < 2^-5, next to the imaginary axis and at
   large |z| (4 |Re z| < 2^-5 ((1 - Re z)^2 + (Im z)^2), the quotient's divisor) */
Complex cx_atanh(Complex z)
{
    if (in_range(z, kFourth) && !quotient_near_one(z.re, 1 - z.re, 0 - z.im))
        return atanh_of(z, false);
    return atanh_careful(z);
}
