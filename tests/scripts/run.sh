#!/usr/bin/env bash
# Runs a script through cxhost and compares what it prints with what the
# script says it prints.
#
#   run.sh CXHOST SCRIPT.hsp     every "; -> TEXT" is one expected line of
#                                output, in order; "; error: TEXT" expects
#                                the run to end with that error on that line;
#                                "; file NAME: HEX" that the script writes
#                                NAME with these bytes (several such lines
#                                for one NAME join up), "; no file NAME" that
#                                it writes no NAME; "; picture NAME.bmp:
#                                FILE.png" that the BMP it writes holds the
#                                pixels of FILE.png, a path from the script's
#                                folder; "; stats: TEXT" that cxhost --stats
#                                reports TEXT at the end
#   run.sh CXHOST TABLE.errors   one case a row, "ERROR | STATEMENTS": the
#                                statements run after the table's prelude
#                                lines ("prelude: ...") and must end in ERROR,
#                                with how it was raised (cxhost --mechanism);
#                                "\n" in STATEMENTS starts a new line, and
#                                "line N: ERROR" expects ERROR on the
#                                statements' line N rather than their first
# Each script runs in a folder of its own, where the files it writes land.
set -u
host=$(realpath "$1") file=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
failures=0

fail() {
    echo "FAIL $1"
    failures=$((failures + 1))
}

# check NAME SCRIPT EXPECTED_OUT EXPECTED_ERROR (empty: a clean run) [OPTION]
check() {
    local name=$1 script=$2 want_out=$3 want_err=$4
    (cd "$work/run" && "$host" --stats ${5:-} "$script") >"$work/out" 2>"$work/err"
    local status=$?
    if [ -n "$want_err" ]; then
        if [ $status -eq 0 ] || ! grep -qF -- "$want_err" "$work/err"; then
            echo "FAIL $name: expected the error \"$want_err\", got status $status:"
            cat "$work/err"
            failures=$((failures + 1))
            return
        fi
    elif [ $status -ne 0 ]; then
        echo "FAIL $name: status $status:"
        cat "$work/err"
        failures=$((failures + 1))
        return
    fi
    if ! diff -u --label expected --label got <(printf '%s' "$want_out") "$work/out" >"$work/diff"; then
        echo "FAIL $name: output differs:"
        cat "$work/diff"
        failures=$((failures + 1))
    fi
    while IFS= read -r stat; do
        grep -qxF -- "$stat" "$work/err" || fail "$name: --stats did not report \"$stat\", but:$(printf '\n'; cat "$work/err")"
    done < <(sed -n 's/^; stats: //p' "$script")
}

case $file in
*.hsp)
    want_out=$(sed -n 's/.*; -> \(.*\)$/\1/p' "$file")
    [ -n "$want_out" ] && want_out+=$'\n'
    want_err=
    line=$(grep -n '; error: ' "$file" | head -1)
    if [ -n "$line" ]; then
        want_err="$(basename "$file"):${line%%:*}: ${line#*; error: }"
    fi
    check "$(basename "$file")" "$file" "$want_out" "$want_err"
    for name in $(sed -n 's/^; file \([^:]*\): .*/\1/p' "$file" | sort -u); do
        want=$(sed -n "s/^; file $name: //p" "$file" | tr -d ' \n')
        got=$(od -An -v -tx1 "$work/run/$name" 2>/dev/null | tr -d ' \n')
        [ "$got" = "$want" ] || fail "$(basename "$file"): $name holds $got, not $want"
    done
    for name in $(sed -n 's/^; no file \(.*\)/\1/p' "$file"); do
        [ ! -e "$work/run/$name" ] || fail "$(basename "$file"): it wrote $name"
    done
    while IFS=: read -r bmp png; do
        python3 "$here/../../tools/bmp2png.py" --check "$work/run/$bmp" "$(dirname "$file")/${png# }" >"$work/check" 2>&1 ||
            fail "$(basename "$file"): $(cat "$work/check")"
    done < <(sed -n 's/^; picture \([^:]*:.*\)/\1/p' "$file")
    ;;
*.errors)
    prelude=$(sed -n 's/^prelude: //p' "$file")
    lines=$(printf '%s\n' "$prelude" | wc -l)
    n=0
    while IFS= read -r row; do
        case $row in '' | '#'* | prelude:*) continue ;; esac
        n=$((n + 1))
        want=${row%% | *} statements=${row#* | } at=1
        if [[ $want =~ ^line\ ([0-9]+):\ (.*)$ ]]; then
            at=${BASH_REMATCH[1]} want=${BASH_REMATCH[2]}
        fi
        printf '%s\n%s\n' "$prelude" "${statements//\\n/$'\n'}" >"$work/case$n.hsp"
        check "row $n ($statements)" "$work/case$n.hsp" "" "case$n.hsp:$((lines + at)): $want" --mechanism
    done <"$file"
    ;;
esac

[ $failures -eq 0 ] && echo "passed: $(basename "$file")"
exit $((failures > 0))
