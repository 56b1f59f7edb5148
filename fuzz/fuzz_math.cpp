// fuzz_math: complex values through every cx_ function, aimed at both ways
// the library evaluates a formula: in doubles (the fast path) and with a
// wider exponent range (the wide path), and at the careful forms it takes
// where doubles would cancel.
//
//   build/fuzz/fuzz/fuzz_math fuzz/corpus/math -max_total_time=60
//
// An input of up to 32 bytes is two raw values z and w, as this target has
// always read them (older seeds and kept regressions mean what they meant).
// A longer one is built (see Build): a selector byte, two shifts, and four
// parts, each raw bits, sign * mantissa * 2^e with e drawn near an exponent
// where a path or a careful region begins (2^+-250, 2^+-500, squares near
// 2^+-900, subnormals, 2^53, 2^-43 ...), a value within a few ulps or a small
// step of a constant where one begins (1, 350, 709, 709.78 ...), a zero or
// a special value.
//
// Every function returns (no trap, no undefined behaviour, no hang), and:
// - the old invariants, bit for bit or up to NaN payloads: projection,
//   conjugating twice, the square root as the power 0.5, log10 as the full
//   quotient by log 10, the real shortcuts of tan and tanh, the operators as
//   the library's product and quotient, Gamma's integers;
// - scaling, bit for bit: cx_mul(p 2^j, q 2^k) = cx_mul(p, q) 2^(j+k),
//   cx_div(p 2^j, q 2^k) = cx_div(p, q) 2^(j-k), cx_abs(z 2^j) = cx_abs(z) 2^j
//   wherever the scaled operands are exact and the result part is normal
//   before and after (CheckScaling says why that is enough). With shifts up
//   to 1100 one side takes the wide path and the other the fast one;
// - conjugate symmetry off the axes, up to NaN payloads and the signs of
//   zeros, for the functions whose formulas keep it (Unary says which, and
//   why not the others);
// - finite results where the library promises them (Promised), and, for
//   the functions the table holds to it, wherever the value itself is a
//   finite double, past the C library's exp, cosh or sinh overflow too
//   (ValueIsFinite); the product, quotient and modulus within their rounding
//   error bound of a long double reference (CheckArithmetic);
// - one function an input (chosen by the selector) no further from its
//   quad-precision value than 2^12 ulps of the larger part, well inside the
//   library's promise of 2^32 (the arccosine: the promise), which catches
//   a careful region that is off or one-sided (CheckReference); and, for the
//   functions the table holds to it, each part within 2^32 ulps of its own
//   quad-precision part, where no small part hides behind a large one
//   (CheckParts).
#include <float.h>
#include <math.h>
#include <quadmath.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_host.h"

static bool Same(const Complex& a, const Complex& b) { return memcmp(&a, &b, sizeof a) == 0; }
static bool Same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// Equal bits, or NaN in both: the compiler may commute an operation whose
// operands are both NaN, and which payload survives is then not ours to fix.
static bool SamePart(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (isnan(a) && isnan(b)); }
static bool Equal(const Complex& a, const Complex& b) { return SamePart(a.re, b.re) && SamePart(a.im, b.im); }

static bool PositiveZero(double x) { return x == 0 && !signbit(x); }
static bool Finite(const Complex& z) { return isfinite(z.re) && isfinite(z.im); }
static Complex Conj(const Complex& z) { return {z.re, -z.im}; }

// ---- Building the operands from the input ----

struct Bytes {
    const uint8_t* data;
    size_t size, at;
};

// The next n bytes as a little-endian number; zeros past the end.
static uint64_t Take(Bytes& b, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; i++, b.at++)
        v |= (uint64_t)(b.at < b.size ? b.data[b.at] : 0) << (8 * i);
    return v;
}

static double FromBits(uint64_t u)
{
    double x;
    memcpy(&x, &u, sizeof x);
    return x;
}

