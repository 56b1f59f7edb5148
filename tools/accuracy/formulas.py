"""formulas.py: the cx_ functions' formulas in exact arithmetic, and the true
functions, for accuracy.py (which imports this file; it has no command line).

    from formulas import double_value, formula_value, true_value
    formula_value("asin", (0.5, 0.0))   # the library's formula evaluated exactly
    double_value("asin", (0.5, 0.0))    # the same formula in doubles
    true_value("asin", (0.5, 0.0))      # arcsine of the double 0.5, side of +0

The library evaluates each function as one closed formula in doubles. To tell
how much of its error is the formula's and how much the rounding's, this file
writes each formula once, operation by operation with the same constants
k + 0i and the same special cases, over an arithmetic passed in: Exact,
high-precision arithmetic (mpmath) that keeps the IEEE sign of zeros (the
sign of a zero decides atan2(+-0, x < 0), and so the side of a branch cut,
exactly as in the library); or Double, IEEE doubles with the C library's
real functions called through ctypes, which rebuilds the library's results
bit for bit if the library follows its formulas.

Exactness. Every value carries a flag saying whether it is exact (an input
double, or exact sums and products of them). A zero that exact operations
produce (0 times a finite value, sin(+0)) is a true zero; an inexact zero or
a tiny value may be a cancellation below the working precision, so the
formula is re-evaluated at doubling precision until each part converges.

The true function value is mpmath's function of the exact double input. For
a function with a branch cut, a zero part moves the input off the axis by a
tiny amount toward the side the zero's sign names (the convention of C99 and
of CPython's cmath), at two sizes, so that a part that shrinks with the
offset is recognised as zero; mpmath itself has no signed zeros.
"""
import ctypes
import ctypes.util
import math
import struct
from fractions import Fraction

import mpmath
from mpmath import mp, mpf, mpc

INF = mpf("inf")
NAN = mpf("nan")


class Real:
    """A real of the exact formula: its value, the sign of a zero (neg), and
    whether the value is exact rather than rounded at the working precision."""

    __slots__ = ("v", "neg", "exact")

    def __init__(self, v, neg=None, exact=False):
        self.v = v
        self.neg = bool(v < 0) if neg is None else neg
        self.exact = exact

    def __repr__(self):
        sign = "-" if self.neg and self.v == 0 else ""
        return "Real(%s%s%s)" % (sign, mpmath.nstr(self.v, 20), "" if self.exact else "~")


def to_double(v):
    """The double nearest to v: float() rounds twice below the normal range."""
    if mpmath.isfinite(v) and abs(v) < mpf(2) ** -1022:
        return math.ldexp(int(mpmath.nint(mpmath.ldexp(v, 1074))), -1074)
    return float(v)


def of(x):
    """The exact value of a double, signed zero included."""
    return Real(mpf(x), math.copysign(1.0, x) < 0, True)


def _finite(x):
    return mpmath.isfinite(x.v)


# IEEE sums, products and quotients, exact where both operands are exact.

def neg(x):
    # Exactly: mpf's unary minus would round to the working precision.
    return Real(mpmath.fneg(x.v, exact=True), not x.neg, x.exact)


def add(x, y):
    exact = x.exact and y.exact
    if exact and _finite(x) and _finite(y):
        v = mpmath.fadd(x.v, y.v, exact=True)
    else:
        v = x.v + y.v
    if v == 0:
        # (-0) + (-0) is -0; every other zero sum, x - x included, is +0.
        negative = x.v == 0 and y.v == 0 and x.neg and y.neg
        return Real(v, negative, exact)
    return Real(v, None, exact)


def sub(x, y):
    return add(x, neg(y))


def mul(x, y):
    sign = x.neg != y.neg
    if x.exact and y.exact and _finite(x) and _finite(y):
        return Real(mpmath.fmul(x.v, y.v, exact=True), sign, True)
    # An exact zero times any finite value is exactly zero.
    if (x.v == 0 and x.exact and _finite(y)) or (y.v == 0 and y.exact and _finite(x)):
        return Real(mpf(0), sign, True)
    return Real(x.v * y.v, sign, x.exact and y.exact)


def div(x, y):
    sign = x.neg != y.neg
    if mpmath.isnan(x.v) or mpmath.isnan(y.v):
        return Real(NAN, False, True)
    # A special value is only as exact as its operands: an inexact zero
    # divisor may be a cancellation that more precision resolves.
    exact = x.exact and y.exact
    if y.v == 0:
        if x.v == 0:
            return Real(NAN, False, exact)
        return Real(-INF if sign else INF, sign, exact)
    if mpmath.isinf(y.v):
        if mpmath.isinf(x.v):
            return Real(NAN, False, exact)
        return Real(mpf(0), sign, x.exact)
    if x.v == 0:
        return Real(mpf(0), sign, x.exact)
    q = x.v / y.v
    exact = (x.exact and y.exact and mpmath.isfinite(q)
             and mpmath.fmul(q, y.v, exact=True) == x.v)
    return Real(q, sign, exact)


# The C library's real functions: exact values, with C99's special cases.

def _unary(x, fn, at_zero, at_pinf, at_ninf):
    """fn(x) with the C99 results at +-0 and +-inf; at_zero(x) keeps exactness."""
    if mpmath.isnan(x.v):
        return Real(NAN, False, True)
    if x.v == 0:
        return at_zero(x)
    if mpmath.isinf(x.v):
        return at_pinf if x.v > 0 else at_ninf
    return Real(fn(x.v))


_NAN = Real(NAN, False, True)


def _same_zero(x):
    return Real(mpf(0), x.neg, x.exact)


def _one(x):
    return Real(mpf(1), False, x.exact)


def f_sin(x):
    return _unary(x, mpmath.sin, _same_zero, _NAN, _NAN)


def f_cos(x):
    return _unary(x, mpmath.cos, _one, _NAN, _NAN)


def f_tan(x):
    return _unary(x, mpmath.tan, _same_zero, _NAN, _NAN)


def f_sinh(x):
    return _unary(x, mpmath.sinh, _same_zero, Real(INF, False, True), Real(-INF, True, True))


def f_cosh(x):
    return _unary(x, mpmath.cosh, _one, Real(INF, False, True), Real(INF, False, True))


