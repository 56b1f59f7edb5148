// gamma.cpp: projection of doubly infinite values, and the Gamma function.
//
//   cx_proj({-INFINITY, INFINITY}) == +inf + 0i
//   cx_gamma({5, 0})               == 24 + 0i, exactly
//   cx_gamma({1, 1})               ~= 0.4980234 - 0.1549346i
//
// Gamma: a running product at the positive integers, signed infinities at
// the poles and from 170 up, reflection left of 0.5, and Windschitl's form
// of Stirling's approximation elsewhere (about 0.6 % high at 0.5). Its
// intermediates are carried wide where they would leave the double range,
// the real exponentials, cosh and sinh beyond it included. Two careful
// steps, where the plain evaluation could leave the result beyond 2^10 ulps
// of the formula's exact value in norm: near the poles sin(pi z) from the
// distance of z to the nearest integer, with the true pi (sin_pi: the
// double pi would move the poles); from |z| = 20, where the powers multiply
// the rounding of their bases by |z| and z sinh(1/z) cancels, Windschitl's
// form from its exponent in two doubles, z sinh(1/z) by its series
// (windschitl_careful).
//
//   cx_gamma({-100.5, 0})       ~= -3.3536908e-159 (|Gamma(101.5)|^2 is 8.6e317)
//   cx_gamma({-3.8722, 306.09}) ~= 5.09e-220 + 1.09e-220i (sin(pi z) is 1e417)
//   cx_gamma({-1 + 0x1p-53, 0}) ~= -2^53, from sin(pi 2^-53)
//   cx_gamma({7.43e11, 1.43e13}) ~= 0.98351 + 0.18296i (with the double e)
#include <cmath>
#include <cstdint>
#include <limits>

#include "formulas.h"

static constexpr double kInf = std::numeric_limits<double>::infinity();
static constexpr double kPi = 3.141592653589793;
static constexpr double kE = 2.718281828459045;
static constexpr double kTwoPi = 6.283185307179586;

/* proj z = +inf + 0i when both parts are infinite, else z */
Complex cx_proj(Complex z)
{
    if (libm::isinf(z.re) && libm::isinf(z.im))
        return {kInf, 0};
    return z;
}

/* Gamma(a), a <= 0 integral: +inf for even a, -inf for odd; -inf counts as even */
static Complex gamma_pole(double a)
{
    bool even = true;
    if (a >= -2147483648.0)
        even = static_cast<int32_t>(a) % 2 == 0;
    else if (libm::isfinite(a))
        even = libm::fmod(a, 2.0) == 0;  // exact for every double
    return {even ? kInf : -kInf, 0};
}

/* Gamma(a) = (a - 1)! for integral a, with +inf from 170 up (169! and 170! included) */
static Complex gamma_integral(double a)
{
    if (a >= 170)
        return {kInf, 0};
    if (a <= 0)
        return gamma_pole(a);
    double p = 1.0;
    for (int32_t k = 1; k < a; k = k + 1)
        p = p * k;
    return {p, 0};
}

/* Gamma z ~ ((z/e) sqrt(z sinh(1/z) + 1/(810 z^6)))^z sqrt(2 pi / z), the
   power to the exponent z itself; with doubled, that power of the doubles
   its base rounds to, as it was before e^X was carried past its overflow */
template <class T>
static ComplexOf<T> gamma_windschitl(ComplexOf<T> z, bool doubled = false)
{
    ComplexOf<T> v = cdiv({1, 0}, cmul({810, 0}, pow_as_written(z, {6, 0})));
    ComplexOf<T> h = sinh_formula(cdiv({1, 0}, z));
    ComplexOf<T> r2 = pow_as_written(cadd(cmul(z, h), v), {0.5, 0});
    ComplexOf<T> b = cmul(cdiv(z, {kE, 0}), r2);
    ComplexOf<T> r3 = pow_as_written(b, narrow(z));
    if (doubled) {
        Complex p = pow_as_written(narrow(b), narrow(z));
        r3 = {p.re, p.im};
    }
    ComplexOf<T> r4 = pow_as_written(cdiv({kTwoPi, 0}, z), {0.5, 0});
    return cmul(r3, r4);
}

template <class T>
static ComplexOf<T> gamma_any(ComplexOf<T> z);