// Exponents near which a path or a careful region begins, each drawn with an
// offset of -8..7: 0 (parts near 1); 2^-8, 2^-9, 2^-10, 2^-12, 2^-18, 2^-20
// (small z, sinh and cosh, log near 1, the branch points); 2^-43 (log's
// lower bound); 2^53 (atan, atanh); 2^80 (Gamma); 2^+-250 (fourth powers);
// 2^+-450 and 2^+-500 (squared moduli of 2^-900, the squares' test); 2^512
// (a square overflows); 2^+-1000, 2^1023, 2^-1022..2^-1074 (the double's
// ends); 2^5, 2^8, 2^10 (|z| of 45, 350, 709).
static const int kExponents[32] = {
    0,    0,   -8,   -10,  -12,   -18,  -20,  -43,  26,  53,  80,    250,  -250, 500,  -500,  512,
    -450, 450, -537, -600, 600,   1000, -1000, 1016, -1016, -1030, -1066, 5,    8,    10,   -30, -60,
};

// Constants near which a path begins: the branch points, |Im z| = 350 (tan),
// |Re z| = 709 and 709.78 (sinh, cosh, tanh; exp overflows), 710.48 (cosh
// overflows), 700, 100 (Gamma), 45 (asin's cancelling half-plane), pi and
// pi/2 (the zeros of sinh and cosh), 2^53, 170 (Gamma's integers).
static const double kConstants[16] = {
    1, 1, 1, 0.5, 350, 709, 709.782712893384, 710.4758600739439,
    700, 100, 45, 3.141592653589793, 1.5707963267948966, 0x1p53, 170, 2,
};

// One part from a mode byte and eight payload bytes.
static double BuildPart(Bytes& b)
{
    unsigned mode = (unsigned)Take(b, 1);
    uint64_t r = Take(b, 8);
    double sign = r >> 63 ? -1.0 : 1.0;
    uint64_t mantissa = r & ((1ull << 52) - 1);
    switch (mode & 7) {
    case 0:  // raw bits
        return FromBits(r);
    case 1:
    case 2:
    case 3:
    case 4: {  // sign * 1.m * 2^e, e near one of the exponents; mode 4 keeps few mantissa bits
        int e = kExponents[mode >> 3] + (int)((r >> 52) & 15) - 8;
        if ((mode & 7) == 4)
            mantissa &= ~((1ull << 44) - 1);
        return sign * ldexp(1 + ldexp((double)mantissa, -52), e);
    }
    case 5: {  // a constant, a few ulps off
        double c = kConstants[(mode >> 3) & 15];
        uint64_t bits;
        memcpy(&bits, &c, sizeof bits);
        return sign * FromBits(bits + (r & 0xff) - 128);
    }
    case 6: {  // a constant plus a small step, 2^-60 .. 2^-1 of it
        double c = kConstants[(mode >> 3) & 15];
        int e = -(int)((r >> 52) & 63) - 1;
        double step = ldexp(1 + ldexp((double)mantissa, -52), e) * ((mode >> 7) ? -1 : 1);
        return sign * (c + c * step);
    }
    default:  // zeros mostly, sometimes an infinity or a NaN
        switch (r & 15) {
        case 0: return sign * INFINITY;
        case 1: return FromBits(r | 0x7ff0000000000001ull);
        default: return sign * 0.0;
        }
    }
}

// A shift for the scaling property: mostly anything within +-1100, so that
// a scaled operand ends anywhere from the subnormals to the largest double,
// sometimes a small one.
static int BuildShift(Bytes& b)
{
    unsigned raw = (unsigned)Take(b, 2);
    if (raw & 0x8000)
        return (int)(raw % 121) - 60;
    return (int)(raw % 2201) - 1100;
}

struct Input {
    Complex z, w;
    int j, k;
    unsigned selector;
    bool built;
};

static Input Build(const uint8_t* data, size_t size)
{
    Input in{};
    if (size <= 32) {
        unsigned char bytes[32] = {0};
        memcpy(bytes, data, size);
        memcpy(&in.z, bytes, sizeof in.z);
        memcpy(&in.w, bytes + 16, sizeof in.w);
        return in;
    }
    Bytes b{data, size, 0};
    in.built = true;
    in.selector = (unsigned)Take(b, 1);
    in.j = BuildShift(b);
    in.k = BuildShift(b);
    in.z.re = BuildPart(b);
    in.z.im = BuildPart(b);
    in.w.re = BuildPart(b);
    in.w.im = BuildPart(b);
    return in;
}

// ---- Scaling by powers of two ----

// x 2^k, when that is exactly a double (finite, no bit lost below the
// subnormals); else false.
static bool ScaleExactly(double x, int k, double* out)
{
    double y = ldexp(x, k);
    *out = y;
    return isfinite(y) && ldexp(y, -k) == x;
}

