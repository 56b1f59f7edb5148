#!/usr/bin/python3
"""accuracy.py: the accuracy report of the cx_ functions, docs/accuracy.md and
one error map per function under docs/accuracy/.

    cmake --preset native && cmake --build --preset native --target accuracy_probe
    /usr/bin/python3 tools/accuracy/accuracy.py            # full run, about a minute
    /usr/bin/python3 tools/accuracy/accuracy.py --quick --out /tmp/acc   # smoke run
    /usr/bin/python3 tools/accuracy/accuracy.py --quick --check --out DIR  # the ctest

--jobs sets the worker processes (default: half the cores); --probe the
accuracy_probe to use (default: the native preset's).

Needs Debian's python3 with python3-mpmath and python3-matplotlib
(apt-get install python3-mpmath python3-matplotlib), and the accuracy_probe
program (tools/accuracy/probe.cpp), which evaluates this library and the C
library on the same double inputs.

For each function it builds a fixed grid of double inputs (the axes with
tiny and signed zero parts, the unit circle, the branch cuts and points, large
arguments, a seeded random spread) and measures, in units in the last place:
  (a) this library against the true value (mpmath at high precision),
  (b) the C library's counterpart against the true value,
  (c) this library against the exact value of its own formula (formulas.py),
  (d) the exact formula against the true value: the formula's own error.
It also rebuilds every result from the formula in doubles (formulas.py, with
the C library's real functions): a result that differs is not its formula's.
Then it runs the finite cases of CPython's cmath test file, whose expected
values are correctly rounded, and counts how many this library meets.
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
]
LIBRARY_NAME = {f: name for f, name, _ in FUNCTIONS}
C_NAME = {f: c for f, _, c in FUNCTIONS}
REAL_VALUED = {"abs", "arg"}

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


def grid(fn, quick):
    """The fixed inputs of one function; quick keeps a seeded sample of them."""
    rng = random.Random(zlib.crc32(fn.encode()))
    if fn == "pow":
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
    points = [tuple(float(v) for v in p) for p in points]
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
    if quick:
        unique = random.Random(1).sample(unique, min(len(unique), 150))
    return unique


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
    out of the double range; "region" when it passed a guarded region; else
    "unexplained", which is a fault."""
    if same_bits(lib, dbl):
        return None
    if "range" in met:
        return "range"
    if any(":" in m for m in met):
        return "region"
    return "unexplained"


def further(now, before):
    """Whether a result is further from the true value than the earlier one,
    in norm ulps: a finite result never is than an infinite or NaN one."""
    if now[0] == "kind":
        return before[0] != "kind"
    if before[0] == "kind":
        return False
    return now[2] > before[2]


PLAIN = 2.0 ** 32  # beyond this many ulps in norm a result is plainly wrong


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


def measure(task):
    """One input: the true value (both sides of a cut), the exact formula, and
    the errors of the library, the C library and the formula."""
    fn, x, lib, clib, want = task
    try:
        tre, tim, t_converged = formulas.true_value(fn, x)
    except (ValueError, ZeroDivisionError):  # a pole or singular point
        tre = tim = mpf("inf")
        t_converged = True
    true = (tre, tim)
    result = {"fn": fn, "x": x, "lib": lib, "clib": clib, "want": want,
              "true_d": (formulas.to_double(tre), formulas.to_double(tim)),
              "unconverged": not t_converged}
    dbl, met = formulas.double_value_met(fn, x)
    result["dbl"] = dbl
    result["met"] = met
    result["reason"] = reason_of(lib, dbl, met)
    if not all(math.isfinite(v) for v in result["true_d"][:1 if fn in REAL_VALUED else 2]):
        result["status"] = "true-nonfinite"
        return result
    result["status"] = "ok"
    other = None
    if fn in formulas.CUT_FUNCTIONS and (x[0] == 0 or x[1] == 0):
        ore, oim, _ = formulas.true_value(fn, x, other_side=True)
        scale = abs(tre) + abs(tim) + mpf(2) ** -1074
        if abs(ore - tre) + abs(oim - tim) > mpf(10) ** -10 * scale:
            other = (ore, oim)  # the input lies on a branch cut
    result["on_cut"] = other is not None

    def against_true(got):
        kind, pw, nw = compare(fn, got, true)
        if other is not None:
            okind, opw, onw = compare(fn, got, other)
            if okind == "ok" and (kind != "ok" or onw < nw):
                return ("cut", opw, onw)  # the value of the other side of the cut
        return (kind, pw, nw)

    fre, fim, f_converged = formulas.formula_value(fn, x)
    formula = (fre, fim)
    result["formula_d"] = (formulas.to_double(fre), formulas.to_double(fim))
    result["unconverged"] = result["unconverged"] or not f_converged
    result["a"] = against_true(lib)
    result["a0"] = against_true(dbl)
    result["b"] = against_true(clib) if clib is not None else None
    result["c"] = compare(fn, lib, formula)
    result["c0"] = compare(fn, dbl, formula)
    result["d"] = against_true(formula)
    result["zero_signs"] = zero_signs_kept(lib, dbl, formula_exact_zeros(fn, x))
    return result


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
    far = reason == "region" and further(now, before)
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
    """Kind mismatches before → now, those where the C library's exp, cosh or
    sinh overflowed shown apart."""
    now = [r for r in rs if r["status"] == "ok" and r[key][0] == "kind"]
    overflow = sum(1 for r in now if "overflow" in r["met"])
    cell = arrow(count(rs, key + "0", "kind"), len(now) - overflow)
    return cell + (" (+%d overflow)" % overflow if overflow else "")


