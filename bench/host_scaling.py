#!/usr/bin/env python3
"""host_scaling.py: how cxhost's time grows with a script's size.

    CPU=13 python3 bench/host_scaling.py [CXHOST] [--scale S] [--runs R] [--only NAME,...]

CXHOST defaults to build/native/cxhost. Each case is a script built at a
size n/4, n/2 and n, n being the size it was first found slow at, and
run by cxhost pinned to the CPU (taskset), the median of R runs (3) timed;
it prints the time at each size and the ratio of each to the one before
it, the time cxhost takes to start and end (a script of one statement,
timed the same way) taken off first. Work in proportion to the size gives
ratios near 2, work that grows with the square of it ratios near 4. S scales every case's n (1 by
default; 0.25 keeps a slow cxhost's runs short).
The figures judge nothing: they are for docs/reliability.md and for the
reader.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def deffunc_pairs(n):
    """n commands, each a #deffunc and a body of statements up to its return."""
    body = "".join("#deffunc f%d\n    x = %d : x += 1 : x -= 1\n    return\n" % (i, i) for i in range(n))
    return "#module m\n" + body + "#global\nmes \"done\"\n"


def parameters(n):
    """One #deffunc with n parameters, called once."""
    names = ", ".join("int p%d" % i for i in range(n))
    args = ", ".join(str(i % 10) for i in range(n))
    return "#module m\n#deffunc f %s\n    mes p%d\n    return\n#global\nf %s\n" % (names, n - 1, args)


def module_pairs(n):
    """n modules, each opened and closed, with one command."""
    return "".join("#module m%d\n#deffunc f%d\n    return\n#global\n" % (i, i) for i in range(n)) + "f0\nmes \"done\"\n"


def appends(n):
    """A string grown one character at a time, n times."""
    return 's = ""\nrepeat %d\n    s += "x"\nloop\nmes strlen(s)\n' % n


def names(n):
    """n distinct global variables, each given a value and read."""
    return "".join("v%d = %d : w = v%d\n" % (i, i, i) for i in range(n)) + "mes w\n"


CASES = [
    ("deffunc-pairs", deffunc_pairs, 80000),
    ("parameters", parameters, 300000),
    ("module-pairs", module_pairs, 300000),
    ("appends", appends, 1000000),
    ("names", names, 200000),
]


def timed(host, script, cpu, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(["taskset", "-c", str(cpu), host, script], capture_output=True)
        times.append(time.perf_counter() - start)
        if done.returncode != 0:
            sys.exit("%s: exit status %d: %s" % (script, done.returncode, done.stderr.decode()[:300]))
    return statistics.median(times)


def main():
    args = sys.argv[1:]
    scale, runs, only = 1.0, 3, None
    host = "build/native/cxhost"
    while args:
        a = args.pop(0)
        if a == "--scale":
            scale = float(args.pop(0))
        elif a == "--runs":
            runs = int(args.pop(0))
        elif a == "--only":
            only = args.pop(0).split(",")
        else:
            host = a
    host = os.path.abspath(host)
    cpu = int(os.environ.get("CPU", os.cpu_count() - 1))
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(os.path.dirname(host), "cxnum.as"), work)
        empty = os.path.join(work, "empty.hsp")
        with open(empty, "w") as f:
            f.write("mes 1\n")
        start = timed(host, empty, cpu, max(runs, 5))
        print("start and end: %.3f s, taken off each time below" % start)
        print("%-14s %8s %9s %8s %9s %7s %9s %7s" % ("case", "n", "bytes", "n/4: s", "n/2: s", "ratio", "n: s", "ratio"))
        for name, make, n in CASES:
            if only and name not in only:
                continue
            n = max(1, int(n * scale))
            row, before = [], None
            for size in (n // 4, n // 2, n):
                path = os.path.join(work, "%s-%d.hsp" % (name, size))
                with open(path, "w") as f:
                    f.write(make(size))
                if size == n:
                    length = os.path.getsize(path)
                t = max(timed(host, path, cpu, runs) - start, 1e-6)
                row.append("%9.3f" % t)
                if before is not None:
                    row.append("%7.2f" % (t / before))
                before = t
                os.remove(path)
            print("%-14s %8d %9d %s %s %s %s %s" % ((name, n, length) + tuple(row)))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
