// exp_log.cpp: logarithms, exponential, power and square root.
//
//   cx_log({-1, 0})            == 0 + 3.141592653589793i
//   cx_pow({-4, 0}, {1.5, 0})  == 0 - 8i, exactly
//   cx_sqrt({-4, -0.0})        == 0 + 2i, exactly
//   cx_log({1e-200, 0})        ~= -460.517018598809 + 0i
//   cx_log({0.6, 0.8})         ~= 2.2204460492503132e-17 + 0.9272952180016123i
//   cx_sqrt({-1.904e295, 1.733e271}) ~= 1.98579811918736e123 + 4.36348484585429e147i
//
// Real powers of bases on the negative real axis and on the imaginary axis
// are taken as whole quarter turns, so the parts that should vanish are
// exact zeros instead of the rounding residue of a polar form. A squared
// modulus beyond the double range is carried wide, and so are e^re and |z|^c
// beyond it. Four careful steps: log|z| near the unit circle from the exact
// |z|^2 - 1 (log_of, the logarithm of every formula); a real power's phase
// taken apart exactly where a part cancels (power_phase); near the unit
// circle a large real power's modulus from that log|z| (power_modulus); and
// a complex power's w log z beyond double precision where a part could lose
// its digits (power_complex_careful), with log z in two doubles (log_parts),
// which Gamma's large |z| shares.
#include <cmath>
#include <cstdint>

#include "formulas.h"

/* log(1 + d) = d - d^2/2 + d^3 (1/3 - d/4 + d^2/5 - ...), |d| <= 1/4, d = hi + lo:
   d - d^2/2 in two doubles, so that a result next to a rounding tie (log of
   1 - 2^-52) rounds the right way; the cubic rest, below a 48th of d, in one.
   The result as a double and what its rounding left, for a caller that
   multiplies it by a large number. */
static Exact log1p_parts(double hi, double lo)
{
    static constexpr double kTerms[] = {  // (-1)^(k+1) / k for k = 3 .. 32
        1.0 / 3,  -1.0 / 4,  1.0 / 5,  -1.0 / 6,  1.0 / 7,  -1.0 / 8,  1.0 / 9,  -1.0 / 10,
        1.0 / 11, -1.0 / 12, 1.0 / 13, -1.0 / 14, 1.0 / 15, -1.0 / 16, 1.0 / 17, -1.0 / 18,
        1.0 / 19, -1.0 / 20, 1.0 / 21, -1.0 / 22, 1.0 / 23, -1.0 / 24, 1.0 / 25, -1.0 / 26,
        1.0 / 27, -1.0 / 28, 1.0 / 29, -1.0 / 30, 1.0 / 31, -1.0 / 32,
    };
    double series = 0;
    for (int k = sizeof kTerms / sizeof kTerms[0] - 1; k >= 0; --k)
        series = series * hi + kTerms[k];
    Exact sq = two_prod(hi, hi);  // d^2 = sq + 2 hi lo
    Exact s = two_sum(hi, -0.5 * sq.hi);
    double rest = s.lo + (lo - 0.5 * sq.lo - hi * lo + sq.hi * hi * series);
    double r = s.hi + rest;
    return {r, rest - (r - s.hi)};  // |rest| is below |s.hi|: exact
}

double log1p_small(double hi, double lo) { return log1p_parts(hi, lo).hi; }

/* |z|^2 - 1 = a^2 + b^2 - 1 from the exact squares, |a| >= |b|, a^2 + b^2 near 1:
   a^2 - 1 and the sum with b^2 cancel to a few units of 2^-53 or less (each
   error of two_sum exact), and what is left, four terms of that size, is
   summed with their errors carried: the sum is good to about 2^-150. */
static Exact square_minus_one(double a, double b)
{
    Exact p = two_prod(a, a), q = two_prod(b, b);
    Exact s = two_sum(p.hi, -1.0), t = two_sum(s.hi, q.hi);
    Exact u = two_sum(t.hi, p.lo), v = two_sum(u.hi, q.lo);
    return two_sum(v.hi, ((s.lo + t.lo) + u.lo) + v.lo);
}

/* log|z| = log1p(|z|^2 - 1) / 2 with |z|^2 - 1 exact, for |z|^2 within 2^-9
   of 1, where log(sqrt(|z|^2)) keeps only the rounding of |z|^2 against 1:
   the careful log|z| of every formula that takes a logarithm (log_of), as a
   double and the rest of its rounding. Its parts are doubles: a wide one
   near 1 is one exactly, and a smaller part lost in narrowing was below
   the rounding of the other's square. */
[[gnu::noinline]] Exact log_modulus_near_one(double a, double b)
{
    if (libm::fabs(a) < libm::fabs(b)) {
        double t = a;
        a = b;
        b = t;
    }
    Exact d = square_minus_one(a, b);
    Exact l = log1p_parts(d.hi, d.lo);
    return {0.5 * l.hi, 0.5 * l.lo};
}

// Whether |z|^2, given as s, is within 2^-9 of 1: there log(sqrt(s)) would lose
// more than about 2^9 ulps to the rounding of s (0.75 / |s - 1| ulps).
template <class T>
static bool near_unit_circle(T s)
{
    return libm::fabs(narrow(s) - 1) < 0x1p-9;
}

