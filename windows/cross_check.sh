#!/usr/bin/env bash
# cross_check.sh: the DLL under Wine against the 32-bit Linux library, on
# the same values (cross_dump.cpp makes them). The text form must match
# byte for byte; the math results within a few ulps.
#
#   cross_check.sh dump OUT LINUX_CXDUMP LINUX_LIBRARY WINDOWS_CXDUMP WINE_PREFIX
#   cross_check.sh text OUT
#   cross_check.sh math OUT LINUX_CXDUMP
#
# WINDOWS_CXDUMP loads cxnum.dll from its own directory.
set -euo pipefail
step=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)

case $step in
dump)
    linux_tool=$3 linux_library=$4 windows_tool=$5 prefix=$6
    if [ ! -x "$linux_tool" ] || [ ! -f "$linux_library" ]; then
        echo "no 32-bit Linux build at $(dirname "$linux_library"): build the x86 preset first"
        exit 1
    fi
    mkdir -p "$out"
    rm -f "$out"/linux.* "$out"/windows.*
    "$linux_tool" "$linux_library" "$out/linux.txt" "$out/linux.math"
    (cd "$out" && bash "$here/wine.sh" run "$prefix" "$windows_tool" cxnum.dll windows.txt windows.math)
    echo "$(wc -l <"$out/linux.txt") texts, $(wc -l <"$out/linux.math") math calls on each side"
    ;;
text)
    if cmp -s "$out/linux.txt" "$out/windows.txt"; then
        echo "identical texts for $(wc -l <"$out/linux.txt") values"
        exit 0
    fi
    echo "the texts differ (re bits, im bits, text; < Linux, > Windows):"
    diff "$out/linux.txt" "$out/windows.txt" | head -40 || true
    echo "$(diff "$out/linux.txt" "$out/windows.txt" | grep -c '^<' || true) of $(wc -l <"$out/linux.txt") lines differ"
    exit 1
    ;;
math)
    exec "$3" --compare "$out/linux.math" "$out/windows.math"
    ;;
*)
    echo "cross_check.sh: unknown step $step" >&2
    exit 64
    ;;
esac