static bool ScaleExactly(Complex z, int k, Complex* out)
{
    return ScaleExactly(z.re, k, &out->re) && ScaleExactly(z.im, k, &out->im);
}

// Above the smallest normal: a result that rounds to DBL_MIN itself may be the
// rounding of a subnormal exact value, which the scaled result rounds apart.
static bool Normal(double x) { return isnormal(x) && fabs(x) > DBL_MIN; }

// Whether part r of the unscaled result, and r 2^s, are both normal.
static bool NormalBothWays(double r, int s) { return Normal(r) && Normal(ldexp(r, s)); }

// Why bit-for-bit equality holds. Every operation of both paths rounds its
// exact result to 53 bits as the double operation does, and that rounding
// commutes with a power of two as long as nothing is subnormal or beyond
// the double range: the fast path is taken only when every part is zero or
// within 2^-500..2^501, so its products are normal, and a sum of normal
// doubles that lands below 2^-1022 is exact; the wide path's intermediates
// are never subnormal and never overflow. What remains is the final
// rounding of each part to a double, which commutes with 2^s when the part
// is normal before and after. A zero part of the product is an exact
// cancellation when neither exact product is below 2^-1000 (nonzero rounded
// products that differ differ by at least 2^-1052, which no rounding takes
// to zero), and scales to the same zero; a zero part of the quotient may be
// a quotient that underflowed, and is not compared.
static bool ZeroIsExact(long double x, long double y)
{
    const long double floor = 0x1p-1000L;  // the products are exact in long double's range, to 64 bits
    return (x == 0 || fabsl(x) >= floor) && (y == 0 || fabsl(y) >= floor);
}

static void CheckScaling(const Input& in)
{
    Complex p = in.z, q = in.w, ps, qs;
    if (!Finite(p) || !Finite(q) || !ScaleExactly(p, in.j, &ps) || !ScaleExactly(q, in.k, &qs))
        return;

    Complex m = cx_mul(p, q), ms = cx_mul(ps, qs);
    int s = in.j + in.k;
    if (NormalBothWays(m.re, s) || (m.re == 0 && ZeroIsExact((long double)p.re * q.re, (long double)p.im * q.im)))
        REQUIRE(Same(ms.re, ldexp(m.re, s)));
    if (NormalBothWays(m.im, s) || (m.im == 0 && ZeroIsExact((long double)p.re * q.im, (long double)p.im * q.re)))
        REQUIRE(Same(ms.im, ldexp(m.im, s)));

    Complex d = cx_div(p, q), ds = cx_div(ps, qs);
    s = in.j - in.k;
    if (NormalBothWays(d.re, s))
        REQUIRE(Same(ds.re, ldexp(d.re, s)));
    if (NormalBothWays(d.im, s))
        REQUIRE(Same(ds.im, ldexp(d.im, s)));

    double a = cx_abs(p), as = cx_abs(ps);
    if (NormalBothWays(a, in.j))
        REQUIRE(Same(as, ldexp(a, in.j)));
}

// ---- The unary functions: symmetry, finite results ----

// Where a function promises a finite result for finite z (README, the
// function heads): everywhere; off its singular points (0 for the
// logarithms, +-i for atan, +-1 for atanh); while the C library's e^x (exp)
// or e^|x| (sinh, cosh, tanh) is finite; while cosh y is (sin, cos, tan).
// Beyond the last three the formulas' infinities and NaN are the library's
// rule, and the quad reference is not asked there either.
enum Promise { kAlways, kOffZero, kOffI, kOffOne, kExpRe, kExpAbsRe, kCoshIm, kNone };

static bool Promised(Promise p, Complex z)
{
    switch (p) {
    case kAlways: return true;
    case kOffZero: return z.re != 0 || z.im != 0;
    case kOffI: return !(z.re == 0 && fabs(z.im) == 1);
    case kOffOne: return !(z.im == 0 && fabs(z.re) == 1);
    case kExpRe: return isfinite(exp(z.re));
    case kExpAbsRe: return isfinite(exp(fabs(z.re)));
    case kCoshIm: return isfinite(cosh(z.im));
    default: return false;
    }
}

typedef __float128 Quad;
typedef __complex128 QuadComplex;

static QuadComplex ToQuad(Complex z)
{
    QuadComplex q;
    __real__ q = z.re;
    __imag__ q = z.im;
    return q;
}

