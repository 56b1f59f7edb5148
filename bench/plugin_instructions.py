#!/usr/bin/env python3
"""plugin_instructions.py: the plug-in's own instructions per script call,
counted exactly under callgrind, for two builds side by side.

    python3 bench/plugin_instructions.py HARNESS BEFORE_LIB NOW_LIB
    python3 bench/plugin_instructions.py --calls 100000 --keys call.3,call.16 \\
        --before-name c938caa --now-name main --out build/bench/x86/callgrind \\
        build/bench/x86/now/bench/side_by_side before/build/libcxnum.so now/libcxnum.so

For every row key (side_by_side's script-call rows) and build, the harness
makes CALLS and then 2 x CALLS calls of that row's loop under callgrind
(side_by_side count=KEY side=...); everything else in the two runs is the
same, so their difference divided by CALLS is one call. A call's cost is
split by where its instructions run, from callgrind's call graph:

  own       the plug-in's code: FunctionDispatch and what it calls inside
            the plug-in, without the cx_ function (and what that calls)
  services  the runtime's services the plug-in calls (GetArg, NextToken,
            GetDoubleArg: the harness's stand-ins)
  function  the bound cx_ function, the real functions it calls included
  other     anything else the plug-in's own code calls (the C library)

--rows counts any row's loop the same way (an operator slot, a cx_
function called directly, a path row): per call, the instructions outside
the harness (the slot, or the direct-call table's entry and the library
under it, the real functions included) and the part of them in the C
library's libm, beside the loop in all (the harness's copy of the operand
and its fold of the result too, the same code on both sides). --before-math and --now-math are the
direct-call libraries the cx. and path. rows need.

own is the inclusive cost of every call into the plug-in's own functions
from outside the plug-in, less the inclusive cost of every call they make
out of that set. The cx_ function's side is the cx_ functions and what only
they call (a helper a cx_ function jumps to); a helper shared with the
plug-in's own code (the 32-bit PIC thunk) is counted only where the
plug-in's own code calls it. The counts
are exact and the same on every run; they need valgrind (tools/deps.sh bench).
"""
import argparse
import os
import re
import subprocess
import sys
from collections import defaultdict

CALLS = {
    "call.0": "cx_make(re, im)",
    "call.1": "cx_abs(z)",
    "call.3": "cx_conj(z)",
    "call.16": "cx_log(z)",
    "call.21": "cx_pow(z, w)",
    "call.21r": "cx_pow(z, real)",
}


class Profile:
    """Self costs by function and inclusive costs by call arc, of one run."""

    def __init__(self, path):
        self.path = path
        self.self_cost = defaultdict(int)  # (object, function) -> Ir
        self.arcs = defaultdict(int)       # ((object, function), (object, function)) -> Ir
        names = {"ob": {}, "fn": {}}
        kinds = {"ob": "ob", "cob": "ob", "fn": "fn", "cfn": "fn"}
        positions = 1
        ob = fn = None
        callee_ob = callee_fn = None
        call_cost_next = False
        definition = re.compile(r"^\((\d+)\)(?: (.*))?$")
        with open(path) as f:
            for raw in f:
                line = raw.rstrip("\n")
                if not line or line.startswith("#"):
                    continue
                if line.startswith("positions:"):
                    positions = len(line.split()[1:])
                    continue
                key, eq, value = line.partition("=")
                if eq and key in kinds:
                    m = definition.match(value)
                    table = names[kinds[key]]
                    if m:
                        if m.group(2) is not None:
                            table[m.group(1)] = m.group(2)
                        name = table.get(m.group(1), "(" + m.group(1) + ")")
                    else:
                        name = value
                    if key == "ob":
                        ob = name
                    elif key == "fn":
                        fn = name
                    elif key == "cob":
                        callee_ob = name
                    else:
                        callee_fn = name
                    continue
                if eq and key == "calls":
                    call_cost_next = True
                    continue
                if eq or ":" in line.split()[0]:
                    continue  # fl=, fi=, fe=, cfi=, headers
                fields = line.split()
                if not (fields[0][0].isdigit() or fields[0][0] in "+-*"):
                    continue
                cost = int(fields[positions]) if len(fields) > positions else 0
                if call_cost_next:
                    callee = (callee_ob or ob, callee_fn)
                    self.arcs[((ob, fn), callee)] += cost
                    call_cost_next = False
                    callee_ob = callee_fn = None
                else:
                    self.self_cost[(ob, fn)] += cost


