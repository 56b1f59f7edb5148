#!/usr/bin/python3
"""accuracy.py: the accuracy report of the cx_ functions, docs/accuracy.md and
one error map per function under docs/accuracy/; and a listing of the parts
that are plainly wrong, for whoever mends them.

    cmake --preset native && cmake --build --preset native --target accuracy_probe
    /usr/bin/python3 tools/accuracy/accuracy.py            # full run, a minute or two
    /usr/bin/python3 tools/accuracy/accuracy.py --quick --out /tmp/acc   # smoke run
    /usr/bin/python3 tools/accuracy/accuracy.py --quick --check --out DIR  # the ctest
    /usr/bin/python3 tools/accuracy/accuracy.py --wrong --only cx_tan,cx_tanh
    /usr/bin/python3 tools/accuracy/accuracy.py --wrong --probe build/x86/tools/accuracy/accuracy_probe
    /usr/bin/python3 tools/accuracy/accuracy.py --wrong --over 1024 --against formula --only pow
    /usr/bin/python3 tools/accuracy/accuracy.py --hold pow,gamma     # the 2^10 promise, a ctest

--jobs sets the worker processes (default: half the cores); --probe the
accuracy_probe to use (default: the native preset's; the x86 preset builds
one too, whose libm is glibc's i386 one). The identity check (below) rebuilds
results with this machine's C library, so it holds for the native probe.

--wrong lists, for the functions --only names (default: all), every part that
is plainly wrong on the full grids (with --quick, the quick sample) and on the
cmath cases: the call, the part, the result and the true value, the error in
ulps, the result before (the formula in doubles), the region of the plane
(PLANE_REGIONS) and the careful regions the formula passed (REGION_TESTS in
formulas.py), then a line to feed the probe; last, the counts by function and
region. --over ULPS lists the parts beyond ULPS instead (--over 1024: the
promise of each part's accuracy), and --against formula judges each part
against the exact value of the library's own formula rather than the true
value: the evaluation's error alone (cx_gamma, Windschitl's approximation,
judged in norm there: its parts near a zero crossing are far below the
approximation's own error). It writes no report and takes seconds a
function. --hold FUNCTIONS fails unless that listing, beyond 2^10 ulps of
the formula's exact value, is empty for the functions named. --check-parts
[FUNCTIONS] makes --check fail on every plainly wrong part too, of all
functions or of those named. --compare PROBE tells, per function, how many
results another build's probe gives otherwise than --probe's, and by how
many ulps at most (the x86 build's against the native one: its glibc i386
libm differs in last bits, and more where a step cancels; or an earlier
commit's, whose changed results it places in the careful regions and judges
against the formula's exact value).

Needs Debian's python3 with python3-mpmath and python3-matplotlib
(apt-get install python3-mpmath python3-matplotlib), and the accuracy_probe
program (tools/accuracy/probe.cpp), which evaluates this library and the C
library on the same double inputs.

For each function it builds a fixed grid of double inputs (the axes with
tiny and signed zero parts, the unit circle, the branch cuts and points, large
arguments, a seeded random spread, points aimed where a part goes wrong, and
inputs from bug reports) and measures, in units in the last place:
  (a) this library against the true value (mpmath at high precision),
  (b) the C library's counterpart against the true value,
  (c) this library against the exact value of its own formula (formulas.py),
  (d) the exact formula against the true value: the formula's own error.
Each part is also judged on its own against its true part: plainly wrong
beyond 2^32 ulps of it (part_errors says how zero and subnormal true parts
are judged). It also rebuilds every result from the formula in doubles
(formulas.py, with the C library's real functions): a result that differs is
not its formula's unless what that evaluation met explains it (an
intermediate out of range, the C library's exp, cosh or sinh overflowing, a
careful region). Then it runs the finite cases of CPython's cmath test file,
whose expected values are correctly rounded, and counts how many this
library meets. cx_mul and cx_div are the operators * and /.
"""
import argparse
import math
import multiprocessing
import os
import random
import statistics
import subprocess
import sys
import time
import zlib
from fractions import Fraction

import mpmath
from mpmath import mpf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import formulas  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CMATH_FILE = os.path.join(ROOT, "tools", "accuracy", "data", "cmath_testcases.txt")
DEFAULT_PROBE = os.path.join(ROOT, "build", "native", "tools", "accuracy", "accuracy_probe")

# The functions measured, in the order of the report: the name accuracy_probe
# knows, the library's name, the C library's counterpart.
FUNCTIONS = [
    ("log", "cx_log", "clog"), ("log10", "cx_log10", "clog10"),
    ("exp", "cx_exp", "cexp"), ("pow", "cx_pow", "cpow"), ("sqrt", "cx_sqrt", "csqrt"),
    ("sin", "cx_sin", "csin"), ("cos", "cx_cos", "ccos"), ("tan", "cx_tan", "ctan"),
    ("asin", "cx_asin", "casin"), ("acos", "acos (id 41)", "cacos"),
    ("atan", "cx_atan", "catan"),
    ("sinh", "cx_sinh", "csinh"), ("cosh", "cx_cosh", "ccosh"), ("tanh", "cx_tanh", "ctanh"),
    ("asinh", "cx_asinh", "casinh"), ("acosh", "cx_acosh", "cacosh"),
    ("atanh", "cx_atanh", "catanh"),
    ("proj", "cx_proj", "cproj"), ("gamma", "cx_gamma", "tgamma (real z only)"),
    ("abs", "cx_abs", "cabs"), ("arg", "cx_arg", "carg"), ("polar", "cx_polar", "(none)"),
    ("mul", "cx_mul (operator *)", "z * w"), ("div", "cx_div (operator /)", "z / w"),
]
LIBRARY_NAME = {f: name for f, name, _ in FUNCTIONS}
C_NAME = {f: c for f, _, c in FUNCTIONS}
REAL_VALUED = {"abs", "arg"}
NO_C_COUNTERPART = {"polar"}

# ---------------------------------------------------------------------------
# The grids. Every input is a double pair, built deterministically.

TINY = [5e-324, 1e-310, 2.2250738585072014e-308, 1e-300, 1e-200, 1e-100, 1e-30, 1e-16, 1e-8]
MEDIUM = [1e-4, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 1.0, 1.01, 1.1, 1.5, 2.0, 3.0, 5.0]
NEAR_ONE = [1 + s * 2.0 ** -k for k in (10, 26, 40, 52) for s in (-1, 1)] + [1 - 2.0 ** -53]
LARGE = [10.0, 30.0, 100.0, 300.0, 1e3, 1e4, 1e5, 1e6]
# Beyond about 1.34e154 the unscaled squares of the formulas overflow.
BEYOND = [1e10, 1e50, 1e150, 1e160, 1e200, 1e300]
OFF_AXIS = [1e-300, 1e-20, 1e-8]

# Branch points and other centres worth a close look, per function.
HALF_PI = math.pi / 2
CENTRES = {
    "log": [1, -1, 1j, -1j], "log10": [1, -1], "sqrt": [1, -1, 1j],
    "abs": [], "arg": [-1, 1], "proj": [],
    "asin": [1, -1], "acos": [1, -1], "atanh": [1, -1], "acosh": [1, -1],
    "atan": [1j, -1j], "asinh": [1j, -1j],
    "exp": [HALF_PI * 1j, math.pi * 1j], "sin": [math.pi, 2 * math.pi], "cos": [HALF_PI, math.pi],
    "tan": [HALF_PI, math.pi], "sinh": [math.pi * 1j], "cosh": [HALF_PI * 1j],
    "tanh": [HALF_PI * 1j, math.pi * 1j], "gamma": [0.5, 1, 2, -1, -2.5],
}
# Points exactly at a pole or singular point: the true value is infinite.
SINGULAR = {
    "log": {(0.0, 0.0)}, "log10": {(0.0, 0.0)}, "atan": {(0.0, 1.0), (0.0, -1.0)},
    "atanh": {(1.0, 0.0), (-1.0, 0.0)},
}

EXPONENTS = [(0.5, 0.0), (2.0, 0.0), (3.0, 0.0), (-1.0, 0.0), (-0.5, 0.0), (1.0 / 3, 0.0),
             (2.5, 0.0), (10.0, 0.0), (-2.5, 0.0), (0.1, 0.0), (1.5, 0.0),
             (0.0, 1.0), (0.5, 0.5), (2.0, -1.0), (-1.5, 0.25)]


def signed(values):
    return [s * v for v in values for s in (1.0, -1.0)]


def axes_points():
    """Both axes: signed zero and tiny parts beside every magnitude."""
    magnitudes = signed(TINY + MEDIUM + NEAR_ONE + LARGE)
    points = [(0.0, 0.0), (-0.0, 0.0), (0.0, -0.0), (-0.0, -0.0)]
    for m in magnitudes:
        for e in (0.0, -0.0) + tuple(signed(OFF_AXIS)):
            points.append((m, e))
            points.append((e, m))
    return points


