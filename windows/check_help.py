#!/usr/bin/env python3
"""check_help.py: the Japanese help source against the English one.

  check_help.py translation cxnum_en.hs cxnum.hs
      the same header fields and the same entries, in the same order, each
      with the same fields; identical where the text is not prose: the
      header's %dll, %ver, %date, %url and %port, each entry's parameter list
      and parameter names, its %sample byte for byte and its %href; every
      value an English %inst gives (its numbers, signed infinities, NaNs,
      pi, cx_ names) also in the Japanese one; and each Japanese summary,
      %inst, %note, %type and %group written in Japanese
  check_help.py encoding cxnum_en.hs cxnum.hs
      the English source is ASCII; the Japanese one is code page 932 (the
      help browser's encoding): it decodes without a replacement character,
      encodes back to the same bytes, holds no user-defined characters, no
      control characters but tab and line end, and is not UTF-8
  check_help.py rejects cxnum_en.hs cxnum.hs
      both checks above reject each broken copy of the Japanese source in
      a table of the faults they are there to catch
"""
import re
import sys
from collections import Counter

# The header's fields whose text is the same in both languages, and those
# written in the help's language.
SAME_IN_HEADER = ("%dll", "%ver", "%date", "%url", "%port")
JAPANESE_IN_HEADER = ("%note", "%type", "%group")


def parse(data):
    """(header, entries) of a help source given as bytes: header a list of
    (field, lines), entries a list of (name, summary, [(field, lines)]).
    Lines are bytes without their line end, trailing blank lines dropped."""
    fields = []
    for line in data.split(b"\n"):
        line = line.rstrip(b"\r")
        if line.startswith(b"%"):
            fields.append((line.split()[0].decode("ascii", "replace"), []))
        elif fields:
            fields[-1][1].append(line)
    for field, lines in fields:
        while lines and lines[-1] == b"":
            lines.pop()
    header, entries = [], []
    for field, lines in fields:
        if field == "%index":
            name = lines[0].decode("ascii", "replace") if lines else ""
            summary = lines[1] if len(lines) > 1 else b""
            entries.append((name, summary, []))
        elif entries:
            entries[-1][2].append((field, lines))
        else:
            header.append((field, lines))
    return header, entries


# The values of a text: runs of ASCII expression characters that hold a
# digit, a cx_ name, an infinity, a NaN or pi ("1ie+020", "2^-10", "-pi",
# "NaN+NaN*i", "cx_log10"); a plus-minus sign reads as "+-".
RUN = re.compile(r"[0-9A-Za-z_.+\-^*/|]+")
VALUE = re.compile(r"[0-9]|^cx_|NaN|^[-+]?(inf|nan)([-+*]|$)|(?<![A-Za-z])pi(?![A-Za-z])")


def values(text):
    runs = (run.strip(".") for run in RUN.findall(text.replace("\u00b1", "+-")))
    return Counter(run for run in runs if VALUE.search(run))


def japanese(text):
    return any(ord(ch) > 0x7F for ch in text)


def translation_faults(en_data, ja_data):
    faults = []
    (en_head, en_entries), (ja_head, ja_entries) = parse(en_data), parse(ja_data)
    ja_text = lambda lines: b"\n".join(lines).decode("cp932", "replace")

    if [f for f, _ in en_head] != [f for f, _ in ja_head]:
        faults.append("the header's fields are %s, in English %s"
                      % (" ".join(f for f, _ in ja_head), " ".join(f for f, _ in en_head)))
    en_fields, ja_fields = dict(en_head), dict(ja_head)
    for field in SAME_IN_HEADER:
        if en_fields.get(field) != ja_fields.get(field):
            faults.append("the header's %s differs from the English one" % field)
    for field in JAPANESE_IN_HEADER:
        if field in ja_fields and not japanese(ja_text(ja_fields[field])):
            faults.append("the header's %s is not in Japanese" % field)

    en_names, ja_names = [e[0] for e in en_entries], [e[0] for e in ja_entries]
    if en_names != ja_names:
        faults.append("the entries are not the English ones in their order: %s, in English %s"
                      % (" ".join(ja_names), " ".join(en_names)))
    ja_by_name = {e[0]: e for e in ja_entries}
    for name, _, en_sections in en_entries:
        if name not in ja_by_name:
            continue
        _, summary, ja_sections = ja_by_name[name]
        if not japanese(summary.decode("cp932", "replace")):
            faults.append("%s: the summary is not in Japanese" % name)
        if [f for f, _ in en_sections] != [f for f, _ in ja_sections]:
            faults.append("%s: the fields are %s, in English %s"
                          % (name, " ".join(f for f, _ in ja_sections), " ".join(f for f, _ in en_sections)))
            continue
        for (field, en_lines), (_, ja_lines) in zip(en_sections, ja_sections):
            if field == "%prm":
                params = lambda lines: [l.split(b":")[0].strip() for l in lines[1:]]
                if en_lines[:1] != ja_lines[:1]:
                    faults.append("%s: the parameter list is %s, in English %s"
                                  % (name, ja_text(ja_lines[:1]), ja_text(en_lines[:1])))
                elif params(en_lines) != params(ja_lines):
                    faults.append("%s: the parameters described are %s, in English %s"
                                  % (name, b" ".join(params(ja_lines)).decode("cp932", "replace"),
                                     b" ".join(params(en_lines)).decode("ascii", "replace")))
            elif field in ("%sample", "%href"):
                if en_lines != ja_lines:
                    line = next((i for i, (a, b) in enumerate(zip(en_lines, ja_lines)) if a != b),
                                min(len(en_lines), len(ja_lines)))
                    faults.append("%s: %s differs from the English one at its line %d"
                                  % (name, field, line + 1))
            elif field == "%inst":
                ja_inst = ja_text(ja_lines)
                if not japanese(ja_inst):
                    faults.append("%s: %%inst is not in Japanese" % name)
                missing = values(ja_text(en_lines)) - values(ja_inst)
                if missing:
                    faults.append("%s: %%inst lacks what the English one gives: %s"
                                  % (name, " ".join(sorted(missing.elements()))))
    return faults