/* Gamma z = pi / (sin(pi z) Gamma(1 - z)) left of 0.5, as two quotients;
   z is not a real integer */
template <class T>
static ComplexOf<T> gamma_of(ComplexOf<T> z)
{
    if (z.re < 0.5) {
        ComplexOf<T> g = gamma_any(ComplexOf<T>{1 - z.re, 0 - z.im});  // re >= 0.5: reflects no further
        ComplexOf<T> s = sin_of(cmul({kPi, 0}, z));
        return cdiv(cdiv({kPi, 0}, s), g);
    }
    return gamma_windschitl(z);
}

/* Gamma of 1 - z in the reflection: its parts are doubles, rounded as in doubles */
template <class T>
static ComplexOf<T> gamma_any(ComplexOf<T> z)
{
    Complex zd = narrow(z);
    if (zd.im == 0 && libm::floor(zd.re) == zd.re) {
        Complex g = gamma_integral(zd.re);
        return {g.re, g.im};
    }
    return gamma_of(z);
}

// Left of -9e5 or from |Im z| = 2^21 on, the reflection's Gamma(1 - z)
// (Gamma(9e5) is 2^(1.65e7)) or sin(pi z) grows past every exponent a wide
// value holds, while Gamma z itself lies below 2^-1000000: zero is decided.
static bool reflection_vanishes(Complex z)
{
    bool finite = libm::isfinite(z.re) && libm::isfinite(z.im);
    return finite && z.re < 0.5 && (z.re < -9e5 || libm::fabs(z.im) >= 0x1p21);
}

/* Gamma z carried wide. Where Gamma itself overflows off the real axis
   (right of 0.5), its power ((z/e) r)^z = e^(z log((z/e) r)) is taken as it
   was before its e^X was carried past the C library's overflow, and gives
   the infinite and NaN parts it always gave. On the real axis that power is
   a real one, carried wide before; beyond 2^500 e^X is infinite or zero
   either way. */
[[gnu::noinline]] static Complex gamma_wide(Complex z)
{
    if (reflection_vanishes(z))
        return {0, 0};
    Complex g = narrow(gamma_of(widen(z)));
    if ((libm::isfinite(g.re) && libm::isfinite(g.im)) || !(z.re >= 0.5) || z.im == 0 ||
        !(libm::fabs(z.re) < 0x1p500 && libm::fabs(z.im) < 0x1p500))
        return g;
    return narrow(gamma_windschitl(widen(z), true));
}

// The careful steps. pi in two doubles; for the double e, log e - 1 and
// (2/pi) log e in three parts; log(2 pi)/2 for the double 2 pi; 2/pi.
constexpr double kPiHi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
constexpr double kLogE1 = -0x1.ea8556644e4cdp-55;
constexpr double kTurnsE[] = {0x1.45f306dc9c882p-1, 0x1.5cb79b79d1665p-55, -0x1.08272b8fc46b1p-109};
constexpr Exact kHalfLog2Pi = {0x1.d67f1c864beb4p-1, 0x1.e684e0d652338p-55};

// Where Windschitl's form is taken carefully: from |z| = 20, where its
// powers' rounding and the cancelling z sinh(1/z) (about |z|^2 / 4 ulps)
// approach 2^10 ulps.
static bool windschitl_large(Complex z)
{
    double s = z.re * z.re + z.im * z.im;
    return s >= 400 && s <= 0x1.fffffffffffffp1023;
}

// 1/(2k+1)!, k = 1 .. 15
constexpr double kSinhTerms[] = {
    0x1.5555555555555p-3, 0x1.1111111111111p-7, 0x1.a01a01a01a01ap-13,
    0x1.71de3a556c734p-19, 0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
    0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49, 0x1.2f49b46814157p-57,
    0x1.71b8ef6dcf572p-66, 0x1.761b41316381ap-75, 0x1.3f3ccdd165fa9p-84,
    0x1.d1ab1c2dccea3p-94, 0x1.259f98b4358adp-103, 0x1.434d2e783f5bcp-113,
};

// The terms of each series that keep its rest below 2^-60 of its first, for
// r = |v|^4 and size = |t|^2.
static int sinh_terms(double r) { return r <= 0x1p-12 ? 5 : r <= 0x1p-8 ? 6 : r <= 0x1p-4 ? 8 : r <= 1 ? 9 : 12; }
static int log1p_terms(double size) { return size <= 0x1p-22 ? 7 : size <= 0x1p-16 ? 9 : size <= 0x1p-12 ? 12 : 16; }