def circle_points(n):
    points = []
    for i in range(n):
        t = 2 * math.pi * (i + 0.37) / n
        points.append((math.cos(t), math.sin(t)))
    for i in range(n // 4):
        t = 2 * math.pi * (i + 0.61) / (n // 4)
        for r in (1 - 2.0 ** -30, 1 + 2.0 ** -30, 1 - 2.0 ** -52, 1 + 2.0 ** -52):
            points.append((r * math.cos(t), r * math.sin(t)))
    return points


def around(centres):
    """Rings of shrinking radius about each centre, sixteen directions each."""
    points = []
    for c in centres:
        c = complex(c)
        for k in (1, 3, 6, 10, 20, 30, 40, 52):
            for j in range(16):
                t = 2 * math.pi * j / 16
                points.append((c.real + 2.0 ** -k * math.cos(t), c.imag + 2.0 ** -k * math.sin(t)))
    return points


def ring_points(radii, n):
    points = []
    for r in radii:
        for j in range(n):
            t = 2 * math.pi * (j + 0.5) / n
            points.append((r * math.cos(t), r * math.sin(t)))
    return points


def random_points(rng, n):
    """Half log-uniform in modulus (1e-3 to 1e3), half uniform in a box."""
    points = []
    for _ in range(n // 2):
        r = 10.0 ** rng.uniform(-3, 3)
        t = rng.uniform(-math.pi, math.pi)
        points.append((r * math.cos(t), r * math.sin(t)))
    for _ in range(n - n // 2):
        points.append((rng.uniform(-4, 4), rng.uniform(-4, 4)))
    return points


def exp_like_points(swap):
    """Large imaginary parts with bounded real parts (exp, sinh, cosh, tanh),
    or swapped for sin, cos and tan: the exponential's range bounds one part."""
    points = []
    for x in (-700.0, -100.0, -10.0, 0.5, 10.0, 100.0, 700.0):
        for y in signed(LARGE):
            points.append((y, x) if swap else (x, y))
    return points


def overflow_band(fn):
    """Arguments whose exponentials overflow inside the formula only."""
    if fn in ("sinh", "cosh"):
        return [(s * x, y) for x in (709.1, 709.5, 709.7, 709.78, 710.0, 710.4)
                for y in (0.5, 1.0, 2.0, 3.0) for s in (1, -1)]
    if fn in ("tanh", "tan"):
        band = [(s * x, y) for x in (300.0, 356.0, 400.0, 500.0, 709.5, 710.0, 800.0, 1e3, 1e6)
                for y in (0.5, 1.0, 2.0) for s in (1, -1)]
        return [(y, x) for x, y in band] if fn == "tan" else band
    return []


def gamma_points(rng):
    points = []
    for n in range(1, 31):
        points.append((float(n), 0.0))
    for n in range(160, 173):
        points.append((float(n), 0.0))
    for x in [i + 0.5 for i in range(-20, 40)] + [50.5, 100.5, 150.5, 169.5, 170.5, 171.5]:
        points.append((x, 0.0))
    for n in range(0, 21):
        for k in (1, 10, 20, 40, 52):
            points.append((-n + 2.0 ** -k, 0.0))
            points.append((-n - 2.0 ** -k, 0.0))
    for x in (0.5, 1.0, 1.5, 3.0, 10.0, 20.0, -0.5, -3.5, -10.5):
        for y in (0.01, 0.1, 0.5, 1.0, 3.0, 10.0, 30.0, 100.0, 300.0):
            points += [(x, y), (x, -y)]
    for _ in range(400):
        points.append((rng.uniform(0.5, 30), rng.uniform(-30, 30)))
    for _ in range(400):
        points.append((rng.uniform(-30, 0.5), rng.uniform(-10, 10)))
    return points


def polar_points(rng):
    radii = [0.0, -0.0, -1.0, -2.5] + TINY + MEDIUM + LARGE + BEYOND
    angles = [0.0, -0.0, 1e-300, 1e-20, -1e-8, 0.5, 1.0, -1.0, HALF_PI, -HALF_PI, math.pi,
              -math.pi, 2 * math.pi, 3.0, 100.0, 1e6, 1e22, 1e300]
    points = [(r, t) for r in radii for t in angles]
    for _ in range(600):
        points.append((10.0 ** rng.uniform(-3, 3), rng.uniform(-10, 10)))
    return points


def pow_points(rng):
    """Bases, each with every exponent of EXPONENTS: (a, b, c, d)."""
    bases = []
    for m in TINY[3::2] + MEDIUM[::2] + [1e3, 1e6]:
        for e in (0.0, -0.0):
            bases += [(-m, e), (m, e), (e, m), (e, -m)]
    bases += [(-m, s * 1e-20) for m in (0.5, 2.0, 8.0) for s in (1, -1)]
    bases += circle_points(24)[:24]
    bases += ring_points([1e3, 1e6], 8)
    bases += random_points(rng, 80)
    return [(a, b, c, d) for a, b in bases for c, d in EXPONENTS]


# Aimed points: where a part is plainly wrong or likely to be, whether the C
# library's exp, cosh or sinh of a part overflows while the value is an
# ordinary double, or a step under one part cancels. Each function's aim
# draws from its own seeded generator, so the other points stay as they are.
BIG = sys.float_info.max
LOG_BIG = math.log(BIG) - 0.01  # with room for the last roundings


def _sign(rng):
    return rng.choice((1.0, -1.0))


def _log_uniform(rng, lo, hi):
    """10^u for u uniform in lo .. hi."""
    return 10.0 ** rng.uniform(lo, hi)


def past_overflow_points(fn, rng):
    """Where the C library's exp, cosh or sinh of a part overflows but every
    part of the value stays below the largest double."""
    points = []
    if fn in ("tanh", "tan"):  # tanh is ±1 + a tiny imaginary part
        for k in range(48):
            x = rng.uniform(709.8, 760) if k % 3 == 0 else _log_uniform(rng, 2.852, 300)
            p = (_sign(rng) * x, rng.uniform(-3.2, 3.2))
            points.append(p[::-1] if fn == "tan" else p)
    elif fn in ("exp", "sinh", "cosh"):  # e^|x| overflows, cos y or sin y brings it back
        while len(points) < 48:
            x, y = rng.uniform(709.79, 710.47), rng.uniform(-math.pi, math.pi)
            size = x + math.log(max(abs(math.cos(y)), abs(math.sin(y))))
            if size - (0 if fn == "exp" else math.log(2)) < LOG_BIG:
                points.append((x if fn == "exp" else _sign(rng) * x, y))
    elif fn in ("sin", "cos"):  # cosh y overflows just past 710.48, Re z near ±π/4
        while len(points) < 48:
            x = _sign(rng) * (math.pi / 4 + rng.uniform(-0.4, 0.4)) + rng.choice((0, math.pi))
            y = _sign(rng) * rng.uniform(710.48, 710.83)
            if abs(y) - math.log(2) + math.log(max(abs(math.sin(x)), abs(math.cos(x)))) < LOG_BIG:
                points.append((x, y))
    elif fn == "gamma":
        # The reflection's sin(πz) overflows from |Im z| = 226 while Γ is 1e-100 .. 1e-300.
        for _ in range(48):
            points.append((rng.uniform(-6, 0.5), _sign(rng) * rng.uniform(227, 440)))
        # Left of -95 Γ is 1e-150 .. 1e-308, real arguments included.
        for n in range(95, 172, 4):
            points.append((-n - 0.5, 0.0))
        for _ in range(36):
            points.append((rng.uniform(-178, -95), rng.choice((0.0, 0.5, -1.0, 3.0, -7.5))))
    elif fn == "pow":  # near the unit circle to a large real power
        bases = [(1.0, 2.0 ** -k) for k in (20, 23, 26, 30)] + [(0.6, 0.8), (-0.8, 0.6)]
        for _ in range(6):
            t = rng.uniform(-math.pi, math.pi)
            bases.append((math.cos(t), math.sin(t)))
        bases += [(1 - 2.0 ** -40, 2.0 ** -25), (-(1 + 2.0 ** -45), -(2.0 ** -22))]
        exponents = [2.0 ** 20, 1e7 + 0.5, 2.0 ** 30, 1e12, 1e15, 2.0 ** 53 + 2, 2.0 ** 61,
                     -1e15, -(2.0 ** 40)]
        points = [(a, b, c, 0.0) for a, b in bases for c in exponents]
    return points


def cancelling_points(fn, rng):
    """Where a step under one part cancels, and the part is small beside the
    other: the tangents' real part once the growing part passes about 10,
    the logarithms near the unit circle, the inverse functions just off an
    axis and at large |z|, the square root and powers next to the negative
    real axis."""
    points = []
    if fn in ("tan", "tanh"):
        for k in range(120):
            grow = _sign(rng) * _log_uniform(rng, 1, math.log10(710))
            other = rng.uniform(-math.pi, math.pi) if k % 3 else _sign(rng) * _log_uniform(rng, -8, 3)
            points.append((other, grow) if fn == "tan" else (grow, other))
        for _ in range(80):  # either side of 2.75, where the careful small part starts
            grow, other = _sign(rng) * rng.uniform(2.5, 4), rng.uniform(-4, 4)
            points.append((other, grow) if fn == "tan" else (grow, other))
    elif fn in ("log", "log10"):
        for k in range(120):
            t = rng.uniform(-math.pi, math.pi)
            r = 1 + rng.randint(-4, 4) * 2.0 ** -52 if k % 2 else 1.0
            points.append((r * math.cos(t), r * math.sin(t)))
        for _ in range(24):  # next to 1 and -1, a tiny imaginary part
            points.append((rng.choice((1.0, 1 - 2.0 ** -52, -1.0, -(1 + 2.0 ** -52))),
                           _sign(rng) * _log_uniform(rng, -150, -13)))
    elif fn in ("asin", "acos", "atan", "asinh", "acosh", "atanh"):
        for k in range(160):  # the other part below 2^-30 of one
            big = _sign(rng) * _log_uniform(rng, -3, 3)
            small = _sign(rng) * abs(big) * 10.0 ** -rng.uniform(9, 300)
            if abs(small) < 1e-306:
                small = _sign(rng) * 1e-306
            points.append((big, small) if k % 2 else (small, big))
        for _ in range(20):  # near zero, the parts far apart in size
            points.append((_sign(rng) * _log_uniform(rng, -300, -20),
                           _sign(rng) * _log_uniform(rng, -300, -20)))
        if fn == "acos":  # a small real part: near z = 1, and the wedge around the ray z > 1
            for _ in range(40):
                r, t = _log_uniform(rng, -16, -2), rng.uniform(-math.pi, math.pi)
                points.append((1 + r * math.cos(t), r * math.sin(t)))
            for _ in range(80):
                x = _log_uniform(rng, 0, 1)
                points.append((x, _sign(rng) * x * 10.0 ** -rng.uniform(0.8, 3)))
        if fn in ("atan", "atanh"):  # large |z|: the small part is about 1/z's
            for _ in range(80):
                r, t = _log_uniform(rng, 8, 305), rng.uniform(-math.pi, math.pi)
                points.append((r * math.cos(t), r * math.sin(t)))
    elif fn in ("sqrt", "pow"):  # next to the negative real axis
        exponents = [(0.5, 0.0)] if fn == "sqrt" else [(0.5, 0.0), (1.5, 0.0), (-0.5, 0.0),
                                                      (1.0 / 3, 0.0), (2.5, 0.0)]
        for _ in range(80):
            big = _log_uniform(rng, -300, 300)
            small = max(big * 10.0 ** -rng.uniform(8, 300), 1e-306)
            for c, d in exponents[:1] if fn == "sqrt" else [rng.choice(exponents)]:
                points.append((-big, _sign(rng) * small, c, d))
        if fn == "sqrt":
            points = [p[:2] for p in points]
    return points


def cancelling_im(fn, a, b, c, which):
    """The imaginary part d of w = c + di for which a part of z w ("mul") or
    of the numerator of z / w ("div"), z = a + bi, is zero: the real part
    (which 0; mul ac − bd, div ac + bd) or the imaginary one (which 1; mul
    ad + bc, div bc − ad)."""
    if fn == "mul":
        return a * c / b if which == 0 else -b * c / a
    return -a * c / b if which == 0 else b * c / a


def operator_points(fn, rng):
    """Operands of cx_mul and cx_div: the axes and magnitudes of the unary
    grids paired at random, a box, operands whose products cancel in a part
    (a·c ≈ b·d), products and quotients below the normal range, and parts
    beyond 2^±500 where the library carries the operation wide."""
    values = [0.0, -0.0] + signed(TINY + MEDIUM + NEAR_ONE + LARGE + BEYOND)
    points = [tuple(rng.choice(values) for _ in range(4)) for _ in range(600)]
    points += [tuple(rng.uniform(-4, 4) for _ in range(4)) for _ in range(300)]
    for k in range(200):
        a, b, c = (_sign(rng) * _log_uniform(rng, -3, 3) for _ in range(3))
        eta = 0.0 if k % 5 == 0 else _sign(rng) * 2.0 ** -rng.uniform(20, 60)
        d = cancelling_im(fn, a, b, c, k % 2)
        p = (a, b, c, d * (1 + eta))
        scale = rng.choice((0, 0, 400, -400))
        points.append(tuple(math.ldexp(v, scale) for v in p[:2]) + p[2:])
    for _ in range(150):  # a part of the result below 2^-1022, about 2^t
        t = rng.randint(-1074, -1023)
        m = [rng.uniform(1, 2) * _sign(rng) for _ in range(4)]
        if fn == "mul":  # 2^e1 times 2^(t - e1), one operand beyond 2^-500
            e1 = rng.randint(-600, -450)
            p = (math.ldexp(m[0], e1), rng.choice((0.0, math.ldexp(m[1], e1 - rng.randint(0, 8)))),
                 math.ldexp(m[2], t - e1), rng.choice((0.0, math.ldexp(m[3], t - e1))))
        else:  # 2^(t + e) over 2^e
            e = rng.randint(0, 60)
            p = (math.ldexp(m[0], t + e), rng.choice((0.0, math.ldexp(m[1], t + e))),
                 math.ldexp(m[2], e), rng.choice((0.0, math.ldexp(m[3], e - rng.randint(0, 8)))))
        points.append(p)
    if fn == "mul":  # real operands with a subnormal product: one rounding, or two?
        for _ in range(1000):
            e1 = rng.randint(-600, -450)
            points.append((_sign(rng) * math.ldexp(rng.uniform(1, 2), e1), 0.0,
                           _sign(rng) * math.ldexp(rng.uniform(1, 2), rng.randint(-1074, -1023) - e1),
                           0.0))
    for _ in range(150):  # parts beyond 2^±500
        points.append(tuple(_sign(rng) * math.ldexp(rng.uniform(1, 2),
                                                    rng.choice((1, -1)) * rng.randint(480, 1020))
                            for _ in range(4)))
    points += [(1e200, 1e200, 1e200, 1e200), (1e-200, 1e-200, 1e-200, 1e-200),
               (1e300, -1e300, 1e-300, 1e-300)]
    return points + switch_points(fn)


def switch_points(fn):
    """Operands of cx_mul and cx_div whose part sums its two products to
    2^-13 .. 2^-7 of the first, on both sides of the switch where that part
    is taken from the exact products instead (its plain error grows with
    the ratio of the terms to the sum), a fifth of them carried wide. A
    generator of their own, so that the other points stay as they were."""
    rng = random.Random(zlib.crc32(("switch " + fn).encode()))
    points = []
    for k in range(400):
        a, b, c = (_sign(rng) * _log_uniform(rng, -3, 3) for _ in range(3))
        eta = _sign(rng) * 2.0 ** -rng.uniform(7, 13)
        d = cancelling_im(fn, a, b, c, k % 2)
        scale = 0 if k % 5 else rng.choice((600, -600))
        points.append((math.ldexp(a, scale), math.ldexp(b, scale), c, d * (1 + eta)))
    return points


# Inputs named in bug reports, kept as fixed points: each where a part was
# plainly wrong, or (cx_cosh(800 + 0i), cx_sinh(±800 + 1i)) where the exact
# value itself overflows and the point stays out.
FIXED_POINTS = {
    "tanh": [(-737.6086, 0.3734), (34.93, -103.43), (-3.6807328770451875, -1.9924262438007512)],
    "tan": [(-0.2587, 756.1978), (0.7, 20.0), (-0.5253662469894689, 3.422322972909431)],
    "acos": [(5.977084626109782, 0.031216641221516794), (6.43484877270392, 0.02356837596312474),
             (6.812442793009104, 0.41234997603242685)],
    "sinh": [(710.2150, -2.8952), (800.0, 1.0), (-800.0, 1.0)],
    "cosh": [(800.0, 0.0), (800.0, -0.0)],
    "sin": [(0.8690, -710.6456)],
    "gamma": [(-3.8722, 306.0946), (-100.5, 0.0), (-100.5, 0.5), (-169.5, 0.0)],
    "pow": [(1.0, 2.0 ** -30, 2.0 ** 61, 0.0), (0.6, 0.8, 1e15, 0.0)],
    "mul": [(float.fromhex("0x1.38992fd092b1ep-523"), 0.0,
             float.fromhex("0x1.64bd592ed625ep-500"), 0.0)],
    "atan": [(-4.880e240, -4.866e240)],
    "atanh": [(1e300, 1.0)],
    "log": [(0.6, 0.8)],
    "log10": [(1.0, 7.7e-19)],
    "sqrt": [(-1.904e295, 1.733e271)],
    "asin": [(0.6031, -2.510e-280)],
    "acosh": [(1.275e-235, -2.711e-296)],
}


def aimed_points(fn):
    rng = random.Random(zlib.crc32(("aimed " + fn).encode()))
    return past_overflow_points(fn, rng) + cancelling_points(fn, rng) + careful_points(fn)


def _log_of(a, b):
    """log z in doubles, for aiming exponents."""
    return complex(math.log(math.hypot(a, b)), math.atan2(b, a))


def complex_exponent_points(rng):
    """Complex exponents of every size up to 2^53 whose power is a double:
    w = (rho + i sigma) / log z, so that Re(w log z) is about rho (the result
    of modulus e^rho) and Im(w log z) about sigma, of every size; sigma on a
    multiple of pi/2, so that a part of the result is near zero (a few units
    of 2^-53 of the other from |sigma| = 1 on, at random distances beyond
    about 2^40); and purely imaginary exponents of real bases aimed at a
    quarter turn, as 2^(6.79854i)."""
    bases = [(2.0, 0.0), (0.5, 0.0), (10.0, 0.0), (2.718281828459045, 0.0), (1e-5, 0.0), (1e5, 0.0),
             (1e100, 0.0), (1e-250, 0.0), (-2.0, 0.0), (-2.0, -0.0), (3.0, 4.0), (0.6, 0.8),
             (1.0, 1e-10), (0.0, 2.0), (-1e3, 1e-3), (1 + 2.0 ** -30, 0.0), (-0.3, -0.7),
             (1e-200, 1e-200), (1e200, -1e180)]
    for _ in range(8):
        r, t = _log_uniform(rng, -3, 3), rng.uniform(-math.pi, math.pi)
        bases.append((r * math.cos(t), r * math.sin(t)))
    points = []
    for a, b in bases:
        log_z = _log_of(a, b)
        for k in (0, 1, 3, 6, 8, 10, 13, 16, 20, 26, 30, 36, 40, 45, 50, 53):
            for _ in range(2):
                rho = rng.uniform(-5, 5)
                sigma = _sign(rng) * 2.0 ** k * rng.uniform(1, 2)
                quarter = _sign(rng) * round(2.0 ** k * rng.uniform(1, 2) / (math.pi / 2)) * math.pi / 2
                for im in (sigma, quarter):
                    w = complex(rho, im) / log_z
                    if w.imag != 0 and abs(w) <= 2.0 ** 53:
                        points.append((a, b, w.real, w.imag))
    for a in (2.0, 0.5, 3.0, 10.0, 1e10, 1.5, 1e-3):
        for n in (1, 3, 5, 7, 11, 101, 1001, 10001, 2 ** 20 + 1, 2 ** 30 + 3, 2 ** 40 + 1):
            d = n * math.pi / 2 / math.log(a)
            points.append((a, 0.0, 0.0, d))
            points.append((a, 0.0, rng.uniform(-3, 3) / math.log(a), -d))
    return points


def careful_points(fn):
    """Where a careful step of the complex power or of Gamma is taken: for
    cx_pow complex exponents of every size and results near a zero part, for
    cx_gamma the neighbourhoods of the poles and large |z|."""
    rng = random.Random(zlib.crc32(("careful " + fn).encode()))
    if fn == "pow":
        return complex_exponent_points(rng)
    if fn == "gamma":
        return gamma_pole_points(rng) + gamma_large_points(rng)
    return []


def gamma_pole_points(rng):
    """Within 1e-3, 1e-6, 1e-12 and 1e-20 of the poles 0, -1, ..., -40 and a
    few far ones, in eight directions, on the real axis where the offset is a
    double's distance from the integer, and at the doubles next to each."""
    points = []
    poles = list(range(0, 41)) + [60, 75, 94, 95, 100, 150, 170, 171, 250, 1000, 12345, 100000, 800000]
    for n in poles:
        for delta in (1e-3, 1e-6, 1e-12, 1e-20):
            for j in range(8):
                t = 2 * math.pi * (j + rng.uniform(0, 1)) / 8
                points.append((-n + delta * math.cos(t), delta * math.sin(t)))
            for s in (1, -1):
                if -n + s * delta != -n:
                    points.append((-n + s * delta, 0.0))
        points.append((math.nextafter(-float(n), 0.0), 0.0))
        points.append((math.nextafter(-float(n), -math.inf), 0.0))
    points += [(-1 + 2.0 ** -53, 0.0), (-3.0, 1e-20), (-1.0, 2.0 ** -40)]
    return points


def gamma_large_points(rng):
    """Large |z| up to 2^53 in every direction where Gamma is a double: on a
    ring of radius R the angles where log|Gamma|, about Re((z - 1/2) log z -
    z), lies within the double range, found by bisection; the real axis up to
    171.6; the left half-plane and the imaginary direction up to where Gamma
    underflows."""
    def log_size(r, t):
        z = complex(r * math.cos(t), r * math.sin(t))
        return ((z - 0.5) * complex(math.log(r), t) - z).real
    points = []
    radii = [20.0, 21.0, 25.0, 30.0, 40.0, 64.0, 100.0, 300.0, 1e3, 1e4, 1e5, 1e6, 1e8, 1e10, 1e12,
             1.4337779417340613e13, 1e15, 2.0 ** 52, 2.0 ** 53]
    for r in radii:
        for target in (-650.0, -300.0, -30.0, 0.0, 30.0, 300.0, 650.0):
            target += rng.uniform(-20, 20)
            for side in (1, -1):
                lo, hi = 0.0, math.pi / 2  # log_size falls from the real axis to the imaginary one
                if not log_size(r, lo) > target > log_size(r, hi):
                    continue
                for _ in range(200):
                    mid = 0.5 * (lo + hi)
                    if log_size(r, mid) > target:
                        lo = mid
                    else:
                        hi = mid
                points.append((r * math.cos(side * lo), r * math.sin(side * lo)))
    for _ in range(60):  # the right half-plane, |z| 20 .. 500
        r, t = _log_uniform(rng, math.log10(20), math.log10(500)), rng.uniform(-1.5, 1.5)
        if log_size(r, abs(t)) > -740:
            points.append((r * math.cos(t), r * math.sin(t)))
    for _ in range(40):  # the real axis and just off it
        x = rng.uniform(20, 171.6)
        points += [(x, 0.0), (x, _sign(rng) * _log_uniform(rng, -10, 0))]
    for _ in range(60):  # the left half-plane, |z| from 20
        points.append((-rng.uniform(19, 180), _sign(rng) * _log_uniform(rng, -6, 1.5)))
    for _ in range(40):  # large |Im z|, small Re z
        points.append((rng.uniform(-30, 30), _sign(rng) * rng.uniform(20, 470)))
    for _ in range(300):  # both sides of |z| = 20 and |1 - z| = 20, where the careful form starts
        r, t = rng.uniform(17, 23), rng.uniform(-math.pi, math.pi)
        points.append((r * math.cos(t), r * math.sin(t)))
        points.append((1 - r * math.cos(t), r * math.sin(t)))
    for _ in range(300):  # both sides of |Re z| = 2^8 |z - n|, near the poles
        n = rng.randint(1, 19)
        rho, t = n / 256 * rng.uniform(0.8, 1.25), rng.uniform(-math.pi, math.pi)
        points.append((-n + rho * math.cos(t), rho * math.sin(t)))
    points += [(7.434296739221605e11, 1.4337779417340613e13), (100.0, 500.0)]
    return points


def grid(fn, quick):
    """The fixed inputs of one function; quick keeps a seeded sample of them."""
    rng = random.Random(zlib.crc32(fn.encode()))
    if fn in ("mul", "div"):
        points = operator_points(fn, rng)
    elif fn == "pow":
        points = pow_points(rng)
    elif fn == "polar":
        points = polar_points(rng)
    elif fn == "gamma":
        points = gamma_points(rng) + axes_points() + circle_points(64) + around(CENTRES["gamma"])
    else:
        points = axes_points() + circle_points(256) + around(CENTRES.get(fn, []))
        if fn in ("exp", "sinh", "cosh", "tanh"):
            points += exp_like_points(swap=False)
        elif fn in ("sin", "cos", "tan"):
            points += exp_like_points(swap=True)
        else:
            points += ring_points(LARGE, 32) + ring_points(BEYOND, 16)
        points += overflow_band(fn) + random_points(rng, 1200)
    fixed = [tuple(float(v) for v in p) for p in FIXED_POINTS.get(fn, [])]
    points = fixed + [tuple(float(v) for v in p) for p in points + aimed_points(fn)]
    if len(points[0]) == 2:
        points = [p for p in points if p not in SINGULAR.get(fn, ())]
    if fn == "gamma":  # the poles
        points = [p for p in points if not (p[1] == 0 and p[0] <= 0 and p[0] == math.floor(p[0]))]
    # One copy of each input, bit for bit (the sign of a zero counts).
    seen, unique = set(), []
    for p in points:
        key = tuple(v.hex() for v in p)
        if key not in seen:
            seen.add(key)
            unique.append(p)
    if quick:  # the fixed points, and a seeded sample of the rest
        kept = [p for p in unique if p in fixed]
        rest = [p for p in unique if p not in fixed]
        unique = kept + random.Random(1).sample(rest, min(len(rest), 150))
    return unique


# The regions of the plane the report counts plainly wrong parts by: where
# the C library's exp, cosh or sinh overflows while the value does not, and
# where a step under one part cancels; the first that holds names a point.
_exp, _cosh = formulas.c_library("exp"), formulas.c_library("cosh")


def _modulus(x):
    return math.hypot(x[0], x[1])


def _off_axis(x, ratio):
    """Both parts nonzero, the smaller below ratio times the larger."""
    small, big = sorted((abs(x[0]), abs(x[1])))
    return small != 0 and small < ratio * big


def _near_pole(x):
    return x[0] < 0 and math.hypot(x[0] - round(x[0]), x[1]) < 1e-6


def _exact_operation(fn, x):
    """The exact parts of the product or quotient, with the products of
    parts that its two parts each sum: (parts, [(t1, t2), (t3, t4)])."""
    a, b, c, d = (Fraction(v) for v in x)
    if fn == "mul":
        terms = [(a * c, -b * d), (a * d, b * c)]
        return [s + t for s, t in terms], terms
    den = c * c + d * d
    terms = [(a * c, b * d), (b * c, -a * d)]
    return [(s + t) / den if den else Fraction(0) for s, t in terms], terms


def _subnormal_result(fn, x):
    parts, _ = _exact_operation(fn, x)
    return any(0 < abs(v) < Fraction(TINY_NORMAL) for v in parts)


def _cancelling(fn, x):
    _, terms = _exact_operation(fn, x)
    return any(s + t != 0 and abs(s + t) * 2 ** 20 < max(abs(s), abs(t)) for s, t in terms)


ALL_FUNCTIONS = None  # a region of every function
PLANE_REGIONS = [
    # The C library's real function overflows on a part of the argument.
    ({"exp"}, "e^Re z overflows", lambda x: math.isinf(_exp(x[0]))),
    ({"sinh", "cosh", "tanh"}, "e^|Re z| overflows", lambda x: math.isinf(_exp(abs(x[0])))),
    ({"sin", "cos", "tan"}, "cosh Im z overflows", lambda x: math.isinf(_cosh(x[1]))),
    ({"gamma"}, "Re z < 0.5, sin(πz) overflows",
     lambda x: x[0] < 0.5 and math.isinf(_cosh(math.pi * x[1]))),
    ({"gamma"}, "Re z < -95", lambda x: x[0] < -95),
    ({"gamma"}, "within 1e-6 of a pole", _near_pole),
    ({"pow"}, "|z| near 1, |w| ≥ 2^20",
     lambda x: abs(_modulus(x) - 1) < 2.0 ** -20 and math.hypot(x[2], x[3]) >= 2.0 ** 20),
    # A step under one part cancels.
    ({"tan"}, "|Im z| > 10", lambda x: abs(x[1]) > 10),
    ({"tanh"}, "|Re z| > 10", lambda x: abs(x[0]) > 10),
    ({"atan", "atanh"}, "|z| > 2^26", lambda x: _modulus(x) > 2.0 ** 26),
    ({"log", "log10"}, "||z| − 1| < 2^-20", lambda x: abs(_modulus(x) - 1) < 2.0 ** -20),
    ({"asin", "acos", "atan", "asinh", "acosh", "atanh"}, "just off an axis",
     lambda x: _off_axis(x, 2.0 ** -26)),
    ({"acosh"}, "|z| < 2^-26", lambda x: _modulus(x) < 2.0 ** -26),
    ({"sqrt", "pow"}, "next to the negative real axis",
     lambda x: x[0] < 0 and _off_axis(x, 2.0 ** -26)),
    ({"acos"}, "within 1e-3 of z = 1", lambda x: math.hypot(x[0] - 1, x[1]) < 1e-3),
    ({"mul"}, "a subnormal part", lambda x: _subnormal_result("mul", x)),
    ({"div"}, "a subnormal part", lambda x: _subnormal_result("div", x)),
    ({"mul"}, "cancelling products", lambda x: _cancelling("mul", x)),
    ({"div"}, "cancelling products", lambda x: _cancelling("div", x)),
    ({"mul", "div"}, "parts beyond 2^±500", lambda x: any(
        v != 0 and not 2.0 ** -500 <= abs(v) < 2.0 ** 501 for v in x)),
    (ALL_FUNCTIONS, "an axis", lambda x: x[0] == 0 or x[1] == 0),
    (ALL_FUNCTIONS, "elsewhere", lambda x: True),
]


def plane_region(fn, x):
    """The name of the first region of PLANE_REGIONS that holds x."""
    for fns, name, holds in PLANE_REGIONS:
        if (fns is None or fn in fns) and holds(x):
            return name
    return "elsewhere"


# The error maps: a region of the plane per function, on a regular grid
# whose points miss the axes (an even count, symmetric about zero).
PLOT_REGIONS = {
    "log": (-2, 2, -2, 2), "log10": (-2, 2, -2, 2), "sqrt": (-2, 2, -2, 2),
    "abs": (-2, 2, -2, 2), "arg": (-2, 2, -2, 2), "pow": (-2.5, 2.5, -2.5, 2.5),
    "exp": (-5, 5, -10, 10), "sin": (-4, 4, -3, 3), "cos": (-4, 4, -3, 3), "tan": (-4, 4, -3, 3),
    "sinh": (-3, 3, -4, 4), "cosh": (-3, 3, -4, 4), "tanh": (-3, 3, -4, 4),
    "asin": (-2.5, 2.5, -2.5, 2.5), "acos": (-2.5, 2.5, -2.5, 2.5), "atan": (-2.5, 2.5, -2.5, 2.5),
    "asinh": (-2.5, 2.5, -2.5, 2.5), "acosh": (-2.5, 2.5, -2.5, 2.5),
    "atanh": (-2.5, 2.5, -2.5, 2.5), "gamma": (-4.5, 5.5, -3, 3), "polar": (-7, 7, -4, 4),
}
PLOT_EXPONENT = (1.0 / 3, 0.0)  # the map of cx_pow: cube roots by the polar form


def plot_points(fn, quick):
    x0, x1, y0, y1 = PLOT_REGIONS[fn]
    nx, ny = (40, 32) if quick else (120, 100)
    xs = [x0 + (x1 - x0) * (i + 0.5) / nx for i in range(nx)]
    ys = [y0 + (y1 - y0) * (j + 0.5) / ny for j in range(ny)]
    if fn == "polar":  # the angle across, the modulus up
        return xs, ys, [(y, x) for y in ys for x in xs]
    if fn == "pow":
        return xs, ys, [(x, y) + PLOT_EXPONENT for y in ys for x in xs]
    return xs, ys, [(x, y) for y in ys for x in xs]


# ---------------------------------------------------------------------------
# CPython's cmath test cases.

def cmath_cases():
    """The finite cases (finite input and expected value) of the functions
    measured here: (id, function, input, expected)."""
    names = {f for f, _, _ in FUNCTIONS}
    cases = []
    with open(CMATH_FILE) as f:
        for line in f:
            line = line.split("--")[0].strip()
            if not line:
                continue
            lhs, rhs = line.split("->")
            case_id, fn, re_, im_ = lhs.split()
            out = rhs.split()
            x = (float(re_), float(im_))
            want = (float(out[0]), float(out[1]))
            if not all(math.isfinite(v) for v in x + want):
                continue
            if fn == "polar":  # cmath's (modulus, phase): cx_abs and cx_arg
                cases.append((case_id, "abs", x, (want[0], 0.0)))
                cases.append((case_id, "arg", x, (want[1], 0.0)))
            elif fn == "rect":  # cmath's rect(r, phi): cx_polar
                cases.append((case_id, "polar", x, want))
            elif fn in names:
                cases.append((case_id, fn, x, want))
    return cases


def cmath_meets(got, want, fn):
    """CPython's own criterion: each part within 2e-15 relative, or within
    5e-323 absolute (2e-15 absolute for the real part of log and log10)."""
    for i, (g, w) in enumerate(zip(got, want)):
        if fn in REAL_VALUED and i == 1:
            continue
        if not math.isfinite(g):
            return False
        floor = 2e-15 if (fn in ("log", "log10") and i == 0) else 5e-323
        if abs(g - w) > max(floor, 2e-15 * abs(w)):
            return False
    return True


def modulus_meets(got, want):
    """The looser criterion: |got - want| <= 2e-15 |want| for the complex values."""
    if not all(math.isfinite(g) for g in got):
        return False
    return math.hypot(got[0] - want[0], got[1] - want[1]) <= 2e-15 * math.hypot(*want)


def ulps_from(got, want):
    """Distance of a double result from a double expected value, in ulps of
    each expected part (the floor at the ulp of the smallest subnormal)."""
    worst = 0.0
    for g, w in zip(got, want):
        if not math.isfinite(g):
            return math.inf
        worst = max(worst, abs(g - w) / math.ulp(abs(w)))
    return worst


# ---------------------------------------------------------------------------
# The probe.

def run_probe(probe, rows):
    """Feeds (fn, inputs) rows to accuracy_probe: [(library, c library or None)]."""
    lines = []
    for fn, x in rows:
        x = tuple(x) + (0.0,) * (4 - len(x))
        lines.append(fn + " " + " ".join(v.hex() for v in x))
    out = subprocess.run([probe], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, check=True).stdout.split("\n")
    results = []
    for line in out[:len(rows)]:
        p = line.split()
        lib = (float.fromhex(p[0]), float.fromhex(p[1]))
        c = None if p[2] == "-" else (float.fromhex(p[2]), float.fromhex(p[3]))
        results.append((lib, c))
    if len(results) != len(rows):
        raise SystemExit("accuracy_probe answered %d of %d cases" % (len(results), len(rows)))
    return results


# ---------------------------------------------------------------------------
# The measurement of one input, in a worker process.

CAP = 1e300  # errors beyond this many ulps are shown as this many
TINY_NORMAL = 2.0 ** -1022


def compare(fn, got, true):
    """Error of got (two numbers, doubles or mpf) against true (two mpf).
    Returns ("ok", part_ulps, norm_ulps), or ("kind", None, None) when got has
    an infinite or NaN part where the true part is finite, or a finite one
    where the true part is infinite or NaN.

    part_ulps: the worst part's error in ulps of that true part (the ulp of a
    zero or subnormal part is the smallest subnormal, 2^-1074).
    norm_ulps: the worst part's error in ulps of the larger true part."""
    parts = (0,) if fn in REAL_VALUED else (0, 1)
    true_d = [formulas.to_double(true[i]) for i in (0, 1)]
    for i in parts:
        g, t = got[i], true[i]
        g_finite = mpmath.isfinite(g)
        if not math.isfinite(true_d[i]) or not mpmath.isfinite(t):
            if mpmath.isnan(t) and mpmath.isnan(g):
                continue
            if not g_finite and not mpmath.isnan(g) and not mpmath.isnan(t) and \
                    (g > 0) == (t > 0):
                continue
            return ("kind", None, None)
        if not g_finite:
            return ("kind", None, None)
    scale = max((abs(true_d[i]) for i in parts if math.isfinite(true_d[i])), default=0.0)
    part_ulps = norm_ulps = 0.0
    for i in parts:
        if not math.isfinite(true_d[i]):
            continue
        err = abs(mpf(got[i]) - true[i])
        part_ulps = max(part_ulps, float(min(err / math.ulp(abs(true_d[i])), CAP)))
        norm_ulps = max(norm_ulps, float(min(err / math.ulp(scale), CAP)))
    return ("ok", part_ulps, norm_ulps)


# Judged in norm by the 2^10 listing and check: each part in ulps of the
# larger true part. Gamma is Windschitl's approximation, whose parts near a
# zero crossing are far below its own error.
IN_NORM = {"gamma"}


def norm_errors(fn, got, true):
    """part_errors() in ulps of the larger true part, for IN_NORM."""
    parts = (0,) if fn in REAL_VALUED else (0, 1)
    true_d = [formulas.to_double(true[i]) for i in parts]
    unit = math.ulp(max(abs(t) for t in true_d))
    return [(math.inf if not mpmath.isfinite(got[i]) else
             float(min(abs(mpf(got[i]) - true[i]) / unit, CAP)), abs(t) >= TINY_NORMAL)
            for i, t in zip(parts, true_d)]


def listing_errors(fn, got, true):
    """The errors the 2^10 listing judges: per part, or in norm for IN_NORM."""
    return (norm_errors if fn in IN_NORM else part_errors)(fn, got, true)


def part_errors(fn, got, true):
    """Each part of got (doubles or mpf) against its own true part (mpf):
    [(ulps, normal)]. Where the true part is a normal double the error is in
    ulps of that part. A zero or subnormal true part has no ulps of its own
    worth the name: its error is in ulps of the larger true part (at least
    2^-1074), so that a zero part is right when it is exactly zero or a
    rounding residue of the value's size, as in the norm. An infinite or NaN
    part of got is an infinite error (the true parts here are finite)."""
    parts = (0,) if fn in REAL_VALUED else (0, 1)
    true_d = [formulas.to_double(true[i]) for i in parts]
    unit_of_value = math.ulp(max(abs(t) for t in true_d))
    errors = []
    for i, t in zip(parts, true_d):
        normal = abs(t) >= TINY_NORMAL
        if not mpmath.isfinite(got[i]):
            errors.append((math.inf, normal))
            continue
        unit = math.ulp(abs(t)) if normal else unit_of_value
        errors.append((float(min(abs(mpf(got[i]) - true[i]) / unit, CAP)), normal))
    return errors


def wrong_parts(errors):
    """The indices of the plainly wrong parts among part_errors()."""
    return [i for i, (ulps, _) in enumerate(errors or ()) if ulps > PLAIN]


def same_bits(p, q):
    """Whether two results are the same doubles, zero signs included (a NaN
    matches any NaN: its sign and payload are not part of a formula)."""
    for g, h in zip(p, q):
        if math.isnan(g) or math.isnan(h):
            if not (math.isnan(g) and math.isnan(h)):
                return False
        elif g != h or math.copysign(1.0, g) != math.copysign(1.0, h):
            return False
    return True


def reason_of(lib, dbl, met):
    """Why the library's result differs from its formula evaluated in doubles:
    None when it does not; "range" when that evaluation took an intermediate
    out of the double range; "overflow" when the C library's exp, cosh or
    sinh overflowed there on a finite argument; "region" when it passed a
    guarded region; else "unexplained", which is a fault."""
    if same_bits(lib, dbl):
        return None
    if "range" in met:
        return "range"
    if "overflow" in met:
        return "overflow"
    if any(":" in m for m in met):
        return "region"
    return "unexplained"


CHECKED_REASONS = ("region", "overflow")  # held to be no further from the true value

# Held to be no further from their formula's exact value instead: Windschitl's
# approximation is itself far from Gamma (0.6 % at 0.5), and a careful step
# moves its results by up to 2^10 ulps toward its exact value, which is as
# likely to lie further from Gamma as nearer.
FURTHER_BY_FORMULA = {"gamma"}




def further(now, before):
    """Whether a result is further from the true value than the earlier one,
    in norm ulps, beyond the last bits: a careful form evaluates the same
    formula with its roundings in other places, so either may land an ulp or
    two nearer by chance (the careful log|z| before cx_log10's quotient, Gamma
    whose formula is itself far from the true value). A finite result never is
    further than an infinite or NaN one."""
    if now[0] == "kind":
        return before[0] != "kind"
    if before[0] == "kind":
        return False
    return now[2] > before[2] + 2


def regressed(r):
    """Whether a measured result is further from the true value than its
    formula in doubles (further) and no nearer the formula's exact value: a
    careful step brings the formula nearer its exact value, which moves it
    from the true value where the formula itself is off (the arccosine's
    constant 1.5707963267948966 next to z = 1). For FURTHER_BY_FORMULA,
    whose formula is itself far from the true value, against the formula's
    exact value alone."""
    if r["fn"] in FURTHER_BY_FORMULA:
        return further(r["c"], r["c0"])
    nearer = r["c"][0] == "ok" and (r["c0"][0] != "ok" or r["c"][2] < r["c0"][2])
    return further(r["a"], r["a0"]) and not nearer


PLAIN = 2.0 ** 32  # beyond this many ulps in norm a result is plainly wrong

# --hold: the promise of each part's accuracy against the formula's exact value.
HELD_ULPS = 1024


def fixed_part(fn, x, i):
    """Whether part i of fn at x is a value the runtime's contract lists, kept
    where the formula's exact value differs: the arccosine of a real x >= 1 has
    the real part +0 (acos(2 + 0i) is +0 + 1.31696i), while the exact value of
    1.5707963267948966 - Re asin x is that constant's 6.1e-17 short of pi/2.
    Counted apart from the listing, as the formula's own parts are."""
    return fn == "acos" and i == 0 and x[1] == 0 and x[0] >= 1

def exact_is_double(fn, exact):
    """Whether each part of fn's exact value (mpf) is a finite double: where
    one is not, the listing and --hold do not judge the point."""
    return all(math.isfinite(formulas.to_double(v)) for v in exact[:1 if fn in REAL_VALUED else 2])


def held_errors(fn, x, got, formula):
    """The part errors the promise judges (listing_errors against the
    formula's exact value), without the parts whose value the contract lists
    (fixed_part); None where a part of the formula's value is not a finite
    double, as --hold leaves it."""
    if not exact_is_double(fn, formula):
        return None
    return [e for i, (e, _) in enumerate(listing_errors(fn, got, formula)) if not fixed_part(fn, x, i)]


# What --wrong lists: parts beyond this many ulps (--over), judged against the
# true value or (--against formula) against the formula's exact value.
LISTING = {"over": PLAIN, "formula": False}


def plainly_wrong(c):
    """By the formula's exact value, whose kind the comparison has checked."""
    return c is not None and (c[0] == "kind" or (c[0] == "ok" and c[2] > PLAIN))


def formula_exact_zeros(fn, x):
    """The parts of the exact formula that are exact zeros, with their signs:
    [(part index, negative)]."""
    # Beyond the input's exponent range, so that a sum with 1 keeps its parts.
    with mpmath.mp.workprec(formulas.FORMULA_PRECISIONS[0] + 4 * formulas._depth(x)):
        parts = formulas.evaluate(formulas.Exact, fn, x)
    return [(i, p.neg) for i, p in enumerate(parts) if p.exact and p.v == 0]


def zero_signs_kept(now, before, zeros):
    """Whether every exact zero of the formula that the earlier result had, a
    zero of the same sign, the result has too."""
    def has(r, i, negative):
        return r[i] == 0 and (math.copysign(1.0, r[i]) < 0) == negative
    return all(has(now, i, neg) for i, neg in zeros if has(before, i, neg))


def true_sides(fn, x):
    """The true value at x (two mpf), the other side's where x lies on a
    branch cut (else None), whether it settled, and whether its parts are
    finite doubles (not so at a pole, or beyond the range)."""
    try:
        tre, tim, converged = formulas.true_value(fn, x)
    except (ValueError, ZeroDivisionError):  # a pole or singular point
        tre = tim = mpf("inf")
        converged = True
    true = (tre, tim)
    true_d = (formulas.to_double(tre), formulas.to_double(tim))
    if not all(math.isfinite(v) for v in true_d[:1 if fn in REAL_VALUED else 2]):
        return true, None, converged, False
    other = None
    if fn in formulas.CUT_FUNCTIONS and (x[0] == 0 or x[1] == 0):
        ore, oim, _ = formulas.true_value(fn, x, other_side=True)
        scale = abs(tre) + abs(tim) + mpf(2) ** -1074
        if abs(ore - tre) + abs(oim - tim) > mpf(10) ** -10 * scale:
            other = (ore, oim)  # the input lies on a branch cut
    return true, other, converged, True


def side_of(fn, got, true, other):
    """The side of a cut got is judged against: the other side's value when
    it is nearer in norm, else the true value. (value, on the other side)."""
    if other is None:
        return true, False
    kind, _, nw = compare(fn, got, true)
    okind, _, onw = compare(fn, got, other)
    if okind == "ok" and (kind != "ok" or onw < nw):
        return other, True
    return true, False


def judged(fn, got, true, other):
    """The norm comparison (as compare(), "cut" for the other side of a cut)
    and the per-part errors of got, both against the side got lies on."""
    side, cut = side_of(fn, got, true, other)
    kind, pw, nw = compare(fn, got, side)
    return ("cut" if cut else kind, pw, nw), part_errors(fn, got, side)


def measure(task):
    """One input: the true value (both sides of a cut), the exact formula, and
    the errors of the library, the C library and the formula."""
    fn, x, lib, clib, want = task
    true, other, t_converged, finite = true_sides(fn, x)
    result = {"fn": fn, "x": x, "lib": lib, "clib": clib, "want": want,
              "true_d": (formulas.to_double(true[0]), formulas.to_double(true[1])),
              "unconverged": not t_converged, "region": plane_region(fn, x)}
    dbl, met = formulas.double_value_met(fn, x)
    result["dbl"] = dbl
    result["met"] = met
    result["reason"] = reason_of(lib, dbl, met)
    if not finite:
        result["status"] = "true-nonfinite"
        return result
    result["status"] = "ok"
    result["on_cut"] = other is not None

    fre, fim, f_converged = formulas.formula_value(fn, x)
    formula = (fre, fim)
    result["formula_d"] = (formulas.to_double(fre), formulas.to_double(fim))
    result["unconverged"] = result["unconverged"] or not f_converged
    result["a"], result["p"] = judged(fn, lib, true, other)
    result["a0"], result["p0"] = judged(fn, dbl, true, other)
    result["b"], result["pb"] = judged(fn, clib, true, other) if clib is not None else (None, None)
    result["c"] = compare(fn, lib, formula)
    result["c0"] = compare(fn, dbl, formula)
    result["h"], result["h0"] = held_errors(fn, x, lib, formula), held_errors(fn, x, dbl, formula)
    result["d"], result["pd"] = judged(fn, formula, true, other)
    result["zero_signs"] = zero_signs_kept(lib, dbl, formula_exact_zeros(fn, x))
    return result


def measure_wrong(task):
    """One input of the listing: (None unless a part of the library's result
    is plainly wrong, else what the listing prints, the formula's exact value
    included (which decides whether the part is the formula's); against the
    formula's exact value, the worst part's error, else None)."""
    fn, x, lib, _, _ = task
    true, other, _, finite = true_sides(fn, x)
    if not finite:
        return None, None
    against_formula = LISTING["formula"]
    if against_formula:
        # Against the formula's exact value: the evaluation's own error. A
        # part whose exact formula value is not a finite double is not judged.
        fre, fim, _ = formulas.formula_value(fn, x)
        side, cut = (fre, fim), False
        if not exact_is_double(fn, side):
            return None, None
        errors = listing_errors(fn, lib, side)
        worst = max((e for i, (e, _) in enumerate(errors) if not fixed_part(fn, x, i)), default=0.0)
    else:
        side, cut = side_of(fn, lib, true, other)
        errors, worst = part_errors(fn, lib, side), None
    wrong = [i for i, (ulps, _) in enumerate(errors) if ulps > LISTING["over"]]
    if not wrong:
        return None, worst
    dbl, met = formulas.double_value_met(fn, x)
    if against_formula:
        before = listing_errors(fn, dbl, side)
        apart = [fixed_part(fn, x, i) for i in range(len(errors))]
    else:
        fre, fim, _ = formulas.formula_value(fn, x)
        formula_errors = judged(fn, (fre, fim), true, other)[1]
        before = part_errors(fn, dbl, side_of(fn, dbl, true, other)[0])
        apart = [formula_errors[i][0] > PLAIN for i in range(len(errors))]
    return {"fn": fn, "x": x, "lib": lib, "dbl": dbl, "met": met, "cut": cut,
            "true_d": tuple(formulas.to_double(v) for v in side), "errors": errors,
            "before": before, "formula": apart, "wrong": wrong, "region": plane_region(fn, x)}, worst


def measure_plot(task):
    """One point of an error map: (log10 of the library's part error in ulps,
    None where a part is infinite or NaN; why the library's result differs
    from its formula's in doubles, None where it does not; whether it is
    further from the true value than that)."""
    fn, x, lib = task
    dbl, met = formulas.double_value_met(fn, x)
    reason = reason_of(lib, dbl, met)
    try:
        tre, tim, _ = formulas.true_value(fn, x)
    except (ValueError, ZeroDivisionError):  # a pole or singular point
        return None, reason, False
    if not all(math.isfinite(formulas.to_double(v)) for v in (tre, tim)):
        return None, reason, False
    now, before = compare(fn, lib, (tre, tim)), compare(fn, dbl, (tre, tim))
    far = reason in CHECKED_REASONS and further(now, before)
    if far and fn in FURTHER_BY_FORMULA:
        fre, fim, _ = formulas.formula_value(fn, x)
        far = further(compare(fn, lib, (fre, fim)), compare(fn, dbl, (fre, fim)))
    if now[0] != "ok":
        return None, reason, far
    return math.log10(max(now[1], 0.01)), reason, far


# ---------------------------------------------------------------------------
# Summaries.

def summary(results, key, metric):
    """max, median and count of the key's errors by metric (1 part, 2 norm)."""
    values = [r[key][metric] for r in results
              if r["status"] == "ok" and r.get(key) and r[key][0] == "ok"]
    if not values:
        return None
    return max(values), statistics.median(values), len(values)


def count(results, key, kind):
    return sum(1 for r in results if r["status"] == "ok" and r.get(key) and r[key][0] == kind)


def fmt(v):
    if v is None:
        return "–"
    if v >= CAP:
        return "≥1e300"
    if v >= 1e4:
        return "%.1e" % v
    if v >= 10:
        return "%.0f" % v
    if 0 < v < 0.01:
        return "<0.01"
    return "%.2g" % v if v > 0 else "0"


def show_input(x):
    """An input as Python writes its doubles: the shortest text that reads back
    as the same bits."""
    return "(" + ", ".join(repr(v) for v in x) + ")"


def worst(results, key, metric=2):
    best = None
    for r in results:
        if r["status"] == "ok" and r.get(key) and r[key][0] == "ok":
            if best is None or r[key][metric] > best[key][metric]:
                best = r
    return best


def cmath_report(case_results):
    """Per function: counts of the library now and before, the C library and
    the reference."""
    rows = {}
    for (case_id, fn, x, want), r in case_results:
        row = rows.setdefault(fn, {"total": 0, "met": 0, "met0": 0, "met_mod": 0, "met_mod0": 0,
                                   "formula": 0, "cut": 0, "range": 0, "range0": 0,
                                   "rounding": 0, "rounding0": 0, "c_met": 0, "c_worst": 0.0,
                                   "c_total": 0, "ref_bad": [], "misses": []})
        row["total"] += 1
        parts = slice(0, 1) if fn in REAL_VALUED else slice(0, 2)
        if r["status"] != "ok" or r["true_d"][parts] != want[parts]:
            row["ref_bad"].append(case_id)  # mpmath's value does not round to it
            if r["status"] != "ok":
                continue
        for lib, now in ((r["lib"], True), (r["dbl"], False)):
            suffix = "" if now else "0"
            if cmath_meets(lib, want, fn):
                row["met" + suffix] += 1
            elif cmath_meets(r["formula_d"], want, fn):
                reason = "range" if not all(math.isfinite(v) for v in lib) else "rounding"
                row[reason + suffix] += 1
                if now:
                    row["misses"].append((case_id, x, reason))
            elif now:
                reason = "cut" if r["d"][0] == "cut" else "formula"
                row[reason] += 1
                row["misses"].append((case_id, x, reason))
            if modulus_meets(lib, want):
                row["met_mod" + suffix] += 1
        if r["clib"] is not None:
            row["c_total"] += 1
            if cmath_meets(r["clib"], want, fn):
                row["c_met"] += 1
            row["c_worst"] = max(row["c_worst"], ulps_from(r["clib"][parts], want[parts]))
    return rows


# ---------------------------------------------------------------------------
# The error maps.

def write_plot(fn, xs, ys, values, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy as np

    data = np.array([np.nan if v is None else v for v in values], dtype=float)
    data = data.reshape(len(ys), len(xs))
    fig, ax = plt.subplots(figsize=(6, 5), dpi=100)
    cmap = matplotlib.colormaps["viridis"].copy()
    cmap.set_bad("#d62728")  # infinite or NaN where the true value is finite
    # Up to 1e8 ulps, or up to 1e16 (all digits lost) where most points are
    # beyond 1e7, as for Windschitl's approximation.
    top = 16 if np.nanmedian(data) > 7 else 8
    image = ax.imshow(data, origin="lower", aspect="auto", cmap=cmap, vmin=-2, vmax=top,
                      extent=(xs[0], xs[-1], ys[0], ys[-1]), interpolation="nearest")
    bar = fig.colorbar(image, ax=ax)
    bar.set_label("log10(error in ulps of the part), worst part")
    if fn == "polar":
        ax.set_xlabel("θ")
        ax.set_ylabel("r")
        title = "cx_polar(r, θ)"
    else:
        ax.set_xlabel("Re z")
        ax.set_ylabel("Im z")
        title = "cx_pow(z, 1/3 + 0i)" if fn == "pow" else "%s(z)" % LIBRARY_NAME[fn].split()[0]
    ax.set_title(title + ": error against the true value\n(red: infinite or NaN part)",
                 fontsize=10)
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)
    # A palette of 128 colours keeps each file at a few tens of KB.
    from PIL import Image
    with Image.open(path) as im:
        small = im.convert("RGB").quantize(colors=128)
    small.save(path, optimize=True)


# ---------------------------------------------------------------------------
# The report.

def kind_cell(rs, key):
    """Kind mismatches before → now."""
    return arrow(count(rs, key + "0", "kind"), count(rs, key, "kind"))


def counted(before, now):
    """A cell of counts "before → now", or one count when both are the same."""
    return str(now) if before == now else "%d → %d" % (before, now)


def arrow(before, now):
    """A cell "before → now", or one value when both read the same."""
    b, n = fmt(before), fmt(now)
    return n if b == n else "%s → %s" % (b, n)


def apart(r):
    """Why a plainly wrong (c) is not the evaluation's: the formula's own
    value is itself plainly wrong (d), so that evaluating it exactly would
    not make the result right."""
    if plainly_wrong(r["d"]) and r["d"][0] != "cut":
        return "formula"
    return None


def classify(results, plots_by_fn):
    """Per function: counts of the identity check over grids, cmath cases
    and error maps."""
    rows = {}
    for fn, _, _ in FUNCTIONS:
        rows[fn] = {"total": 0, "same": 0, "range": 0, "overflow": 0, "region": 0,
                    "region_fine": 0, "further": 0, "zero_signs": 0, "unexplained": 0}
    for r in results:
        row = rows[r["fn"]]
        row["total"] += 1
        reason = r["reason"]
        row[reason or "same"] += 1
        if reason == "region" and r["status"] == "ok" and not plainly_wrong(r["c0"]):
            row["region_fine"] += 1
        if reason in CHECKED_REASONS and r["status"] == "ok" and regressed(r):
            row["further"] += 1
        if r["status"] == "ok" and not r["zero_signs"]:
            row["zero_signs"] += 1
    for fn, points in plots_by_fn.items():
        row = rows[fn]
        for _, reason, far in points:
            row["total"] += 1
            row[reason or "same"] += 1
            if far:
                row["further"] += 1
    return rows


def write_report(path, args, results_by_fn, case_results, elapsed, counts_by_fn, plots_by_fn):
    lines = []
    w = lines.append
    all_results = [r for rs in results_by_fn.values() for r in rs] + [r for _, r in case_results]
    w("# Accuracy of the cx_ functions")
    w("")
    w("Generated by `tools/accuracy/accuracy.py`; do not edit by hand. Regenerate with:")
    w("")
    w("```sh")
    w("apt-get install python3-mpmath python3-matplotlib   # Debian's python3, once")
    w("cmake --preset native && cmake --build --preset native --target accuracy_probe")
    w("/usr/bin/python3 tools/accuracy/accuracy.py   # docs/accuracy.md, docs/accuracy/*.png")
    w("```")
    w("")
    w("This run: %s mode, %d points on the grids, %d cmath cases, %d error-map points, "
      "%.0f s with %d worker processes; %s, mpmath %s, Python %s." % (
          "quick" if args.quick else "full", sum(counts_by_fn.values()), len(case_results),
          args.plot_points, elapsed, args.jobs, os.confstr("CS_GNU_LIBC_VERSION"),
          mpmath.__version__, sys.version.split()[0]))
    w("A smoke run of a few hundred points: `accuracy.py --quick --out /tmp/acc`. Every "
      "plainly wrong part of some functions, listed in seconds: "
      "`accuracy.py --wrong --only cx_tan,cx_tanh`.")
    w("")
    w("## Before and now")
    w("")
    w("Each function is its formula, as before. What changed is how a formula is "
      "evaluated where plain doubles would give a plainly wrong result, or a part beyond "
      "2^10 ulps of the formula's exact value: an intermediate "
      "that would overflow or underflow is carried in a wider exponent range (a double "
      "and a separate exponent, `complexmath/wide.h`), and a step whose two terms would "
      "cancel the result's digits is evaluated, in the regions each function's comment "
      "names, in an algebraically identical form that does not cancel or with more "
      "precision. Everywhere else a result is the formula evaluated in doubles, bit for "
      "bit, as before; and where a careful region was added or widened to hold every part within "
      "2^10 ulps (the complex power, Gamma, cx_tan and cx_tanh from 2.75, the arccosine's "
      "small real part, the operators' switch), the plain result stays, bit for bit, "
      "wherever it already was within 2^10 ulps.")
    w("")
    w("*Before* is the library as it was: the formula evaluated operation by operation in "
      "doubles with the C library's real functions (formulas.py, through ctypes), which "
      "the earlier report found to be the library's result bit for bit at every one of "
      "its 328204 points. It is recomputed here at every point, so each table shows both "
      "on the same inputs: a cell *x → y* is before → now, a single value is unchanged.")
    w("")
    w("## How it is measured")
    w("")
    w("`accuracy_probe` (tools/accuracy/probe.cpp, built with the library's own flags) reads "
      "inputs as hex floats and prints, as hex floats, this library's result and the C "
      "library's C99 counterpart's on the same doubles, so that no bit is lost on the way. "
      "The arccosine is cx_acos, the script function id 41: "
      "(1.5707963267948966 − a.re, 0 − a.im) with a the arcsine. cx_pow is sampled with %d "
      "exponents on every base: %s; and with complex exponents of every size up to "
      "2^53 whose power is a double, some aimed so that a part of the result is near zero. "
      "cx_gamma has points within 1e-3, 1e-6, 1e-12 and 1e-20 of its poles and at |z| up to "
      "2^53 in the directions where Γ is a double. cx_gamma has only the real `tgamma` to "
      "compare with, "
      "so its column (b) covers the real axis only. cx_polar has no C counterpart. cx_mul "
      "and cx_div are the product and quotient behind the script operators * and /, the "
      "C counterpart C99's own z * w and z / w; their true value is the exact product and "
      "the exact quotient. Besides the regular grids, each function has points aimed "
      "where a part goes wrong (past the C library's overflow while the value is an "
      "ordinary double, and where a step under one part cancels: the regions of *Plainly "
      "wrong parts*) and the inputs of bug reports as fixed points." % (
          len(EXPONENTS), ", ".join("%g%+gi" % e for e in EXPONENTS)))
    w("")
    w("The true value is mpmath's function of the exact double input, at 256 bits plus "
      "twice the binary exponent range of the input (mpmath's inverse functions work "
      "relative to 1, so a part of 1e-300 needs more than 1000 bits), checked at twice "
      "that. mpmath has no signed zeros: where a function has a branch cut, a zero part "
      "of the input moves it off the axis toward the side the zero's sign names (the "
      "convention of C99 and of CPython's cmath), by 2^-150 and by 2^-300 of its size, "
      "and a part that shrinks with the offset counts as zero. On a cut the other side's "
      "value is computed too: a result that lies on the other side of the cut is counted "
      "under *cut*, not as an error of many ulps.")
    w("")
    w("The exact formula (tools/accuracy/formulas.py) re-evaluates each function's formula "
      "operation by operation as the library writes it: the same products and quotients in "
      "full, the same constants k + 0i, the same special cases (the quarter turns of cx_pow "
      "for negative real and imaginary bases, the real shortcuts of cx_tan and cx_tanh, "
      "cx_gamma's integer, pole, reflection and Windschitl cases), with the IEEE sign of "
      "every zero kept, but every operation exact and every real function exact. Two "
      "departures from the written formulas, both as the library evaluates them: the "
      "reflection's sin(πz) takes the true π (with the double π its zeros, Gamma's poles, "
      "would move by π's rounding, 1.2e-16 of their distance from 0), and its Gamma(1 − z) is "
      "cx_gamma of the doubles 1 − z rounds to. Values "
      "are carried with an exactness flag and re-evaluated at 320, 640, ... 5120 bits "
      "until each part converges, so a cancellation is resolved rather than rounded. Its "
      "exponent range is unbounded.")
    w("")
    w("The numbers are those of the Linux build, whose formulas call glibc's real "
      "functions; the Windows DLL calls msvcrt's, so its last bits can differ.")
    w("")
    w("Errors are in units in the last place (ulps), two ways:")
    w("")
    w("- *per part*: each part's error in ulps of that true part, the worse of the two; "
      "the ulp of a zero or subnormal true part is the smallest subnormal, 2^-1074, so a "
      "rounding residue where the true part is exactly zero counts as astronomically many "
      "ulps (shown as ≥1e300 beyond 1e300). This is the strict measure; the judgement "
      "of plainly wrong parts below takes a zero or subnormal true part on the value's "
      "scale instead.")
    w("- *norm*: each part's error in ulps of the larger of the two true parts, the worse "
      "of the two: the error relative to the size of the complex value.")
    w("")
    w("Maxima and medians are over the grid points where the true value is finite and "
      "the compared value has finite parts. *kind* counts points where a result has an "
      "infinite or NaN part and the true (or formula) part is finite; *cut* counts results "
      "that are the other side of a branch cut. Points whose true value overflows the "
      "doubles are left out; every other point counts, also where the C library's exp, "
      "cosh or sinh overflows inside the formula.")
    w("")
    w("Columns: (a) this library against the true value; (b) the C library against the "
      "true value; (c) this library against the exact value of its own formula, the error "
      "of evaluating it; (d) the exact formula against the true value, the formula's own "
      "error.")
    w("")

    for metric, title in ((2, "norm"), (1, "per part")):
        w("## Errors in ulps, %s" % title)
        w("")
        w("| function | C counterpart | points | (a) max | (a) median | (b) max | (b) median "
          "| (c) max | (c) median | (d) max | (d) median | kind a | kind b | kind c | cut a/b |")
        w("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|---|---|")
        for fn, name, cname in FUNCTIONS:
            rs = results_by_fn[fn]
            cells = []
            for key, before in (("a", "a0"), ("b", None), ("c", "c0"), ("d", None)):
                s = summary(rs, key, metric)
                s0 = summary(rs, before, metric) if before else s
                cells += [arrow(s0[0] if s0 else None, s[0] if s else None),
                          arrow(s0[1] if s0 else None, s[1] if s else None)]
            n = sum(1 for r in rs if r["status"] == "ok")
            kinds = [kind_cell(rs, "a"), str(count(rs, "b", "kind")), kind_cell(rs, "c")]
            cuts = "/".join(str(count(rs, key, "cut")) for key in "ab")
            w("| %s | %s | %d | %s | %s | %s |" % (name, cname, n, " | ".join(cells),
                                                   " | ".join(kinds), cuts))
        w("")
    left_out = ", ".join("%s %d" % (LIBRARY_NAME[fn], sum(
        1 for r in results_by_fn[fn] if r["status"] == "true-nonfinite"))
        for fn, _, _ in FUNCTIONS if any(r["status"] == "true-nonfinite" for r in results_by_fn[fn]))
    w("Points left out because the true value overflows: %s." % (left_out or "none"))
    unconverged = sum(1 for rs in results_by_fn.values() for r in rs if r["unconverged"])
    w("Points whose true or formula value did not settle to 80 bits at the highest "
      "precision (kept, at that precision): %d." % unconverged)
    w("")

    cases_by_fn = {}
    for (_, fn, _, _), r in case_results:
        cases_by_fn.setdefault(fn, []).append(r)
    lines += held_table(results_by_fn, cases_by_fn)
    lines += plainly_wrong_table(results_by_fn, cases_by_fn)
    lines += identity_table(all_results, plots_by_fn)

    w("## Worst inputs of this library (norm)")
    w("")
    w("| function | input | (a) norm | (a) norm before | (a) per part | (c) norm | (d) norm |")
    w("|---|---|---:|---:|---:|---:|---:|")
    for fn, name, _ in FUNCTIONS:
        r = worst(results_by_fn[fn], "a")
        if r is None:
            continue
        c = r["c"][2] if r["c"][0] == "ok" else None
        d = r["d"][2] if r["d"][0] in ("ok", "cut") else None
        a0 = r["a0"][2] if r["a0"][0] in ("ok", "cut") else "kind"
        w("| %s | `%s` | %s | %s | %s | %s | %s |" % (
            name, show_input(r["x"]), fmt(r["a"][2]), a0 if a0 == "kind" else fmt(a0),
            fmt(r["a"][1]), fmt(c), fmt(d)))
    w("")

    rows = cmath_report(case_results)
    w("## CPython's cmath test cases")
    w("")
    w("The finite cases (finite input and expected value) of `%s`, whose expected values "
      "are correctly rounded. A result *meets* a case by CPython's own criterion: each part "
      "within 2e-15 relative of the expected part, or within 5e-323 absolute (2e-15 "
      "absolute for the real part of log and log10); signs of zeros are not compared "
      "here. *modulus* is the looser |got − want| ≤ 2e-15·|want| on the complex values. "
      "A miss is the formula's when the exact formula's value, rounded to doubles, misses "
      "too (*cut*: the formula gives the other side of a branch cut); otherwise it is the "
      "evaluation's: *rounding*, or *range* when the library has an infinite or NaN "
      "part. The reference column checks this report's own true values: the number of "
      "cases whose mpmath value does not round to the expected value." % (
          os.path.relpath(CMATH_FILE, ROOT)))
    w("")
    w("| function | cases | met | modulus | misses: formula | cut | rounding | range "
      "| C met | C worst ulps | reference off |")
    w("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    totals = {}
    order = [f for f, _, _ in FUNCTIONS]
    keys = ("total", "met", "met0", "met_mod", "met_mod0", "formula", "cut", "rounding",
            "rounding0", "range", "range0", "c_met", "c_total")
    for fn in sorted(rows, key=order.index):
        row = rows[fn]
        for key in keys:
            totals[key] = totals.get(key, 0) + row[key]
        totals["c_worst"] = max(totals.get("c_worst", 0), row["c_worst"])
        totals["ref_bad"] = totals.get("ref_bad", 0) + len(row["ref_bad"])
    for fn, row in [(fn, rows[fn]) for fn in sorted(rows, key=order.index)] + [("all", None)]:
        row = row or dict(totals, ref_bad=[None] * totals["ref_bad"])
        w("| %s | %d | %s | %s | %d | %d | %s | %s | %d/%d | %s | %d |" % (
            LIBRARY_NAME.get(fn, fn), row["total"], arrow(row["met0"], row["met"]),
            arrow(row["met_mod0"], row["met_mod"]), row["formula"], row["cut"],
            arrow(row["rounding0"], row["rounding"]), arrow(row["range0"], row["range"]),
            row["c_met"], row["c_total"], fmt(row["c_worst"]), len(row["ref_bad"])))
    w("")
    ranged = [r for (_, _, _, _), r in case_results if r["status"] == "ok"
              and not all(math.isfinite(v) for v in r["lib"][:1 if r["fn"] in REAL_VALUED else 2])]
    w("cx_abs and cx_arg are checked on the cases of `polar` (modulus and phase), "
      "cx_polar on those of `rect`; the other rows are the file's functions of the same "
      "names, the arccosine on `acos`. *range* counts the cases where the library has an "
      "infinite or NaN part: %d now, %d of them where the C library's exp, cosh or sinh "
      "overflows inside the formula, whose +inf the formula in doubles takes as it is, "
      "while the expected value is finite; they are plainly wrong parts too." % (
          len(ranged), sum(1 for r in ranged if "overflow" in r["met"])))
    w("")
    main16 = [fn for fn in rows if fn not in ("abs", "arg", "polar")]
    n16 = sum(rows[f]["total"] for f in main16)
    c16 = sum(rows[f]["c_met"] for f in main16)
    cw16 = max(rows[f]["c_worst"] for f in main16) if main16 else 0
    w("The C library on the %d cases of the file's sixteen complex functions (without "
      "polar and rect): it meets %d, fails %d, and its worst result is %s ulps from the "
      "expected value." % (n16, c16, n16 - c16, fmt(cw16)))
    w("")
    w("Cases this library misses now, by reason:")
    w("")
    for fn in sorted(rows, key=order.index):
        misses = rows[fn]["misses"]
        if not misses:
            continue
        by_reason = {}
        for case_id, x, reason in misses:
            by_reason.setdefault(reason, []).append("%s %s" % (case_id, show_input(x)))
        for reason, items in by_reason.items():
            shown = ", ".join(items[:6]) + (", ..." if len(items) > 6 else "")
            w("- %s, %s (%d): %s" % (LIBRARY_NAME[fn], reason, len(items), shown))
    w("")
    lines += band_table(results_by_fn)
    lines += regions_discussion(results_by_fn, rows)
    w("")
    w("## Error maps")
    w("")
    w("One map per function in `docs/accuracy/`: the error of this library, as it is now, "
      "against the true value on a regular grid that misses the axes, as log10 of the "
      "worse part's error in ulps of that part (the per-part measure), from 0.01 ulps (−2) "
      "up to 1e8 ulps (8 and beyond; cx_gamma's map goes up to 1e16); red marks an "
      "infinite or NaN part where the true value is finite. "
      "cx_pow's map is of z^(1/3 + 0i); cx_polar's has the angle across and the modulus "
      "up; cx_proj has none, as it returns every finite input unchanged.")
    w("")
    for fn, name, _ in FUNCTIONS:
        if fn in PLOT_REGIONS:
            w("- [%s](accuracy/cx_%s.png)" % (name, fn))
    w("")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def part_verdicts(r, key="p"):
    """The plainly wrong parts of a measured result, by key ("p" this
    library, "p0" before, "pb" the C library): [(part, the formula's)], a
    part being the formula's where the exact formula's own part is plainly
    wrong there too (no evaluation of it could be right)."""
    if r["status"] != "ok" or not r.get(key):
        return []
    formula = wrong_parts(r["pd"])
    return [(i, i in formula) for i in wrong_parts(r[key])]


def norm_wrong(r, key="a"):
    """Whether a result is plainly wrong in norm against the true value,
    and not the formula's."""
    n = r.get(key)
    wrong = n is not None and (n[0] == "kind" or (n[0] in ("ok", "cut") and n[2] > PLAIN))
    return wrong and not plainly_wrong(r["d"])


def wrong_counts(rs, key="p"):
    """Plainly wrong parts over results: (counted, of them with a zero or
    subnormal true part, the formula's)."""
    counted = tiny = formula = 0
    for r in rs:
        for i, formulas_own in part_verdicts(r, key):
            if formulas_own:
                formula += 1
            else:
                counted += 1
                tiny += 0 if r[key][i][1] else 1
    return counted, tiny, formula


def held_table(results_by_fn, cases_by_fn):
    """Per function, each part against its formula's exact value as --hold
    judges it, before (the formula in doubles) and now, on the grids and the
    cmath cases (cases_by_fn)."""
    out = ["## Each part against its formula's exact value", "",
           "The promise of the library: wherever both parts of a formula's exact value are "
           "doubles, each part of the result lies within 2^10 ulps of that exact value. Each "
           "part is judged in ulps of itself where the exact part is a normal double, and in "
           "ulps of the larger exact part where it is zero or subnormal; cx_gamma, "
           "Windschitl's approximation, in norm (its parts near a zero crossing are far "
           "below the approximation's own error). Points where a part of the formula's "
           "exact value is not a finite double are not judged. The arccosine's real part on "
           "the real axis from 1 is counted apart: it stays +0, as the runtime's contract "
           "lists it (acos(2 + 0i) is +0 + 1.31696i), while the formula's exact value is "
           "1.5707963267948966 − π/2 = −6.1e-17. *Before* is the formula evaluated in "
           "doubles; a part that is infinite or NaN where the exact part is finite shows as "
           "≥1e300. The points are the grids and the cmath cases; `accuracy.py --hold` (the "
           "test `accuracy.hold`) fails on any part beyond 2^10 ulps of them.", "",
           "| function | points judged | worst part, before → now | an input with the worst "
           "part now | parts beyond 2^10 ulps, before → now | parts apart |",
           "|---|---:|---:|---|---:|---:|"]
    for fn, name, _ in FUNCTIONS:
        rs = [r for r in results_by_fn[fn] + cases_by_fn.get(fn, [])
              if r["status"] == "ok" and r.get("h") is not None]
        if not rs:
            continue
        worst_now = max(rs, key=lambda r: max(r["h"], default=0.0))
        now = max(worst_now["h"], default=0.0)
        before = max((max(r["h0"], default=0.0) for r in rs), default=0.0)
        over = lambda key: sum(1 for r in rs for e in r[key] if e > HELD_ULPS)
        fixed = sum(1 for r in rs for i in range(2) if fixed_part(fn, r["x"], i))
        out.append("| %s | %d | %s | `%s` | %s | %d |" % (
            name, len(rs), arrow(before, now), show_input(worst_now["x"]),
            counted(over("h0"), over("h")), fixed))
    out.append("")
    return out


def plainly_wrong_table(results_by_fn, cases_by_fn):
    out = ["## Plainly wrong parts", "",
           "Each part of a result is judged on its own against its own true value: a part "
           "is *plainly wrong* when the true part is a normal double and the result's part "
           "is infinite, NaN, or more than 2^32 ulps of that true part away from it (past "
           "2^32 ulps even the six digits of the text form can be wrong). A true part that "
           "is zero or subnormal has no ulps of its own worth the name; it is judged on the "
           "scale of the value, in ulps of the larger true part (at least 2^-1074): right "
           "when the result's part is exactly zero or a rounding residue of the value's "
           "size, plainly wrong when it is infinite, NaN, or more than 2^32 of those ulps "
           "away. A point counts wherever its true value is finite, also where the C "
           "library's exp, cosh or sinh overflows inside the formula; points whose true "
           "value itself has a part beyond the largest double are left out (cx_cosh of "
           "800 ± 0i, whose NaN + NaN·i stays the formula's). A part is the *formula's* "
           "when the exact formula's own part is plainly wrong there too, so that no "
           "evaluation of it could be right: the arccosine's real part next to z = 1, "
           "smaller there than the 6.1e-17 by which its constant 1.5707963267948966 falls "
           "short of π/2, and cx_gamma, whose Windschitl approximation is no closer than "
           "that to Γ in most of the plane; those parts are counted apart. *Before* is the formula "
           "evaluated in doubles, as the library first was.", "",
           "`accuracy.py --wrong --only cx_tan,cx_tanh` lists every one of them, with its "
           "region, in seconds.", "",
           "| function | points | plainly wrong parts, before → now | of them with a zero or "
           "subnormal true part | the formula's, apart | plainly wrong in norm, before → now "
           "| cmath cases: plainly wrong parts | the C library: plainly wrong parts "
           "| against its own formula (c), norm |",
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    total = [0] * 8
    for fn, name, _ in FUNCTIONS:
        rs = [r for r in results_by_fn[fn] if r["status"] == "ok"]
        now, tiny, formula = wrong_counts(rs)
        before = wrong_counts(rs, "p0")[0]
        norm0 = sum(1 for r in rs if norm_wrong(r, "a0"))
        norm = sum(1 for r in rs if norm_wrong(r))
        cases = wrong_counts(cases_by_fn.get(fn, []))[0]
        c_lib = wrong_counts(rs, "pb")[0]
        c = sum(1 for r in rs if plainly_wrong(r["c"]))
        row = [before, now, tiny, formula, norm0, norm, cases, c_lib]
        total = [t + v for t, v in zip(total, row)]
        out.append("| %s | %d | %s | %d | %d | %s | %d | %s | %d |" % (
            name, len(rs), counted(before, now), tiny, formula, counted(norm0, norm), cases,
            c_lib if fn not in NO_C_COUNTERPART else "–", c))
    out.append("| all | %d | %s | %d | %d | %s | %d | %d | |" % (
        sum(1 for rs in results_by_fn.values() for r in rs if r["status"] == "ok"),
        counted(total[0], total[1]), total[2], total[3], counted(total[4], total[5]), total[6],
        total[7]))
    out += ["", "The C library's column judges its counterpart on the same points the same "
            "way (the formula's parts apart as for this library; cx_gamma's counterpart is "
            "the real `tgamma`, on the real axis only).", "",
            "### By region", "",
            "The same parts by the region of the plane each point lies in, the first of "
            "`PLANE_REGIONS` in accuracy.py that holds it: where the C library's exp, cosh "
            "or sinh of a part overflows while the value does not, where a step under one "
            "part cancels, and the operators' cancelling, subnormal and wide operands; the "
            "report's grids aim points at each. *Worst* is the worst part error not the "
            "formula's, in ulps (of the part, or of the value where the true part is zero "
            "or subnormal).", "",
            "| function | region | points | plainly wrong parts, before → now | the formula's "
            "| worst part | an input with the worst part |",
            "|---|---|---:|---:|---:|---:|---|"]
    for fn, name, _ in FUNCTIONS:
        by_region = {}
        for r in results_by_fn[fn]:
            if r["status"] == "ok":
                by_region.setdefault(r["region"], []).append(r)
        for region in region_order(fn):
            rs = by_region.get(region)
            if not rs:
                continue
            now, _, formula = wrong_counts(rs)
            before = wrong_counts(rs, "p0")[0]
            worst_r, worst_v = None, 0.0
            for r in rs:
                own = wrong_parts(r["pd"])
                for i, (ulps, _) in enumerate(r["p"]):
                    if i not in own and ulps >= worst_v:
                        worst_r, worst_v = r, ulps
            out.append("| %s | %s | %d | %s | %d | %s | %s |" % (
                name, cell(region), len(rs), counted(before, now), formula, fmt(worst_v),
                "`%s`" % show_input(worst_r["x"]) if worst_r and worst_v > PLAIN else ""))
    single = [r for r in results_by_fn.get("mul", []) if r["status"] == "ok"
              and r["x"][1] == 0 and r["x"][3] == 0 and 0 < abs(r["true_d"][0]) < TINY_NORMAL]
    twice = [r for r in single if r["lib"][0] != r["true_d"][0]]
    out += ["", "cx_mul of two real operands whose product is subnormal: its real part is the "
            "one product a·c, which a single rounding gives exactly as the double product "
            "does. %d of %d such results on the grid are not that product rounded once%s." % (
                len(twice), len(single),
                " (the wide path rounds twice), e.g. `%s` gives %s, a·c rounds to %s" % (
                    show_input(twice[0]["x"]), twice[0]["lib"][0].hex(),
                    twice[0]["true_d"][0].hex()) if twice else "")]
    out.append("")
    return out


def cell(text):
    """Text for a table cell: its own bars escaped (|z| and the like)."""
    return text.replace("|", "\\|")


def region_order(fn):
    """The names of the regions of fn, in the order of PLANE_REGIONS."""
    names = []
    for fns, name, _ in PLANE_REGIONS:
        if (fns is None or fn in fns) and name not in names:
            names.append(name)
    return names


def identity_table(all_results, plots_by_fn):
    rows = classify(all_results, plots_by_fn)
    out = ["## The library against its formulas in doubles", "",
           "Every result of this run (grids, cmath cases and error maps) is compared bit for "
           "bit, zero signs included (a NaN matches any NaN), with its formula evaluated in "
           "doubles, the library before. The evaluation in doubles also records what it met "
           "(formulas.py): an intermediate out of the double range (a sum, product or "
           "quotient that overflowed, a product or quotient that underflowed inexactly, a "
           "real power beyond the range), the C library's exp, cosh or sinh overflowing on "
           "a finite argument, and the guarded regions the library tests for, each with "
           "the library's own test (`REGION_TESTS` in formulas.py). A result may differ only "
           "for one of these reasons: *range*, where the library carried the intermediates "
           "wide; *overflow*, where it carried past the C library's overflow; or *region*, "
           "where it evaluated a step carefully. A difference for no reason (*unexplained*) "
           "is a fault, as is a region or overflow result further from the true value than "
           "before (in norm ulps, by more than the last bit), or a zero of the formula whose "
           "sign the earlier result had and the new one lost; the check of the test suite "
           "fails on any of them.", "",
           "| function | results | as before, bit for bit | range | overflow | region "
           "| region, not plainly wrong before | further from the true value | zero sign lost "
           "| unexplained |",
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    total = {}
    for fn, name, _ in FUNCTIONS:
        row = rows[fn]
        for key, v in row.items():
            total[key] = total.get(key, 0) + v
        out.append("| %s | %d | %d | %d | %d | %d | %d | %d | %d | %d |" % (
            name, row["total"], row["same"], row["range"], row["overflow"], row["region"],
            row["region_fine"], row["further"], row["zero_signs"], row["unexplained"]))
    out.append("| all | %d | %d | %d | %d | %d | %d | %d | %d | %d |" % (
        total["total"], total["same"], total["range"], total["overflow"], total["region"],
        total["region_fine"], total["further"], total["zero_signs"], total["unexplained"]))
    out += ["", "*Region, not plainly wrong before* counts the results inside a guarded "
            "region that changed although the earlier one was not plainly wrong; the column "
            "after it counts the region and overflow results further from the true value.", ""]
    return out


# Bands of the argument's modulus (for cx_pow the base's, for cx_polar r):
# where the squares underflow, small, moderate, large, huge, and beyond the
# point where the unscaled squares overflow.
BANDS = [(0, 1e-150, "≤ 1e-150"), (1e-150, 1e-3, "1e-150 – 1e-3"), (1e-3, 1e3, "1e-3 – 1e3"),
         (1e3, 1e6, "1e3 – 1e6"), (1e6, 1.34e154, "1e6 – 1.34e154"), (1.34e154, math.inf, "> 1.34e154")]
BAD = 1e3  # a norm error beyond this many ulps counts as a bad point


def modulus(fn, x):
    """The size of the argument: |z|, the base's for cx_pow, |r| for cx_polar."""
    return abs(x[0]) if fn == "polar" else math.hypot(x[0], x[1])


def is_bad(r, key):
    return r[key][0] == "kind" or (r[key][0] == "ok" and r[key][2] > BAD)


def band_table(results_by_fn):
    out = ["## Where the errors are: by the modulus of the argument", "",
           "Each cell: the worst norm error of this library (a) in ulps now, then the bad "
           "points of the band, before → now: those with a norm error above %g ulps or an "
           "infinite or NaN part where the true value is finite (a result on the other side "
           "of a cut is not counted), out of the band's points. For cx_pow the modulus is "
           "the base's, for cx_polar the radius's." % BAD, "",
           "| function | " + " | ".join(label for _, _, label in BANDS) + " |",
           "|---|" + "---:|" * len(BANDS)]
    for fn, name, _ in FUNCTIONS:
        cells = []
        for lo, hi, _ in BANDS:
            rs = [r for r in results_by_fn[fn] if r["status"] == "ok"
                  and (lo < modulus(fn, r["x"]) or lo == 0) and modulus(fn, r["x"]) <= hi]
            if not rs:
                cells.append("–")
                continue
            errs = [r["a"][2] for r in rs if r["a"][0] == "ok"]
            bad0 = sum(1 for r in rs if is_bad(r, "a0"))
            bad = sum(1 for r in rs if is_bad(r, "a"))
            cells.append("%s (%s/%d)" % (fmt(max(errs)) if errs else "–", arrow(bad0, bad), len(rs)))
        out.append("| %s | %s |" % (name, " | ".join(cells)))
    out.append("")
    return out


def regions_discussion(results_by_fn, cmath_rows):
    out = ["## The guarded regions", "",
           "Where each function evaluates a step carefully, as its comment in "
           "`complexmath/` names it, and what that does on this report's grid points in the "
           "region: their number, how many were plainly wrong against the formula (c, in "
           "norm) and how many parts plainly wrong against the true value, before → now, "
           "and the worst norm error of (c) before → now. A region is drawn wherever the "
           "cancellation costs more than about 2^10 ulps; its bounds are the library's "
           "tests, written again in `REGION_TESTS` of formulas.py under the name of the "
           "library function that takes the step, and a function is listed with every "
           "region its formula passes through (cx_tanh through sinh_of and cosh_of).", "",
           "| function | region | careful step | points | plainly wrong (c), before → now "
           "| plainly wrong parts, before → now | (c) norm max |",
           "|---|---|---|---:|---:|---:|---:|"]
    for fn, name, _ in FUNCTIONS:
        for key, region, _, what in formulas.REGION_TESTS:
            met = key + ": " + region
            rs = [r for r in results_by_fn[fn] if r["status"] == "ok" and met in r["met"]]
            if not rs:
                continue
            c0 = [r["c0"][2] for r in rs if r["c0"][0] == "ok"]
            c = [r["c"][2] for r in rs if r["c"][0] == "ok"]
            out.append("| %s | %s | %s | %d | %s | %s | %s |" % (
                name, cell(met), cell(what), len(rs),
                counted(sum(1 for r in rs if plainly_wrong(r["c0"])),
                        sum(1 for r in rs if plainly_wrong(r["c"]))),
                counted(wrong_counts(rs, "p0")[0], wrong_counts(rs)[0]),
                arrow(max(c0) if c0 else None, max(c) if c else None)))
    out += ["", "The wide exponent range is taken by a cheap test on the arguments: every "
            "part zero or within 2^-500 .. 2^500 keeps the squares and products of a "
            "formula normal (2^±250 for the inverse functions, whose 1 − z² is squared "
            "again; for cx_tan and cx_tanh also |Im z| or |Re z| below 350, for cx_sinh and "
            "cx_cosh |Re z| below 709, for cx_gamma −95 < Re z < 171 and |Im z| below 100). "
            "Outside that test the same formula runs on wide values, whose every operation "
            "rounds as the double operation does wherever that is normal: such a result "
            "differs from before only where an intermediate did leave the range.", ""]
    w = out.append

    def points(fn, pred):
        return [r for r in results_by_fn[fn] if r["status"] == "ok" and pred(r["x"])]

    def worst_of(rs, key="c"):
        vals = [r[key][2] for r in rs if r[key][0] == "ok"]
        return max(vals) if vals else None

    big = lambda x: 1e3 < math.hypot(x[0], x[1])
    up = points("asin", lambda x: big(x) and x[1] > 0)
    left = points("asinh", lambda x: big(x) and x[0] < 0)
    w("- **Cancelling half-planes.** For cx_asin with Im z > 0 and |z| beyond 1e3, the "
      "worst norm error of (c) is %s ulps (%d points); for cx_asinh with Re z < 0, %s." % (
          arrow(worst_of(up, "c0"), worst_of(up)), len(up),
          arrow(worst_of(left, "c0"), worst_of(left))))
    small = lambda x: 0 < math.hypot(x[0], x[1]) < 1e-8
    parts = []
    for fn in ("asin", "atan", "asinh", "atanh", "sinh", "tanh"):
        rs = points(fn, small)
        parts.append("%s %s of %d" % (LIBRARY_NAME[fn], arrow(
            sum(1 for r in rs if is_bad(r, "a0")), sum(1 for r in rs if is_bad(r, "a"))), len(rs)))
    w("- **Small arguments.** Bad points (above %g ulps or infinite or NaN) with "
      "|z| < 1e-8: %s." % (BAD, ", ".join(parts)))
    band = lambda fn, pred: points(fn, pred)
    t = band("tan", lambda x: abs(x[1]) > 355.6)
    th = band("tanh", lambda x: abs(x[0]) > 355.6 and x[1] != 0)
    sh = band("sinh", lambda x: 709.09 < abs(x[0]) < 710.47 and x[1] != 0)
    w("- **Overflow inside the formulas.** Infinite or NaN parts where the true value is "
      "finite: cx_tan with |Im z| > 355.6, %s of %d; cx_tanh with |Re z| > 355.6, %s of "
      "%d; cx_sinh with 709.09 < |Re z| < 710.47, %s of %d. What remains is where the C "
      "library's cosh, sinh or exp of the argument itself overflows (|Im z| beyond 710.5 "
      "for cx_tan, |Re z| beyond 709.78 for the hyperbolic functions), whose +inf the "
      "formula in doubles takes as it is: those parts count as plainly wrong wherever "
      "the true value is finite (the regions *cosh Im z overflows* and *e^|Re z| "
      "overflows* above)." % (
          arrow(count(t, "a0", "kind"), count(t, "a", "kind")), len(t),
          arrow(count(th, "a0", "kind"), count(th, "a", "kind")), len(th),
          arrow(count(sh, "a0", "kind"), count(sh, "a", "kind")), len(sh)))
    near1 = points("acos", lambda x: 0 < math.hypot(x[0] - 1, x[1]) < 1e-3)
    on_axis = [r for r in near1 if fixed_part("acos", r["x"], 0)]
    off_axis = [r for r in near1 if not fixed_part("acos", r["x"], 0) and r.get("h") is not None]
    held = lambda rs, key: max((max(r[key], default=0.0) for r in rs), default=None)
    w("- **The arccosine next to z = 1.** Its real part is 1.5707963267948966 minus the "
      "arcsine's real part, small next to z = 1 and in a wedge about the ray z > 1, where "
      "the difference of doubles keeps the arcsine's rounding against the constant. Where "
      "it is below 1/8 it is taken from the arcsine's real part carried to twice the "
      "precision (*cx_acos: small real part* above): within 1e-3 of z = 1, off the real "
      "axis from 1, the worst part against the formula's exact value is %s ulps (%d "
      "points; a cell x → y: before → now). So off the axis next to the ray z > 1 the "
      "real part is about −6.12e-17, the formula's value, the constant's 6.1e-17 below "
      "π/2 (acos(2 + 1e-20i) has the real part −6.1227e-17), while on the real axis from "
      "1 it stays +0 as the runtime's contract lists it (%d points here, counted apart). "
      "Where the true real part lies within about 1e-19 of 6.12e-17 the formula's value "
      "is near zero, and the real part, within about 2e-32 of it, is beyond 2^10 ulps of "
      "so small a value (next to 2 + 1.0606e-16i). Within "
      "about 1e-10 of z = 1 + 0i the constant's 6.1e-17 exceeds the true real part "
      "itself, the exact formula is plainly wrong (worst (d) %s ulps), and those points "
      "count apart (*formula* above)." % (
          arrow(held(off_axis, "h0"), held(off_axis, "h")), len(off_axis), len(on_axis),
          fmt(worst_of(near1, "d"))))
    g = [r for r in results_by_fn["gamma"] if r["status"] == "ok"]
    d_med = summary(g, "d", 2)
    poles = points("gamma", lambda x: round(x[0]) < 0
                   and 0 < math.hypot(x[0] - round(x[0]), x[1]) < 1e-9)
    large = points("gamma", lambda x: math.hypot(x[0], x[1]) >= 20)
    w("- **cx_gamma.** Windschitl's form of Stirling's approximation is not Γ (0.61 %% "
      "high at 0.5; (d) median %s ulps), so cx_gamma is judged against its formula's exact "
      "value, in norm, and its careful results are held to be no further from that value "
      "than before. Within 1e-9 of a negative integer the worst (c) is %s ulps, before %s "
      "(the double π of sin((π + 0i)·z) moved the poles); at |z| ≥ 20, where Windschitl's "
      "powers multiply the rounding of their bases by |z| and its z sinh(1/z) cancels, %s, "
      "before %s (%d points)." % (
          fmt(d_med[1]) if d_med else "–", fmt(worst_of(poles)), fmt(worst_of(poles, "c0")),
          fmt(worst_of(large)), fmt(worst_of(large, "c0")), len(large)))
    return out


# ---------------------------------------------------------------------------
# The run.

def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quick", action="store_true", help="a few hundred points: a smoke run")
    parser.add_argument("--check", action="store_true",
                        help="fail unless the reference and the formula model hold (ctest)")
    parser.add_argument("--probe", default=DEFAULT_PROBE, help="the accuracy_probe program")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"),
                        help="where accuracy.md and accuracy/ go (default: docs/)")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                        help="worker processes (default: half the cores)")
    parser.add_argument("--check-parts", nargs="?", const="all", metavar="FUNCTIONS",
                        help="with --check: fail on every plainly wrong part too, of all "
                             "functions or of those named (cx_tan,tanh,...)")
    parser.add_argument("--wrong", action="store_true",
                        help="list every plainly wrong part on the grids and the cmath cases "
                             "(no report is written), then the counts by region")
    parser.add_argument("--over", type=float, metavar="ULPS",
                        help="with --wrong: list the parts beyond this many ulps instead of "
                             "2^32 (1024: the promise of each part's accuracy)")
    parser.add_argument("--against", choices=("true", "formula"), default="true",
                        help="with --wrong: judge each part against the true value (default) or "
                             "against the exact value of the library's formula")
    parser.add_argument("--only", metavar="FUNCTIONS",
                        help="with --wrong or --compare: the functions, comma-separated, as "
                             "cx_tan,tanh,acos (default: all)")
    parser.add_argument("--hold", metavar="FUNCTIONS",
                        help="fail unless every part of these functions (comma-separated) lies "
                             "within 2^10 ulps of its formula's exact value (cx_gamma in norm), on "
                             "the full grids (with --quick, the quick sample) and the cmath cases; "
                             "lists the parts beyond it")
    parser.add_argument("--compare", metavar="PROBE",
                        help="how far another probe's results (another build's, as the x86 "
                             "one) are from --probe's on the full grids and cmath cases, bit "
                             "for bit and in ulps; no report is written")
    args = parser.parse_args()
    if not os.access(args.probe, os.X_OK):
        raise SystemExit("no accuracy_probe at %s: build it with "
                         "'cmake --build --preset native --target accuracy_probe'" % args.probe)
    if (args.over is not None or args.against != "true") and not args.wrong:
        raise SystemExit("--over and --against go with --wrong")
    if args.hold:
        if args.wrong or args.only or args.compare or args.check:
            raise SystemExit("--hold goes alone (with --quick, --probe, --jobs)")
        LISTING["over"] = HELD_ULPS
        LISTING["formula"] = True
        args.only = args.hold
        listed = list_wrong(args)
        print("hold: " + ("FAILED, %d parts beyond 2^10 ulps" % listed if listed else "passed"))
        sys.exit(1 if listed else 0)
    if args.wrong:
        LISTING["over"] = PLAIN if args.over is None else args.over
        LISTING["formula"] = args.against == "formula"
        list_wrong(args)
        sys.exit(0)
    if args.compare:
        sys.exit(compare_probes(args))
    if args.only:
        raise SystemExit("--only goes with --wrong or --compare; the report covers every function")
    started = time.time()

    grids = {fn: grid(fn, args.quick) for fn, _, _ in FUNCTIONS}
    cases = cmath_cases()
    plots = {fn: plot_points(fn, args.quick) for fn in PLOT_REGIONS}
    grid_rows = [(fn, x) for fn, points in grids.items() for x in points]
    case_rows = [(fn, x) for _, fn, x, _ in cases]
    plot_rows = [(fn, x) for fn, (_, _, pts) in plots.items() for x in pts]
    # One run of the probe for everything, then the measurements in parallel.
    answers = run_probe(args.probe, grid_rows + case_rows + plot_rows)
    grid_answers = answers[:len(grid_rows)]
    case_answers = answers[len(grid_rows):len(grid_rows) + len(case_rows)]
    plot_answers = answers[len(grid_rows) + len(case_rows):]
    tasks = [(fn, x, lib, c, None) for (fn, x), (lib, c) in zip(grid_rows, grid_answers)]
    tasks += [(fn, x, lib, c, want) for (_, fn, x, want), (lib, c) in zip(cases, case_answers)]
    plot_tasks = [(fn, x, lib) for (fn, x), (lib, _) in zip(plot_rows, plot_answers)]

    with multiprocessing.Pool(args.jobs) as pool:
        measured = pool.map(measure, tasks, chunksize=8)
        plotted = pool.map(measure_plot, plot_tasks, chunksize=32)

    results_by_fn = {fn: [] for fn in grids}
    for r in measured[:len(grid_rows)]:
        results_by_fn[r["fn"]].append(r)
    case_results = list(zip(cases, measured[len(grid_rows):]))
    args.plot_points = len(plot_tasks)

    os.makedirs(os.path.join(args.out, "accuracy"), exist_ok=True)
    plots_by_fn = {}
    i = 0
    for fn in PLOT_REGIONS:
        xs, ys, pts = plots[fn]
        plots_by_fn[fn] = plotted[i:i + len(pts)]
        write_plot(fn, xs, ys, [v for v, _, _ in plots_by_fn[fn]],
                   os.path.join(args.out, "accuracy", "cx_%s.png" % fn))
        i += len(pts)
    elapsed = time.time() - started
    write_report(os.path.join(args.out, "accuracy.md"), args, results_by_fn, case_results,
                 elapsed, {fn: len(p) for fn, p in grids.items()}, plots_by_fn)
    print("wrote %s and %d maps in %.0f s" % (os.path.join(args.out, "accuracy.md"),
                                              len(PLOT_REGIONS), elapsed))
    if args.check:
        held = selected(None if args.check_parts == "all" else args.check_parts) \
            if args.check_parts else ()
        sys.exit(check(results_by_fn, case_results, plots_by_fn, held))


def selected(only):
    """The probe names of the functions --only names (cx_tan, tan, acos ...)."""
    names = [f for f, _, _ in FUNCTIONS]
    if not only:
        return names
    chosen = []
    for item in only.split(","):
        item = item.strip()
        fn = item[3:] if item.startswith("cx_") else item
        if fn not in names:
            raise SystemExit("--only: no function %r (known: %s)" % (item, ", ".join(names)))
        chosen.append(fn)
    return chosen


def list_wrong(args):
    """The listing: every plainly wrong part of the chosen functions on the
    full grids (or the quick sample) and the cmath cases, then the counts by
    function and region. Parts counted apart are not listed: against the
    true value, those that are the formula's own (its exact value is itself
    plainly wrong there); against the formula's exact value, those whose
    value the contract lists (fixed_part)."""
    started = time.time()
    fns = selected(args.only)
    rows = [(fn, x, None) for fn in fns for x in grid(fn, args.quick)]
    rows += [(fn, x, case_id) for case_id, fn, x, _ in cmath_cases() if fn in fns]
    answers = run_probe(args.probe, [(fn, x) for fn, x, _ in rows])
    tasks = [(fn, x, lib, c, None) for (fn, x, _), (lib, c) in zip(rows, answers)]
    with multiprocessing.Pool(args.jobs) as pool:
        found = pool.map(measure_wrong, tasks, chunksize=4)
    counts = {}
    listed = 0
    worst = {}
    for (fn, x, case_id), (r, w) in zip(rows, found):
        if w is not None and w > worst.get(fn, (-1, None))[0]:
            worst[fn] = (w, x)
        if r is None:
            continue
        for i in r["wrong"]:
            key = (fn, r["region"])
            count_of = counts.setdefault(key, {"wrong": 0, "formula": 0})
            if r["formula"][i]:
                count_of["formula"] += 1
                continue
            count_of["wrong"] += 1
            listed += 1
            print(wrong_line(r, i, case_id))
    print()
    print("%-20s %-34s %8s %10s" % ("function", "region", "wrong", "apart"))
    for fn in fns:
        for (f, region), c in sorted(counts.items()):
            if f == fn:
                print("%-20s %-34s %8d %10d" % (LIBRARY_NAME[fn], region, c["wrong"], c["formula"]))
    for fn in fns:
        if fn in worst:
            print("%-20s worst part %s ulps%s of the formula's exact value, at %s" % (
                LIBRARY_NAME[fn], fmt(worst[fn][0]), " (in norm)" if fn in IN_NORM else "",
                show_input(worst[fn][1])))
    print("%d parts listed beyond %s ulps of the %s, %d points, %.0f s" % (
        listed, fmt(LISTING["over"]), "formula's exact value" if LISTING["formula"] else "true value",
        len(rows), time.time() - started))
    return listed


def changed_verdict(task):
    """For a result that differs from another build's: the careful regions its
    formula in doubles passes, and the other build's error against the
    formula's exact value as the 2^10 listing judges it (per part, Gamma in
    norm), inf where a part is not finite or the formula's value is not a
    double."""
    fn, x, theirs = task
    _, met = formulas.double_value_met(fn, x)
    regions = sorted(m for m in met if ":" in m) + ["wide: " + m for m in ("range", "overflow") if m in met]
    fre, fim, _ = formulas.formula_value(fn, x)
    if not exact_is_double(fn, (fre, fim)):
        return regions, None
    errors = listing_errors(fn, theirs, (fre, fim))
    return regions, max(e for e, _ in errors)


def compare_probes(args):
    """Per function: the results of --compare's probe that are not --probe's
    bit for bit (NaN matching NaN), and the largest difference of a part in
    ulps of --probe's part; of those, how many lie outside every careful
    region (REGION_TESTS; "wide" where the formula in doubles left the
    double range, whose values the region tests cannot see) and how many
    were within 2^10 ulps of the formula's
    exact value in --compare's build (those not beyond it, or where the exact
    value is not a double, are listed); then the first few differing inputs."""
    fns = selected(args.only)
    rows = [(fn, x) for fn in fns for x in grid(fn, args.quick)]
    rows += [(fn, x) for _, fn, x, _ in cmath_cases() if fn in fns]
    ours, theirs = run_probe(args.probe, rows), run_probe(args.compare, rows)
    differ = {fn: [] for fn in fns}
    for (fn, x), (a, _), (b, _) in zip(rows, ours, theirs):
        if not same_bits(a, b):
            ulps = max((abs(p - q) / math.ulp(abs(p)) if math.isfinite(p) and math.isfinite(q)
                        else math.inf) for p, q in zip(a, b) if not same_bits((p,), (q,)))
            differ[fn].append((ulps, x, a, b))
    tasks = [(fn, x, b) for fn in fns for _, x, _, b in differ[fn]]
    with multiprocessing.Pool(args.jobs) as pool:
        verdicts = dict(zip([(fn, x) for fn, x, _ in tasks], pool.map(changed_verdict, tasks, chunksize=4)))
    print("%-22s %8s %8s %12s %10s %14s" % ("function", "points", "differ", "most ulps",
                                            "no region", "within 2^10"))
    odd = []
    for fn in fns:
        n = sum(1 for f, _ in rows if f == fn)
        d = differ[fn]
        outside = within = 0
        for _, x, a, b in d:
            regions, before = verdicts[(fn, x)]
            outside += not regions
            within += before is not None and before <= 1024
            if not regions or before is None or before <= 1024:
                odd.append((fn, x, a, b, regions, before))
        print("%-22s %8d %8d %12s %10d %14d" % (LIBRARY_NAME[fn], n, len(d),
                                                fmt(max(u for u, _, _, _ in d)) if d else "–",
                                                outside, within))
    for fn in fns:
        for ulps, x, a, b in sorted(differ[fn], key=lambda t: -t[0])[:3]:
            print("  %s%s: %r here, %r there (%s ulps)" % (
                LIBRARY_NAME[fn], show_input(x), a, b, fmt(ulps)))
    for fn, x, a, b, regions, before in odd:
        print("  changed %s%s: %r here, %r there, %s, there %s ulps of the formula's exact value" % (
            LIBRARY_NAME[fn], show_input(x), a, b, ", ".join(regions) or "in no careful region",
            "(not a double)" if before is None else fmt(before)))
    return 0


def wrong_line(r, i, case_id):
    """One plainly wrong part of the listing, and a line to feed the probe."""
    fn, x = r["fn"], r["x"]
    got, before = r["lib"][i], r["dbl"][i]
    careful = sorted(m for m in r["met"] if ":" in m)
    notes = [("cmath " + case_id) if case_id else None,
             "other side of the cut" if r["cut"] else None,
             ("careful: " + ", ".join(careful)) if careful else None,
             "C library overflowed" if "overflow" in r["met"] else None,
             "wide" if "range" in r["met"] else None]
    against = "formula" if LISTING["formula"] else "true"
    return ("%s%s %s: %s, " + against + " %s, %s ulps (before: %s, %s ulps) | %s%s\n"
            "    %s %s") % (
                LIBRARY_NAME[fn], show_input(x), ("re", "im")[i], show_part(got),
                "%.6e" % r["true_d"][i], fmt(r["errors"][i][0]), show_part(before),
                fmt(r["before"][i][0]), r["region"],
                "".join("; " + n for n in notes if n),
                fn, " ".join(v.hex() for v in x))


def show_part(v):
    """A double of the listing: its shortest decimal and its hex."""
    return "%r (%s)" % (v, v.hex()) if math.isfinite(v) else repr(v)


def kind_of(x):
    """A double's class for the special-value check: NaN, a signed infinity, a
    signed zero, or a signed finite value."""
    if math.isnan(x):
        return "nan"
    sign = "-" if math.copysign(1.0, x) < 0 else "+"
    if math.isinf(x):
        return sign + "inf"
    return sign + ("0" if x == 0 else "x")


def exact_matches_ieee():
    """Failures of the exact arithmetic against IEEE doubles and the C library
    on signed zeros, infinities and NaN, where the formulas' branches and the
    sides of the cuts are decided."""
    E, D = formulas.Exact, formulas.Double
    values = [0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.5, -2.5, 3.0, -3.0, math.inf, -math.inf, math.nan]

    def rounded(r):
        v = formulas.to_double(r.v)
        return math.copysign(0.0, -1.0 if r.neg else 1.0) if v == 0 else v

    failures = []
    ops = [("add", 2), ("sub", 2), ("mul", 2), ("div", 2), ("atan2", 2), ("pow", 2),
           ("sin", 1), ("cos", 1), ("tan", 1), ("sinh", 1), ("cosh", 1), ("tanh", 1),
           ("exp", 1), ("log", 1), ("sqrt", 1), ("floor", 1), ("neg", 1)]
    with mpmath.mp.workprec(200):
        for name, arity in ops:
            pairs = [(x, y) for x in values for y in values] if arity == 2 else [(x,) for x in values]
            for p in pairs:
                want = getattr(D, name)(*p)
                got = rounded(getattr(E, name)(*[E.of(v) for v in p]))
                same = kind_of(got) == kind_of(want) and (
                    not math.isfinite(want) or want == 0 or abs(got - want) <= 1e-15 * abs(want))
                if not same:
                    failures.append("%s%r: exact %r, C library %r" % (name, p, got, want))
    return failures


def check(results_by_fn, case_results, plots_by_fn, parts_held=()):
    """What the ctest asserts; returns the exit status.

    1. This report's true values round to the correctly rounded expected
       values of every finite cmath case: the reference itself is right.
    2. Every result is its formula evaluated in doubles bit for bit, or
       differs where that evaluation took an intermediate out of range, met
       the C library's exp, cosh or sinh overflowing, or passed a guarded
       region; no result of a region or of such an overflow is further from
       the true value than before (by more than its last bit; cx_gamma's from
       its formula's exact value) unless it is nearer its formula's exact
       value, and no zero of the formula loses its sign.
    3. No result that differs from its formula in doubles is plainly wrong
       in norm against its formula (column c), apart from the points where
       the formula itself is plainly wrong. (The results that are as they
       were are counted in the report, plainly wrong or not.)
    4. The exact arithmetic treats signed zeros, infinities and NaN as IEEE
       doubles and the C library do, so the exact formula takes the same
       branches and the same side of every cut.
    5. With --check-parts, no part of the functions it names is plainly
       wrong against the true value (the formula's own parts apart), on the
       grids and the cmath cases."""
    failed = False

    def fail(text):
        nonlocal failed
        print(text)
        failed = True

    for (case_id, fn, x, want), r in case_results:
        parts = slice(0, 1) if fn in REAL_VALUED else slice(0, 2)
        if r["status"] != "ok" or r["true_d"][parts] != want[parts]:
            fail("reference: %s %s%r: true value %r, expected %r" % (
                case_id, fn, x, r["true_d"], want))
    every = [r for rs in results_by_fn.values() for r in rs] + [r for _, r in case_results]
    for r in every:
        where = "%s%r gives %r, its formula in doubles %r" % (r["fn"], r["x"], r["lib"], r["dbl"])
        if r["reason"] == "unexplained":
            fail("unexplained: " + where)
        if r["status"] != "ok":
            continue
        if r["reason"] in CHECKED_REASONS and regressed(r):
            fail("further from the true value (%s): %s" % (r["reason"], where))
        if not r["zero_signs"]:
            fail("a zero lost its sign: " + where)
        if r["reason"] and plainly_wrong(r["c"]) and not apart(r):
            fail("changed and plainly wrong against its formula: " + where)
        for i, formulas_own in part_verdicts(r):
            if r["fn"] in parts_held and not formulas_own:
                fail("plainly wrong %s part (%s ulps, true %r): %s" % (
                    ("real", "imaginary")[i], fmt(r["p"][i][0]), r["true_d"][i], where))
    for fn, points in plots_by_fn.items():
        unexplained = sum(1 for _, reason, _ in points if reason == "unexplained")
        far = sum(1 for _, _, f in points if f)
        if unexplained or far:
            fail("error map of %s: %d results unexplained, %d further from the true value" % (
                fn, unexplained, far))
    for failure in exact_matches_ieee():
        fail("exact arithmetic: " + failure)
    print("check: " + ("FAILED" if failed else "passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    main()