def line_of(data, offset):
    return data.count(b"\n", 0, offset) + 1


def encoding_faults(en_data, ja_data):
    faults = []
    bad = next((i for i, byte in enumerate(en_data) if byte > 0x7F), None)
    if bad is not None:
        faults.append("the English source is not ASCII: line %d" % line_of(en_data, bad))
    if (b"\r" in en_data) != (b"\r" in ja_data):
        faults.append("the two sources end their lines differently")
    if ja_data.startswith(b"\xef\xbb\xbf"):
        faults.append("the Japanese source starts with a UTF-8 byte order mark")
    if not any(byte > 0x7F for byte in ja_data):
        faults.append("the Japanese source holds no Japanese text")
        return faults
    try:
        ja_data.decode("utf-8")
        faults.append("the Japanese source is UTF-8, not code page 932")
        return faults
    except UnicodeDecodeError:
        pass
    text = ja_data.decode("cp932", "replace")
    if "\ufffd" in text:
        for number, line in enumerate(ja_data.split(b"\n"), 1):
            if "\ufffd" in line.decode("cp932", "replace"):
                faults.append("the Japanese source has bytes outside code page 932 on line %d" % number)
        return faults
    if text.encode("cp932") != ja_data:
        for number, line in enumerate(ja_data.split(b"\n"), 1):
            decoded = line.decode("cp932")
            if decoded.encode("cp932") != line:
                changed = "".join(ch for ch in decoded if ch.encode("cp932") not in line)
                faults.append("line %d does not encode back to its bytes (%s)"
                              % (number, " ".join("U+%04X" % ord(ch) for ch in changed) or "?"))
    for number, line in enumerate(text.split("\n"), 1):
        odd = [ch for ch in line.rstrip("\r")
               if 0xE000 <= ord(ch) <= 0xF8FF or (ord(ch) < 0x20 and ch != "\t") or ord(ch) == 0x7F]
        if odd:
            faults.append("line %d holds user-defined or control characters: %s"
                          % (number, " ".join("U+%04X" % ord(ch) for ch in odd)))
    return faults


def replace_once(old, new):
    def apply(data):
        assert data.count(old) >= 1, "the fixture's text %r is not in the source" % old
        return data.replace(old, new, 1)
    return apply


def first_inst_of(name, edit):
    """Applies edit to the %inst of the entry name only."""
    def apply(data):
        start = data.index(b"%index\n" + name.encode() + b"\n")
        inst = data.index(b"%inst\n", start)
        end = data.index(b"\n%", inst + 1)
        return data[:inst] + edit(data[inst:end]) + data[end:]
    return apply


def sjis(text):
    return text.encode("cp932")


def first_character_of(name, new):
    """Puts new in place of the first two-byte character of the entry name's
    summary."""
    def apply(data):
        start = data.index(b"%index\n" + name.encode() + b"\n") + len(name) + 8
        at = next(i for i in range(start, len(data)) if data[i] >= 0x81)
        return data[:at] + new + data[at + 2:]
    return apply


def line_after(field_line, new):
    """Puts new in place of the line after field_line ("%group", or
    "%index\ncx_im" for an entry's summary)."""
    def apply(data):
        start = data.index(b"\n" + field_line + b"\n") + len(field_line) + 2
        return data[:start] + new + data[data.index(b"\n", start):]
    return apply