/* log z = log|z| + i atan2(im, re), log|z| = log(sqrt(|z|^2)); near the unit
   circle (|z|^2 within 2^-9 of 1) log|z| is the careful one,
   log_modulus_near_one, which every formula taking a logarithm gets here
   (written inline, so that the plain steps cost what they cost alone) */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> log_formula(ComplexOf<T> z)
{
    T s = z.re * z.re + z.im * z.im;
    if (near_unit_circle(s))
        return {T(log_modulus_near_one(narrow(z.re), narrow(z.im)).hi), libm::atan2(z.im, z.re)};
    return {libm::log(libm::sqrt(s)), libm::atan2(z.im, z.re)};
}

template <class T>
ComplexOf<T> log_of(ComplexOf<T> z)
{
    return log_formula(z);
}

/* log z = log|z| + i atan2(im, re), the squared modulus carried wide where a
   part is beyond 2^500 or below 2^-500 (the squares of the others are normal
   and their sum finite); near the unit circle log|z| from the exact |z|^2 - 1
   (log_of). Near z = 1 + 0i both parts are accurate; the real part is
   log1p(|z|^2 - 1) / 2 even where |z|^2 - 1 is just the square of a tiny
   im, whose log|re| would be 0 (1 + 1e-20i). */
Complex cx_log(Complex z)
{
    if (in_range(z, kSquare))
        return log_formula(z);
    return wide_path(z, [](auto v) { return log_of(v); });
}

/* log_v z = log z / log v, the full complex quotient */
Complex cx_logbase(Complex z, Complex base)
{
    return cx_div(cx_log(z), cx_log(base));
}

/* log10 z = log z / log(10 + 0i), cx_logbase(z, 10 + 0i) with log(10 + 0i)
   taken from its formula, which the compiler evaluates once; log 0 gives
   -inf + NaN i through 0 * inf. Where log z's parts are tame the quotient
   needs neither the wide range nor a careful part, and cx_div's tests are
   skipped: its divisor is the normal (ln 10)^2, and each numerator has a
   term 0 * x beside the other, so nothing cancels. */
Complex cx_log10(Complex z)
{
    Complex l = cx_log(z), ln10 = log_formula(Complex{10, 0});
    if (in_range(l, kSquare))
        return cdiv(l, ln10);
    return cx_div(l, ln10);
}

/* exp z = e^re cos im + i e^re sin im; inf * 0 stays NaN */
template <class T>
ComplexOf<T> exp_of(ComplexOf<T> z)
{
    T e = libm::exp(z.re);
    return {libm::cos(z.im) * e, libm::sin(z.im) * e};
}

// A formula evaluated wide where its doubles could overflow, for arguments
// whose exact value may be in range; where a part of the wide result
// overflows, the formula in doubles, as it always gave there (inf times a
// cosine, NaN for a zero sine).
template <class F>
[[gnu::noinline]] static Complex wide_unless_overflowing(Complex z, F f)
{
    Complex r = narrow(f(widen(z)));
    if (libm::isfinite(r.re) && libm::isfinite(r.im))
        return r;
    return f(z);
}

/* exp z = e^re cos im + i e^re sin im; from re = 709.78, where the C
   library's e^re overflows (at 709.7827), carried wide: a part is a double
   where cos im or sin im brings e^re back into range (710 + 0.785i) */
Complex cx_exp(Complex z)
{
    if (z.re < 709.78)
        return exp_of(z);
    return wide_unless_overflowing(z, [](auto v) { return exp_of(v); });
}

/* k = t mod 4 in 0..3 for an integral t; an infinite t turns by nothing */
static int quarter_index(double t)
{
    if (t > -2147483648.0 && t < 2147483648.0)
        return static_cast<int32_t>(t) & 3;  // two's complement: -1 -> 3
    if (libm::isfinite(t)) {
        double m = libm::fmod(t, 4.0);       // exact, with the sign of t
        return static_cast<int>(m < 0 ? m + 4 : m);
    }
    return 0;
}

/* p i^k, every zero part +0 */
template <class T>
static ComplexOf<T> quarter_turn(T p, int k)
{
    switch (k) {
    case 0: return {p, 0.0};
    case 1: return {0.0, p};
    case 2: return {-p, 0.0};
    default: return {0.0, -p};
    }
}

/* cos u = 1 - u^2/2! (1 - u^2/(3 4) (1 - ...)), sin u = u (1 - u^2/(2 3) (1 - ...)),
   |u| <= pi/4, in two doubles: 14 factors each, the last term below 2^-110 */
static void cos_sin_parts(double u, Exact* c, Exact* s)
{
    Exact u2 = two_prod(u, u), pc = {1, 0}, ps = {1, 0};
    for (int k = 14; k >= 1; --k) {
        Exact tc = dd_over(dd_mul(pc, u2), (2.0 * k - 1) * (2.0 * k));
        Exact ts = dd_over(dd_mul(ps, u2), (2.0 * k) * (2.0 * k + 1));
        pc = dd_plus({1, 0}, {-tc.hi, -tc.lo});
        ps = dd_plus({1, 0}, {-ts.hi, -ts.lo});
    }
    *c = pc;
    *s = dd_times(ps, u);
}

/* arg(x + yi) for |y| <= x, in two doubles: atan2's double d, and the angle
   of the point turned back by d, tan(t - d) = (y cos d - x sin d) / (x cos d
   + y sin d), from cos d and sin d in two doubles; the numerator cancels to
   about 2^-53 of x, its products exact (the parts within 2^-1000 .. 2 of 1) */
static Exact octant_angle(double x, double y, double d)
{
    Exact c, s;
    cos_sin_parts(d, &c, &s);
    Exact p = two_prod(y, c.hi), q = two_prod(x, s.hi);
    double n = (p.hi - q.hi) + ((p.lo - q.lo) + (y * c.lo - x * s.lo));
    return two_sum(d, n / (x * c.hi + y * s.hi));
}

