#!/usr/bin/env bash
# Runs scripts through cxhost and holds them to what they say they print.
# What a script prints and the error it ends in are held by cxhost --check
# ("; -> TEXT" one expected line of output each, in order; "; error: TEXT"
# the error the run ends in, on that line); this adds what the tests alone
# look at.
#
#   run.sh CXHOST SCRIPT.hsp     cxhost --check --stats, and: "; file NAME:
#                                HEX" that the script writes NAME with these
#                                bytes (several such lines for one NAME join
#                                up), "; no file NAME" that it writes no NAME;
#                                "; picture NAME.bmp: FILE.png" that the BMP
#                                it writes holds the pixels of FILE.png, a
#                                path from the script's folder; "; stats:
#                                TEXT" that cxhost --stats reports TEXT at
#                                the end
#   run.sh CXHOST TABLE.errors   one case a row, "ERROR | STATEMENTS": the
#                                statements run after the table's prelude
#                                lines ("prelude: ...") and must end in ERROR,
#                                with how it was raised (cxhost --mechanism);
#                                "\n" in STATEMENTS starts a new line, and
#                                "line N: ERROR" expects ERROR on the
#                                statements' line N rather than their first.
#                                Each row is a script with that "; error:"
#                                comment, and cxhost --check runs them all
#   run.sh CXHOST TEXT.md        every ```hsp block of the text is a script
#                                for cxhost --check, its lines numbered as
#                                the text's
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

# check NAME [OPTION...] SCRIPT...: cxhost --check in the run folder
check() {
    local name=$1
    shift
    if ! (cd "$work/run" && "$host" --check "$@") >"$work/out" 2>"$work/err"; then
        fail "$name:$(printf '\n'; cat "$work/out" "$work/err")"
        return 1
    fi
}

case $file in
*.hsp)
    name=$(basename "$file")
    check "$name" --stats "$file"
    while IFS= read -r stat; do
        grep -qxF -- "$stat" "$work/err" || fail "$name: --stats did not report \"$stat\", but:$(printf '\n'; cat "$work/err")"
    done < <(sed -n 's/^; stats: //p' "$file")
    for written in $(sed -n 's/^; file \([^:]*\): .*/\1/p' "$file" | sort -u); do
        want=$(sed -n "s/^; file $written: //p" "$file" | tr -d ' \n')
        got=$(od -An -v -tx1 "$work/run/$written" 2>/dev/null | tr -d ' \n')
        [ "$got" = "$want" ] || fail "$name: $written holds $got, not $want"
    done
    for written in $(sed -n 's/^; no file \(.*\)/\1/p' "$file"); do
        [ ! -e "$work/run/$written" ] || fail "$name: it wrote $written"
    done
    while IFS=: read -r bmp png; do
        python3 "$here/../../tools/bmp2png.py" --check "$work/run/$bmp" "$(dirname "$file")/${png# }" >"$work/check" 2>&1 ||
            fail "$name: $(cat "$work/check")"
    done < <(sed -n 's/^; picture \([^:]*:.*\)/\1/p' "$file")
    ;;
*.errors)
    prelude=$(sed -n 's/^prelude: //p' "$file")
    lines=$(printf '%s\n' "$prelude" | wc -l)
    rows=()
    statements=()
    n=0
    while IFS= read -r row; do
        case $row in '' | '#'* | prelude:*) continue ;; esac
        n=$((n + 1))
        want=${row%% | *} text=${row#* | } at=1
        if [[ $want =~ ^line\ ([0-9]+):\ (.*)$ ]]; then
            at=${BASH_REMATCH[1]} want=${BASH_REMATCH[2]}
        fi
        {
            printf '%s\n' "$prelude"
            # the error through the environment, where awk reads no escapes
            printf '%s\n' "${text//\\n/$'\n'}" |
                at=$at want=$want awk 'NR == ENVIRON["at"] { $0 = $0 "    ; error: " ENVIRON["want"] } { print }'
        } >"$work/run/row$n.hsp"
        rows+=("row$n.hsp")
        statements+=("$text")
    done <"$file"
    if ! check "$(basename "$file")" --mechanism "${rows[@]}"; then
        for ((k = 0; k < n; k++)); do
            grep -q "^row$((k + 1))\.hsp:" "$work/out" && echo "  row$((k + 1)).hsp: ${statements[k]}"
        done
    fi
    ;;
*.md)
    # Each block padded with blank lines to its place, so that a report's
    # line is the text's.
    awk -v dir="$work/run" -v stem="$(basename "$file" .md)" '
        /^```/ && inside { inside = 0; next }
        /^```hsp$/ { inside = 1; n++; path = sprintf("%s/%s.%d.hsp", dir, stem, n)
                     for (k = 1; k <= NR; k++) print "" > path; next }
        inside { print > path }
    ' "$file"
    blocks=("$work/run"/*.hsp)
    [ -e "${blocks[0]}" ] || { echo "FAIL $(basename "$file"): no \`\`\`hsp block"; exit 1; }
    check "$(basename "$file")" "${blocks[@]##*/}"
    ;;
esac

[ $failures -eq 0 ] && echo "passed: $(basename "$file")"
exit $((failures > 0))
