#!/usr/bin/env bash
# The plug-in library exports exactly the runtime's three entries: nothing
# else of it can collide with a symbol of the program that loads it.
set -euo pipefail
want=$'HspVarComplex_Init\nHspVarComplex_typeid\nhsp3cmdinit'
got=$(nm -D --defined-only "$1" | awk '{print $3}' | sort)
if [ "$got" != "$want" ]; then
    echo "exports of $1:"
    echo "$got"
    echo "expected:"
    echo "$want"
    exit 1
fi
echo "exports: $(echo $got)"