def f_tanh(x):
    return _unary(x, mpmath.tanh, _same_zero, Real(mpf(1), False, True), Real(mpf(-1), True, True))


def f_exp(x):
    return _unary(x, mpmath.exp, _one, Real(INF, False, True), Real(mpf(0), False, True))


def f_log(x):
    if mpmath.isnan(x.v) or x.v < 0:
        return _NAN
    if x.v == 0:
        return Real(-INF, True, x.exact)
    if mpmath.isinf(x.v):
        return Real(INF, False, x.exact)
    if x.v == 1:
        return Real(mpf(0), False, x.exact)
    return Real(mpmath.log(x.v))


def f_sqrt(x):
    if x.v == 0:
        return Real(mpf(0), x.neg, x.exact)
    if mpmath.isnan(x.v) or x.v < 0:
        return _NAN
    if mpmath.isinf(x.v):
        return Real(INF, False, True)
    s = mpmath.sqrt(x.v)
    return Real(s, False, x.exact and mpmath.fmul(s, s, exact=True) == x.v)


def f_floor(x):
    if not _finite(x):
        return x
    return Real(mpmath.floor(x.v), None if x.v != 0 else x.neg, x.exact)


def f_atan2(y, x):
    if mpmath.isnan(y.v) or mpmath.isnan(x.v):
        return _NAN
    pi = mpmath.pi * 1  # at the working precision
    sign = -1 if y.neg else 1
    if y.v == 0:
        if x.neg:  # x < 0 or x = -0
            return Real(sign * pi)
        return Real(mpf(0), y.neg, y.exact)
    if x.v == 0:
        return Real(sign * pi / 2)
    if mpmath.isinf(y.v):
        if mpmath.isinf(x.v):
            return Real(sign * pi / 4 if x.v > 0 else sign * 3 * pi / 4)
        return Real(sign * pi / 2)
    if mpmath.isinf(x.v):
        return Real(mpf(0), y.neg, True) if x.v > 0 else Real(sign * pi)
    return Real(mpmath.atan2(y.v, x.v))


def _pow_positive(x, y):
    """x^y for a finite x > 0 and a finite y."""
    if x.exact and y.exact and y.v == mpmath.floor(y.v) and 0 < y.v <= 64:
        p = mpf(1)
        for _ in range(int(y.v)):
            p = mpmath.fmul(p, x.v, exact=True)
        return p, True
    if y.v == 0.5:
        s = f_sqrt(x)
        return s.v, s.exact
    return mpmath.power(x.v, y.v), False


def f_pow(x, y):
    if y.v == 0:
        return Real(mpf(1), False, y.exact)
    if x.v == 1:
        return Real(mpf(1), False, x.exact)
    if mpmath.isnan(x.v) or mpmath.isnan(y.v):
        return _NAN
    y_integral = _finite(y) and mpmath.floor(y.v) == y.v
    y_odd = y_integral and int(y.v) % 2 == 1
    if x.v == 0:
        negative = x.neg and y_odd
        if y.v < 0:
            return Real(-INF if negative else INF, negative, x.exact and y.exact)
        return Real(mpf(0), negative, x.exact and y.exact)
    if mpmath.isinf(y.v):
        ax = abs(x.v)
        if ax == 1:
            return Real(mpf(1), False, True)
        grows = (ax > 1) == (y.v > 0)
        return Real(INF if grows else mpf(0), False, True)
    if mpmath.isinf(x.v):
        negative = x.v < 0 and y_odd
        if y.v < 0:
            return Real(mpf(0), negative, True)
        return Real(-INF if negative else INF, negative, True)
    if x.v < 0:
        if not y_integral:
            return _NAN
        p, exact = _pow_positive(neg(x), y)
        return Real(mpmath.fneg(p, exact=True) if y_odd else p, None, exact)
    p, exact = _pow_positive(x, y)
    return Real(p, None, exact)


class Exact:
    """The exact arithmetic of the functions above, as the formulas use it."""
    of = staticmethod(of)
    val = staticmethod(lambda x: x.v)
    add, sub, mul, div, neg = (staticmethod(f) for f in (add, sub, mul, div, neg))
    sin, cos, tan, sinh, cosh, tanh = (staticmethod(f) for f in (
        f_sin, f_cos, f_tan, f_sinh, f_cosh, f_tanh))
    exp, log, sqrt, floor, atan2, pow = (staticmethod(f) for f in (
        f_exp, f_log, f_sqrt, f_floor, f_atan2, f_pow))
    isinf = staticmethod(lambda x: mpmath.isinf(x.v))
    inf = Real(INF, False, True)


def c_library(name, arity=1):
    """The C library's real function of that name, on doubles."""
    f = getattr(ctypes.CDLL(ctypes.util.find_library("m")), name)
    f.restype = ctypes.c_double
    f.argtypes = [ctypes.c_double] * arity
    return f


def _ieee_div(x, y):
    try:
        return x / y
    except ZeroDivisionError:  # Python raises where IEEE gives inf or NaN
        if x == 0 or math.isnan(x):
            return math.nan
        return math.copysign(math.inf, x) * math.copysign(1.0, y)


# What the last evaluation in doubles met: "range" when an intermediate left
# the double range (a sum, product or quotient that overflowed, a product or
# quotient that underflowed inexactly, a power beyond the range), "overflow"
# when the C library's exp, cosh or sinh overflowed on a finite argument, and
# the names of the guarded regions it passed through (see mark()).
MET = set()
TINY_NORMAL = 2.0 ** -1022
DBL_MAX = 1.7976931348623157e308


def _all_finite(*xs):
    return all(math.isfinite(x) for x in xs)


def _sum(r, x, y):
    if math.isinf(r) and _all_finite(x, y):
        MET.add("range")
    return r


def _product(r, x, y, exact):
    if _all_finite(x, y) and x != 0 and y != 0:
        if math.isinf(r) or (abs(r) < TINY_NORMAL and Fraction(r) != exact()):
            MET.add("range")
    return r


def _d_mul(x, y):
    return _product(x * y, x, y, lambda: Fraction(x) * Fraction(y))


def _d_div(x, y):
    return _product(_ieee_div(x, y), x, y, lambda: Fraction(x) / Fraction(y))