// pi/2 in three doubles, 159 bits; the first two exact in a product with an integer.
constexpr double kHalfPi1 = 0x1.921fb54442d18p0, kHalfPi2 = 0x1.1a62633145c07p-54,
                 kHalfPi3 = -0x1.f1976b7ed8fbcp-110;

// The nearest integer to x (from 2^52 up every double is one).
static double nearest(double x)
{
    if (libm::fabs(x) < 0x1p51)
        return to_integer(x);
    return libm::fabs(x) < 0x1p52 ? libm::floor(x + 0.5) : x;
}

/* x - k pi/2 for an integral k with |k pi/2 - x| within a few ulps of x or
   below pi/2: k pi/2 in exact pieces, x.hi less the first exactly, the rest summed
   in two doubles */
static Exact less_quarter_turns(Exact x, double k)
{
    Exact p = two_prod(k, kHalfPi1), q = two_prod(k, kHalfPi2);
    Exact s = two_sum(x.hi - p.hi, x.lo - p.lo);
    return dd_plus(s, {-q.hi, -q.lo - k * kHalfPi3});
}

/* c j = n + f, j in -2..2: n integral, and f exact, |f| <= 1/2 (c j is exact;
   from |c| = 2^52 on c is integral, f = 0 and n is c j mod 4) */
static void quarter_turns(double c, int j, double* n, double* f)
{
    if (libm::fabs(c) < 0x1p52) {
        *n = nearest(c * j);
        *f = c * j - *n;
    } else {
        *n = quarter_index(c) * j;
        *f = 0;
    }
}

/* i^k (cos u, sin u) for u given as hi + lo */
static Complex turned(double hi, double lo, int k)
{
    double cu = libm::cos(hi) - lo * libm::sin(hi), su = libm::sin(hi) + lo * libm::cos(hi);
    switch (k & 3) {
    case 0: return {cu, su};
    case 1: return {-su, cu};
    case 2: return {-cu, -su};
    default: return {su, -cu};
    }
}

/* (cos c theta, sin c theta), theta = arg(a + bi), a + bi scaled near 1 and not
   zero, c theta taken apart exactly: theta = j pi/2 + t, j in -2..2 and |t| <=
   pi/4 from a + bi turned by swaps and negations; c j = n + f, n integral and
   f exact. Where f = 0 and |c t| < 3/4, c theta = n pi/2 + c t and c t is as
   good as t. Elsewhere t in two doubles (octant_angle), f pi/2 + c t = k pi/2
   + u with |u| <= pi/4 in two doubles: c theta = (n + k) pi/2 + u. The result
   is i^(n + k) (cos u, sin u), no part cancelling; good to about 2^-100 in u
   while |c t| stays below 2^50, and past 2^85 radians the phase is unknown. */
static Complex power_phase(double a, double b, double c)
{
    int j = 0;
    double x = a, y = b;
    if (libm::fabs(b) > libm::fabs(a)) {
        j = b > 0 ? 1 : -1;
        x = libm::fabs(b), y = b > 0 ? -a : a;
    } else if (a < 0) {
        j = std::signbit(b) ? -2 : 2;
        x = -a, y = -b;
    }
    double n, f;
    quarter_turns(c, j, &n, &f);
    double d = libm::atan2(y, x);
    if (f == 0 && libm::fabs(c * d) < 0.75)
        return turned(c * d, 0, quarter_index(n));
    Exact v = dd_plus(dd_times({kHalfPi1, kHalfPi2}, f), dd_times(octant_angle(x, y, d), c));
    if (!(libm::fabs(v.hi) < 0x1p85))
        v = {libm::fmod(v.hi, 4 * kHalfPi1), 0};  // finite, its phase unknown
    double k = nearest(v.hi / kHalfPi1);
    v = less_quarter_turns(v, k);
    double k2 = nearest(v.hi / kHalfPi1);  // once more where k was rounded
    v = less_quarter_turns(v, k2);
    return turned(v.hi, v.lo, quarter_index(n) + quarter_index(k) + quarter_index(k2));
}

// z scaled by a power of two to a larger part within 1 .. 2 (a far smaller
// part may end subnormal or zero: its angle is then below 2^-1000).
static Complex scaled(Complex z)
{
    double big = libm::fabs(z.re) > libm::fabs(z.im) ? z.re : z.im;
    int e = static_cast<int>(wide::bits(big) >> 52 & 0x7ff) - 1023;
    double k = wide::pow2(e < -1022 ? 1022 : -e);
    return {z.re * k, z.im * k};
}

static Complex scaled(ComplexOf<Wide> z)
{
    int e = wide::special(z.re) ? z.im.e : wide::special(z.im) ? z.re.e : (z.re.e > z.im.e ? z.re.e : z.im.e);
    return {narrow(wide::make(z.re.m, z.re.e - e)), narrow(wide::make(z.im.m, z.im.e - e))};
}

/* (cos c theta, sin c theta) of a double z: power_phase of z scaled near 1 */
static Complex careful_phase(Complex z, double c)
{
    Complex u = scaled(z);
    return power_phase(u.re, u.im, c);
}

/* The same of a wide z. Where z lies within 2^-1000 of an axis, of itself,
   scaling loses its angle t from the axis, y / x of the parts turned there;
   where c j is integral, that angle is the whole phase beyond n quarter
   turns: i^n (1, c t), c t carried wide. (Where f is not zero c t is far
   below its last bit.) */