def arrow(before, now):
    """A cell "before → now", or one value when both read the same."""
    b, n = fmt(before), fmt(now)
    return n if b == n else "%s → %s" % (b, n)


def apart(r):
    """Why a plainly wrong (c) is not the evaluation's: the C library's exp,
    cosh or sinh overflowed on a finite argument, whose double result the
    formula takes as it is; or the formula's own value is itself plainly
    wrong (d), so that evaluating it exactly would not make the result right."""
    if "overflow" in r["met"]:
        return "overflow"
    if plainly_wrong(r["d"]) and r["d"][0] != "cut":
        return "formula"
    return None


def classify(results, plots_by_fn):
    """Per function: counts of the identity check over grids, cmath cases
    and error maps."""
    rows = {}
    for fn, _, _ in FUNCTIONS:
        rows[fn] = {"total": 0, "same": 0, "range": 0, "region": 0, "region_fine": 0,
                    "further": 0, "zero_signs": 0, "unexplained": 0}
    for r in results:
        row = rows[r["fn"]]
        row["total"] += 1
        reason = r["reason"]
        row[reason or "same"] += 1
        if reason == "region":
            if r["status"] == "ok" and not plainly_wrong(r["c0"]):
                row["region_fine"] += 1
            if r["status"] == "ok" and further(r["a"], r["a0"]):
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
    w("A smoke run of a few hundred points: `accuracy.py --quick --out /tmp/acc`.")
    w("")
    w("## Before and now")
    w("")
    w("Each function is its formula, as before. What changed is how a formula is "
      "evaluated where plain doubles would give a plainly wrong result: an intermediate "
      "that would overflow or underflow is carried in a wider exponent range (a double "
      "and a separate exponent, `complexmath/wide.h`), and a step whose two terms would "
      "cancel the result's digits is evaluated, in the regions each function's comment "
      "names, in an algebraically identical form that does not cancel or with more "
      "precision. Everywhere else a result is the formula evaluated in doubles, bit for "
      "bit, as before.")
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
      "exponents on every base: %s. cx_gamma has only the real `tgamma` to compare with, "
      "so its column (b) covers the real axis only. cx_polar has no C counterpart." % (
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
      "every zero kept, but every operation exact and every real function exact. Values "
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
      "ulps (shown as ≥1e300 beyond 1e300). This is the strict measure.")
    w("- *norm*: each part's error in ulps of the larger of the two true parts, the worse "
      "of the two: the error relative to the size of the complex value.")
    w("")
    w("Maxima and medians are over the grid points where the true value is finite and "
      "the compared value has finite parts. *kind* counts points where a result has an "
      "infinite or NaN part and the true (or formula) part is finite; *cut* counts results "
      "that are the other side of a branch cut; *overflow* marks the points where the "
      "C library's exp, cosh or sinh overflows on a finite argument inside the formula "
      "(see *Plainly wrong results*). Points whose true value overflows the doubles are "
      "left out.")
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

    lines += plainly_wrong_table(results_by_fn)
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
    w("cx_abs and cx_arg are checked on the cases of `polar` (modulus and phase), "
      "cx_polar on those of `rect`; the other rows are the file's functions of the same "
      "names, the arccosine on `acos`. *range* counts the cases where the library has an "
      "infinite or NaN part: now only where the C library's exp, cosh or sinh overflows "
      "inside the formula, whose +inf the formula takes as it is.")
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