// One ulp of the double nearest x, x >= 0 and within the double range.
static Quad Ulp(Quad x)
{
    double d = (double)x;
    return d < 0x1p-1022 ? (Quad)0x1p-1074 : (Quad)ldexp(1.0, ilogb(d) - 52);
}

// Below this, a quad value's part rounds to a finite double with room to
// spare (2^32 ulps of the largest double).
static const Quad kFiniteBound = (Quad)DBL_MAX * (1 - 0x1p-20Q);

static bool FiniteDoubles(QuadComplex v) { return fabsq(__real__ v) < kFiniteBound && fabsq(__imag__ v) < kFiniteBound; }

// acos as the library's formula writes it: h - asin z with h the double
// nearest pi/2, whose difference from pi/2 is the formula's own.
static QuadComplex QuadAcos(QuadComplex z)
{
    QuadComplex a = casinq(z), r;
    __real__ r = (Quad)1.5707963267948966 - __real__ a;
    __imag__ r = -__imag__ a;
    return r;
}

static QuadComplex QuadLog10(QuadComplex z) { return clog10q(z); }

// f(conj z) = conj f(z) off the axes holds where the formula, written out,
// maps conj z to the conjugate of every intermediate: its constants real
// (imaginary part +0), the C library's sin, sinh, tan, tanh and atan2 odd
// and cos, cosh, exp, log, sqrt and pow functions of real values only, and
// every careful step's test and form even or odd in Im z (symmetric below).
//
// Not for asin, acos and atan: their formulas multiply by i, which conj
// maps to -i. asin(conj z) evaluates -i log(i conj z + sqrt(1 - conj z^2))
// = -i log(conj(sqrt(1 - z^2) - iz)), the other factor of 1 = (iz + s)(s -
// iz), whose rounding is not that of iz + s, so the two results agree only
// up to rounding; atan takes (1 + iz)/(1 - iz) for conj z where it takes
// the reciprocal for z. Their accuracy is checked against quad precision.
//
// The last two columns are the checks a function is held to once it meets
// them, turned on function by function: value, a finite result wherever the
// value is a finite double (the quad reference says so; for Gamma, an
// estimate of log |Gamma z|), also where the C library's exp, cosh or sinh
// overflows inside the formula, which matters where finite stops short
// (exp, the circular and hyperbolic functions, Gamma); parts, each part
// within 2^32 ulps of its own quad-precision part (CheckParts). A function
// that does not meet one yet has it off: turn it on with the change that
// mends the function, and the replays (the seeds past the overflow and
// under the cancelling steps among them) and the fuzzing hold it there.
struct Unary {
    Complex (*fn)(Complex);
    const char* name;
    bool symmetric;
    Promise finite;
    QuadComplex (*reference)(QuadComplex);  // none for Gamma (Windschitl's form is not Gamma), conj, proj
    bool value;
    bool parts;
};

static const Unary unary[] = {
    // function   name     symmetric  finite    reference  value  parts
    {cx_conj, "conj", true, kAlways, nullptr, false, false},
    {cx_log, "log", true, kOffZero, clogq, false, true},
    {cx_log10, "log10", true, kOffZero, QuadLog10, false, true},
    {cx_exp, "exp", true, kExpRe, cexpq, true, true},
    {cx_sqrt, "sqrt", true, kAlways, csqrtq, false, true},
    {cx_sin, "sin", true, kCoshIm, csinq, true, true},
    {cx_cos, "cos", true, kCoshIm, ccosq, true, true},
    {cx_tan, "tan", true, kAlways, ctanq, true, true},
    {cx_asin, "asin", false, kAlways, casinq, false, true},
    {cx_acos, "acos", false, kAlways, QuadAcos, false, true},
    {cx_atan, "atan", false, kOffI, catanq, false, true},
    {cx_sinh, "sinh", true, kExpAbsRe, csinhq, true, true},
    {cx_cosh, "cosh", true, kExpAbsRe, ccoshq, true, true},
    {cx_tanh, "tanh", true, kAlways, ctanhq, true, true},
    {cx_asinh, "asinh", true, kAlways, casinhq, false, true},
    {cx_acosh, "acosh", true, kAlways, cacoshq, false, true},
    {cx_atanh, "atanh", true, kOffOne, catanhq, false, true},
    {cx_proj, "proj", true, kAlways, nullptr, false, false},
    {cx_gamma, "gamma", true, kNone, nullptr, true, false},
};
enum { kUnary = sizeof unary / sizeof unary[0] };