_pow = c_library("pow", 2)


def _d_pow(x, y):
    r = _pow(x, y)
    if _all_finite(x, y) and x != 0 and abs(x) != 1 and y != 0 and (
            math.isinf(r) or (r != 0 and abs(r) < TINY_NORMAL) or r == 0):
        MET.add("range")
    return r


def _overflowing(name):
    f = c_library(name, 1)

    def g(x):
        r = f(x)
        if math.isinf(r) and math.isfinite(x):
            MET.add("overflow")
        return r
    return g


class Double:
    """IEEE doubles and the C library's real functions, called through ctypes:
    the same functions the library calls, so its results can be rebuilt bit
    for bit. Evaluating in it records in MET what the evaluation met."""
    of = staticmethod(float)
    val = staticmethod(lambda x: x)
    add = staticmethod(lambda x, y: _sum(x + y, x, y))
    sub = staticmethod(lambda x, y: _sum(x - y, x, y))
    mul = staticmethod(_d_mul)
    div = staticmethod(_d_div)
    neg = staticmethod(lambda x: -x)
    sin, cos, tan = (staticmethod(c_library(n, 1)) for n in ("sin", "cos", "tan"))
    sinh, cosh = staticmethod(_overflowing("sinh")), staticmethod(_overflowing("cosh"))
    tanh = staticmethod(c_library("tanh", 1))
    exp = staticmethod(_overflowing("exp"))
    log, sqrt, floor = (staticmethod(c_library(n, 1)) for n in ("log", "sqrt", "floor"))
    atan2, pow = staticmethod(c_library("atan2", 2)), staticmethod(_d_pow)
    isinf = staticmethod(math.isinf)
    inf = math.inf

    @staticmethod
    def regions(key, values):
        """Records the careful regions of the library function key that hold
        for these values (see REGION_TESTS)."""
        for test_key, name, holds, _ in REGION_TESTS:
            if test_key == key and holds(values):
                MET.add(key + ": " + name)


Exact.regions = staticmethod(lambda key, values: None)


class Part:
    """A complex value as a region test sees it: .re and .im, doubles."""

    __slots__ = ("re", "im")

    def __init__(self, re, im):
        self.re, self.im = re, im


class Values:
    """The values a formula passes to its region tests, as attributes;
    complex ones (pairs) as Part."""

    def __init__(self, values):
        for name, v in values.items():
            setattr(self, name, Part(*v) if isinstance(v, tuple) else v)


def regions(A, key, **values):
    """The hook of the library function key: its careful regions are tested
    on these values (doubles, when A is Double)."""
    if A is Double and key in REGION_KEYS:
        A.regions(key, Values(values))


# The tests the careful regions use, as the library writes them.

def near_zero(w, bound):
    """Both parts of w below the bound, w not zero."""
    return abs(w.re) < bound and abs(w.im) < bound and (w.re != 0 or w.im != 0)


def small(z):
    """Both parts below 2^-8, z not zero."""
    return near_zero(z, 2.0 ** -8)


def _magnitude_bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0] & ~(1 << 63)


def part_cancels(x, y):
    """Whether the sum of the products x and y lies more than 8 binades below
    x, as the product's and quotient's switch tests it: the high 32 bits of
    the difference of the magnitudes' bits above 8 << 20."""
    if not (math.isfinite(x) and math.isfinite(y)):
        return False
    return (_magnitude_bits(x) - _magnitude_bits(x + y)) >> 32 > 8 << 20


def small_real_part(z):
    return abs(z.re) < 2.0 ** -9 and z.re != 0


def finite(z):
    return math.isfinite(z.re) and math.isfinite(z.im)


def asin_steps(x, y):
    """cx_asin's steps at x + yi (cx_asinh's at y - xi), on its argument:
    next to [-1, 1] (log1p), near a branch point (exact squares), in the
    cancelling half-plane (the reciprocal)."""
    w = Part(1 - (x * x - y * y), 0 - (x * y + y * x))
    squares = near_zero(w, 2.0 ** -10)
    log1p = squares or small(Part(x, y)) or y * y < 2.0 ** -16 * w.re
    upper = y > 0 or (y == 0 and x < 0)
    reciprocal = upper and abs(x) + abs(y) > 8 and math.isfinite(x) and math.isfinite(y)
    return log1p, squares, reciprocal


def acosh_log1p(x, y):
    """cx_acosh's step next to [-1, 1] and near its ends."""
    ends = abs(y) < 2.0 ** -14 and abs(abs(x) - 1) < 2.0 ** -14
    return ends or y * y < 2.0 ** -12 * (1 - (x * x - y * y))


def quotient_near_one(p, dr, di):
    """The atan and atanh quotient's |q|^2 - 1 = 4p / |d|^2 below 2^-5."""
    return abs(p) < (dr * dr + di * di) * 2.0 ** -7


def near_unit_circle(z):
    """|z|^2, as the library forms it in doubles, within 2^-9 of 1."""
    return abs((z.re * z.re + z.im * z.im) - 1) < 2.0 ** -9


def power_doubtful(w, log_z, product):
    """cx_pow's bound on the error of its plain complex power, in ulps of the
    worse part, beyond 2^10 (less the margin of the careful result): the
    library's power_doubtful, G (1 + 0.897 t) > 1011 (0.897 t) with G = 4.01
    (|X| + |Y|) + 2 (|c| + |d|) and t the distance of Y to the nearest multiple
    of pi/2."""
    c, d = w.re, w.im
    x, y = product.re, product.im
    if not all(math.isfinite(v) for v in (c, d, log_z.re, log_z.im, x, y)):
        return False
    g = 4.01 * (abs(x) + abs(y)) + 2 * (abs(c) + abs(d))
    shift = float.fromhex("0x1.8p52")
    k = (y * 0.63661977236758134 + shift) - shift
    r = abs(y - k * 1.5707963267948966)
    return g * (1 + 0.897 * r) > (1016 - 5) * 0.897 * r


def windschitl_large(z):
    """cx_gamma's Windschitl form taken carefully: |z| from 20, finite."""
    s = z.re * z.re + z.im * z.im
    return 400 <= s <= DBL_MAX


