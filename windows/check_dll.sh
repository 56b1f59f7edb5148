#!/usr/bin/env bash
# check_dll.sh: the DLL as the runtime and Windows see it. It exports exactly
# the runtime's three entries under their MSVC names, imports only from DLLs
# that every Windows has, and carries its version resource.
#
#   check_dll.sh OBJDUMP WINDRES cxnum.dll 1.0.0
set -euo pipefail
objdump=$1 windres=$2 dll=$3 version=$4
status=0

table=$("$objdump" -p "$dll")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" | awk '/^[ \t]+\[ *[0-9]+\]/ {print $NF}' | sort)
want_exports=$'HspVarComplex_Init\nHspVarComplex_typeid\n_hsp3cmdinit@4'
imports=$(awk '/DLL Name:/ {print $3}' <<<"$table" | sort)
want_imports=$'KERNEL32.dll\nmsvcrt.dll'

echo "exports: $(echo $exports)"
echo "imports: $(echo $imports)"
if [ "$exports" != "$want_exports" ]; then
    echo "FAIL: the export table must be exactly: $(echo $want_exports)"
    status=1
fi
if [ "$imports" != "$want_imports" ]; then
    echo "FAIL: the DLL may import only from: $(echo $want_imports)"
    status=1
fi

IFS=. read -r major minor patch <<<"$version"
resource=$("$windres" -i "$dll" -O rc 2>/dev/null || true)
for line in "FILEVERSION $major, $minor, $patch, 0" "VALUE \"FileVersion\", \"$version\"" \
    'VALUE "ProductName", "cxnum"' 'VALUE "FileDescription", "' 'VALUE "OriginalFilename", "cxnum.dll"'; do
    if ! grep -qF "$line" <<<"$resource"; then
        echo "FAIL: the version resource lacks: $line"
        status=1
    fi
done
[ $status -eq 0 ] && echo "version resource: $(grep -F FILEVERSION <<<"$resource" | xargs)"
exit $status
