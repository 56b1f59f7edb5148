#!/usr/bin/env python3
"""tables.py: docs/performance.md's tables of the cx_ functions, from the
side-by-side runs' table.tsv (side_by_side tsv=, which bench/run.sh writes).

    python3 bench/tables.py build/bench/x86/table.tsv [build/bench/native/table.tsv]
    BASELINE=748c5a9 CPU=12 bash bench/run.sh tables     # both runs, then this

Prints Markdown: on the 32-bit build every cx_ function on its ordinary and
its hard inputs against the C library's counterpart and against its floor
(the real-function calls of its formula); each careful or wide path against
the function's ordinary time; and every row of both builds against the
earlier commit. A ratio is the median of the rounds' ratios of one run's
alternating timings; ns are medians of each contender's best. Where a
counts.tsv lies beside a table.tsv (COUNT= of bench/run.sh), the table
against the earlier commit gives each row's instructions a call on both
builds too.
"""
import argparse
import os
import sys

GROUP_FUNCTIONS, GROUP_PATHS = 4, 5
FIELDS = ("key", "group", "name", "inputs", "before", "now", "ratio", "low", "high", "runs_low",
          "runs_high", "peer", "now_peer", "floor", "now_floor", "ordinary", "bits", "calls")


def read(path):
    rows = []
    with open(path) as f:
        for line in f:
            values = line.rstrip("\n").split("\t")
            if len(values) != len(FIELDS):
                raise SystemExit("%s: not a table.tsv line: %r" % (path, line))
            row = dict(zip(FIELDS, values))
            row["group"] = int(row["group"])
            rows.append(row)
    return rows


def read_counts(table_path):
    """key -> (before, now) instructions a call, from the counts.tsv beside table.tsv; {} if none."""
    path = os.path.join(os.path.dirname(table_path), "counts.tsv")
    if not os.path.exists(path):
        return {}
    counts = {}
    with open(path) as f:
        for line in f:
            key, before, now = line.rstrip("\n").split("\t")
            counts[key] = (float(before), float(now))
    return counts


def instructions(counts, key):
    if key not in counts:
        return " – | – |"
    return " %s | %s |" % tuple(("{:,.0f}" if v == int(v) else "{:,.1f}").format(v) for v in counts[key])


def num(text, digits):
    return "–" if text == "-" else "%.*f" % (digits, float(text))


def ns(text):
    if text == "-":
        return "–"
    v = float(text)
    return "%.0f" % v if v >= 100 else "%.1f" % v


def against_c(rows):
    out = ["| key | function | inputs | cxnum ns | C ns | cxnum/C | floor ns | cxnum/floor | floor: calls a call |",
           "|---|---|---|--:|--:|--:|--:|--:|---|"]
    for r in rows:
        if r["group"] not in (GROUP_FUNCTIONS, GROUP_PATHS) or (r["peer"] == "-" and r["floor"] == "-"):
            continue
        out.append("| `%s` | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            r["key"], r["name"], r["inputs"].replace("|", "\\|"), ns(r["now"]), ns(r["peer"]),
            num(r["now_peer"], 2), ns(r["floor"]), num(r["now_floor"], 2),
            "–" if r["calls"] == "-" else r["calls"]))
    return out


def paths(rows):
    out = ["| key | path | inputs | ns | ordinary ns | path/ordinary |", "|---|---|---|--:|--:|--:|"]
    for r in rows:
        if r["group"] != GROUP_PATHS:
            continue
        ordinary = "-" if r["ordinary"] == "-" else "%.2f" % (float(r["now"]) / float(r["ordinary"]))
        out.append("| `%s` | %s | %s | %s | %s | %s |" % (
            r["key"], r["name"], r["inputs"].replace("|", "\\|"), ns(r["now"]), ns(ordinary),
            num(r["ordinary"], 2)))
    return out


def against_before(x86, native, x86_counts, native_counts):
    nat = {r["key"]: r for r in native or []}
    head = "| key | row | 32-bit before ns | now ns | now/before | runs |"
    line = "|---|---|--:|--:|--:|--:|"
    if x86_counts:
        head += " instructions before | now |"
        line += "--:|--:|"
    if native:
        head += " x86-64 before ns | now ns | now/before | runs |"
        line += "--:|--:|--:|--:|"
        if native_counts:
            head += " instructions before | now |"
            line += "--:|--:|"
    out = [head, line]
    for r in x86:
        cells = "| `%s` | %s | %s | %s | %s | %s–%s |" % (
            r["key"], r["name"], ns(r["before"]), ns(r["now"]), num(r["ratio"], 3),
            num(r["runs_low"], 3), num(r["runs_high"], 3))
        if x86_counts:
            cells += instructions(x86_counts, r["key"])
        if native:
            n = nat.get(r["key"])
            cells += (" %s | %s | %s | %s–%s |" % (ns(n["before"]), ns(n["now"]), num(n["ratio"], 3),
                                                   num(n["runs_low"], 3), num(n["runs_high"], 3))
                      if n else " – | – | – | – |")
            if native_counts:
                cells += instructions(native_counts, r["key"])
        out.append(cells)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("x86", help="the 32-bit run's table.tsv")
    parser.add_argument("native", nargs="?", help="the x86-64 run's table.tsv")
    args = parser.parse_args()
    x86 = read(args.x86)
    native = read(args.native) if args.native else None
    sections = [
        ("The cx_ functions on the 32-bit build against the C library and their floors", against_c(x86)),
        ("The careful and wide paths against the function's ordinary time, 32-bit", paths(x86)),
    ]
    if native:
        sections.append(("The same on x86-64", paths(native)))
        sections.insert(1, ("The same on x86-64", against_c(native)))
    counts = (read_counts(args.x86), read_counts(args.native) if args.native else {})
    sections.append(("Every row against the earlier commit", against_before(x86, native, *counts)))
    for title, lines in sections:
        print("### %s\n" % title)
        print("\n".join(lines))
        print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
