#!/usr/bin/python3
"""keep_check.py: whether a build keeps an earlier build's results wherever
they were already within 2^10 ulps of the formula's exact value.

    git archive 748c5a9 | tar -x -C /tmp/p748
    (cd /tmp/p748 && cmake --preset native && cmake --build --preset native --target accuracy_probe)
    cmake --build --preset native --target accuracy_probe
    /usr/bin/python3 tools/accuracy/keep_check.py --before /tmp/p748/build/native/tools/accuracy/accuracy_probe

For each function --only names (default: mul, div, tan, tanh, acos) it feeds
both probes the full grids and cmath cases of accuracy.py and a seeded random
sample aimed at the bands where the careful steps moved (--random points a
function), and compares the results part by part. Each part that differs is
judged against the exact value of the function's formula (formulas.py; a zero
or subnormal exact part in ulps of the larger part, as accuracy.py --wrong
does), before and now:
  beyond   it was more than 2^10 ulps off before: the change the rule wants;
  margin   it was within 2^10, but the plain part was farther than the
           function's limit (KEEP) from the careful one, which this build
           then takes: its error before plus the careful part's error now
           reach the limit. The limit is 2^10 less the careful part's own
           error bound, so such a part lies within that bound of 2^10;
  wrong    neither: a changed part the rule should have kept. Listed; the run
           exits 1 if there is one.
The kept parts are the earlier bits and are not measured, unless --all: then
every band result of this build is judged too, and a part beyond --limit ulps
is listed (and fails the run); slower, so meant with a smaller --random. A part whose exact
value is not a finite double is not judged (counted apart). About a minute
with the default sample on 8 workers.
"""
import argparse
import math
import multiprocessing
import os
import random
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accuracy  # noqa: E402
from accuracy import _log_uniform, _sign  # noqa: E402
import formulas  # noqa: E402

DEFAULT_ONLY = "mul,div,tan,tanh,acos,pow,gamma"

# Functions whose careful step replaces the whole result (the complex power,
# Gamma): a result was within 2^10 only if every part was (Gamma's in norm),
# so each changed part is judged by the worst part of its result before.
WHOLE = {"pow", "gamma"}

# The limits in ulps within which each function keeps its plain part beside
# the careful one in the bands (complexmath/: kKeep in arithmetic.cpp,
# kTanKeep and kTanhKeep in circular.cpp, kAcosKeep in inverse.cpp).
KEEP = {"mul": 1024 - 2.0 ** -32, "div": 1024 - 2.0 ** -32, "tan": 1024 - 11, "tanh": 1024 - 14,
        "acos": 1024 - 8, "pow": 1016, "gamma": 1016}


def operator_band(fn, rng, n):
    """Operands whose part sums its two products to 2^-7 .. 2^-15 of the first
    (the band between the old switch at 2^-12 and the new one, and a little
    beyond on both sides), one real and one imaginary in turn; a tenth with
    parts beyond 2^±450, where the operation is carried wide."""
    points = []
    for k in range(n):
        a, b, c = (_sign(rng) * _log_uniform(rng, -4, 4) for _ in range(3))
        r = _sign(rng) * 2.0 ** -rng.uniform(7, 15)
        if fn == "mul":  # re ac - bd, im ad + bc
            d = a * c * (1 - r) / b if k % 2 == 0 else -b * c * (1 - r) / a
        else:  # re ac + bd, im bc - ad
            d = -a * c * (1 - r) / b if k % 2 == 0 else b * c * (1 - r) / a
        p = (a, b, c, d)
        if k % 10 == 9:
            s = rng.choice((1, -1)) * rng.randint(450, 700)
            t = rng.choice((0, -s, rng.randint(-300, 300)))
            p = (math.ldexp(a, s), math.ldexp(b, s), math.ldexp(c, t), math.ldexp(d, t))
        points.append(p)
    return points


def hyperbolic_band(fn, rng, n):
    """tan z with 2.5 <= |Im z| < 4.25, tanh z with the parts swapped; the
    other part mostly within a turn or two, sometimes large."""
    points = []
    for k in range(n):
        g = _sign(rng) * rng.uniform(2.5, 4.25)
        o = rng.uniform(-7, 7) if k % 8 else _sign(rng) * _log_uniform(rng, -12, 6)
        points.append((o, g) if fn == "tan" else (g, o))
    return points


def acos_band(rng, n):
    """z = cos w with |Re w| < 1/8 (the arccosine's small real parts, around
    the ray z > 1 and near z = 1), and points just around z = 1."""
    points = []
    for k in range(n):
        if k % 4 == 3:
            r, t = _log_uniform(rng, -12, 0), rng.uniform(-math.pi, math.pi)
            points.append((1 + r * math.cos(t), r * math.sin(t)))
            continue
        u = rng.uniform(-0.125, 0.125) if k % 2 else _sign(rng) * _log_uniform(rng, -10, -0.9)
        v = _sign(rng) * (rng.uniform(0, 3) if k % 3 else _log_uniform(rng, -10, 1.3))
        points.append((math.cos(u) * math.cosh(v), -math.sin(u) * math.sinh(v)))
    return points


def band_points(fn, n):
    rng = random.Random(zlib.crc32(("keep " + fn).encode()))
    if fn in ("mul", "div"):
        return operator_band(fn, rng, n)
    if fn in ("tan", "tanh"):
        return hyperbolic_band(fn, rng, n)
    if fn == "acos":
        return acos_band(rng, n)
    return []


def differing_parts(fn, a, b):
    parts = (0,) if fn in accuracy.REAL_VALUED else (0, 1)
    return [i for i in parts if not accuracy.same_bits((a[i],), (b[i],))]