def plainly_wrong_table(results_by_fn):
    out = ["## Plainly wrong results", "",
           "A result is *plainly wrong* when its formula's exact value is finite and "
           "representable but the result has an infinite or NaN part, or departs from that "
           "value by more than 2^32 ulps in norm (past that even the six digits of the text "
           "form can be wrong): column (c) beyond 2^32, or a kind mismatch in (c). Counted "
           "apart: points where the C library's exp, cosh or sinh overflows on a finite "
           "argument (*overflow*), whose +inf the formula takes as it is (cx_cosh of "
           "800 + 0i is NaN + NaN·i); and points where the exact formula is itself plainly "
           "wrong, column (d), so that no evaluation of it could be right (*formula*: the "
           "poles of cx_gamma's reflection, and the arccosine's real part next to z = 1, "
           "smaller there than the 6.1e-17 by which its constant 1.5707963267948966 falls "
           "short of π/2).", "",
           "| function | points | plainly wrong before | now | now, apart: overflow | formula "
           "| (c) norm max now, without those | (c) norm median now |",
           "|---|---:|---:|---:|---:|---:|---:|---:|"]
    for fn, name, _ in FUNCTIONS:
        rs = [r for r in results_by_fn[fn] if r["status"] == "ok"]
        before = sum(1 for r in rs if plainly_wrong(r["c0"]))
        now = [r for r in rs if plainly_wrong(r["c"])]
        reasons = [apart(r) for r in now]
        kept = [r["c"][2] for r in rs if r["c"][0] == "ok" and not (plainly_wrong(r["c"]) and apart(r))]
        out.append("| %s | %d | %d | %d | %d | %d | %s | %s |" % (
            name, len(rs), before, reasons.count(None), reasons.count("overflow"),
            reasons.count("formula"), fmt(max(kept)) if kept else "–",
            fmt(statistics.median(kept)) if kept else "–"))
    out.append("")
    return out


