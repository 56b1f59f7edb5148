#!/usr/bin/env python3
"""malformed.py: scripts built to exhaust cxhost, one row each, and how each
must end: its output so far, then a script error (exit 1) or a refusal
(exit 2) naming the limit, never a signal, an abort or a hang.

    python3 tests/scripts/malformed.py build/native/cxhost

A row: what it is, the files (script.hsp runs, the others sit beside it),
the exit status, the text the report must hold (from "script.hsp:LINE: "
on), and the standard output. Each runs in a folder of its own, with a
time limit that only a hang reaches.
"""
import os
import shutil
import subprocess
import sys
import tempfile

MB = 1 << 20


def defines_doubling(levels):
    lines = ["#define m%d m%d m%d" % (i, i - 1, i - 1) for i in range(1, levels + 1)]
    return "\n".join(lines) + "\na = m%d 1\n" % levels


def defines_empty(levels):
    lines = ["#define e0"] + ["#define e%d e%d e%d" % (i, i - 1, i - 1) for i in range(1, levels + 1)]
    return "\n".join(lines) + "\nmes 1 e%d\n" % levels


def defines_chain(length):
    lines = ["#define m0 7"] + ["#define m%d m%d" % (i, i - 1) for i in range(1, length + 1)]
    return "\n".join(lines) + "\nmes m%d\n" % length


def nested_includes(depth):
    files = {"script.hsp": '#include "i1.as"\n'}
    for i in range(1, depth + 1):
        files["i%d.as" % i] = '#include "i%d.as"\n' % (i + 1) if i < depth else "mes 1\n"
    return files


def recursion_through(opening, levels):
    """f recursing through levels calls of g or parentheses (opening) nested
    in its value, each inside an operator of every level of precedence."""
    return ("#module m\n#defcfunc g int x\n    return x\n#defcfunc f int n\n    if n = 0 : return 1\n"
            "    return " + ("1 & 1 = 1 << 1 + 1 * " + opening) * levels + "f(n - 1)" + ")" * levels +
            "\n#global\nmes \"before\"\nmes f(300)\n")


def many_views(count):
    names = ", ".join("var v%d" % i for i in range(count))
    passed = ", ".join("v%d" % i for i in range(count))
    first = ", ".join(["z"] * count)
    return ('#include "cxnum.as"\n#module m\n#deffunc f int n, %s\n    if n = 0 : return\n    f n - 1, %s\n'
            '    return\n#global\nz = cx_make(1, 1)\nmes "before"\nf 300, %s\n' % (names, passed, first))