// log |Gamma z| for |z| below 2^20: Stirling's series from |z| = 20 on, the
// recurrence below that, the reflection log |pi / (sin(pi z) Gamma(1 - z))|
// left of 1/2. Good to far better than the margin it is used with where it
// matters (|log Gamma| near 709 needs |z| beyond 100), and Windschitl's
// form, 0.6 % off at 0.5 and closer beyond, is within that margin too.
static Quad LogAbsGamma(Quad a, Quad b)
{
    if (a < 0.5Q) {
        // sin(pi a) from a's distance to the nearest integer, exact in quad,
        // so that a pole's neighbourhood is not lost to pi's rounding
        Quad pb = M_PIq * fabsq(b), s = sinq(M_PIq * (a - roundq(a)));
        Quad logSin = pb > 40 ? pb - M_LN2q : 0.5Q * logq(s * s + sinhq(pb) * sinhq(pb));
        return logq(M_PIq) - logSin - LogAbsGamma(1 - a, -b);
    }
    Quad shift = 0;
    for (; hypotq(a, b) < 20; a += 1)
        shift += logq(hypotq(a, b));
    QuadComplex z, s;
    __real__ z = a;
    __imag__ z = b;
    s = (z - 0.5Q) * clogq(z) - z + 1 / (12 * z) - 1 / (360 * z * z * z);
    return __real__ s + 0.5Q * logq(2 * M_PIq) - shift;
}

// Whether f's value at z is a finite double, where f is held to a finite
// result there: its quad-precision value's parts, or for Gamma the estimate
// above, with a margin of e for Windschitl's form.
static bool ValueIsFinite(const Unary& f, Complex z)
{
    if (f.fn == cx_gamma) {
        if (hypot(z.re, z.im) >= 0x1p20 || (z.im == 0 && z.re == floor(z.re)))
            return false;  // far out, or a pole or a factorial beyond 170
        double w = 1 - z.re;  // the reflection's 1 - z, rounded as the formula rounds it
        if (z.im == 0 && w >= 170 && w == floor(w))
            return false;  // its Gamma is the integer case's +inf: the formula's own NaN
        Quad g = LogAbsGamma(z.re, z.im);
        return g < logq((Quad)DBL_MAX) - 1;
    }
    return f.reference && FiniteDoubles(f.reference(ToQuad(z)));
}

// Whether f owes a finite result at a finite z: where the library promises
// one, and for a function held to its value wherever that is finite.
static bool Owed(const Unary& f, Complex z)
{
    return Promised(f.finite, z) || (f.value && ValueIsFinite(f, z));
}

// f's value among the values of every unary function, in the table's order.
static Complex ValueOf(const Complex* values, Complex (*fn)(Complex))
{
    int i = 0;
    while (unary[i].fn != fn)
        i++;
    return values[i];
}

// ---- Where the formula itself is plainly wrong ----

// The arccosine's formula h - asin z keeps the constant's 6.1e-17 below
// pi/2. Within about 1e-10 of z = 1 that exceeds the arccosine itself (there
// about sqrt(2 |z - 1|)), and the formula's exact value is further than 2^32
// ulps from the true one; the library then keeps the difference of doubles,
// which is as near the true value as the constant lets it be, and makes no
// promise against the formula (acos-near-one in regressions/math/ is such a
// point). Elsewhere the formula's exact value is the reference.
static bool FormulaPlainlyWrong(const Unary& f, QuadComplex z, QuadComplex formula);

// got = conj(fz) up to NaN payloads and the signs of zero parts. The signs
// of zeros are the formulas' own and need not be symmetric: an exact
// cancellation x - x is +0 whichever sign x has, and a product or quotient
// with a real constant k + 0i gives a zero part the sign of the other
// part's product with 0 (a k - b 0 is -0 only when b 0 is +0, that is for
// b >= 0), so a real part that underflowed to zero can follow Im z.
static bool SameOrZeros(double a, double b) { return SamePart(a, b) || (a == 0 && b == 0); }
static bool ConjugateOf(Complex got, Complex fz) { return SameOrZeros(got.re, fz.re) && SameOrZeros(got.im, -fz.im); }