def split(profile, plugin, harness):
    """The run's instructions as own, services, function, other, and own by function."""
    # The math side: the cx_ functions, and what only they call (a helper
    # they tail-call, pow_of); a helper shared with the plug-in's own code
    # stays its own.
    callers = defaultdict(set)
    for caller, callee in profile.arcs:
        callers[callee].add(caller)
    math = {f for f in profile.self_cost if f[0] == plugin and f[1].startswith("cx_")}
    grew = True
    while grew:
        grew = False
        for f, of in callers.items():
            if f[0] == plugin and f not in math and of <= math:
                math.add(f)
                grew = True

    def own(f):
        return f[0] == plugin and f not in math

    parts = defaultdict(int)
    by_function = defaultdict(int)
    for (caller, callee), cost in profile.arcs.items():
        if own(callee) and caller[0] != plugin:
            parts["own"] += cost
        if own(caller) and not own(callee):
            parts["own"] -= cost
            if callee[0] == plugin:
                parts["function"] += cost
            elif callee[0] == harness:
                parts["services"] += cost
            else:
                parts["other"] += cost
        if own(callee) and caller[0] == plugin and not own(caller):
            by_function[callee[1]] -= cost  # a helper's share from the cx_ function
    for f, cost in profile.self_cost.items():
        if own(f):
            by_function[f[1]] += cost
    return parts, by_function


def local_names(library):
    """Address -> name of the library's local symbols, which callgrind shows
    as bare addresses (the 32-bit PIC thunks)."""
    done = subprocess.run(["nm", library], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    names = {}
    for line in done.stdout.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tT":
            names["0x%08x" % int(fields[0], 16)] = fields[2]
            names["0x%016x" % int(fields[0], 16)] = fields[2]
    return names


def profile_of(args, key, side, calls):
    out = os.path.join(args.out, "%s.%s.%d.out" % (key, side, calls))
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, args.harness,
               "before=" + args.before, "now=" + args.now, "count=" + key, "side=" + side,
               "calls=%d" % calls]
    if args.before_math and args.now_math:
        command += ["before-math=" + args.before_math, "now-math=" + args.now_math]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit("callgrind failed: %s\n%s%s" % (" ".join(command), done.stdout, done.stderr[-2000:]))
    return Profile(out)


def loop_cost(profile, harness):
    """The run's instructions in all, those outside the harness, and those in the C library's libm."""
    total = sum(profile.self_cost.values())
    out = sum(cost for f, cost in profile.self_cost.items() if f[0] != harness)
    libm = sum(cost for f, cost in profile.self_cost.items() if os.path.basename(f[0]).startswith("libm."))
    return total, out, libm