def identity_table(all_results, plots_by_fn):
    rows = classify(all_results, plots_by_fn)
    out = ["## The library against its formulas in doubles", "",
           "Every result of this run (grids, cmath cases and error maps) is compared bit for "
           "bit, zero signs included (a NaN matches any NaN), with its formula evaluated in "
           "doubles, the library before. The evaluation in doubles also records what it met "
           "(formulas.py): an intermediate out of the double range (a sum, product or "
           "quotient that overflowed, a product or quotient that underflowed inexactly, a "
           "real power beyond the range), and the guarded regions the library tests for, "
           "each with the library's own test. A result may differ only for one of these "
           "reasons: *range*, where the library carried the intermediates wide, or "
           "*region*, where it evaluated a step carefully. A difference for no reason "
           "(*unexplained*) is a fault, as is a region result further from the true value "
           "than before (in norm ulps), or a zero of the formula whose sign the earlier "
           "result had and the new one lost; the check of the test suite fails on any of "
           "them.", "",
           "| function | results | as before, bit for bit | range | region | region, not "
           "plainly wrong before | further from the true value | zero sign lost "
           "| unexplained |",
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    total = {}
    for fn, name, _ in FUNCTIONS:
        row = rows[fn]
        for key, v in row.items():
            total[key] = total.get(key, 0) + v
        out.append("| %s | %d | %d | %d | %d | %d | %d | %d | %d |" % (
            name, row["total"], row["same"], row["range"], row["region"], row["region_fine"],
            row["further"], row["zero_signs"], row["unexplained"]))
    out.append("| all | %d | %d | %d | %d | %d | %d | %d | %d |" % (
        total["total"], total["same"], total["range"], total["region"], total["region_fine"],
        total["further"], total["zero_signs"], total["unexplained"]))
    out += ["", "*Region, not plainly wrong before* counts the results inside a guarded "
            "region that changed although the earlier one was not plainly wrong; none of "
            "them, nor any other result of a region, is further from the true value.", ""]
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


# The guarded regions, as the library's comments name them: (function, the
# region's name in formulas.py, what the careful step is).
REGIONS = [
    ("log", "log: near the unit circle", "||z|² − 1| < 2^-9: log|z| as log1p(|z|² − 1)/2, "
     "|z|² − 1 from exact squares (cx_log10 through cx_log, and every formula's logarithm)"),
    ("sinh", "sinh: small Re z", "0 < |Re z| < 2^-9: the real part of e^z − e^−z as cos y·2 sinh x "
     "(cx_tanh through cx_sinh)"),
    ("cosh", "cosh: small Re z", "0 < |Re z| < 2^-9, Im z ≠ 0: the imaginary part of e^z + e^−z "
     "as sin y·2 sinh x (cx_tanh through cx_cosh)"),
    ("asin", "asin: near a branch point", "both parts of 1 − z² below 2^-20: its real part from "
     "exact squares, log|a| as log1p((|a|² − |b|²)/|b|²)/4 with b = 1/a"),
    ("asin", "asin: small z", "both parts below 2^-8: log|a| as above"),
    ("asin", "asin: cancelling half-plane", "iz + √(1 − z²) keeps less than 2^-12 of iz: "
     "it is taken as 1/(√(1 − z²) − iz)"),
    ("acos", "acos: near a branch point", "as cx_asin, from 2^-12 near z = 1, where the "
     "arccosine is small"),
    ("atan", "atan: small z", "both parts below 2^-8: log|q| as log1p(−4u/|1 + iz|²)/2, iz = (u, v)"),
    ("atan", "atan: large Im z", "|Im z| ≥ 2^53: the quotient's imaginary numerator as −2v"),
    ("asinh", "asinh: near a branch point", "both parts of z² + 1 below 2^-20: as cx_asin"),
    ("asinh", "asinh: small z", "both parts below 2^-8"),
    ("asinh", "asinh: cancelling half-plane", "z + √(z² + 1) keeps less than 2^-12 of z: "
     "1/(√(z² + 1) − z)"),
    ("acosh", "acosh: near 1", "both parts of z − 1 below 2^-18: log|a| with b = z − "
     "√(z − 1)√(z + 1)"),
    ("atanh", "atanh: small z", "both parts below 2^-8: log|q| as log1p(4x/|1 − z|²)/2"),
    ("atanh", "atanh: large Re z", "|Re z| ≥ 2^53: the quotient's imaginary numerator as 2y"),
]


def regions_discussion(results_by_fn, cmath_rows):
    out = ["## The guarded regions", "",
           "Where each function evaluates a step carefully, as its comment in "
           "`complexmath/` names it, and what that does on this report's grid points in the "
           "region: their number, how many were plainly wrong before and are now, and the "
           "worst norm error of (c) before → now. A region is drawn wherever the "
           "cancellation costs more than about 2^10 ulps; its bounds are the library's "
           "tests, repeated in formulas.py.", "",
           "| function | region | careful step | points | plainly wrong before → now "
           "| (c) norm max |", "|---|---|---|---:|---:|---:|"]
    for fn, region, what in REGIONS:
        rs = [r for r in results_by_fn[fn] if r["status"] == "ok" and region in r["met"]]
        c0 = [r["c0"][2] for r in rs if r["c0"][0] == "ok"]
        c = [r["c"][2] for r in rs if r["c"][0] == "ok"]
        out.append("| %s | %s | %s | %d | %s | %s |" % (
            LIBRARY_NAME[fn], region.split(": ")[1], what, len(rs),
            arrow(sum(1 for r in rs if plainly_wrong(r["c0"])),
                  sum(1 for r in rs if plainly_wrong(r["c"]))),
            arrow(max(c0) if c0 else None, max(c) if c else None)))
    out += ["", "The wide exponent range is taken by a cheap test on the arguments: every "
            "part zero or within 2^-500 .. 2^500 keeps the squares and products of a "
            "formula normal (2^±250 for the inverse functions, whose 1 − z² is squared "
            "again; for cx_tan and cx_tanh also |Im z| or |Re z| below 350, for cx_sinh and "
            "cx_cosh |Re z| below 709, for cx_gamma |z| below 2^80 and |Im z| below 100). "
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
      "for cx_tan, |Re z| beyond 709.78 for the hyperbolic functions): the formula takes "
      "that +inf as it is." % (
          arrow(count(t, "a0", "kind"), count(t, "a", "kind")), len(t),
          arrow(count(th, "a0", "kind"), count(th, "a", "kind")), len(th),
          arrow(count(sh, "a0", "kind"), count(sh, "a", "kind")), len(sh)))
    near1 = points("acos", lambda x: 0 < abs(complex(x[0], x[1]) - 1) < 1e-3)
    kept = [r for r in near1 if not (plainly_wrong(r["c"]) and apart(r))]
    w("- **The arccosine next to z = 1.** Its real part is 1.5707963267948966 minus the "
      "arcsine's real part, a double within an ulp of it there, so the difference keeps "
      "the arcsine's rounding: within 1e-3 of z = 1 the worst (c) is %s ulps of the small "
      "result (a cell x → y: before → now). Carried exactly, the difference would be the exact formula, "
      "which keeps the constant's 6.1e-17 below π/2; at about half of these points that "
      "is further from the true value than the difference of doubles, so the subtraction "
      "stays as written. Within about 1e-10 of z = 1 + 0i the constant's 6.1e-17 exceeds "
      "the true real part itself, the exact formula is plainly wrong (worst (d) %s ulps), "
      "and those points count apart (*formula* above)." % (
          arrow(worst_of(kept, "c0"), worst_of(kept)), fmt(worst_of(near1, "d"))))
    g = [r for r in results_by_fn["gamma"] if r["status"] == "ok"]
    d_med = summary(g, "d", 2)
    poles = points("gamma", lambda x: round(x[0]) < 0
                   and 0 < abs(complex(x[0] - round(x[0]), x[1])) < 1e-9)
    w("- **cx_gamma.** Windschitl's form of Stirling's approximation is not Γ (0.61 %% "
      "high at 0.5; (d) median %s ulps), and the reflection near the poles takes "
      "sin((π + 0i)·z) with the double π (worst (d) within 1e-9 of a negative integer: "
      "%s ulps). Its sinh(1/z) cancels for large |z| as cx_sinh's formula does, and its "
      "powers to the exponent z amplify the rounding of their bases; a careful step there "
      "would move results by ulps that are noise beside the formula's own error, closer "
      "or further from the true value by chance, so cx_gamma is only carried wide." % (
          fmt(d_med[1]) if d_med else "–", fmt(worst_of(poles, "d"))))
    return out


# ---------------------------------------------------------------------------
# The run.

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="a few hundred points: a smoke run")
    parser.add_argument("--check", action="store_true",
                        help="fail unless the reference and the formula model hold (ctest)")
    parser.add_argument("--probe", default=DEFAULT_PROBE, help="the accuracy_probe program")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"),
                        help="where accuracy.md and accuracy/ go (default: docs/)")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                        help="worker processes (default: half the cores)")
    args = parser.parse_args()
    if not os.access(args.probe, os.X_OK):
        raise SystemExit("no accuracy_probe at %s: build it with "
                         "'cmake --build --preset native --target accuracy_probe'" % args.probe)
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
        sys.exit(check(results_by_fn, case_results, plots_by_fn))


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


def check(results_by_fn, case_results, plots_by_fn):
    """What the ctest asserts; returns the exit status.

    1. This report's true values round to the correctly rounded expected
       values of every finite cmath case: the reference itself is right.
    2. Every result is its formula evaluated in doubles bit for bit, or
       differs where that evaluation took an intermediate out of range or
       passed a guarded region; no result of a region is further from the
       true value than before, and no zero of the formula loses its sign.
    3. No result is plainly wrong against its formula (column c), apart from
       the points where the C library's exp, cosh or sinh overflows and where
       the formula itself is plainly wrong; cx_gamma, whose own formula is
       further off, is not held to it.
    4. The exact arithmetic treats signed zeros, infinities and NaN as IEEE
       doubles and the C library do, so the exact formula takes the same
       branches and the same side of every cut."""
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
        if r["reason"] == "region" and further(r["a"], r["a0"]):
            fail("further from the true value in a region: " + where)
        if not r["zero_signs"]:
            fail("a zero lost its sign: " + where)
        if r["fn"] != "gamma" and plainly_wrong(r["c"]) and not apart(r):
            fail("plainly wrong against its formula: " + where)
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