ROWS = [
    # The sizes' product in 64 bits: 2^64 elements, found before anything is allocated.
    ("a four-dimensional int array of 2^64 elements",
     {"script.hsp": 'mes "before"\ndim a, 65536, 65536, 65536, 65536\na(1000, 1000) = 5\n'}, 1,
     "script.hsp:2: error 3: illegal parameter value: a: 65536 x 65536 x 65536 x 65536 elements do not "
     "fit in 32-bit sizes", "before\n"),
    ("50,000 parentheses",
     {"script.hsp": 'mes "before"\na = ' + "(" * 50000 + "1" + ")" * 50000 + "\n"}, 2,
     "script.hsp:2: the expression nests deeper than 256 levels, cxhost's limit", "before\n"),
    ("200,000 minus signs",
     {"script.hsp": 'mes "before"\na = ' + "- " * 200000 + "1\n"}, 2,
     "script.hsp:2: the expression nests deeper than 256 levels, cxhost's limit", "before\n"),
    ("plug-in calls nested 300 deep",
     {"script.hsp": '#include "cxnum.as"\nmes "before"\nmes ' + "cx_abs(cx_make(" * 150 + "1" + ", 0))" * 150 + "\n"},
     2, "script.hsp:3: the expression nests deeper than 256 levels, cxhost's limit", "before\n"),
    # The calls nest 256 deep, and the trace counts the repeated lines.
    ("a function whose every call nests 31 levels of parentheses",
     {"script.hsp": '#module b\n#defcfunc f int n\nreturn ' + "(" * 30 + "f(n + 1)" + ")" * 30 +
                    '\n#global\nmes "before"\nmes f(0)\n'}, 1,
     "script.hsp:3: error 9: subroutines or loops nested too deep: a call inside 256 gosubs and calls, cxhost's "
     "limit\n  in the call of f at script.hsp:3\n  ... 254 more calls of f at script.hsp:3\n"
     "  in the call of f at script.hsp:6\n", "before\n"),
    ("31 macros, each twice the one before",
     {"script.hsp": defines_doubling(30)}, 2,
     "script.hsp:31: the line's macros expand to more than 65536 tokens, cxhost's limit for one line", ""),
    ("31 macros, each twice the one before, standing for nothing at the end",
     {"script.hsp": defines_empty(30)}, 2,
     "script.hsp:32: the line's macros expand to more than 65536 tokens, cxhost's limit for one line", ""),
    ("a chain of 40 macros, each naming the one before",
     {"script.hsp": defines_chain(40)}, 0, "", "7\n"),
    ("two macros naming each other",
     {"script.hsp": "#define a b\n#define b a\nmes a\n"}, 2, "script.hsp:3: #define a stands for itself", ""),
    ("a string doubled 40 times",
     {"script.hsp": 'mes "before"\ns = "x"\n' + "s += s\n" * 40}, 2,
     "script.hsp:29: +: a string of 134217728 bytes, past cxhost's limit of 67108864 bytes for one string",
     "before\n"),
    ("strf with a width of 2,000,000,000",
     {"script.hsp": 'mes "before"\nmes strf("%2000000000d", 1)\n'}, 2,
     "script.hsp:2: strf: %2000000000d asks for more than 67108864 characters, cxhost's limit for one string",
     "before\n"),
    ("int() of a text past the int range",
     {"script.hsp": 'mes int(" -2147483648")\nmes int("9999999999")\n'}, 2,
     'script.hsp:2: the text "9999999999" as an int: its number is outside the int range', "-2147483648\n"),
    ("an int array of 1 GiB",
     {"script.hsp": 'mes "before"\ndim a, 268435455\n'}, 2,
     "script.hsp:2: out of memory: the script would hold more than 1073741824 bytes, cxhost's memory limit",
     "before\n"),
    ("a complex array of 1 GiB, the plug-in's storage",
     {"script.hsp": '#include "cxnum.as"\nmes "before"\ndimtype z, vartype("complex"), 67108863\n'}, 2,
     "script.hsp:3: out of memory: the script would hold more than 1073741824 bytes, cxhost's memory limit",
     "before\n"),
    ("a file that includes itself",
     {"script.hsp": 'mes "before"\n#include "script.hsp"\n'}, 2, "script.hsp:2: ./script.hsp includes itself", ""),
    ("two files that include each other",
     {"script.hsp": '#include "a.as"\n', "a.as": '#include "b.as"\n', "b.as": '#include "a.as"\n'}, 2,
     "b.as:1: ./a.as includes itself through ./b.as", ""),
    ("includes nested 17 files deep",
     nested_includes(17), 2, 'i16.as:1: #include "i17.as": includes nest deeper than 16 files, cxhost\'s limit', ""),
    ("a file of 1 MiB included 17 times",
     {"script.hsp": '#include "big.as"\n' * 17, "big.as": (";" + "x" * 1023 + "\n") * 1024}, 2,
     "./big.as: the script and the files it includes are longer than 16777216 bytes, cxhost's limit", ""),
    ("a device included",
     {"script.hsp": '#include "' + "../" * 40 + 'dev/zero"\n'}, 2, "dev/zero is not a file to read", ""),
    # Calls inside the arguments of calls, at every level of precedence: the
    # stack they take is bounded, not their count, on every build.
    ("a recursion through three nested calls a level",
     {"script.hsp": recursion_through("g(", 3)}, 1,
     "script.hsp:6: error 9: subroutines or loops nested too deep: ", "before\n"),
    ("a recursion through three nested parentheses a level",
     {"script.hsp": recursion_through("(", 3)}, 1,
     "script.hsp:6: error 9: subroutines or loops nested too deep: ", "before\n"),
    ("a recursion through 250 nested calls a level",
     {"script.hsp": recursion_through("g(", 250)}, 1,
     "script.hsp:6: error 9: subroutines or loops nested too deep: the calls and expressions open take more than "
     "the 66846720 bytes of stack cxhost gives a script", "before\n"),
    # Each var parameter of a complex variable is a record of its storage,
    # which the memory limit counts.
    ("256 calls open with 6,000 var parameters each",
     {"script.hsp": many_views(6000)}, 2,
     "script.hsp:5: out of memory: the script would hold more than 1073741824 bytes, cxhost's memory limit",
     "before\n"),
]


def run(host, what, files, status, message, output):
    work = tempfile.mkdtemp()
    try:
        for name, text in files.items():
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        shutil.copy(os.path.join(os.path.dirname(host), "cxnum.as"), work)
        try:
            done = subprocess.run([host, "script.hsp"], cwd=work, capture_output=True, timeout=300)
        except subprocess.TimeoutExpired:
            return "did not end within 300 s"
        err = done.stderr.decode("utf-8", "replace")
        out = done.stdout.decode("utf-8", "replace")
        if done.returncode != status:
            return "exit status %d, not %d: %s" % (done.returncode, status, err.strip()[:500])
        if message not in err:
            return "the report is %r, not one that holds %r" % (err.strip()[:500], message)
        if out != output:
            return "the output is %r, not %r" % (out[:200], output)
        return None
    finally:
        shutil.rmtree(work)


def main():
    host = os.path.abspath(sys.argv[1])
    failures = 0
    for row in ROWS:
        problem = run(host, *row)
        if problem:
            print("FAIL %s: %s" % (row[0], problem))
            failures += 1
    if failures == 0:
        print("passed: %d malformed scripts" % len(ROWS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