// The values of a failed check, before the abort.
static void Report(const char* name, Complex z, Complex got, const char* what, Complex want)
{
    fprintf(stderr, "cx_%s(%a, %a) = %a, %a; %s %a, %a\n", name, z.re, z.im, got.re, got.im, what, want.re,
            want.im);
}

// The power's formula, and the square root with it, gives +0i outright
// when the argument atan2(b, a) is zero: where b/a underflows that is
// the sign of b lost by the formula's own rule, on either side. Gamma
// takes powers of values whose arguments are within a few roundings of
// z's (z h + v, 2 pi / z), and so its symmetry waits for 2^-1000.
static bool ArgumentVanishes(Complex z) { return atan2(z.im, z.re) == 0; }
static bool ArgumentTiny(Complex z) { return fabs(atan2(z.im, z.re)) < 0x1p-1000; }

// Every unary function of z, its promise of a finite result, and its
// symmetry; the values are kept for the checks after.
static void CheckUnary(Complex z, Complex* values)
{
    bool finite = Finite(z), offAxes = finite && z.re != 0 && z.im != 0;
    bool vanishes = offAxes && ArgumentVanishes(z), tiny = offAxes && ArgumentTiny(z);
    for (int i = 0; i < kUnary; i++) {
        const Unary& f = unary[i];
        Complex fz = values[i] = f.fn(z);
        if (finite && !Finite(fz) && Owed(f, z)) {
            Report(f.name, z, fz, "promised", {0, 0});
            Violation("a finite result where the library promises one");
        }
        if (!offAxes || !f.symmetric || (vanishes && f.fn == cx_sqrt) || (tiny && f.fn == cx_gamma))
            continue;
        Complex got = f.fn(Conj(z));
        if (!ConjugateOf(got, fz)) {
            Report(f.name, Conj(z), got, "expected", Conj(fz));
            Violation("f(conj z) == conj f(z)");
        }
    }
}

// The same for the functions of two values.
static void CheckBinarySymmetry(Complex z, Complex w)
{
    if (!Finite(z) || z.re == 0 || z.im == 0 || !Finite(w) || w.re == 0 || w.im == 0)
        return;
    static const struct {
        Complex (*fn)(Complex, Complex);
        const char* name;
    } binary[] = {{cx_mul, "mul"}, {cx_div, "div"}, {cx_pow, "pow"}, {cx_logbase, "logbase"}};
    bool vanishes = ArgumentVanishes(z);
    for (const auto& f : binary) {
        if (vanishes && f.fn == cx_pow)
            continue;
        Complex got = f.fn(Conj(z), Conj(w)), fz = f.fn(z, w);
        if (!ConjugateOf(got, fz)) {
            Report(f.name, Conj(z), got, "expected", Conj(fz));
            fprintf(stderr, "  with w = %a, %a\n", Conj(w).re, Conj(w).im);
            Violation("f(conj z, conj w) == conj f(z, w)");
        }
    }
}

// ---- Product, quotient and modulus against long double ----

// long double here is x87's: 64-bit mantissa, 15-bit exponent, so that no
// product or square of doubles leaves its range, and each operation is
// within 2^-64 of the exact value.
typedef long double Real;

static Real Abs(Real x) { return x < 0 ? -x : x; }

// |got - want| within bound, with got finite, or got and want out of
// reach: the bound says how far the library's own roundings can take it.
static bool Within(double got, Real want, Real bound)
{
    if (Abs(want) + bound >= (Real)DBL_MAX)
        return true;  // the result may round to an infinity
    return isfinite(got) && Abs((Real)got - want) <= bound;
}