/* log(T)/2, T = z sinh(1/z) + 1/(810 z^6) for Re z >= 0.5: T - 1 = t =
   v^2/3! + v^4/5! + v^6 (1/7! + 1/810) + v^8/9! + ..., v = 1/z, |v| <= 2, by
   its series, as many terms as keep the rest below 2^-60 of the first (5
   from |z| = 8, 12 near |z| = 0.5); then log(1 + t) by its series where |t|
   <= 1/16, likewise (7 terms from |t| = 2^-11 down, 16 at 1/16), else from
   log T in two doubles (log_parts) */
static double half_log_t(double x)
{
    double v = 1 / x, v2 = v * v, r = v2 * v2;
    int terms = sinh_terms(r);
    double t = kSinhTerms[terms - 1];
    for (int k = terms - 1; k >= 1; --k)
        t = (kSinhTerms[k - 1] + (k == 3 ? 1.0 / 810 : 0)) + v2 * t;
    t = v2 * t;
    if (t > 0.0625)
        return 0.5 * log_near_one(two_sum(1, t)).hi;
    double size = t * t;
    int n = log1p_terms(size);
    double p = 1.0 / n;
    for (int k = n - 1; k >= 1; --k)
        p = 1.0 / k - t * p;
    return 0.5 * (t * p);
}

static Complex half_log_t(Complex z)
{
    if (z.im == 0)
        return {half_log_t(z.re), 0};
    double m = libm::fabs(z.re) > libm::fabs(z.im) ? libm::fabs(z.re) : libm::fabs(z.im);
    double x = z.re / m, y = z.im / m, d = (x * x + y * y) * m;
    Complex v = {x / d, -y / d}, v2 = cmul(v, v);
    double r = v2.re * v2.re + v2.im * v2.im;  // |v|^4
    int terms = sinh_terms(r);
    Complex t = {kSinhTerms[terms - 1], 0};
    for (int k = terms - 1; k >= 1; --k)
        t = cadd(Complex{kSinhTerms[k - 1] + (k == 3 ? 1.0 / 810 : 0), 0}, cmul(v2, t));
    t = cmul(v2, t);
    double size = t.re * t.re + t.im * t.im;  // |t|^2
    if (size > 0x1p-8) {
        LogParts l = log_parts(Complex{1 + t.re, t.im});
        return {0.5 * log_modulus(l).hi, 0.5 * log_phase(l).hi};
    }
    int n = log1p_terms(size);
    Complex p = {1.0 / n, 0};
    for (int k = n - 1; k >= 1; --k)
        p = csub(Complex{1.0 / k, 0}, cmul(t, p));
    return cmul(Complex{0.5, 0}, cmul(t, p));
}

/* Windschitl's form from its exponent, e^E: the formula's powers are those of
   the principal logarithms (arg z within pi/2, the square root's base near 1),
   so E = z log((z/e) sqrt(T)) + log(2 pi / z)/2 = (z - 1/2) log z - z log e +
   (z/2) log T + log(2 pi)/2, with T = z sinh(1/z) + 1/(810 z^6) (half_log_t),
   e the double 2.718281828459045 and log e = 1 + kLogE1, 2 pi the double
   6.283185307179586. log z in two doubles (log_parts); E's real part X in
   two, its imaginary part Y in two below |z| = 2^40 (where that keeps Y to
   2^-60 of the value's size, the measure Gamma is held to), beyond in turns
   from exact products as the complex power's */