# Broken copies of the Japanese source, each with the fault the check must
# name: (what is wrong, the edit, the check, text of its report).
FAULTS = [
    ("saved as UTF-8", lambda d: d.decode("cp932").encode("utf-8"),
     encoding_faults, "is UTF-8"),
    ("a lead byte without its trail byte", first_character_of("cx_log", b"\x81\x20"),
     encoding_faults, "outside code page 932"),
    ("the second of two codes for one character (NEC's square root)",
     first_character_of("cx_log", b"\x87\x95"), encoding_faults, "encode back"),
    ("a user-defined character", first_character_of("cx_log", b"\xf0\x40"),
     encoding_faults, "user-defined"),
    ("a byte order mark", lambda d: b"\xef\xbb\xbf" + d, encoding_faults, "byte order mark"),
    ("Windows line ends", lambda d: d.replace(b"\n", b"\r\n"), encoding_faults, "end their lines"),
    ("a full-width minus in a sample", replace_once(b"cx_make(3, -4)", sjis("cx_make(3, －4)")),
     translation_faults, "cx_make: %sample differs"),
    ("a sample's output comment changed", replace_once(b"; -> 1.36438i", b"; -> 1.36438"),
     translation_faults, "cx_log10: %sample differs"),
    ("a bound changed", first_inst_of("cx_sinh", replace_once(b"709.78", b"709.8")),
     translation_faults, "cx_sinh: %inst lacks what the English one gives: 709.78"),
    ("a sign lost", first_inst_of("cx_atan", replace_once(b"NaN-inf*i", b"NaN+inf*i")),
     translation_faults, "NaN-inf*i"),
    ("a value of the text form dropped", first_inst_of("cx_make", replace_once(b"2.5+1ie-005", b"")),
     translation_faults, "2.5+1ie-005"),
    ("an error number dropped", first_inst_of("cx_abs", replace_once(b"6", b"")),
     translation_faults, "cx_abs: %inst lacks"),
    ("an %inst left in English",
     first_inst_of("cx_re", lambda s: b"%inst\nGives the real part as a double.\n"),
     translation_faults, "cx_re: %inst is not in Japanese"),
    ("a summary left in English", line_after(b"%index\ncx_im", b"Imaginary part of a complex number"),
     translation_faults, "cx_im: the summary"),
    ("a related name dropped", replace_once(b"%href\ncx_tan\ncx_atanh\n", b"%href\ncx_tan\n"),
     translation_faults, "cx_atan: %href differs"),
    ("a parameter renamed", replace_once(b"theta : ", b"t     : "),
     translation_faults, "cx_polar: the parameters described"),
    ("the parameter list changed", replace_once(b"%prm\n(z, w)", b"%prm\n(z)"),
     translation_faults, "cx_pow: the parameter list"),
    ("a field dropped", replace_once(b"%href\ncx_pow\n\n", b"\n"),
     translation_faults, "cx_sqrt: the fields"),
    ("two entries swapped", lambda d: swap_entries(d, b"cx_re", b"cx_im"),
     translation_faults, "not the English ones in their order"),
    ("the version not the English one", replace_once(b"%ver\n1.0.0", b"%ver\n1.0.1"),
     translation_faults, "%ver differs"),
    ("the group left in English", line_after(b"%group", b"Complex numbers"),
     translation_faults, "%group is not in Japanese"),
]


def swap_entries(data, a, b):
    parts = data.split(b"\n%index\n")
    ia = next(i for i, p in enumerate(parts) if p.startswith(a + b"\n"))
    ib = next(i for i, p in enumerate(parts) if p.startswith(b + b"\n"))
    parts[ia], parts[ib] = parts[ib], parts[ia]
    return b"\n%index\n".join(parts)


def main():
    mode, en_path, ja_path = sys.argv[1:4]
    en_data, ja_data = open(en_path, "rb").read(), open(ja_path, "rb").read()
    if mode in ("translation", "encoding"):
        check = translation_faults if mode == "translation" else encoding_faults
        faults = check(en_data, ja_data)
        for fault in faults:
            print("FAIL: %s" % fault)
        if not faults:
            entries = len(parse(ja_data)[1])
            print("%s: %d entries, %s" % (ja_path, entries, "as the English ones" if mode == "translation"
                                          else "code page 932 throughout"))
        return 1 if faults else 0
    if mode == "rejects":
        failures = 0
        for check in (translation_faults, encoding_faults):
            for fault in check(en_data, ja_data):
                print("FAIL: the source itself: %s" % fault)
                failures += 1
        for what, edit, check, report in FAULTS:
            faults = check(en_data, edit(ja_data))
            if not any(report in fault for fault in faults):
                print("FAIL: %s: not rejected as \"%s\"; the check said: %s"
                      % (what, report, "; ".join(faults) or "nothing"))
                failures += 1
        if not failures:
            print("%d broken copies rejected, each for its fault" % len(FAULTS))
        return 1 if failures else 0
    print("usage: check_help.py translation|encoding|rejects EN JA", file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main())