// Bounds, with u = 2^-53 and each double rounding at most u relative (or
// 2^-1075 absolute below the normals, where the fast path's parts are
// exact): a part of the product ac - bd is within 2u(|ac| + |bd|) + 2u|r|
// of its value; a quotient's part n/d, with n within 2u(|ac| + |bd|) and
// d = cc + dd within 2u d, within 4u(|ac| + |bd|)/d + 4u|r|; the modulus
// within 3u |z|. The long double reference's own error, 2^-63 of the same
// terms, is inside the doubling. Twice the bound, plus 2^-1073 for the
// subnormals, so that no rounding of the check itself matters.
static void CheckArithmetic(Complex p, Complex q)
{
    if (!Finite(p) || !Finite(q))
        return;
    const Real u = 0x1p-53L, tiny = 0x1p-1073L;
    Real a = p.re, b = p.im, c = q.re, d = q.im;
    Real ac = a * c, bd = b * d, ad = a * d, bc = b * c;

    Complex m = cx_mul(p, q);
    Real re = ac - bd, im = ad + bc;
    REQUIRE(Within(m.re, re, 2 * (2 * u * (Abs(ac) + Abs(bd)) + 2 * u * Abs(re)) + tiny));
    REQUIRE(Within(m.im, im, 2 * (2 * u * (Abs(ad) + Abs(bc)) + 2 * u * Abs(im)) + tiny));

    Real den = c * c + d * d;
    if (den > 0) {
        Complex r = cx_div(p, q);
        Real qre = (ac + bd) / den, qim = (bc - ad) / den;
        REQUIRE(Within(r.re, qre, 2 * (4 * u * (Abs(ac) + Abs(bd)) / den + 4 * u * Abs(qre)) + tiny));
        REQUIRE(Within(r.im, qim, 2 * (4 * u * (Abs(ad) + Abs(bc)) / den + 4 * u * Abs(qim)) + tiny));
    }

    Real modulus = sqrtl(a * a + b * b);
    REQUIRE(Within(cx_abs(p), modulus, 2 * 3 * u * modulus + tiny));
}

// ---- One function against quad precision ----

static bool FormulaPlainlyWrong(const Unary& f, QuadComplex z, QuadComplex formula)
{
    if (f.fn != cx_acos)
        return false;
    QuadComplex truth = cacosq(z);
    Quad larger = fmaxq(fabsq(__real__ truth), fabsq(__imag__ truth));
    Quad error = hypotq(__real__ formula - __real__ truth, __imag__ formula - __imag__ truth);
    return !(error <= 0x1p32Q * Ulp(larger));
}

// fz = f(z) within a bound of the larger part of the quad-precision value,
// in norm, where that value is a double. The library promises 2^32 ulps, the
// bound past which a result counts as plainly wrong; every function but the
// arccosine keeps 2^12: its careful regions are drawn wherever cancelling
// would cost more than about 2^10 ulps, and a region switched off or tested
// on one side only costs thousands to millions of ulps, inside the promise.
// The arccosine's real part near the ray z >= 1 is h - Re asin z, the
// difference of doubles, whose rounding is many ulps of a small result, so
// it is held to the promise alone. Off the axes only: on them the C
// library's and the formulas' signed-zero and branch-cut rules differ, which
// is no error of the evaluation; and only where the function promises a
// finite result.
static void CheckReference(const Unary& f, Complex z, Complex fz)
{
    if (!f.reference || !Finite(z) || z.re == 0 || z.im == 0 || !Owed(f, z))
        return;
    QuadComplex want = f.reference(ToQuad(z));
    if (FormulaPlainlyWrong(f, ToQuad(z), want))
        return;
    Quad re = __real__ want, im = __imag__ want;
    Quad larger = fmaxq(fabsq(re), fabsq(im));
    if (!(larger <= (Quad)DBL_MAX))
        return;  // not a double: no promise
    bool promiseOnly = f.fn == cx_acos;
    Quad error = hypotq((Quad)fz.re - re, (Quad)fz.im - im);
    if (!(error <= (promiseOnly ? 0x1p32Q : 0x1p12Q) * Ulp(larger))) {
        Report(f.name, z, fz, "quad", {(double)re, (double)im});
        fprintf(stderr, "  %g ulps\n", (double)(error / Ulp(larger)));
        Violation(promiseOnly ? "within 2^32 ulps of the quad-precision value"
                              : "within 2^12 ulps of the quad-precision value");
    }
}