def reflection_near_pole(z):
    """cx_gamma's reflection taken carefully: left of 0.5, not a real integer,
    Gamma z not decided zero (left of -9e5 or from |Im z| = 2^21), and |1 - z|
    from 20 or |Re z| at least 2^8 times the distance to the nearest integer."""
    a, b = z.re, z.im
    if not (math.isfinite(a) and math.isfinite(b)) or not a < 0.5:
        return False
    if (b == 0 and math.floor(a) == a) or a < -9e5 or abs(b) >= 2.0 ** 21:
        return False
    r = a - float(round(a))
    return windschitl_large(Part(1 - a, 0 - b)) or a * a >= 2.0 ** 16 * (r * r + b * b)


def phase_cancels(z, c, phi):
    """phi = c theta = t pi/2 with t within 2^-9 of itself of a nonzero
    integer, z not zero and its squared modulus finite, and not a diagonal
    with an even c (there the part is exactly 0 and the polar form's residue
    stays)."""
    t = phi * 0.63661977236758134
    if not (math.isfinite(t) and abs(t - float(round(t))) < 2.0 ** -9 * abs(t)):
        return False
    s = z.re * z.re + z.im * z.im
    if not (math.isfinite(s) and s != 0):
        return False
    return not (abs(z.re) == abs(z.im) and math.fmod(c, 2.0) == 0)


# The careful regions of the library: where a function evaluates a step of its
# formula in an identical form that does not cancel, or carries it further.
# One line a region: the key of the library function that takes the careful
# step (its name in complexmath/: cx_log, sinh_of, asin_log ...), the region's
# name, the library's own test written over the values that function's hook
# passes (its regions(A, key, ...) call below), and what the step is, for the
# report. A formula evaluated in doubles records "key: name" wherever the test
# holds: a library result that differs from its formula in doubles there is
# explained, and accuracy.py checks that it is no further from the true value
# than the formula in doubles.
#
# To add one: write its test here as the library tests it, over the hook's
# values (v.z, v.w ...; every function's formula below has a hook, most
# passing only their arguments); where the test needs an intermediate the
# hook does not pass yet, add it to that regions() call. A test that does not
# match the library's shows as an unexplained result in accuracy.py --check.
REGION_TESTS = [
    ("log_of", "near the unit circle", lambda v: near_unit_circle(v.z),
     "|z|² within 2^-9 of 1: log|z| as log1p(|z|² − 1)/2, |z|² − 1 from exact squares "
     "(the logarithm of every formula: cx_log, cx_log10, the complex power, the inverse "
     "functions, Gamma)"),
    ("pow_of", "near the unit circle",
     lambda v: 2.0 ** 9 <= abs(v.w.re) < math.inf and near_unit_circle(v.z),
     "real c with |c| ≥ 2^9 and |z|² within 2^-9 of 1: |z|^c as e^(c log|z|) from the exact "
     "|z|² − 1, the phase as below"),
    ("pow_of", "phase near a quarter turn", lambda v: phase_cancels(v.z, v.w.re, v.phi),
     "real c, c·θ within 2^-9 of itself of a nonzero multiple of π/2: θ taken apart into quarter "
     "turns and an octant angle in two doubles, c·θ into quarter turns and a rest ≤ π/4 "
     "(cx_sqrt near the negative real axis, integral powers near the axes)"),
    ("complex_power", "a part in doubt", lambda v: power_doubtful(v.w, v.log, v.product),
     "complex w, where the plain evaluation's error bound passes 2^10 ulps (|w log z| beyond "
     "about 100, or Im(w log z) near a multiple of π/2, a part near zero), and a finer bound "
     "taking the roundings as they are does too: log z in two doubles "
     "((J ln 2/2 + g) + i(j π/2 + u), from tables of log and atan), Re(w log z) in two, "
     "Im(w log z)·2/π summed from exact products each reduced mod 4; a plain result within "
     "1016 ulps of it is kept"),
    ("gamma_windschitl", "large |z|", lambda v: windschitl_large(v.z),
     "|z| ≥ 20: Windschitl's form from its exponent, (z − 1/2) log z − z log e + (z/2) log T + "
     "log(2π)/2 with log z in two doubles as the complex power's, T − 1 = z sinh(1/z) − 1 + "
     "1/(810 z⁶) by its series; a plain result within 1016 ulps of it in norm is kept"),
    ("gamma_of", "near a pole", lambda v: reflection_near_pole(v.z),
     "Re z < 0.5 and |Re z| ≥ 2^8 |z − n|, n the nearest integer (or |1 − z| ≥ 20): "
     "sin(πz) = (−1)^n sin(π(z − n)), π·(z − n) and π·Im z in two doubles (the true π); a "
     "plain result within 1016 ulps of it in norm is kept"),
    ("sinh_of", "small Re z", lambda v: small_real_part(v.z),
     "0 < |Re z| < 2^-9: the real part of e^z − e^−z as cos y·2 sinh x"),
    ("cosh_of", "small Re z", lambda v: small_real_part(v.z) and v.z.im != 0,
     "0 < |Re z| < 2^-9, Im z ≠ 0: the imaginary part of e^z + e^−z as sin y·2 sinh x"),
    ("cx_tan", "large Im z", lambda v: v.z.im != 0 and 2.75 <= abs(v.z.im) <= DBL_MAX,
     "2.75 ≤ |Im z|: the real part sin x cos x (cosh² y − sinh² y)/|cos z|² as "
     "sin x cos x/|cos z|²; beyond |Im z| = 512, where the parts are ±0 and ±1, "
     "evaluated at ±512"),
    ("cx_tanh", "large Re z", lambda v: v.z.im != 0 and 2.75 <= abs(v.z.re) <= DBL_MAX,
     "2.75 ≤ |Re z|: the imaginary part sin y cos y (cosh² x − sinh² x)/|cosh z|² as "
     "sin y cos y/|cosh z|²; beyond |Re z| = 512 evaluated at ±512"),
    ("asin_of", "next to [-1, 1]", lambda v: asin_steps(v.z.re, v.z.im)[0],
     "Im z² < 2^-16 Re(1 − z²) (|Im asin z| below about 2^-8), both parts of z below 2^-8, or "
     "near a branch point: log|a| as log1p(t)/4, t = (|a|² − |b|²)/|b|², b = 1/a, "
     "|a|² − |b|² = 4 Re(√(1 − z²) conj(iz))"),
    ("asin_of", "near a branch point", lambda v: asin_steps(v.z.re, v.z.im)[1],
     "both parts of w = 1 − z² below 2^-10: its real part from exact squares"),
    ("asin_of", "cancelling half-plane", lambda v: asin_steps(v.z.re, v.z.im)[2],
     "Im z > 0 (or the negative real axis) and |Re z| + |Im z| > 8: iz + √(1 − z²) taken "
     "as 1/(√(1 − z²) − iz)"),
    ("cx_acos", "small real part", lambda v: finite(v.z) and abs(1.5707963267948966 - v.a.re) < 0.125,
     "the real part below 1/8 (Re z > 0.99, |Im z| < 0.126 Re z): h − Re asin z as "
     "atan2(Re g, Im g) − (π/2 − h), g = iz + √(1 − z²) (the arcsine's real part π/2 − "
     "atan2(Re g, Im g) to twice the precision), √(1 − z²) from its parts and 1 − x² + y² "
     "from exact squares, g as 1/(√(1 − z²) − iz) where Im z > 0; +0 where Re g = 0"),
    ("atan_of", "|q| near 1", lambda v: finite(v.z) and quotient_near_one(v.u.re, v.u.re + 1, v.u.im + 0),
     "|4u| < 2^-5 |1 + iz|², iz = (u, v): log|q| as log1p(−4u/|1 + iz|²)/2; from "
     "|Im z| = 2^53 the quotient's imaginary numerator as −2v"),
    ("asinh_of", "next to [-i, i]", lambda v: asin_steps(v.z.im, -v.z.re)[0],
     "cx_asin's at (Im z, −Re z): log|a| with |a|² − |b|² = 4 Re(√(z² + 1) conj z)"),
    ("asinh_of", "near a branch point", lambda v: asin_steps(v.z.im, -v.z.re)[1],
     "both parts of w = z² + 1 below 2^-10: as cx_asin's"),
    ("asinh_of", "cancelling half-plane", lambda v: asin_steps(v.z.im, -v.z.re)[2],
     "Re z < 0 (or the negative imaginary axis) and |Re z| + |Im z| > 8: z + √(z² + 1) "
     "taken as 1/(√(z² + 1) − z)"),
    ("acosh_of", "next to [-1, 1]", lambda v: acosh_log1p(v.z.re, v.z.im),
     "Im z² < 2^-12 Re(1 − z²) (Re acosh z below about 2^-6), or both parts within 2^-14 of "
     "±1: log|a| with b = z − m, m = √(z − 1)√(z + 1), |a|² − |b|² = 4 Re(m conj z)"),
    ("atanh_of", "|q| near 1", lambda v: finite(v.z) and quotient_near_one(v.z.re, 1 - v.z.re, 0 - v.z.im),
     "|4x| < 2^-5 |1 − z|²: log|q| as log1p(4x/|1 − z|²)/2; from |Re z| = 2^53 the "
     "quotient's imaginary numerator as 2y"),
    ("cx_mul", "cancelling part", lambda v: part_cancels(v.z.re * v.w.re, -(v.z.im * v.w.im))
     or part_cancels(v.z.re * v.w.im, v.z.im * v.w.re),
     "ac − bd more than 8 binades below ac, or ad + bc more than 8 below ad: that part from the exact products"),
    ("cx_div", "cancelling numerator", lambda v: part_cancels(v.z.re * v.w.re, v.z.im * v.w.im)
     or part_cancels(v.z.im * v.w.re, -(v.z.re * v.w.im)),
     "ac + bd more than 8 binades below ac, or bc − ad more than 8 below bc: that numerator from the exact products"),
]
REGION_KEYS = {key for key, _, _, _ in REGION_TESTS}


