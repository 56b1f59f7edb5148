#!/usr/bin/env bash
# check_help.sh: the help sources against the script header, the plug-in and
# each other. cxnum.hs is the Japanese help, in code page 932; cxnum_en.hs
# the English one, in ASCII.
#
#   check_help.sh names cxnum.as HELP VERSION
#       the help has the header fields (%ver is VERSION) and one complete
#       entry per function of cxnum.as, no more, and refers only to them
#   check_help.sh samples HELP CXHOST RUN_SH
#       every entry's %sample runs through the stand-in runtime and prints
#       what its "; ->" comments say
#   check_help.sh translation|encoding|rejects cxnum_en.hs cxnum.hs
#       the Japanese help has the English one's entries, fields, samples and
#       values, and is code page 932 throughout; "rejects" shows both checks
#       rejecting broken copies of it (check_help.py says what each does)
set -euo pipefail
# byte by byte: the Japanese source is not UTF-8
export LC_ALL=C
mode=$1

# The entries of a help source: "name<TAB>sections" per entry, sections
# being the %fields it has, in order.
entries() {
    awk '
        /^%/ { field = $1 }
        field == "%index" && prev == "%index" { name = $0 }
        /^%index/ { if (name != "") print name "\t" sections; name = ""; sections = "" }
        /^%/ && !/^%index/ && name != "" { sections = sections " " $1 }
        { prev = $1 }
        END { if (name != "") print name "\t" sections }
    ' "$1"
}

case $mode in
names)
    header=$2 help=$3 version=$4
    status=0
    commands=$(awk '$1 == "#cmd" {print $2}' "$header" | sort)
    documented=$(entries "$help" | cut -f1 | sort)
    if [ "$commands" != "$documented" ]; then
        echo "FAIL: cxnum.as and $(basename "$help") name different functions (< header only, > help only):"
        diff <(echo "$commands") <(echo "$documented") | grep '^[<>]' || true
        status=1
    fi
    if [ "$(echo "$documented" | uniq -d)" != "" ]; then
        echo "FAIL: documented twice: $(echo "$documented" | uniq -d | xargs)"
        status=1
    fi
    # the header: every field before the first entry, each with a value
    head=$(sed '/^%index/,$d' "$help")
    for field in %dll %ver %date %author %url %note %type %group %port; do
        if ! grep -qx -- "$field" <<<"$head"; then
            echo "FAIL: the header lacks $field"
            status=1
        fi
    done
    value() { awk -v f="$1" '$0 == f {getline; print; exit}' <<<"$head"; }
    [ "$(value %ver)" = "$version" ] || { echo "FAIL: %ver is \"$(value %ver)\", the project is $version"; status=1; }
    [ "$(value %port)" = "Win" ] || { echo "FAIL: %port is \"$(value %port)\", not Win"; status=1; }
    grep -qF 'cxnum.as' <<<"$(awk '$0 == "%note" {n = 1; next} /^%/ {n = 0} n' <<<"$head")" ||
        { echo "FAIL: %note does not say to include cxnum.as"; status=1; }
    # each entry: a one-line summary, then its sections in order
    while IFS=$'\t' read -r name sections; do
        if [ "$(echo $sections)" != "%prm %inst %sample %href" ]; then
            echo "FAIL: $name has the sections \"$(echo $sections)\", not %prm %inst %sample %href"
            status=1
        fi
    done < <(entries "$help")
    # a summary after each name, looked at in awk: a blank one in the last
    # entry would be lost at the end of a shell variable
    unsummarized=$(awk 'prev == "%index" {name = $0; getline; if ($0 ~ /^(%|$)/) print name} {prev = $0}' "$help")
    if [ -n "$unsummarized" ]; then
        echo "FAIL: no one-line summary after the name: $(echo $unsummarized)"
        status=1
    fi
    # every related name is a function of the header
    refs=$(awk '/^%/ {f = $1; next} f == "%href" && NF {print $1}' "$help" | sort -u)
    for ref in $refs; do
        grep -qx -- "$ref" <<<"$commands" || { echo "FAIL: %href names $ref, which cxnum.as lacks"; status=1; }
    done
    [ $status -eq 0 ] && echo "$(echo "$documented" | wc -l) functions, each with one complete entry"
    exit $status
    ;;
samples)
    help=$2 host=$3 run=$4
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    awk -v dir="$work" '
        /^%index/ { getline; name = $0 }
        /^%/ { inside = ($1 == "%sample"); next }
        inside { print > (dir "/" name ".hsp") }
    ' "$help"
    status=0
    count=0
    for sample in "$work"/*.hsp; do
        count=$((count + 1))
        grep -q '; -> ' "$sample" || { echo "FAIL: $(basename "$sample") says nothing it prints"; status=1; }
        bash "$run" "$host" "$sample" >"$work/log" 2>&1 || { cat "$work/log"; status=1; }
    done
    [ $status -eq 0 ] && echo "$count samples print what they say"
    exit $status
    ;;
translation | encoding | rejects)
    exec python3 "$(dirname "$0")/check_help.py" "$@"
    ;;
*)
    echo "usage: check_help.sh names|samples|translation|encoding|rejects ..." >&2
    exit 64
    ;;
esac