def run(args, key, side, calls, objects):
    profile = profile_of(args, key, side, calls)
    plugin = objects[side]
    seen = {f[0] for f in profile.self_cost}
    if plugin not in seen:
        sys.exit("plugin_instructions: %s is not in %s (objects: %s)" % (plugin, profile.path,
                                                                        ", ".join(sorted(seen))))
    if not any(f == (plugin, "FunctionDispatch") for f in profile.self_cost):
        sys.exit("plugin_instructions: no FunctionDispatch of %s in %s" % (plugin, profile.path))
    return split(profile, plugin, objects["harness"])


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("harness")
    p.add_argument("before")
    p.add_argument("now")
    p.add_argument("--calls", type=int, default=100000)
    p.add_argument("--keys", default="call.3,call.1,call.16,call.21")
    p.add_argument("--rows", default="", help="any rows' keys (op.2,cx.tanh,...): the loop's instructions")
    p.add_argument("--before-math", help="the earlier build's direct-call library (libcxmath_calls_before.so)")
    p.add_argument("--now-math", help="the working tree's direct-call library (libcxmath_calls_now.so)")
    p.add_argument("--rows-tsv", help="also write the rows' counts here: key, before, now (tables.py reads it)")
    p.add_argument("--before-name", default="before")
    p.add_argument("--now-name", default="now")
    p.add_argument("--out", default="callgrind")
    args = p.parse_args()
    os.makedirs(args.out, exist_ok=True)
    objects = {"before": os.path.realpath(args.before), "now": os.path.realpath(args.now),
               "harness": os.path.realpath(args.harness)}

    keys = [key for key in args.keys.split(",") if key]
    results = {}
    for key in keys:
        for side in ("before", "now"):
            (p1, f1), (p2, f2) = (run(args, key, side, n, objects) for n in (args.calls, 2 * args.calls))
            per_call = {k: (p2[k] - p1[k]) / args.calls for k in ("own", "services", "function", "other")}
            names = local_names(objects[side])
            functions = {names.get(f, f): (f2[f] - f1[f]) / args.calls for f in set(f1) | set(f2)}
            results[(key, side)] = (per_call, functions)
    if keys:
        script_calls(args, keys, results)
    rows = [key for key in args.rows.split(",") if key]
    if rows:
        row_loops(args, rows, objects)


def script_calls(args, keys, results):
    print("\nInstructions per script call under callgrind (exact), before = %s, now = %s:" %
          (args.before_name, args.now_name))
    print("own = the plug-in's code (FunctionDispatch and what it calls inside the plug-in, not the")
    print("cx_ function); services = the runtime's stand-in services; function = the cx_ function and")
    print("the real functions it calls; other = the C library called by the plug-in's own code.\n")
    print("%-9s %-16s %10s %10s %9s %12s %14s %9s" % ("key", "call", "own before", "own now", "now/bef",
                                                     "services b/n", "function b/n", "other b/n"))
    for key in keys:
        b, _ = results[(key, "before")]
        n, _ = results[(key, "now")]
        ratio = "%.3f" % (n["own"] / b["own"]) if b["own"] else "-"
        print("%-9s %-16s %10.1f %10.1f %9s %5.1f/%-6.1f %6.1f/%-7.1f %4.1f/%-4.1f" %
              (key, CALLS.get(key, key), b["own"], n["own"], ratio, b["services"], n["services"],
               b["function"], n["function"], b["other"], n["other"]))
    print("\nown by function (self instructions per call):")
    for key in keys:
        for side in ("before", "now"):
            _, functions = results[(key, side)]
            shown = sorted(((c, f) for f, c in functions.items() if abs(c) >= 0.05), reverse=True)
            print("  %-9s %-6s %s" % (key, side, ", ".join("%s %.1f" % (f, c) for c, f in shown) or "-"))


def row_loops(args, rows, objects):
    print("\nInstructions per call of a row's loop under callgrind (exact), before = %s, now = %s:" %
          (args.before_name, args.now_name))
    print("called = the instructions outside the harness (the slot, or the direct call and all under")
    print("it, the real functions included); loop = the whole loop, the harness's copy and fold too;")
    print("libm = the part of called in the C library's real functions.\n")
    print("%-20s %14s %11s %9s %12s %9s %12s %9s" % ("key", "called before", "called now", "now/bef",
                                                     "loop before", "loop now", "libm before", "libm now"))
    tsv = open(args.rows_tsv, "w") if args.rows_tsv else None
    for key in rows:
        cost = {}
        for side in ("before", "now"):
            first, second = (loop_cost(profile_of(args, key, side, n), objects["harness"])
                             for n in (args.calls, 2 * args.calls))
            cost[side] = [(b - a) / args.calls for a, b in zip(first, second)]
        (bt, bo, bl), (nt, no, nl) = cost["before"], cost["now"]
        ratio = "%.3f" % (no / bo) if bo else "-"
        print("%-20s %14.1f %11.1f %9s %12.1f %9.1f %12.1f %9.1f" % (key, bo, no, ratio, bt, nt, bl, nl))
        if tsv:
            tsv.write("%s\t%.1f\t%.1f\n" % (key, bo, no))
    if tsv:
        tsv.close()


if __name__ == "__main__":
    main()