// Each part of fz = f(z) within 2^32 ulps of its own quad-precision part,
// for the functions the table holds to it: where the quad part is a normal
// double, in ulps of that part; where it is zero or subnormal, in ulps of
// the larger part, the value's scale (a zero part is right when it is zero
// or a rounding residue of the value's size). Off the axes and where f owes
// a finite result, as CheckReference. The arccosine's real part where its
// formula's own part is plainly wrong (next to z = 1) is the formula's, and
// so is it wherever it is below 1e-9 (next to the ray z >= 1): there h - a.re
// keeps the rounding of a.re against h, half an ulp of h, beside the
// constant's own 6.1e-17, and the two pass 2^32 ulps of the part below about
// 1.8e-10 while the constant alone does so only below 6.4e-11.
static void CheckParts(const Unary& f, Complex z, Complex fz)
{
    if (!f.parts || !f.reference || !Finite(z) || z.re == 0 || z.im == 0 || !Owed(f, z))
        return;
    QuadComplex formula = f.reference(ToQuad(z));
    QuadComplex want = f.fn == cx_acos ? cacosq(ToQuad(z)) : formula;
    if (!FiniteDoubles(want))
        return;  // not a double: no promise
    Quad parts[2] = {__real__ want, __imag__ want}, own[2] = {__real__ formula, __imag__ formula};
    double got[2] = {fz.re, fz.im};
    Quad larger = fmaxq(fabsq(parts[0]), fabsq(parts[1]));
    for (int i = 0; i < 2; i++) {
        Quad unit = Ulp(fabsq(parts[i]) >= 0x1p-1022Q ? fabsq(parts[i]) : larger);
        if (!(fabsq(own[i] - parts[i]) <= 0x1p32Q * unit))
            continue;  // the formula's own part is plainly wrong here
        if (f.fn == cx_acos && i == 0 && fabsq(parts[0]) < 1e-9Q)
            continue;
        Quad error = fabsq(got[i] - parts[i]);
        if (!isfinite(got[i]) || !(error <= 0x1p32Q * unit)) {
            Report(f.name, z, fz, "quad", {(double)parts[0], (double)parts[1]});
            fprintf(stderr, "  %s part %g ulps\n", i == 0 ? "real" : "imaginary", (double)(error / unit));
            Violation("each part within 2^32 ulps of its quad-precision part");
        }
    }
}

// ---- The target ----

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in = Build(data, size);
    Complex z = in.z, w = in.w;

    Complex values[kUnary];
    CheckUnary(z, values);
    if (!in.built) {  // w is a second value here; a built w is an operand only
        for (const Unary& f : unary)
            f.fn(w);
    }
    cx_pow(z, w);
    cx_logbase(z, w);
    cx_arg(z);
    cx_polar(z.re, z.im);

    Complex p = ValueOf(values, cx_proj);
    if (isinf(z.re) && isinf(z.im))
        REQUIRE(p.re == INFINITY && PositiveZero(p.im));
    else
        REQUIRE(Same(p, z));
    REQUIRE(Same(cx_conj(ValueOf(values, cx_conj)), z));
    REQUIRE(Equal(ValueOf(values, cx_sqrt), cx_pow(z, {0.5, 0})));
    REQUIRE(Equal(ValueOf(values, cx_log10), cx_div(ValueOf(values, cx_log), cx_log({10, 0}))));
    if (z.im == 0) {
        Complex t = ValueOf(values, cx_tan), h = ValueOf(values, cx_tanh);
        double tr = tan(z.re), hr = tanh(z.re);
        REQUIRE(PositiveZero(t.im) && SamePart(t.re, tr));
        REQUIRE(PositiveZero(h.im) && SamePart(h.re, hr));
    }
    if (z.im == 0 && z.re == floor(z.re) && z.re > 0 && z.re < 170) {
        double factorial = 1;
        for (int k = 1; k < z.re; k++)
            factorial *= k;
        Complex g = ValueOf(values, cx_gamma);
        REQUIRE(g.re == factorial && PositiveZero(g.im));
    }

    // The operators compute in place with the library's own arithmetic.
    FuzzHost host;
    static const struct {
        OperatorHandler handler;
        Complex (*fn)(Complex, Complex);
    } arithmetic[] = {{AddTo, cx_add}, {SubFrom, cx_sub}, {MulBy, cx_mul}, {DivBy, cx_div}};
    for (const auto& op : arithmetic) {
        Complex left = z;
        op.handler(&left, &w);
        Complex want = op.fn(z, w);
        REQUIRE(Equal(left, want));
        REQUIRE(host.table.resultType == FUZZ_COMPLEX);
    }

    CheckBinarySymmetry(z, w);
    CheckArithmetic(z, w);
    if (in.built) {
        CheckScaling(in);
        const Unary& f = unary[in.selector % kUnary];
        CheckReference(f, z, values[&f - unary]);
        CheckParts(f, z, values[&f - unary]);
    }
    return 0;
}
