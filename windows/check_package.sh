#!/usr/bin/env bash
# check_package.sh: the package holds what a script author needs, each file
# byte for byte as its source (the Japanese help in its code page), and its
# DLL, stripped of debug information, is still the one the checks proved:
# the same export and import tables and version resource, and the
# conformance host passes on it under Wine.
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
want=$'LICENSE\nREADME.md\nREADME.ja.md\ncxnum.as\ncxnum.dll\ncxnum.hs\ncxnum_en.hs'
for example in "$source_dir"/examples/*; do want+=$'\n'"examples/$(basename "$example")"; done
got=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$got" != "$(LC_ALL=C sort <<<"$want")" ]; then
    echo "FAIL: the package holds:"
    echo "$got"
    exit 1
fi
for file in cxnum.as README.md README.ja.md LICENSE windows/cxnum.hs windows/cxnum_en.hs; do
    cmp -s "$source_dir/$file" "$root/$(basename "$file")" || { echo "FAIL: $file differs from the source"; exit 1; }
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
[ $status -eq 0 ] && echo "package $(basename "$zip"): $(echo $got | wc -w) files, DLL $(stat -c %s "$root/cxnum.dll") bytes"
exit $status