# The complex product and quotient, in full for constant operands too.

def cadd(A, p, q):
    return (A.add(p[0], q[0]), A.add(p[1], q[1]))


def csub(A, p, q):
    return (A.sub(p[0], q[0]), A.sub(p[1], q[1]))


def cmul(A, p, q):
    return (A.sub(A.mul(p[0], q[0]), A.mul(p[1], q[1])),
            A.add(A.mul(p[0], q[1]), A.mul(p[1], q[0])))


def cdiv(A, p, q):
    d = A.add(A.mul(q[0], q[0]), A.mul(q[1], q[1]))
    return (A.div(A.add(A.mul(p[0], q[0]), A.mul(p[1], q[1])), d),
            A.div(A.sub(A.mul(p[1], q[0]), A.mul(p[0], q[1])), d))


def k(A, x):
    """A real constant x as the complex x + 0i."""
    return (A.of(x), A.of(0.0))


# The library's formulas, one per cx_ function, in its order of operations;
# A is the arithmetic (Exact or Double).

def F_log(A, z):
    regions(A, "log_of", z=z)
    a, b = z
    r = A.sqrt(A.add(A.mul(a, a), A.mul(b, b)))
    return (A.log(r), A.atan2(b, a))


def F_log_careful(A, z):
    """cx_log: the formula, evaluated carefully near z = 1 (log1p of the exact
    |z|^2 - 1); the other formulas take F_log as written."""
    regions(A, "cx_log", z=z)
    return F_log(A, z)


def F_log10(A, z):
    regions(A, "cx_log10", z=z)
    return cdiv(A, F_log_careful(A, z), F_log_careful(A, k(A, 10.0)))


def F_exp(A, z):
    regions(A, "exp_of", z=z)
    e = A.exp(z[0])
    return (A.mul(A.cos(z[1]), e), A.mul(A.sin(z[1]), e))


def _quarter_index(A, t):
    """t mod 4 for an integral t; an infinite t turns by nothing."""
    t = A.val(t)
    if not mpmath.isfinite(t):
        return 0
    return int(t) & 3  # Python's & on negative ints: -1 & 3 == 3


def _quarter_turn(A, p, n):
    if n == 0:
        return (p, A.of(0.0))
    if n == 1:
        return (A.of(0.0), p)
    if n == 2:
        return (A.neg(p), A.of(0.0))
    return (A.of(0.0), A.neg(p))