def judge(task):
    """One differing result: its differing parts' errors before and now, in
    ulps of the formula's exact value; None where that value is not a double."""
    fn, x, now, before, parts = task
    fre, fim, _ = formulas.formula_value(fn, x)
    exact = (fre, fim)
    if not accuracy.exact_is_double(fn, exact):
        return None
    e_before = accuracy.listing_errors(fn, before, exact)
    e_now = accuracy.listing_errors(fn, now, exact)
    if fn in WHOLE:
        worst = max(e for e, _ in e_before)
        return [(i, worst, e_now[i][0]) for i in parts]
    return [(i, e_before[i][0], e_now[i][0]) for i in parts]


def judge_now(task):
    """One band result of this build: its parts' errors in ulps of the
    formula's exact value, None where that value is not a double."""
    fn, x, now = task
    fre, fim, _ = formulas.formula_value(fn, x)
    if not accuracy.exact_is_double(fn, (fre, fim)):
        return None
    return [e for e, _ in accuracy.listing_errors(fn, now, (fre, fim))]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--before", required=True, help="the earlier build's accuracy_probe")
    parser.add_argument("--probe", default=accuracy.DEFAULT_PROBE, help="this build's accuracy_probe")
    parser.add_argument("--only", default=DEFAULT_ONLY, help="the functions (default: %(default)s)")
    parser.add_argument("--random", type=int, default=300000, metavar="N",
                        help="random band points a function (default: %(default)s)")
    parser.add_argument("--limit", type=float, default=1024.0,
                        help="the accuracy promised, in ulps (default: 1024)")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--all", action="store_true",
                        help="judge every band result of this build against --limit too")
    args = parser.parse_args()
    started = time.time()
    fns = accuracy.selected(args.only)
    rows = []
    for fn in fns:
        rows += [(fn, "grid", x) for x in accuracy.grid(fn, False)]
        rows += [(fn, "grid", x) for _, f, x, _ in accuracy.cmath_cases() if f == fn]
        rows += [(fn, "band", x) for x in band_points(fn, args.random)]
    feed = [(fn, x) for fn, _, x in rows]
    now, before = accuracy.run_probe(args.probe, feed), accuracy.run_probe(args.before, feed)
    tasks, where = [], []
    for (fn, kind, x), (a, _), (b, _) in zip(rows, now, before):
        parts = differing_parts(fn, a, b)
        if parts:
            tasks.append((fn, x, a, b, parts))
            where.append(kind)
    with multiprocessing.Pool(args.jobs) as pool:
        judged = pool.map(judge, tasks, chunksize=16)

    failed = 0
    print("%-6s %-5s %9s %8s %10s %8s %8s %8s %12s" % (
        "fn", "set", "points", "differ", "not judged", "beyond", "margin", "wrong", "most now"))
    for fn in fns:
        limit = KEEP.get(fn, args.limit)
        for kind in ("grid", "band"):
            n = sum(1 for f, k, _ in rows if f == fn and k == kind)
            mine = [(t, j) for t, k, j in zip(tasks, where, judged) if t[0] == fn and k == kind]
            unjudged = sum(1 for _, j in mine if j is None)
            errs = [(t, e) for t, j in mine if j for e in j]
            beyond = [e for _, e in errs if e[1] > args.limit]
            margin = [e for _, e in errs if e[1] <= args.limit and e[1] + e[2] >= limit * (1 - 1e-9)]
            bad = [(t, e) for t, e in errs if e[1] <= args.limit and e[1] + e[2] < limit * (1 - 1e-9)]
            most = max((w for _, (_, _, w) in errs), default=None)
            print("%-6s %-5s %9d %8d %10d %8d %8d %8d %12s" % (
                fn, kind, n, len(mine), unjudged, len(beyond), len(margin), len(bad),
                accuracy.fmt(most) if most is not None else "-"))
            if margin:
                print("       margin: before %s .. %s ulps, now at most %s" % (
                    accuracy.fmt(min(b for _, b, _ in margin)), accuracy.fmt(max(b for _, b, _ in margin)),
                    accuracy.fmt(max(w for _, _, w in margin))))
            for t, (i, eb, en) in bad[:20]:
                print("    wrong: %s %s part %s: %r before (%s ulps), %r now (%s ulps)" % (
                    fn, " ".join(v.hex() for v in t[1]), "re im".split()[i], t[3][i],
                    accuracy.fmt(eb), t[2][i], accuracy.fmt(en)))
            failed += len(bad)
    print("%d changed parts the rule should have kept; %d points, %.0f s" % (
        failed, len(rows), time.time() - started))
    over = 0
    if args.all:
        band = [(fn, x, a) for (fn, kind, x), (a, _) in zip(rows, now) if kind == "band"]
        with multiprocessing.Pool(args.jobs) as pool:
            errors = pool.map(judge_now, band, chunksize=64)
        for fn in fns:
            mine = [(t, e) for t, e in zip(band, errors) if t[0] == fn and e is not None]
            beyond = [(t, e) for t, e in mine if max(e) > args.limit]
            print("%-6s band now: %d judged, most %s ulps, %d beyond %s" % (
                fn, len(mine), accuracy.fmt(max((max(e) for _, e in mine), default=0)), len(beyond),
                accuracy.fmt(args.limit)))
            for t, e in beyond[:20]:
                print("    beyond: %s %s: %r (%s ulps)" % (fn, " ".join(v.hex() for v in t[1]), t[2],
                                                        accuracy.fmt(max(e))))
            over += len(beyond)
    return 1 if failed or over else 0


if __name__ == "__main__":
    sys.exit(main())
