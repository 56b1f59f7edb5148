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


def _libm(name, arity):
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


_pow = _libm("pow", 2)


def _d_pow(x, y):
    r = _pow(x, y)
    if _all_finite(x, y) and x != 0 and abs(x) != 1 and y != 0 and (
            math.isinf(r) or (r != 0 and abs(r) < TINY_NORMAL) or r == 0):
        MET.add("range")
    return r


def _overflowing(name):
    f = _libm(name, 1)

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
    sin, cos, tan = (staticmethod(_libm(n, 1)) for n in ("sin", "cos", "tan"))
    sinh, cosh = staticmethod(_overflowing("sinh")), staticmethod(_overflowing("cosh"))
    tanh = staticmethod(_libm("tanh", 1))
    exp = staticmethod(_overflowing("exp"))
    log, sqrt, floor = (staticmethod(_libm(n, 1)) for n in ("log", "sqrt", "floor"))
    atan2, pow = staticmethod(_libm("atan2", 2)), staticmethod(_d_pow)
    isinf = staticmethod(math.isinf)
    inf = math.inf

    @staticmethod
    def mark(name, holds):
        """The library evaluates carefully in the region name where holds()."""
        if holds():
            MET.add(name)


Exact.mark = staticmethod(lambda name, holds: None)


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

def _near_unit_circle(A, z):
    """|z|^2 within 2^-9 of 1, |z|^2 in doubles as the library forms it."""
    a, b = (float(A.val(v)) for v in z)
    return abs((a * a + b * b) - 1) < 2.0 ** -9


def F_log(A, z):
    """Every formula's logarithm: near the unit circle the library takes log|z|
    as log1p(|z|^2 - 1)/2 with |z|^2 - 1 exact."""
    a, b = z
    A.mark("log: near the unit circle", lambda: _near_unit_circle(A, z))
    r = A.sqrt(A.add(A.mul(a, a), A.mul(b, b)))
    return (A.log(r), A.atan2(b, a))


def F_log10(A, z):
    return cdiv(A, F_log(A, z), F_log(A, k(A, 10.0)))


def F_exp(A, z):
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


def F_pow(A, z, w):
    a, b = z
    c, d = w
    v = A.val
    if v(d) != 0:  # NaN too
        return F_exp(A, cmul(A, w, F_log(A, z)))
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
    A.mark("pow: near the unit circle", lambda: abs(v(c)) >= 2.0 ** 9 and _near_unit_circle(A, z))
    A.mark("pow: phase near a quarter turn", lambda: _phase_cancels(A, z, v(c), v(theta) * v(c)))
    r = A.pow(A.sqrt(A.add(A.mul(a, a), A.mul(b, b))), c)
    phi = A.mul(theta, c)
    return (A.mul(A.cos(phi), r), A.mul(A.sin(phi), r))


def _phase_cancels(A, z, c, phi):
    """The library's test: c theta within 2^-9 of itself of a nonzero multiple
    of pi/2 (a part of the power cancels there), z not zero and its squared
    modulus finite, and not a diagonal with an even c (the part exactly 0)."""
    a, b = (float(A.val(p)) for p in z)
    s = a * a + b * b
    if not (math.isfinite(s) and s != 0 and abs(phi) < 2.0 ** 50):
        return False
    k = float(round(phi * 0.63661977236758134))
    if not abs(phi - k * 1.5707963267948966) < 2.0 ** -9 * abs(phi):
        return False
    return not (abs(a) == abs(b) and math.fmod(c, 2.0) == 0)


def F_sqrt(A, z):
    return F_pow(A, z, k(A, 0.5))


def F_sin(A, z):
    x, y = z
    return (A.mul(A.sin(x), A.cosh(y)), A.mul(A.cos(x), A.sinh(y)))


def F_cos(A, z):
    x, y = z
    return (A.mul(A.cos(x), A.cosh(y)), A.neg(A.mul(A.sin(x), A.sinh(y))))


def F_tan(A, z):
    if A.val(z[1]) == 0:
        return (A.tan(z[0]), A.of(0.0))
    return cdiv(A, F_sin(A, z), F_cos(A, z))


def _exp_negated(A, z):
    return F_exp(A, cmul(A, k(A, -1.0), z))


def _small_real_part(A, z):
    x = A.val(z[0])
    return abs(x) < 2.0 ** -9 and x != 0


def F_sinh(A, z, careful=True):
    if careful:
        A.mark("sinh: small Re z", lambda: _small_real_part(A, z))
    return cdiv(A, csub(A, F_exp(A, z), _exp_negated(A, z)), k(A, 2.0))


def F_cosh(A, z):
    A.mark("cosh: small Re z", lambda: _small_real_part(A, z) and A.val(z[1]) != 0)
    return cdiv(A, cadd(A, F_exp(A, z), _exp_negated(A, z)), k(A, 2.0))


def F_tanh(A, z):
    if A.val(z[1]) == 0:
        return (A.tanh(z[0]), A.of(0.0))
    return cdiv(A, F_sinh(A, z), F_cosh(A, z))


# The guarded regions of the inverse functions, as the library tests them.