static ComplexOf<Wide> careful_phase(ComplexOf<Wide> z, double c)
{
    Wide a = z.re, b = z.im;
    if (!wide::special(a) && !wide::special(b) && (a.e - b.e > 1000 || b.e - a.e > 1000)) {
        int j = 0;
        Wide x = a, y = b;
        if (b.e > a.e) {
            j = b.m > 0 ? 1 : -1;
            x = libm::fabs(b), y = b.m > 0 ? -a : a;
        } else if (a.m < 0) {
            j = b.m < 0 ? -2 : 2;
            x = -a, y = -b;
        }
        double n, f;
        quarter_turns(c, j, &n, &f);
        if (f == 0) {
            Wide u = Wide(c) * (y / x), one = Wide(1.0);
            switch (quarter_index(n)) {
            case 0: return {one, u};
            case 1: return {-u, one};
            case 2: return {-one, -u};
            default: return {u, -one};
            }
        }
    }
    Complex u = scaled(z), e = power_phase(u.re, u.im, c);
    return {Wide(e.re), Wide(e.im)};
}

/* |z|^c = e^(c log|z|) for |z|^2 within 2^-9 of 1 and |c| >= 2^9, where
   pow(sqrt(|z|^2), c) would turn the rounding of |z| into |c| ulps (and |z|
   rounded to 1 into 1): log|z| in two doubles from the exact |z|^2 - 1, c
   log|z| in two, and from |p| = 708 e^p taken as (e^(p/2))^2 so that a wide
   result can pass the double range; within about 2 ulps */
template <class T>
static T power_modulus(ComplexOf<T> z, double c)
{
    Exact l = log_modulus_near_one(narrow(z.re), narrow(z.im));
    Exact p = two_prod(c, l.hi);
    double lo = p.lo + c * l.lo;
    if (libm::fabs(p.hi) < 708)
        return T(libm::exp(p.hi) * (1 + lo));
    T h = T(libm::exp(0.5 * p.hi) * (1 + 0.5 * lo));
    return h * h;
}

// Whether |z|^2 (s) is within 2^-9 of 1 and the finite c at least 2^9: there
// r^c = pow(sqrt(s), c) would turn the rounding of s into |c| ulps.
template <class T>
static bool near_circle_power(T s, double c)
{
    return libm::fabs(c) >= 0x1p9 && libm::fabs(c) <= 0x1.fffffffffffffp1023 && near_unit_circle(s);
}

// Whether c theta = t pi/2 lies within 2^-9 |t| of a nonzero multiple k of
// pi/2: the part that is its cosine or sine there, of size |t - k| pi/2,
// would keep only the rounding of c theta (2^-52 of it), more than 2^10 ulps.
// (From |t| = 256 on that holds for every t: the phase, then beyond 400
// radians, is taken apart exactly too. Beyond 2^51 the rounding to an
// integer is off by up to 1, and the test still holds.)
[[gnu::always_inline]] static inline bool phase_near_quarter_turn(double phi)
{
    double t = phi * 0.63661977236758134;  // 2 / pi
    return libm::fabs(t - to_integer(t)) < 0x1p-9 * libm::fabs(t);
}

/* r^c (cos c theta, sin c theta), phi = c theta, where a careful step is
   taken: near the unit circle with a large c r^c from power_modulus and the
   phase from power_phase; where phi lies near a quarter turn the phase from
   power_phase, but the polar form as written for a zero or infinite |z|^2,
   whose signs are the formula's, and on a diagonal with an even c, where the
   exact phase is a multiple of pi/2 and that part exactly zero: its residue
   stays, as written ((1 + i)^2) */
template <class T>
[[gnu::noinline]] static ComplexOf<T> power_careful(ComplexOf<T> z, T s, double c, T phi)
{
    bool circle = near_circle_power(s, c);
    T r = circle ? power_modulus(z, c) : libm::pow(libm::sqrt(s), c);
    if (!circle &&
        (!(libm::isfinite(s) && s != 0) || (libm::fabs(z.re) == libm::fabs(z.im) && libm::fmod(c, 2.0) == 0)))
        return {libm::cos(phi) * r, libm::sin(phi) * r};
    auto e = careful_phase(z, c);
    return {T(e.re) * r, T(e.im) * r};
}

// The careful complex power: w log z beyond double precision. log z is taken
// apart as (J ln2/2 + g) + i (j pi/2 + u), J and j integers and g, u in two
// doubles, so that the large products are exact. The real part X of w log z
// is then a sum in two doubles, good to about 2^-105 of its largest term;
// the imaginary part Y is summed in quarter turns, Y 2/pi, each term a
// double reduced mod 4 exactly (the way of Payne and Hanek: 2/pi is folded
// into the constants, in three parts), so that Y keeps its digits below the
// turn whatever its size.

// ln 2 / 2 in three parts, the first two of 27 bits (exact times any |J| < 2^26);
// ln 2 / pi, 2 / pi and pi / 2 in three, 159 bits.
constexpr double kHalfLn2[] = {0x1.62e43p-2, -0x1.05c610cp-30, -0x1.50d871319ff03p-59};
constexpr double kLn2OverPi[] = {0x1.c3dc98f7e969cp-3, -0x1.1349f7a7d1aa0p-57, -0x1.0c2271ec4132ep-113};
constexpr Exact kTwoOverPi = {0x1.45f306dc9c883p-1, -0x1.6b01ec5417056p-55};
constexpr double kTwoOverPi3 = -0x1.6447e493ad4cep-109;

