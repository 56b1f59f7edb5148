#!/usr/bin/env python3
"""script_seeds.py: writes the script target's seeds: the examples, the test
scripts, each row of the error tables as the script it runs (the table's
prelude, then the row's statements), as tests/scripts/run.sh makes it, and
the one-file malformed scripts of tests/scripts/malformed.py, the longer
ones cut to the target's usual input length.

    python3 fuzz/script_seeds.py     # into fuzz/corpus/script

The seeds keep their source's name (example-tour, test-control,
errors-language-12), so a later merge of a long run's corpus adds files
beside them without replacing them.
"""
import glob
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
out = os.path.join(here, "corpus", "script")


def write(name, text):
    with open(os.path.join(out, name), "wb") as f:
        f.write(text.encode("utf-8"))


def stem(path):
    return os.path.splitext(os.path.basename(path))[0]


def main():
    os.makedirs(out, exist_ok=True)
    for path in sorted(glob.glob(os.path.join(root, "examples", "*.hsp"))):
        write("example-" + stem(path), open(path, encoding="utf-8").read())
    for path in sorted(glob.glob(os.path.join(root, "tests", "scripts", "*.hsp"))):
        write("test-" + stem(path), open(path, encoding="utf-8").read())
    for path in sorted(glob.glob(os.path.join(root, "tests", "scripts", "*.errors"))):
        prelude, rows = [], []
        for line in open(path, encoding="utf-8").read().splitlines():
            if line.startswith("prelude: "):
                prelude.append(line[len("prelude: "):])
            elif line and not line.startswith("#") and " | " in line:
                rows.append(line.split(" | ", 1)[1])
        for n, row in enumerate(rows, 1):
            write("errors-%s-%02d" % (stem(path), n), "\n".join(prelude + [row]) + "\n")
    sys.path.insert(0, os.path.join(root, "tests", "scripts"))
    import malformed
    for n, row in enumerate(malformed.ROWS, 1):
        files = row[1]
        if list(files) == ["script.hsp"]:
            write("malformed-%02d" % n, files["script.hsp"][:4096])


if __name__ == "__main__":
    main()