static PowerExponent windschitl_exponent(Complex z)
{
    LogParts l = log_parts(z);
    Exact lr = log_modulus(l), t = log_phase(l);
    double x = z.re, y = z.im;
    Complex zl = cmul(z, half_log_t(z));
    PowerExponent p;
    p.x = dd_plus(dd_times(lr, x), dd_neg(dd_times(t, y)));
    p.x = dd_plus(p.x, Exact{-0.5 * lr.hi, -0.5 * lr.lo});
    p.x = dd_plus(dd_plus(p.x, -x), -x * kLogE1);
    p.x = dd_plus(dd_plus(p.x, zl.re), kHalfLog2Pi);
    if (y == 0) {
        p.turns = {0, 0};
    } else if (libm::fabs(x) < 0x1p40 && libm::fabs(y) < 0x1p40) {
        Exact v = dd_plus(dd_times(t, x), dd_times(lr, y));
        v = dd_plus(v, Exact{-0.5 * t.hi, -0.5 * t.lo});
        v = dd_plus(dd_plus(dd_plus(v, -y), -y * kLogE1), zl.im);
        p.turns = turns_of(v);
    } else {
        p.turns = power_exponent(l, x, y).turns;
        add_angle(&p, Exact{-0.5 * t.hi, -0.5 * t.lo});
        add_turns(&p, two_prod(-y, kTurnsE[0]));
        add_turns(&p, -y * kTurnsE[1]);
        add_turns(&p, -y * kTurnsE[2]);
        add_angle(&p, zl.im);
    }
    return p;
}

/* Windschitl's form carefully, e^E (windschitl_exponent), carried wide where
   |Re E| passes 708; on the real axis its imaginary part is the formula's +0 */
static ComplexOf<Wide> windschitl_careful(Complex z)
{
    PowerExponent p = windschitl_exponent(z);
    ComplexOf<Wide> g = libm::fabs(p.x.hi) < 708 ? widen(exp_turns_in_range(p)) : exp_turns(p);
    if (z.im == 0)
        g.im = Wide(0.0);
    return g;
}

// The same in doubles, where cx_gamma took its plain doubles (|Re E| < 708).
static Complex windschitl_careful_in_range(Complex z)
{
    PowerExponent p = windschitl_exponent(z);
    if (!(libm::fabs(p.x.hi) < 708))
        return narrow(windschitl_careful(z));
    Complex g = exp_turns_in_range(p);
    if (z.im == 0)
        g.im = 0.0;
    return g;
}

// A wide part as the result type holds it.
static double to_part(Wide x, double) { return narrow(x); }
static Wide to_part(Wide x, Wide) { return x; }

/* sin(pi z) = sin(pi a) cosh(pi b) + i cos(pi a) sinh(pi b), with the true pi:
   a = n + r, r exact, sin(pi a) = (-1)^n sin(pi r) and cos(pi a) = (-1)^n
   cos(pi r) with pi r in two doubles, so that the distance to the pole keeps
   its digits; pi b in two doubles, past 709 carried wide. A zero b gives
   the formula's zero imaginary part, its sign included. */
template <class T>
static ComplexOf<T> sin_pi(Complex z)
{
    double a = z.re, b = z.im;
    double n = to_integer(a), r = a - n;  // |a| < 9e5
    Exact p = two_prod(kPiHi, r);
    p = two_sum(p.hi, p.lo + kPiLo * r);
    double sp = libm::sin(p.hi), cp = libm::cos(p.hi);
    double sa = sp + p.lo * cp, ca = cp - p.lo * sp;
    if (static_cast<int32_t>(n) & 1)
        sa = -sa, ca = -ca;
    Exact q = two_prod(kPiHi, b);
    q = two_sum(q.hi, q.lo + kPiLo * b);
    ComplexOf<T> s;
    if (libm::fabs(q.hi) < 709) {
        double c = libm::cosh(q.hi), h = libm::sinh(q.hi);
        s = {T(sa * (c + q.lo * h)), T(ca * (h + q.lo * c))};
    } else {  // cosh and sinh are e^|pi b| / 2, within 2^-1000 of each other
        Wide ch = libm::cosh(Wide(q.hi)) * Wide(1 + (q.hi < 0 ? -q.lo : q.lo));
        s = {to_part(Wide(sa) * ch, T()), to_part(Wide(ca) * (q.hi < 0 ? -ch : ch), T())};
    }
    if (b == 0) {  // cos(A) sinh(B), A = a pi - b 0 and B = a 0 + b pi: -0 where a < 0 and b = -0
        double zero = std::signbit(a) && std::signbit(b) ? -0.0 : 0.0;
        s.im = T(libm::cos(a * kPi - b * 0) * zero);
    }
    return s;
}

// Where the reflection is taken carefully: where its Gamma(1 - z) is (|1 - z|
// from 20), or near a pole n, where sin((pi + 0i) z) is off by up to about
// 1.9 |Re z| / |z - n| ulps (from 2^8 of them, 490 ulps; with Gamma(1 - z)'s
// own, up to about 300 below |1 - z| = 20, well within 2^10).
static bool reflection_near_pole(Complex z)
{
    double r = z.re - to_integer(z.re);
    return z.re * z.re >= 0x1p16 * (r * r + z.im * z.im);
}

