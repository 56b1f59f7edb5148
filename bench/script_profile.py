#!/usr/bin/env python3
"""script_profile.py: what a script's time goes to when cxhost runs it.

    python3 bench/script_profile.py [SCRIPT] [BUILD]

SCRIPT defaults to examples/mandelbrot_picture.hsp (256 x 256 points, up to
64 turns each), BUILD to build/native. Prints the median wall time of 5 runs,
then the instructions callgrind counts in one run, by the object that holds
them (cxhost, libcxnum.so, the C library, ...), and cxhost's and the
plug-in's busiest functions. Instruction counts are repeatable from run to
run, times are not. Needs valgrind (tools/deps.sh bench).
"""
import collections
import os
import statistics
import subprocess
import sys
import tempfile
import time


def exclusive_costs(path):
    """Instructions by (object, function), each function's own, from a callgrind file."""
    names = {"ob": {}, "fn": {}}
    costs = collections.Counter()
    obj = fn = None
    skip_next = False
    for line in open(path):
        line = line.rstrip("\n")
        key, _, value = line.partition("=")
        if key in ("ob", "fn", "cob", "cfn"):
            kind = key[-2:]
            if value.startswith("("):
                ident, _, name = value.partition(")")
                name = name.strip()
                if name:
                    names[kind][ident] = name
                value = names[kind].get(ident, ident)
            if key == "ob":
                obj = value
            elif key == "fn":
                fn = value
        elif key == "calls":
            skip_next = True  # the next cost line is the call's inclusive cost
        elif line[:1].isdigit() or line[:1] in "+-*":
            if skip_next:
                skip_next = False
                continue
            fields = line.split()
            if len(fields) >= 2:
                costs[(obj, fn)] += int(fields[1])
    return costs


def main(args):
    script = os.path.abspath(args[0] if args else "examples/mandelbrot_picture.hsp")
    build = os.path.abspath(args[1] if len(args) > 1 else "build/native")
    host = os.path.join(build, "cxhost")
    with tempfile.TemporaryDirectory() as work:
        times = []
        for _ in range(5):
            start = time.perf_counter()
            subprocess.run([host, script], cwd=work, check=True, stdout=subprocess.DEVNULL)
            times.append(time.perf_counter() - start)
        out = os.path.join(work, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, host, script],
                       cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        costs = exclusive_costs(out)
    total = sum(costs.values())
    print(f"script: {os.path.relpath(script)}")
    print(f"time: {statistics.median(times):.3f} s, the median of 5 runs "
          f"({min(times):.3f} to {max(times):.3f} s)")
    print(f"instructions: {total:,} in all")
    by_object = collections.Counter()
    for (obj, _), n in costs.items():
        by_object[os.path.basename(obj or "?")] += n
    for obj, n in by_object.most_common(6):
        print(f"  {n:>14,}  {100 * n / total:5.1f} %  {obj}")
    for wanted in ("cxhost", "libcxnum.so"):
        print(f"{wanted}, its busiest functions:")
        own = [(n, fn) for (obj, fn), n in costs.items() if os.path.basename(obj or "") == wanted]
        for n, fn in sorted(own, reverse=True)[:8]:
            print(f"  {n:>14,}  {100 * n / total:5.1f} %  {fn}")


if __name__ == "__main__":
    main(sys.argv[1:])
