#!/usr/bin/env bash
# Runs every fuzz target for a bounded time from its committed seeds, and
# prints what each run did.
#
#   bash tools/fuzz.sh                    # 60 s a target, one after another (CI)
#   bash tools/fuzz.sh dispatch           # one target
#   FUZZ_SECONDS=1200 FUZZ_PARALLEL=1 bash tools/fuzz.sh storage dispatch text_form
#                                         # a long run: side by side, one core each
#
# At the end, one line a target: executions, executions a second, edges
# (libFuzzer's cov), features (ft), corpus entries and findings. Each
# target's whole libFuzzer output is kept in build/fuzz/logs/<target>.log.
#
# New inputs go to a scratch corpus under build/fuzz/corpus, never into the
# committed seeds; it persists between runs (remove it to start from the
# seeds alone). A crash, leak, timeout or memory blow-up leaves its input in
# build/fuzz/artifacts/: add it to fuzz/regressions/<target>/ once fixed,
# and ctest replays it. Exits non-zero if any target found one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
parallel=${FUZZ_PARALLEL:-0}
targets=${*:-text_form storage dispatch math script}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/artifacts build/fuzz/logs

# One target's run; its output goes to its log, the lines that matter to the terminal.
run() {
    local target=$1 scratch=build/fuzz/corpus/$1 log=build/fuzz/logs/$1.log dict=()
    mkdir -p "$scratch"
    # A target that reads a language has a dictionary of its words.
    [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
    echo "-- fuzz_$target for $seconds s"
    build/fuzz/fuzz/fuzz_$target "$scratch" "fuzz/corpus/$target" "${dict[@]}" \
        -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/artifacts/$target-" >"$log" 2>&1 || true
    grep -E '^(==[0-9]+==|SUMMARY|property)' "$log" | sed "s/^/fuzz_$target: /" || true
}

if [ "$parallel" = 1 ]; then
    for target in $targets; do run "$target" & done
    wait
else
    for target in $targets; do run "$target"; done
fi

# The figures, from the final statistics and the last status line of each log.
final() { sed -n "s/^stat::$2: *//p" "$1" | tail -1; }
field() { sed -n "s/.* $2: \([0-9]*\).*/\1/p" <<<"$1"; }
failed=0
printf '\n%-16s %8s %14s %10s %8s %8s %8s  %s\n' target seconds executions execs/s edges features corpus findings
for target in $targets; do
    log=build/fuzz/logs/$target.log
    status=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
    found=$(find build/fuzz/artifacts -name "$target-*" | wc -l)
    printf '%-16s %8s %14s %10s %8s %8s %8s  %s\n' "fuzz_$target" "$seconds" "$(final "$log" number_of_executed_units)" \
        "$(final "$log" average_exec_per_sec)" "$(field "$status" cov)" "$(field "$status" ft)" "$(field "$status" corp)" "$found"
    if [ "$found" -gt 0 ]; then
        echo "fuzz_$target found failing inputs:" build/fuzz/artifacts/$target-*
        failed=1
    fi
done
exit $failed