/* pi / (sin(pi z) Gamma(1 - z)), as two quotients; sin(pi z) by sin_pi,
   Gamma(1 - z) carefully (but the integer case's); in doubles where z took
   the plain evaluation's doubles (in_range), else carried wide */
static Complex reflection_careful(Complex z, bool in_range)
{
    Complex w = {1 - z.re, 0 - z.im};
    bool integral = w.im == 0 && libm::floor(w.re) == w.re;
    if (in_range) {
        Complex g = integral ? gamma_integral(w.re) : windschitl_careful_in_range(w);
        return cdiv(cdiv(Complex{kPi, 0}, sin_pi<double>(z)), g);
    }
    ComplexOf<Wide> g = integral ? widen(gamma_integral(w.re)) : windschitl_careful(w);
    return narrow(cdiv(cdiv(ComplexOf<Wide>{Wide(kPi), Wide(0.0)}, sin_pi<Wide>(z)), g));
}

/* Gamma z, z not a real integer, where a careful step is taken (the plain
   result plain): the careful value, but the plain result where that is
   within 1016 ulps of it in norm, or where its exact value has a part beyond
   the double range */
[[gnu::noinline]] static Complex gamma_careful(Complex z, Complex plain, bool in_range)
{
    Complex r = z.re < 0.5 ? reflection_careful(z, in_range)
                           : in_range ? windschitl_careful_in_range(z) : narrow(windschitl_careful(z));
    if (!(libm::isfinite(r.re) && libm::isfinite(r.im)) || agrees(plain, r, kKeptUlps, true))
        return plain;
    return r;
}

// Whether the reflection is taken carefully at a finite z left of 0.5 whose
// zero is not decided.
static bool reflection_doubtful(Complex z)
{
    return windschitl_large({1 - z.re, 0 - z.im}) || reflection_near_pole(z);
}

// Whether cx_gamma takes a careful step at z (not a real integer, finite):
// Windschitl's form from |z| = 20, the reflection from |1 - z| = 20 or near a
// pole; not where the reflection's zero is decided.
static bool gamma_doubtful(Complex z)
{
    if (!(libm::isfinite(z.re) && libm::isfinite(z.im)) || reflection_vanishes(z))
        return false;
    if (z.re >= 0.5)
        return windschitl_large(z);
    return reflection_doubtful(z);
}

/* Gamma z. In doubles where no intermediate can leave their range, by one
   test of z: its parts zero or within 2^-500..2^500 (their products normal);
   |Im z| below 100, so that |sin(pi z)|^2 <= cosh(pi Im z)^2 < 1e273; and
   -95 < Re z < 171. Windschitl's power (w r / e)^w at w = x + iy, with
   r = 1 + 1/(12 w^2) + ... (at most 1.35, at w = 0.5), has modulus about
   e^(x log|w| - x - y arg w) <= (x/e)^x, the exponent falling as |y| grows:
   e^708 at x = 171. In the reflection, at w = 1 - z with x < 96, that is
   e^247, and |Gamma(1 - z)| <= Gamma(96) = 1e148 keeps its square, the
   quotient's divisor, below 1e297. Elsewhere carried wide.
   Two careful steps (gamma_careful), where the plain evaluation could leave
   the result beyond 2^10 ulps of its formula's exact value, in norm: from
   |z| = 20 Windschitl's form from its exponent in two doubles
   (windschitl_careful), and in the reflection sin(pi z) from the distance
   of z to the nearest integer, with the true pi (sin_pi), near the poles
   and where Gamma(1 - z) is taken carefully. */
Complex cx_gamma(Complex z)
{
    if (z.im == 0 && libm::floor(z.re) == z.re)
        return gamma_integral(z.re);
    if (in_range(z, kSquare) && z.re > -95 && z.re < 171 && libm::fabs(z.im) < 100) {
        Complex r = gamma_of(z);
        if (z.re < 0.5 ? reflection_doubtful(z) : windschitl_large(z))
            return gamma_careful(z, r, true);
        return r;
    }
    Complex r = gamma_wide(z);
    if (gamma_doubtful(z))
        return gamma_careful(z, r, false);
    return r;
}