/* log z of a finite nonzero z = 2^e (a + bi), the larger part within 1 .. 2:
   arg z = j pi/2 + atan(y / x), z turned by j quarters to x + yi with |y| <= x
   (the sign of a zero b picking the side of the cut); log|z| = e ln 2 +
   log(s)/2, s = a^2 + b^2 in two doubles from the exact squares, within 1 .. 8,
   halved i times to 0.7 .. 1.42 for log_near_one: J = 2e + i */
static LogParts log_parts(double a, double b, int e)
{
    LogParts l;
    double x = a, y = b;
    l.j = 0;
    if (libm::fabs(b) > libm::fabs(a)) {
        l.j = b > 0 ? 1 : -1;
        x = libm::fabs(b), y = b > 0 ? -a : a;
    } else if (a < 0) {
        l.j = std::signbit(b) ? -2 : 2;
        x = -a, y = -b;
    }
    Exact u = y == 0 ? Exact{0, 0} : atan_ratio(libm::fabs(y), x);
    l.u = std::signbit(y) ? dd_neg(u) : u;
    Exact p = two_prod(a, a), q = two_prod(b, b);
    Exact sq = dd_plus(dd_plus(two_sum(p.hi, q.hi), p.lo), q.lo);
    int i = sq.hi >= 5.65 ? 3 : sq.hi >= 2.83 ? 2 : sq.hi >= 1.415 ? 1 : 0;
    double halve = wide::pow2(-i);
    Exact g = log_near_one({sq.hi * halve, sq.lo * halve});
    l.g = {0.5 * g.hi, 0.5 * g.lo};
    l.J = 2.0 * e + i;
    return l;
}

LogParts log_parts(ComplexOf<Wide> z)
{
    Wide a = z.re, b = z.im;
    int e = wide::special(a) ? b.e : wide::special(b) ? a.e : (a.e > b.e ? a.e : b.e);
    return log_parts(narrow(wide::make(a.m, a.e - e)), narrow(wide::make(b.m, b.e - e)), e);
}

// The same of a double z, scaled directly where its larger part is normal
// and not near the top of the range.
LogParts log_parts(Complex z)
{
    double big = libm::fabs(z.re) > libm::fabs(z.im) ? libm::fabs(z.re) : libm::fabs(z.im);
    int e = static_cast<int>(wide::bits(big) >> 52 & 0x7ff) - 1023;
    if (e < -1021 || e > 1021)
        return log_parts(widen(z));
    double k = wide::pow2(-e);
    return log_parts(z.re * k, z.im * k, e);
}

Exact log_modulus(const LogParts& l)
{
    double J = l.J;
    Exact h = dd_plus(two_sum(J * kHalfLn2[0], J * kHalfLn2[1]), J * kHalfLn2[2]);
    return dd_plus(h, l.g);
}

Exact log_phase(const LogParts& l)
{
    return dd_plus(Exact{l.j * kHalfPi1, l.j * kHalfPi2}, l.u);
}

/* t mod 4, exactly, for any double t: t/4 rounded to an integer is exact
   from 2^52 on, and below t - 4k is within a factor 2 of t or t itself */
static double mod4(double t) { return t - 4 * nearest(0.25 * t); }

void add_turns(PowerExponent* p, double t) { p->turns = dd_plus(p->turns, mod4(t)); }

void add_turns(PowerExponent* p, Exact t)
{
    add_turns(p, t.hi);
    add_turns(p, t.lo);
}

/* w log z = X + iY, w = c + di: X = c log|z| - d arg z in two doubles;
   Y 2/pi = c (j + u 2/pi) + d (J (ln 2)/pi + g 2/pi), each product taken exactly
   in doubles (d J in two, then each part times the three of ln 2 / pi) */
PowerExponent power_exponent(const LogParts& l, double c, double d)
{
    PowerExponent p;
    p.x = dd_plus(dd_times(log_modulus(l), c), dd_neg(dd_times(log_phase(l), d)));
    p.turns = {0, 0};
    add_turns(&p, c * l.j);
    Exact u = dd_mul(l.u, kTwoOverPi), g = dd_mul(l.g, kTwoOverPi);
    add_turns(&p, two_prod(c, u.hi));
    add_turns(&p, c * u.lo);
    if (l.J != 0) {
        Exact dj = two_prod(d, l.J);
        add_turns(&p, two_prod(dj.hi, kLn2OverPi[0]));
        add_turns(&p, two_prod(dj.hi, kLn2OverPi[1]));
        add_turns(&p, dj.hi * kLn2OverPi[2]);
        add_turns(&p, two_prod(dj.lo, kLn2OverPi[0]));
        add_turns(&p, dj.lo * kLn2OverPi[1]);
    }
    add_turns(&p, two_prod(d, g.hi));
    add_turns(&p, d * g.lo);
    return p;
}

void add_angle(PowerExponent* p, double y)
{
    add_turns(p, two_prod(y, kTwoOverPi.hi));
    add_turns(p, y * kTwoOverPi.lo);
    add_turns(p, y * kTwoOverPi3);
}

void add_angle(PowerExponent* p, Exact y)
{
    add_angle(p, y.hi);
    add_turns(p, y.lo * kTwoOverPi.hi);
}

/* cos Y + i sin Y: Y = (k + f) pi/2 with k the integer nearest the sum of
   the turns, |f| <= 1/2 in two doubles; i^k (cos r, sin r), r = f pi/2 */
static Complex unit_of_turns(Exact turns)
{
    if (turns.hi == 0)
        return {1, turns.hi};
    double k = nearest(turns.hi);
    Exact f = two_sum(turns.hi - k, turns.lo);  // the first difference is exact
    Exact r = dd_mul(f, Exact{kHalfPi1, kHalfPi2});
    return turned(r.hi, r.lo, quarter_index(k));
}