def F_pow(A, z, w, as_written=False):
    """pow_of, or pow_as_written (Gamma's, as_written=True: its complex power
    takes no careful step of its own)."""
    a, b = z
    c, d = w
    v = A.val
    if v(d) != 0:  # NaN too
        log_z = F_log(A, z)
        product = cmul(A, w, log_z)
        if not as_written:
            regions(A, "complex_power", z=z, w=w, log=log_z, product=product)
        return F_exp(A, product)
    t2 = A.add(c, c)
    # Negative real base, 2c integral: |a|^c i^(2c), the sign of a zero b unread.
    if v(a) < 0 and v(b) == 0 and v(A.floor(t2)) == v(t2):
        return _quarter_turn(A, A.pow(A.neg(a), c), _quarter_index(A, t2))
    # Imaginary base, c integral: b^c i^c.
    if v(a) == 0 and v(b) != 0 and v(A.floor(c)) == v(c):
        return _quarter_turn(A, A.pow(b, c), _quarter_index(A, c))
    theta = A.atan2(b, a)
    if v(theta) == 0:
        return (A.pow(a, c), A.of(0.0))
    regions(A, "pow_of", z=z, w=w, phi=v(theta) * v(c))
    r = A.pow(A.sqrt(A.add(A.mul(a, a), A.mul(b, b))), c)
    phi = A.mul(theta, c)
    return (A.mul(A.cos(phi), r), A.mul(A.sin(phi), r))


def F_sqrt(A, z):
    return F_pow(A, z, k(A, 0.5))


def F_sin(A, z):
    regions(A, "sin_of", z=z)
    x, y = z
    return (A.mul(A.sin(x), A.cosh(y)), A.mul(A.cos(x), A.sinh(y)))


def F_cos(A, z):
    regions(A, "cos_of", z=z)
    x, y = z
    return (A.mul(A.cos(x), A.cosh(y)), A.neg(A.mul(A.sin(x), A.sinh(y))))


def F_tan(A, z):
    regions(A, "cx_tan", z=z)
    if A.val(z[1]) == 0:
        return (A.tan(z[0]), A.of(0.0))
    return cdiv(A, F_sin(A, z), F_cos(A, z))


def _exp_negated(A, z):
    return F_exp(A, cmul(A, k(A, -1.0), z))


def F_sinh(A, z, careful=True):
    """sinh_of, or sinh_formula (Gamma's, careful=False)."""
    regions(A, "sinh_of" if careful else "sinh_formula", z=z)
    return cdiv(A, csub(A, F_exp(A, z), _exp_negated(A, z)), k(A, 2.0))


def F_cosh(A, z):
    regions(A, "cosh_of", z=z)
    return cdiv(A, cadd(A, F_exp(A, z), _exp_negated(A, z)), k(A, 2.0))


def F_tanh(A, z):
    regions(A, "cx_tanh", z=z)
    if A.val(z[1]) == 0:
        return (A.tanh(z[0]), A.of(0.0))
    return cdiv(A, F_sinh(A, z), F_cosh(A, z))


def F_asin(A, z):
    """asin_of inside."""
    one, zero = A.of(1.0), A.of(0.0)
    regions(A, "asin_of", z=z)
    t = cmul(A, z, z)
    w = (A.sub(one, t[0]), A.sub(zero, t[1]))
    s = F_pow(A, w, k(A, 0.5))
    u = cmul(A, (zero, one), z)
    a = cadd(A, u, s)
    return cmul(A, (zero, A.of(-1.0)), F_log(A, a))


def F_acos(A, z):
    """The script's arccosine: (1.5707963267948966 - a.re, 0 - a.im), a = asin z."""
    a = F_asin(A, z)
    regions(A, "cx_acos", z=z, a=a)
    return (A.sub(A.of(1.5707963267948966), a[0]), A.sub(A.of(0.0), a[1]))


def F_atan(A, z):
    one, zero = A.of(1.0), A.of(0.0)
    u = cmul(A, (zero, one), z)
    regions(A, "atan_of", z=z, u=u)
    q = cdiv(A, (A.sub(one, u[0]), A.sub(zero, u[1])), (A.add(u[0], one), A.add(u[1], zero)))
    return cmul(A, (zero, A.of(0.5)), F_log(A, q))


def F_asinh(A, z):
    t = cmul(A, z, z)
    w = (A.add(t[0], A.of(1.0)), A.add(t[1], A.of(0.0)))
    s = F_pow(A, w, k(A, 0.5))
    regions(A, "asinh_of", z=z)
    return F_log(A, cadd(A, z, s))


def F_acosh(A, z):
    x, y = z
    one, zero = A.of(1.0), A.of(0.0)
    regions(A, "acosh_of", z=z)
    p = F_pow(A, (A.sub(x, one), A.sub(y, zero)), k(A, 0.5))
    q = F_pow(A, (A.add(x, one), A.add(y, zero)), k(A, 0.5))
    return F_log(A, cadd(A, cmul(A, p, q), z))


def F_atanh(A, z):
    x, y = z
    one, zero = A.of(1.0), A.of(0.0)
    regions(A, "atanh_of", z=z)
    q = cdiv(A, (A.add(x, one), A.add(y, zero)), (A.sub(one, x), A.sub(zero, y)))
    return cmul(A, (A.of(0.5), zero), F_log(A, q))


def F_proj(A, z):
    if A.isinf(z[0]) and A.isinf(z[1]):
        return (A.inf, A.of(0.0))
    return z


PI_D = 3.141592653589793
E_D = 2.718281828459045
TWO_PI_D = 6.283185307179586


def _gamma_integral(A, a):
    v = A.val(a)
    if v >= 170:
        return (A.inf, A.of(0.0))
    if v <= 0:  # the poles: +inf for even a, -inf for odd, -inf counted even
        n = int(v) if mpmath.isfinite(v) else 0
        return (A.inf if n % 2 == 0 else A.neg(A.inf), A.of(0.0))
    p = A.of(1.0)
    n = 1
    while n < v:  # the factors in increasing order
        p = A.mul(p, A.of(float(n)))
        n += 1
    return (p, A.of(0.0))