def _near_zero(A, w, bound):
    a, b = A.val(w[0]), A.val(w[1])
    return abs(a) < bound and abs(b) < bound and (a != 0 or b != 0)


def _small(A, z):
    return _near_zero(A, z, 2.0 ** -8)


def _cancels(A, total, term):
    big = abs(A.val(term[0])) + abs(A.val(term[1]))
    return math.isfinite(big) and (abs(A.val(total[0])) + abs(A.val(total[1]))) * 2.0 ** 12 < big


def F_asin(A, z, bound=2.0 ** -20, name="asin"):
    one, zero = A.of(1.0), A.of(0.0)
    t = cmul(A, z, z)
    w = (A.sub(one, t[0]), A.sub(zero, t[1]))
    A.mark(name + ": near a branch point", lambda: _near_zero(A, w, bound))
    s = F_pow(A, w, k(A, 0.5))
    u = cmul(A, (zero, one), z)
    a = cadd(A, u, s)
    A.mark(name + ": cancelling half-plane", lambda: _cancels(A, a, u))
    A.mark(name + ": small z", lambda: _small(A, z))
    return cmul(A, (zero, A.of(-1.0)), F_log(A, a))


def F_acos(A, z):
    """The script's arccosine: (1.5707963267948966 - a.re, 0 - a.im), a = asin z,
    with the careful step of 1 - z^2 from 2^-12 on near z = 1."""
    bound = 2.0 ** -12 if A.val(z[0]) > 0 else 2.0 ** -20
    a = F_asin(A, z, bound, "acos")
    return (A.sub(A.of(1.5707963267948966), a[0]), A.sub(A.of(0.0), a[1]))


def F_atan(A, z):
    one, zero = A.of(1.0), A.of(0.0)
    u = cmul(A, (zero, one), z)
    A.mark("atan: large Im z", lambda: abs(A.val(u[0])) >= 2.0 ** 53 and A.val(u[1]) != 0)
    A.mark("atan: small z", lambda: _small(A, z))
    q = cdiv(A, (A.sub(one, u[0]), A.sub(zero, u[1])), (A.add(u[0], one), A.add(u[1], zero)))
    return cmul(A, (zero, A.of(0.5)), F_log(A, q))


def F_asinh(A, z):
    t = cmul(A, z, z)
    w = (A.add(t[0], A.of(1.0)), A.add(t[1], A.of(0.0)))
    A.mark("asinh: near a branch point", lambda: _near_zero(A, w, 2.0 ** -20))
    s = F_pow(A, w, k(A, 0.5))
    a = cadd(A, z, s)
    A.mark("asinh: cancelling half-plane", lambda: _cancels(A, a, z))
    A.mark("asinh: small z", lambda: _small(A, z))
    return F_log(A, a)


def F_acosh(A, z):
    x, y = z
    one, zero = A.of(1.0), A.of(0.0)
    A.mark("acosh: near 1", lambda: _near_zero(A, (A.val(x) - 1, A.val(y)), 2.0 ** -18))
    p = F_pow(A, (A.sub(x, one), A.sub(y, zero)), k(A, 0.5))
    q = F_pow(A, (A.add(x, one), A.add(y, zero)), k(A, 0.5))
    return F_log(A, cadd(A, cmul(A, p, q), z))


def F_atanh(A, z):
    x, y = z
    one, zero = A.of(1.0), A.of(0.0)
    A.mark("atanh: large Re z", lambda: abs(A.val(x)) >= 2.0 ** 53 and A.val(y) != 0)
    A.mark("atanh: small z", lambda: _small(A, z))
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
    v = cdiv(A, k(A, 1.0), cmul(A, k(A, 810.0), F_pow(A, z, k(A, 6.0))))
    h = F_sinh(A, cdiv(A, k(A, 1.0), z), careful=False)
    r2 = F_pow(A, cadd(A, cmul(A, z, h), v), k(A, 0.5))
    r3 = F_pow(A, cmul(A, cdiv(A, z, k(A, E_D)), r2), z)
    r4 = F_pow(A, cdiv(A, k(A, TWO_PI_D), z), k(A, 0.5))
    return cmul(A, r3, r4)


def F_gamma(A, z):
    a, b = z
    if A.val(b) == 0 and A.val(A.floor(a)) == A.val(a):
        return _gamma_integral(A, a)
    if A.val(a) < 0.5:
        g = F_gamma(A, (A.sub(A.of(1.0), a), A.sub(A.of(0.0), b)))
        s = F_sin(A, cmul(A, k(A, PI_D), z))
        return cdiv(A, cdiv(A, k(A, PI_D), s), g)
    return _gamma_windschitl(A, z)


def F_abs(A, z):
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


def evaluate(A, fn, x):
    """The formula of fn in the arithmetic A at the double input x."""
    args = [A.of(v) for v in x]
    if fn == "pow":
        return F_pow(A, (args[0], args[1]), (args[2], args[3]))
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


def true_value(fn, x, other_side=False):
    """The true value of fn at the double input x, as (re, im, converged).
    A zero part of z = x[0] + x[1]i names the side of an axis; other_side
    takes the value from the opposite side (for pow, of the base)."""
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