/* e^X (cos Y + i sin Y), carried wide */
ComplexOf<Wide> exp_turns(const PowerExponent& p)
{
    Complex t = unit_of_turns(p.turns);
    Wide e = libm::exp(p.x);
    return {e * Wide(t.re), e * Wide(t.im)};
}

/* the same in doubles, for |X| below 708 */
Complex exp_turns_in_range(const PowerExponent& p)
{
    Complex t = unit_of_turns(p.turns);
    double e = libm::exp(p.x.hi);
    e = e + e * p.x.lo;
    return {t.re * e, t.im * e};
}

Exact turns_of(Exact y) { return dd_mul(y, kTwoOverPi); }

bool agrees(Complex p, Complex q, double n, bool in_norm)
{
    double big = libm::fabs(q.re) > libm::fabs(q.im) ? libm::fabs(q.re) : libm::fabs(q.im);
    double norm = ulp_of(big);
    double ure = in_norm || libm::fabs(q.re) < 0x1p-1022 ? norm : ulp_of(q.re);
    double uim = in_norm || libm::fabs(q.im) < 0x1p-1022 ? norm : ulp_of(q.im);
    return libm::fabs(p.re - q.re) <= n * ure && libm::fabs(p.im - q.im) <= n * uim;
}

static Complex to_type(ComplexOf<Wide> r, Complex) { return narrow(r); }
static ComplexOf<Wide> to_type(ComplexOf<Wide> r, ComplexOf<Wide>) { return r; }

/* The plain power e (cos Y + i sin Y), e = e^X, mended where its X and Y
   (p) lie within 2^-30 of w log z: with X + dx and Y + dy the careful ones
   (dx and dy in doubles from w log z in two), e^(X + dx) = e (1 + dx) and
   cos(Y + dy) = cos Y - dy sin Y, sin likewise, the dropped terms below
   2^-60 of the parts; the C library's cosine and sine are within an ulp of
   the value at the double Y, so a part keeps its digits, unless the mending
   cancels most of it (the exact part far nearer zero than the plain one),
   where the exponent is taken afresh (false). */
template <class T>
static bool power_corrected(const LogParts& l, Complex w, Complex p, T e, T cy, T sy, ComplexOf<T>* r)
{
    Exact lr = log_modulus(l), t = log_phase(l);
    Exact x = dd_plus(dd_times(lr, w.re), dd_neg(dd_times(t, w.im)));
    Exact y = dd_plus(dd_times(t, w.re), dd_times(lr, w.im));
    double dx = (x.hi - p.re) + x.lo, dy = (y.hi - p.im) + y.lo;  // the first differences exact
    if (!(libm::fabs(dx) < 0x1p-30 && libm::fabs(dy) < 0x1p-30))
        return false;
    T c = cy - sy * dy, s = sy + cy * dy;
    if (!(libm::fabs(narrow(c)) >= 0.0625 * libm::fabs(narrow(cy)) &&
          libm::fabs(narrow(s)) >= 0.0625 * libm::fabs(narrow(sy))))
        return false;
    T f = e + e * dx;
    *r = {c * f, s * f};
    return true;
}

/* Whether the plain power of a double z, r = e (cos Y + i sin Y) from the
   doubles log z = lr + it (l), X + iY = w log z and e = e^X, is within kKeptUlps
   of the exact value in each part, by a bound finer than power_doubtful's:
   the roundings of |z|, of the products and of their sums taken as they are
   (two_prod, two_sum), the C library's log and atan2 within an ulp of their
   results, exp, cos and sin within an ulp (5 ulps of the part with the
   product). Most results power_doubtful puts in doubt it clears here. */
struct PlainBound {
    double x, y;  // bounds on the errors of X and Y
};

/* The error bounds of X and Y: the roundings of the products and sums from
   two_prod and two_sum, the C library's log|z| and arg z within an ulp, and
   the rounding of |z| as kl gives it (within slack of it) */
static PlainBound plain_bound(Complex w, Complex l, double kl, double slack)
{
    double c = w.re, d = w.im;
    Exact ct = two_prod(c, l.im), dl = two_prod(d, l.re), cl = two_prod(c, l.re), dt = two_prod(d, l.im);
    double ey = two_sum(ct.hi, dl.hi).lo + ct.lo + dl.lo + d * kl;
    double ex = two_sum(cl.hi, -dt.hi).lo + cl.lo - dt.lo + c * kl;
    double ulr = ulp_of(l.re) + slack, ut = ulp_of(l.im);
    return {libm::fabs(ex) + libm::fabs(c) * ulr + libm::fabs(d) * ut,
            libm::fabs(ey) + libm::fabs(c) * ut + libm::fabs(d) * ulr};
}

static bool plain_within(Complex z, Complex w, Complex l, Complex r, double e, double cy, double sy)
{
    double kl = 0;  // log|z| - log of the |z| the plain log took, to first order
    double s = z.re * z.re + z.im * z.im;
    if (!near_unit_circle(s)) {
        Exact a2 = two_prod(z.re, z.re), b2 = two_prod(z.im, z.im), ss = two_sum(a2.hi, b2.hi);
        double m = libm::sqrt(s);
        Exact m2 = two_prod(m, m);
        kl = (((ss.hi - m2.hi) - m2.lo) + (ss.lo + a2.lo + b2.lo)) / (2 * s);
    }
    PlainBound b = plain_bound(w, l, kl, 0);
    double bre = e * (libm::fabs(cy) * b.x + libm::fabs(sy) * b.y);
    double bim = e * (libm::fabs(sy) * b.x + libm::fabs(cy) * b.y);
    return bre <= (kKeptUlps - 5) * ulp_of(r.re) && bim <= (kKeptUlps - 5) * ulp_of(r.im);
}