def _gamma_windschitl(A, z):
    regions(A, "gamma_windschitl", z=z)
    v = cdiv(A, k(A, 1.0), cmul(A, k(A, 810.0), F_pow(A, z, k(A, 6.0))))
    h = F_sinh(A, cdiv(A, k(A, 1.0), z), careful=False)
    r2 = F_pow(A, cadd(A, cmul(A, z, h), v), k(A, 0.5))
    r3 = F_pow(A, cmul(A, cdiv(A, z, k(A, E_D)), r2), z, as_written=True)
    r4 = F_pow(A, cdiv(A, k(A, TWO_PI_D), z), k(A, 0.5))
    return cmul(A, r3, r4)


def F_gamma(A, z):
    """gamma_of; cx_gamma's integral real arguments first. The reflection's
    sin(pi z) takes the true pi, and its Gamma(1 - z) the doubles 1 - z
    rounds to (_pi, _doubles), as the library evaluates them."""
    regions(A, "gamma_of", z=z)
    a, b = z
    if A.val(b) == 0 and A.val(A.floor(a)) == A.val(a):
        return _gamma_integral(A, a)
    if A.val(a) < 0.5:
        g = F_gamma(A, _doubles(A, (A.sub(A.of(1.0), a), A.sub(A.of(0.0), b))))
        s = F_sin(A, cmul(A, _pi(A), z))
        return cdiv(A, cdiv(A, k(A, PI_D), s), g)
    return _gamma_windschitl(A, z)


def _pi(A):
    """The pi of the reflection's sin(pi z): the true pi at the working
    precision (the double pi would move the poles by its rounding, 1.2e-16 of
    their distance from 0), the double in doubles, as the library evaluates
    it plainly."""
    if A is Exact:
        return (Real(mpmath.pi * 1), Real(mpf(0), False, True))
    return k(A, PI_D)


def _doubles(A, z):
    """The parts of z rounded to doubles: the reflection's Gamma(1 - z) is
    cx_gamma of the complex value 1 - z, two doubles (1 - (-1 + 2^-53) is 2,
    whose Gamma is the integer case's 1, not Windschitl's 1.0000027)."""
    if A is Exact:
        return tuple(x if x.exact and to_double(x.v) == x.v else
                     Real(mpf(to_double(x.v)), x.neg, True) for x in z)
    return z


def F_abs(A, z):
    regions(A, "cx_abs", z=z)
    a, b = z
    return (A.sqrt(A.add(A.mul(a, a), A.mul(b, b))), A.of(0.0))


def F_arg(A, z):
    return (A.atan2(z[1], z[0]), A.of(0.0))


def F_polar(A, z):
    r, theta = z
    return (A.mul(A.cos(theta), r), A.mul(A.sin(theta), r))


FORMULAS = {
    "log": F_log, "log10": F_log10, "exp": F_exp, "sqrt": F_sqrt,
    "sin": F_sin, "cos": F_cos, "tan": F_tan, "asin": F_asin, "acos": F_acos,
    "atan": F_atan, "sinh": F_sinh, "cosh": F_cosh, "tanh": F_tanh,
    "asinh": F_asinh, "acosh": F_acosh, "atanh": F_atanh, "proj": F_proj,
    "gamma": F_gamma, "abs": F_abs, "arg": F_arg, "polar": F_polar,
}


def F_mul(A, z, w):
    """cx_mul, the script operator *: the product as the formulas take it."""
    regions(A, "cx_mul", z=z, w=w)
    return cmul(A, z, w)


def F_div(A, z, w):
    """cx_div, the script operator /."""
    regions(A, "cx_div", z=z, w=w)
    return cdiv(A, z, w)


BINARY = {"pow": F_pow, "mul": F_mul, "div": F_div}


def evaluate(A, fn, x):
    """The formula of fn in the arithmetic A at the double input x."""
    args = [A.of(v) for v in x]
    if fn in BINARY:
        return BINARY[fn](A, (args[0], args[1]), (args[2], args[3]))
    return FORMULAS[fn](A, (args[0], args[1]))


def double_value(fn, x):
    """The formula evaluated in doubles with the C library's real functions:
    what the library computed before it carried intermediates wide and took
    careful steps (the earlier reports show it bit for bit)."""
    return evaluate(Double, fn, x)


def double_value_met(fn, x):
    """double_value and what its evaluation met (see MET)."""
    MET.clear()
    value = evaluate(Double, fn, x)
    return value, frozenset(MET)


# Working precisions of the exact formula, in bits: each part is taken once
# two successive precisions agree to 80 bits, or once it is exact. A rounded
# part can look converged only once the precision exceeds the depth of its
# cancellation: tan(x + 700i) cancels about 2000 bits, hence the top level.
FORMULA_PRECISIONS = (320, 640, 1280, 2560, 5120)


def _settled(now, before):
    """Whether a part's value at this precision can be taken."""
    if now.exact:
        return True
    if not mpmath.isfinite(now.v):  # from an inexact zero: wait for more bits
        return False
    if before is None or now.v == 0 or before.v == 0:
        return False
    return abs(now.v - before.v) <= abs(now.v) * mpf(2) ** -80


def formula_value(fn, x):
    """The exact value of the library's formula for fn at the double input x:
    (re, im, converged), re and im mpf. x is (a, b) for z = a + bi, or
    (a, b, c, d) for pow with the exponent c + di."""
    before = earlier = None
    for prec in FORMULA_PRECISIONS:
        with mp.workprec(prec):
            now = evaluate(Exact, fn, x)
        if all(_settled(n, b) for n, b in zip(now, before or (None, None))):
            return now[0].v, now[1].v, True
        earlier, before = before, now
    # Still moving at the highest precision: an infinity or NaN that stayed so
    # is kept; a part that is zero there, or so small that it rounds to a zero
    # double, or that keeps shrinking with the precision, is a cancellation to
    # zero; anything else is kept and flagged.
    parts = []
    converged = True
    for n, e in zip(now, earlier or (None, None)):
        same_kind = e is not None and not mpmath.isfinite(n.v) and (
            (mpmath.isnan(n.v) and mpmath.isnan(e.v)) or n.v == e.v)
        if _settled(n, e) or same_kind:
            parts.append(n.v)
        elif to_double(n.v) == 0 or (e is not None and e.v != 0
                                     and abs(n.v) < abs(e.v) * mpf(2) ** -60):
            parts.append(mpf(0))
        else:
            parts.append(n.v)
            converged = False
    return parts[0], parts[1], converged


