#!/usr/bin/env bash
# check_package.sh: the package holds what a script author needs, each file
# byte for byte as its source (the Japanese help in its code page; the
# READMEs as package_readme.awk makes them of the sources'), its READMEs
# start with installing and the first script and link only to files it
# holds, and its DLL, stripped of debug information, is still the one the
# checks proved: the same export and import tables and version resource,
# and the conformance host passes on it under Wine.
#
#   check_package.sh build/win32     # after: cmake --build --preset win32 --target package
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip=$source_dir/dist/cxnum-$version-win32.zip
[ -f "$zip" ] || { echo "FAIL: no package $zip"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cmake -E tar xf "$zip")
root=$work/cxnum-$version-win32
# Each packaged file and its source.
copies=("cxnum.as cxnum.as" "LICENSE LICENSE" "cxnum.hs windows/cxnum.hs" "cxnum_en.hs windows/cxnum_en.hs")
for file in docs/mandelbrot.png docs/julia.png docs/accuracy.md "$source_dir"/docs/accuracy/*.png \
    "$source_dir"/examples/*; do
    file=${file#"$source_dir/"}
    copies+=("$file $file")
done
want=$'README.md\nREADME.ja.md\ncxnum.dll'
for copy in "${copies[@]}"; do want+=$'\n'"${copy%% *}"; done
got=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$got" != "$(LC_ALL=C sort <<<"$want")" ]; then
    echo "FAIL: the package holds (< missing, > not wanted):"
    diff <(LC_ALL=C sort <<<"$want") <(echo "$got") | grep '^[<>]' || true
    exit 1
fi
for copy in "${copies[@]}"; do
    cmp -s "$source_dir/${copy#* }" "$root/${copy%% *}" || { echo "FAIL: ${copy%% *} differs from ${copy#* }"; exit 1; }
done

# The READMEs: the sources' without the parts on building and testing. Each
# starts, before any command, with installing and then the first script,
# names no command of the sources, and links only to files the package
# holds.
for readme in README.md README.ja.md; do
    awk -f "$here/package_readme.awk" "$source_dir/$readme" | cmp -s - "$root/$readme" ||
        { echo "FAIL: $readme is not the source's without its sources-only parts"; exit 1; }
done
check_readme() {
    local readme=$root/$1 installing=$2 first
    first=$(grep -m1 '^## ' "$readme")
    [ "$first" = "$installing" ] || { echo "FAIL: $1 starts with \"$first\", not \"$installing\""; return 1; }
    if sed "/^$installing\$/,\$d" "$readme" | grep -q '^```'; then
        echo "FAIL: $1 shows code before \"$installing\""
        return 1
    fi
    # the installing section's first code block is a script that includes the header
    first=$(awk -v h="$installing" '$0 == h {inside = 1; next} inside && /^## / {exit}
        inside && fence {print; exit} inside && /^```/ {fence = $0 == "```hsp"; if (!fence) exit}' "$readme")
    [ "$first" = '#include "cxnum.as"' ] ||
        { echo "FAIL: the section \"$installing\" of $1 does not show the first script"; return 1; }
    if grep -nE 'sources only|tools/|build/' "$readme"; then
        echo "FAIL: $1 names the sources' commands or files (above)"
        return 1
    fi
}
check_readme README.md "## Installing (Windows)"
check_readme README.ja.md "## インストール (Windows)"
for text in README.md README.ja.md docs/accuracy.md; do
    for link in $(grep -o '](\([^)#: ]*\)' "$root/$text" | sed 's/^](//'); do
        [ -e "$(dirname "$root/$text")/$link" ] || { echo "FAIL: $text links to $link, which the package lacks"; exit 1; }
    done
done
if i686-w64-mingw32-objdump -h "$root/cxnum.dll" | grep -q '\.debug_'; then
    echo "FAIL: the packaged DLL carries debug information"
    exit 1
fi

bash "$here/check_dll.sh" i686-w64-mingw32-objdump i686-w64-mingw32-windres "$root/cxnum.dll" "$version"
cp "$build/cxconform.exe" "$root/"
prefix=$build/wine
bash "$here/wine.sh" start "$prefix" >/dev/null
status=0
(cd "$root" && bash "$here/wine.sh" run "$prefix" ./cxconform.exe) | tail -1 || status=1
bash "$here/wine.sh" stop "$prefix"
[ $status -eq 0 ] && echo "package $(basename "$zip"): $(echo $got | wc -w) files, DLL $(stat -c %s "$root/cxnum.dll") bytes;" \
    "the READMEs start with installing and the first script"
exit $status