/* The same of a wide z, relative to each part (its mantissa gives its ulp),
   the rounding of |z| bounded, 2^-52; not for a part that narrows below the
   normal range */
static bool plain_within(ComplexOf<Wide>, Complex w, Complex l, ComplexOf<Wide> r, Wide, Wide wc, Wide ws)
{
    Complex n = narrow(r);
    double cy = libm::fabs(narrow(wc)), sy = libm::fabs(narrow(ws));
    if (!(libm::fabs(n.re) >= 0x1p-1022 && libm::fabs(n.im) >= 0x1p-1022))
        return false;
    PlainBound b = plain_bound(w, l, 0, 0x1p-52);
    constexpr double kRelative = (kKeptUlps - 5) * 0x1p-52;
    return (cy * b.x + sy * b.y) * libm::fabs(r.re.m) <= kRelative * cy &&
           (sy * b.x + cy * b.y) * libm::fabs(r.im.m) <= kRelative * sy;
}

/* z^w = e^(w log z) for a complex w, carefully (see power_exponent). A
   plain result within 2^10 ulps of this one, or one whose exact value has a
   part beyond the double range, is kept as it was. */
template <class T>
[[gnu::noinline]] static ComplexOf<T> power_complex_careful(ComplexOf<T> z, Complex w, ComplexOf<T> lw,
                                                            ComplexOf<T> pw)
{
    T e = libm::exp(pw.re);  // the plain power, as complex_power would have it
    T cy = libm::cos(pw.im), sy = libm::sin(pw.im);
    ComplexOf<T> plain = {cy * e, sy * e};
    Complex p = narrow(pw);
    if (plain_within(z, w, narrow(lw), plain, e, cy, sy))
        return plain;
    LogParts l = log_parts(z);
    ComplexOf<T> r;
    if (!power_corrected(l, w, p, e, cy, sy, &r))
        r = to_type(exp_turns(power_exponent(l, w.re, w.im)), plain);
    Complex rd = narrow(r);
    if (!(libm::isfinite(rd.re) && libm::isfinite(rd.im)) || agrees(narrow(plain), rd, kKeptUlps))
        return plain;
    return r;
}

// Whether the plain complex power may leave a part beyond 2^10 ulps: a bound
// on its error, in ulps of the worse part. With u = 2^-53, log|z| is within
// u (2 + 2 |log|z||) (the squared modulus, the square root, log), arg z
// within 2u |arg z|, each product and sum within u of itself: X = c log|z| -
// d arg z within u (4 (|c log|z|| + |d arg z|) + 2|c|), Y = c arg z + d log|z|
// likewise, and by Cauchy and Schwarz both sums of products are at most
// |w| |log z| = |X + iY| <= |X| + |Y|: both within u G, G = 4.01 (|X| + |Y|) +
// 2 (|c| + |d|) (w1, taken before the logarithm). A part e^X cos Y (or sin Y)
// is then within u (G + G |tan Y| + 5) of itself (exp, cos, sin and the
// product), the tangent large where the part is small beside the other: at
// most 1/sin t, t <= pi/4 the distance of Y to the nearest multiple of pi/2,
// and sin t >= 0.897 t. Taken before exp, cos and sin, which the careful step
// evaluates itself.
[[gnu::always_inline]] static inline bool power_doubtful(double w1, Complex p)
{
    double g = 4.01 * (libm::fabs(p.re) + libm::fabs(p.im)) + w1;
    double k = to_integer(p.im * 0.63661977236758134);
    double t = libm::fabs(p.im - k * 1.5707963267948966);
    return g * (1 + 0.897 * t) > (kKeptUlps - 5) * 0.897 * t;
}

/* z^w = exp(w log z), w complex: as written (w log z and its exponential
   in doubles), but where power_doubtful finds a part may lie beyond 2^10 ulps
   (|w log z| beyond about 100, or a part near zero: Y near a multiple of
   pi/2) the careful evaluation, power_complex_careful */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> complex_power(ComplexOf<T> z, Complex w)
{
    double w1 = 2 * (libm::fabs(w.re) + libm::fabs(w.im));
    ComplexOf<T> l = log_formula(z);
    ComplexOf<T> p = cmul(ComplexOf<T>{w.re, w.im}, l);
    if (power_doubtful(w1, narrow(p)))
        return power_complex_careful(z, w, l, p);
    return exp_of(p);
}

/* z^c for a real c: quarter turns on the axes, else r^c (cos c theta,
   sin c theta), r = sqrt(a^2 + b^2) and theta = atan2(b, a).
   Near the unit circle with |c| >= 2^9 (|z|^2 within 2^-9 of 1): r^c as
   e^(c log|z|) from the exact |z|^2 - 1 (power_modulus), and the phase
   carefully, as |c theta| may be far beyond 2^32. Wherever c theta lies
   within 2^-9 of itself of a nonzero multiple of pi/2, where a part cancels
   (the square root near the negative real axis, integral powers near the
   axes; and every c theta beyond 400 radians, whose reduction cancels): c
   theta taken apart exactly from theta in two doubles (power_phase). */
