#!/usr/bin/env python3
"""check.py: cxhost --check against scripts whose comments hold and scripts
with one fault each, one row a fixture.

    python3 tests/scripts/check.py build/native/cxhost

A row: what it is, the scripts (name: text, run in that order in a folder of
their own), the options, the exit status, what --check prints on standard
output, and a text its standard error must hold (None: it prints nothing
there).
"""
import os
import shutil
import subprocess
import sys
import tempfile

INCLUDE = '#include "cxnum.as"\n'

ROWS = [
    ("comments that hold: a '; -> ' in a string and in /* */ is no comment, '; ->' alone an empty line",
     {"a.hsp": INCLUDE +
      'mes "x ; -> y"        ; -> x ; -> y\n'
      '/* ; -> commented out\n'
      '   ; error: this too */\n'
      'mes ""                ; ->\n'
      'mes cx_make(1, 2)     ; -> 1+2i\n'
      'mes 2 * cx_make(1, 2) ; error: error 3: illegal parameter value\n'},
     [], 0, "a.hsp holds: 3 lines of output and 1 error, as its comments say\n", None),
    ("Windows line ends", {"a.hsp": INCLUDE.replace("\n", "\r\n") + 'mes cx_make(0, 1)   ; -> 1i\r\n'},
     [], 0, "a.hsp holds: 1 line of output, as its comments say\n", None),
    ("a line that differs",
     {"a.hsp": INCLUDE + 'mes "one"   ; -> one\nmes cx_conj(cx_make(1, 2))   ; -> 1+2i\nmes "three"   ; -> three\n'},
     [], 1, 'a.hsp:3: expected "1+2i", got "1-2i"\na.hsp does not hold\n', None),
    ("a line missing at the end",
     {"a.hsp": 'mes "one"   ; -> one\n; -> two\n; -> three\n'},
     [], 1, 'a.hsp:2: expected "two", got no line: the output ended after 1 line\n'
     'a.hsp:3: expected "three", got no line: the output ended after 1 line\na.hsp does not hold\n', None),
    ("an extra line",
     {"a.hsp": 'mes "one"   ; -> one\nmes "two"\nmes "three"\n'},
     [], 1, 'a.hsp:1: expected no more output, got "two" and 1 more line\na.hsp does not hold\n', None),
    ("output where no comment says any",
     {"a.hsp": 'mes "one"\n'},
     [], 1, 'a.hsp:1: expected no output, as no "; ->" comment says any, got "one"\na.hsp does not hold\n', None),
    ("a wrong error",
     {"a.hsp": INCLUDE + 'mes cx_abs(1)   ; error: error 5\n'},
     [], 1, 'a.hsp:2: expected the error "error 5", got "error 6: type mismatch"\na.hsp does not hold\n',
     "a.hsp:2: error 6: type mismatch"),
    ("the error on another line than its comment",
     {"a.hsp": INCLUDE + 'z = cx_make(1, 2)   ; error: error 3\nmes 2 * z\n'},
     [], 1, 'a.hsp:2: expected the error "error 3", got "a.hsp:3: error 3: illegal parameter value: int * complex: '
     'the left operand\'s type decides, so the complex is made an int first; put the complex on the left '
     '(z * 2, not 2 * z)"\na.hsp does not hold\n', "a.hsp:3: error 3: illegal parameter value"),
    ("an error that does not come",
     {"a.hsp": INCLUDE + 'mes cx_abs(cx_make(3, 4))   ; error: error 6\n'},
     [], 1, 'a.hsp:1: expected no output, as no "; ->" comment says any, got "5.000000"\n'
     'a.hsp:2: expected the error "error 6", got the end of the script\na.hsp does not hold\n', None),
    ("an error no comment expects, in a call: the message with its calls on standard error",
     {"a.hsp": INCLUDE + '#module m\n#deffunc f\n    mes 2 * cx_make(0, 1)\n    return\n#global\nmes "before" ; -> before\nf\n'},
     [], 1, 'a.hsp:4: expected the script to end cleanly, got "error 3: illegal parameter value: int * complex: '
     'the left operand\'s type decides, so the complex is made an int first; put the complex on the left '
     '(z * 2, not 2 * z)"\na.hsp does not hold\n', "  in the call of f at a.hsp:8\n"),
    ("a refusal, expected and held", {"a.hsp": 'line 0, 0, 1, 1   ; error: line: cxhost does not know the pixels\n'},
     [], 0, "a.hsp holds: 0 lines of output and 1 error, as its comments say\n", None),
    ("a second error comment", {"a.hsp": 'mes 1 / 0   ; error: error 19\n; error: error 19\n'},
     [], 1, 'a.hsp:2: expected no second "; error:" comment (the first is on line 1), as a run ends in one error\n'
     'a.hsp does not hold\n', "a.hsp:1: error 19: division by zero"),
    ("--mechanism reaches the run", {"a.hsp": INCLUDE + 'mes cx_abs()   ; error: error 5 (thrown HSPERROR)\n'},
     ["--mechanism"], 0, "a.hsp holds: 0 lines of output and 1 error, as its comments say\n", None),
    ("--stats: each run's report on standard error, held or not",
     {"a.hsp": 'mes 1   ; -> 1\n'}, ["--stats"], 0, "a.hsp holds: 1 line of output, as its comments say\n",
     "\ncalls: 0; locals: 0 given storage"),
    ("a script that cannot be read, among others",
     {"a.hsp": 'mes 1   ; -> 1\n', "missing.hsp": None, "c.hsp": 'mes 3   ; -> 3\n'},
     [], 1, "missing.hsp: cannot read the script\n1 of 3 scripts does not hold: missing.hsp\n", None),
    ("several that hold", {"a.hsp": 'mes 1   ; -> 1\n', "b.hsp": 'mes 1 / 0   ; error: error 19\n'},
     [], 0, "all 2 scripts hold: 1 line of output and 1 error, as their comments say\n", None),
]


def run(host, what, scripts, options, status, output, err_holds):
    work = tempfile.mkdtemp()
    try:
        for name, text in scripts.items():
            if text is not None:
                with open(os.path.join(work, name), "w", newline="") as f:
                    f.write(text)
        done = subprocess.run([host, "--check"] + options + list(scripts), cwd=work, capture_output=True,
                              timeout=60)
        out = done.stdout.decode("utf-8", "replace")
        err = done.stderr.decode("utf-8", "replace")
        if done.returncode != status:
            return "exit status %d, not %d: %s%s" % (done.returncode, status, out, err)
        if out != output:
            return "it printed %r, not %r" % (out, output)
        if err_holds is None and err:
            return "standard error holds %r, where nothing was expected" % err
        if err_holds is not None and err_holds not in err:
            return "standard error is %r, which lacks %r" % (err, err_holds)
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
    # The usage: several scripts only with --check.
    usage = subprocess.run([host, "a.hsp", "b.hsp"], capture_output=True)
    if usage.returncode != 64 or b"--check" not in usage.stderr:
        print("FAIL two scripts without --check: exit status %d, %r" % (usage.returncode, usage.stderr))
        failures += 1
    if failures == 0:
        print("passed: %d scripts through cxhost --check" % len(ROWS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