# The true functions, on mpmath complex values.

def _log10(z):
    return mpmath.log(z) / mpmath.log(10)


TRUE = {
    "log": mpmath.log, "log10": _log10, "exp": mpmath.exp, "sqrt": mpmath.sqrt,
    "sin": mpmath.sin, "cos": mpmath.cos, "tan": mpmath.tan,
    "asin": mpmath.asin, "acos": mpmath.acos, "atan": mpmath.atan,
    "sinh": mpmath.sinh, "cosh": mpmath.cosh, "tanh": mpmath.tanh,
    "asinh": mpmath.asinh, "acosh": mpmath.acosh, "atanh": mpmath.atanh,
    "gamma": mpmath.gamma, "proj": lambda z: z,
    "abs": lambda z: mpc(abs(z), 0), "arg": lambda z: mpc(mpmath.arg(z), 0),
}

# Functions with a branch cut on an axis: there the sign of a zero part picks
# the side, and the value on the other side is computed too.
CUT_FUNCTIONS = {"log", "log10", "sqrt", "pow", "asin", "acos", "atan",
                 "asinh", "acosh", "atanh", "arg"}


def _true_at(fn, z, x):
    if fn == "pow":
        w = mpf(x[2]) if x[3] == 0 else mpc(x[2], x[3])
        return mpc(mpmath.power(z, w))
    return mpc(TRUE[fn](z))


def _depth(x):
    """The largest binary exponent, either way, of the input's nonzero parts.
    mpmath's inverse functions work relative to 1 (1 + iz, 1 - z*z): a part
    of 1e-300 survives only at a precision beyond 1000 bits."""
    exps = [abs(math.frexp(v)[1]) for v in x if v != 0 and math.isfinite(v)]
    return max(exps, default=0)


def _true_plain(fn, x):
    """At a point with no zero part: mpmath at 256 bits plus twice the input's
    exponent range, checked at twice that (and more where the two disagree)."""
    before = None
    base = 256 + 2 * _depth(x)
    for prec in (base, 2 * base, 4 * base):
        with mp.workprec(prec):
            now = _true_at(fn, mpc(x[0], x[1]), x)
        if before is not None and all(
                abs(n - b) <= abs(n) * mpf(2) ** -80
                for n, b in ((now.real, before.real), (now.imag, before.imag))):
            return now.real, now.imag, True
        before = now
    return now.real, now.imag, False


# The offsets off an axis, relative to the input's size: 2^-150 and 2^-300.
OFFSET_BITS = 150


def _offset_parts(x, flip):
    """The input moved off its zero parts, at two offset sizes: (z1, z2). When
    both parts are zero the imaginary offset is the square of the real one,
    so that the point lies beside the real axis: atan2(+0, -0) is pi."""
    a, b = x[0], x[1]
    scale = max(abs(a), abs(b)) or 1.0
    points = []
    for k in (1, 2):
        eta = mpf(scale) * mpf(2) ** (-OFFSET_BITS * k)
        offsets = (eta, eta * eta if a == 0 and b == 0 else eta)
        parts = []
        for v, offset in zip((a, b), offsets):
            if v == 0:
                negative = (math.copysign(1.0, v) < 0) != flip
                parts.append(-offset if negative else offset)
            else:
                parts.append(mpf(v))
        points.append(mpc(parts[0], parts[1]))
    return points


def _true_offset(fn, x, flip):
    # The smaller offset lies 2 * OFFSET_BITS below the input's size (twice
    # that for a zero input), which itself may lie far from 1: the precision
    # covers both, with a margin.
    with mp.workprec(4 * OFFSET_BITS + 2 * _depth(x) + 300):
        z1, z2 = _offset_parts(x, flip)
        v1 = _true_at(fn, z1, x)
        v2 = _true_at(fn, z2, x)
    parts = []
    converged = True
    for p1, p2 in ((v1.real, v2.real), (v1.imag, v2.imag)):
        if p2 == 0 or abs(p2) < abs(p1) * mpf(2) ** -40:
            parts.append(mpf(0))  # shrinks with the offset: a zero
        else:
            # Near a branch point a part moves with the square root of the
            # offset: 2^-75 relative at the first offset, still far below
            # the last bit of a double.
            converged = converged and abs(p1 - p2) <= abs(p2) * mpf(2) ** -60
            parts.append(p2)
    return parts[0], parts[1], converged


def _true_operation(fn, x):
    """The product or quotient of two complex doubles: the product exactly,
    the quotient of the exact numerators and divisor to 300 bits."""
    a, b, c, d = (mpf(v) for v in x)
    e = dict(exact=True)
    if fn == "mul":
        return (mpmath.fsub(mpmath.fmul(a, c, **e), mpmath.fmul(b, d, **e), **e),
                mpmath.fadd(mpmath.fmul(a, d, **e), mpmath.fmul(b, c, **e), **e), True)
    den = mpmath.fadd(mpmath.fmul(c, c, **e), mpmath.fmul(d, d, **e), **e)
    re = mpmath.fadd(mpmath.fmul(a, c, **e), mpmath.fmul(b, d, **e), **e)
    im = mpmath.fsub(mpmath.fmul(b, c, **e), mpmath.fmul(a, d, **e), **e)
    return mpmath.fdiv(re, den, prec=300), mpmath.fdiv(im, den, prec=300), True


def true_value(fn, x, other_side=False):
    """The true value of fn at the double input x, as (re, im, converged).
    A zero part of z = x[0] + x[1]i names the side of an axis; other_side
    takes the value from the opposite side (for pow, of the base)."""
    if fn in ("mul", "div"):
        return _true_operation(fn, x)
    if fn == "polar":
        with mp.workprec(256):
            r, t = mpf(x[0]), mpf(x[1])
            return r * mpmath.cos(t), r * mpmath.sin(t), True
    if fn == "proj":
        return mpf(x[0]), mpf(x[1]), True
    if fn in CUT_FUNCTIONS and (x[0] == 0 or x[1] == 0):
        return _true_offset(fn, x, other_side)
    # Elsewhere the function is analytic: the sign of a zero cannot matter.
    return _true_plain(fn, x)