template <class T>
[[gnu::always_inline]] static inline ComplexOf<T> real_power(ComplexOf<T> z, double c)
{
    T a = z.re, b = z.im;
    // (-|a|)^c = |a|^c i^(2c); the sign of a zero b is not looked at
    if (a < 0 && b == 0 && libm::floor(c + c) == c + c)
        return quarter_turn(libm::pow(-a, c), quarter_index(c + c));
    // (bi)^c = b^c i^c, pow giving the signed power for an integral c
    if (a == 0 && b != 0 && libm::floor(c) == c)
        return quarter_turn(libm::pow(b, c), quarter_index(c));
    T theta = libm::atan2(b, a);
    if (theta == 0)
        return {libm::pow(a, c), 0.0};
    T s = a * a + b * b;
    T phi = theta * c;
    if (near_circle_power(s, c) || phase_near_quarter_turn(narrow(phi)))
        return power_careful(z, s, c, phi);
    T r = libm::pow(libm::sqrt(s), c);
    return {libm::cos(phi) * r, libm::sin(phi) * r};
}

/* z^w = exp(w log z): a complex w by complex_power, a real one by real_power */
template <class T>
ComplexOf<T> pow_of(ComplexOf<T> z, Complex w)
{
    if (w.im != 0)  // NaN too
        return complex_power(z, w);
    return real_power(z, w.re);
}

/* z^w with a complex w as written, exp of w log z in doubles: Gamma's
   power, whose own careful evaluation takes its place where needed */
template <class T>
ComplexOf<T> pow_as_written(ComplexOf<T> z, Complex w)
{
    if (w.im != 0)
        return exp_of(cmul(ComplexOf<T>{w.re, w.im}, log_formula(z)));
    return real_power(z, w.re);
}

// Whether |z|^c, and for a complex exponent e^Re(w log z), lie within
// 2^-1020 .. 2^1020 for a z that is in_range(z, kSquare): with 2^E <= the
// larger part < 2^(E+1), |z| lies within 2^E .. 2^(E+1.5), so |log2 |z|| <=
// |E| + 1.5, and |arg z| <= pi, so |Re(w log z)| / ln 2 <= |c| (|E| + 1.5) +
// 4.54 |d|. A zero z has no exponent to count (its powers are 0, 1 or inf).
// With |E| <= 500 that holds wherever |c| + 0.00906 |d| <= 2.03 (the square
// root, a square, small complex exponents), tested first.
static bool power_in_range(Complex z, Complex w)
{
    double c = libm::fabs(w.re), d = libm::fabs(w.im);
    if (c + 0.00906 * d <= 2.03)
        return true;
    int re = static_cast<int>(wide::bits(z.re) >> 52 & 0x7ff), im = static_cast<int>(wide::bits(z.im) >> 52 & 0x7ff);
    int big = re > im ? re : im, e = big == 0 ? 0 : big - 1023;  // a biased exponent of 0 is a zero part here
    return c * ((e < 0 ? -e : e) + 1.5) + 4.54 * d <= 1020;
}

/* z^w = exp(w log z); carried wide where a part of z is beyond 2^500 or below
   2^-500 (its squared modulus) or where |z|^c or e^Re(w log z) could leave
   the double range (power_in_range): the real pow or exp may overflow while
   the parts, that times a cosine and a sine, are doubles; where a part is
   beyond the double range, the formula in doubles as before.
   Careful steps, each where the plain evaluation could leave a part beyond
   2^10 ulps of exp(w log z), and each keeping a plain result within 1016
   ulps of its own: a complex w where |w log z| passes about 100 or w log z
   lies near a multiple of pi/2 i, so that a part is small beside the other
   (power_doubtful; then log z in two doubles, Re(w log z) in two and Im(w log
   z) reduced exactly in quarter turns, power_complex_careful); a real w near
   the unit circle with |w| from 2^9, or where c arg z lies near a nonzero
   multiple of pi/2 (power_careful). With |w| up to 2^53 both parts of a
   complex power whose value is a double are then within 2^10 ulps, but a
   part smaller than about |w log z| 2^-63 of the other, within |w log z|
   2^-106 of its angle. */
Complex cx_pow(Complex z, Complex w)
{
    if (in_range(z, kSquare)) {
        if (power_in_range(z, w))
            return pow_of(z, w);
        return wide_unless_overflowing(z, [w](auto v) { return pow_of(v, w); });
    }
    return wide_path(z, [w](auto v) { return pow_of(v, w); });
}

/* sqrt z = z^(0.5 + 0i): exact 0 + 2i for -4 + 0i and for -4 - 0i; near the
   negative real axis, where cos(theta / 2) cancels, from theta's distance to
   pi (the power's careful phase) */
[[gnu::noinline]] static Complex sqrt_plain(Complex z) { return real_power(z, 0.5); }

Complex cx_sqrt(Complex z)
{
    if (in_range(z, kSquare))  // |z|^0.5 stays in range: cx_pow's test holds
        return sqrt_plain(z);
    return wide_path(z, [](auto v) { return real_power(v, 0.5); });
}

template ComplexOf<double> log_of(ComplexOf<double>);
template ComplexOf<Wide> log_of(ComplexOf<Wide>);
template ComplexOf<double> exp_of(ComplexOf<double>);
template ComplexOf<Wide> exp_of(ComplexOf<Wide>);
template ComplexOf<double> pow_of(ComplexOf<double>, Complex);
template ComplexOf<Wide> pow_of(ComplexOf<Wide>, Complex);
template ComplexOf<double> pow_as_written(ComplexOf<double>, Complex);
template ComplexOf<Wide> pow_as_written(ComplexOf<Wide>, Complex);
