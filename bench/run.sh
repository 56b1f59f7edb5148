#!/usr/bin/env bash
# bench/run.sh: the whole performance measurement of docs/performance.md.
# Builds the native preset's bench programs, counts the instructions of a
# script call under callgrind, times everything with Google Benchmark and
# prints one table of ratios (also kept in BUILD/bench/table.txt, with the
# raw results in bench.json).
#
#   bash bench/run.sh                       # about 2 minutes
#   REPETITIONS=3 MIN_TIME=0.05 bash bench/run.sh   # quicker, noisier
#   BUILD=/tmp/cxbench bash bench/run.sh    # another build directory
#   BASELINE=c938caa bash bench/run.sh      # also the library now against that commit's
#
# Timings: each benchmark runs REPETITIONS times (default 5) of at least
# MIN_TIME seconds (default 0.1), the repetitions of all benchmarks
# interleaved at random, and the table quotes the median: the machines are
# shared, and a median of interleaved runs is robust against a neighbour's
# burst that would skew one benchmark's run against another's. The process
# is pinned to one CPU (CPU, default the last one) so it does not migrate.
# Instruction counts: CALLS calls (default 100000) of each mode under
# valgrind --tool=callgrind; those counts are exact and need no repetition.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build/native}
repetitions=${REPETITIONS:-5}
min_time=${MIN_TIME:-0.1}
calls=${CALLS:-100000}
cpu=${CPU:-$(($(nproc) - 1))}

bash tools/deps.sh bench
baseline=${BASELINE:-}
cmake --preset native -B "$build" -DCXNUM_BENCH_BASELINE="$baseline" >/dev/null
cmake --build "$build" --target bench count_calls

out=$build/bench
count=$out/count_calls

# Whole-program instruction totals of count_calls runs that differ only in
# their loop: "id calls empty direct dispatch" per line, for the table.
echo "counting instructions under callgrind ($calls calls per run)" >&2
: >"$out/instructions.txt"
for id in $("$count" ids); do
    line="$id $calls"
    for mode in empty direct dispatch; do
        file=$out/callgrind.$mode.$id.out
        valgrind --tool=callgrind --callgrind-out-file="$file" "$count" "$mode" "$id" "$calls" 2>/dev/null ||
            { echo "callgrind failed: $count $mode $id $calls" >&2; exit 1; }
        line+=" $(awk '/^totals:/ { print $2; exit }' "$file")"
    done
    echo "$line" >>"$out/instructions.txt"
done

echo "timing: $repetitions repetitions of >= $min_time s each, on CPU $cpu" >&2
taskset -c "$cpu" "$out/bench" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_min_time="$min_time" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/bench.json" --benchmark_out_format=json \
    --instructions="$out/instructions.txt" | tee "$out/table.txt"

# The library now against the library at $BASELINE, side by side in one
# program (bench/versus_main.cpp), with twice the repetitions: its ratios are
# the ones that matter and the neighbours' noise shows in them.
if [ -n "$baseline" ]; then
    cmake --build "$build" --target versus
    # Instructions per call of each row, now and before: two callgrind runs
    # of the counting mode, CALLS and twice CALLS calls, subtracted.
    echo "counting the rows' instructions under callgrind" >&2
    rows=$({ "$out/versus" count 999 now 0 2>&1 || true; } | sed -n 's/.*ROW below \([0-9]*\).*/\1/p')
    : >"$out/versus_instructions.txt"
    for ((row = 0; row < rows; row++)); do
        line="$row"
        for side in before now; do
            for n in "$calls" "$((2 * calls))"; do
                file=$out/callgrind.versus.$row.$side.$n
                valgrind --tool=callgrind --callgrind-out-file="$file" "$out/versus" count "$row" "$side" "$n" >/dev/null 2>&1 ||
                    { echo "callgrind failed: versus count $row $side $n" >&2; exit 1; }
                line+=" $(awk '/^totals:/ { print $2; exit }' "$file")"
            done
        done
        echo "$line" | awk -v c="$calls" '{ printf "%s %.1f %.1f\n", $1, ($3 - $2) / c, ($5 - $4) / c }' >>"$out/versus_instructions.txt"
    done
    echo "versus $baseline: $((2 * repetitions)) repetitions of >= $min_time s each, on CPU $cpu" >&2
    taskset -c "$cpu" "$out/versus" \
        --benchmark_repetitions="$((2 * repetitions))" \
        --benchmark_min_time="$min_time" \
        --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true \
        --benchmark_out="$out/versus.json" --benchmark_out_format=json \
        --instructions="$out/versus_instructions.txt" | tee "$out/versus.txt"
fi
