#!/usr/bin/env bash
# bench/run.sh: the performance measurements of docs/performance.md.
#
#   BASELINE=c938caa bash bench/run.sh x86      # the 32-bit Linux build (the DLL's code): two builds side by side
#   BASELINE=c938caa bash bench/run.sh native   # the same for x86-64
#   BASELINE=c938caa bash bench/run.sh wine     # the DLL itself, two of them side by side under Wine
#   bash bench/run.sh                           # the 64-bit report: library against the C library,
#                                               # script calls, storage, text (Google Benchmark)
#   BASELINE=c938caa bash bench/run.sh report   # the report, then the native side by side
#   BASELINE=748c5a9 bash bench/run.sh tables   # x86 and native side by side, then
#                                               # docs/performance.md's function tables
#
# Side by side: the working tree against BASELINE (default HEAD), in one
# process. BASELINE's tree is taken out of git (git archive), configured with
# the same preset and built (its plug-in and math library) under
# build/bench/MODE/before; the working tree is built under build/bench/MODE/now.
# bench/side_by_side.h says what is timed and how. On Linux callgrind then
# counts the plug-in's own instructions per script call for both builds
# (bench/plugin_instructions.py). Tables go to the terminal and to
# build/bench/MODE/table.txt, their numbers to table.tsv. On Linux the
# direct calls of the cx_ functions are timed beside the C library's
# counterparts and the formulas' floors; "tables" runs x86 and native and
# writes their Markdown tables (bench/tables.py) to build/bench/tables.md.
#
# Settings: RUNS (3 processes, merged into one table), ROUNDS (5 in each run),
# BEST (7: timings of each build per row and round), US (1000: microseconds a
# timing), ONLY (row keys, e.g. op.,call.16,cx.gamma), CPU (the last one; the
# process is pinned to it), CALLS (100000 calls per callgrind run), COUNT
# (row keys, e.g. op.2,op.2.cancel,cx.tanh, or "all" for every row timed but
# the thrown errors: each row's loop counted under callgrind too, both
# builds, on Linux, into counts.tsv, which tables.py adds to its table
# against the earlier commit; "all" takes some 15 minutes a build), JOBS (6
# build jobs), BENCH_DIR (build/bench). Each run's own table is kept in
# build/bench/MODE/run.N.txt.
#
# The report: Google Benchmark's repetitions REPETITIONS (5) of at least
# MIN_TIME seconds (0.1), interleaved at random, the median quoted; the
# instructions of a script call from callgrind, CALLS calls per mode. BUILD
# (build/native) is its build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-report}
calls=${CALLS:-100000}
cpu=${CPU:-$(($(nproc) - 1))}
jobs=${JOBS:-6}

report() {
    local build=${BUILD:-build/native}
    local repetitions=${REPETITIONS:-5} min_time=${MIN_TIME:-0.1}
    cmake --preset native -B "$build" >/dev/null
    cmake --build "$build" -j"$jobs" --target bench count_calls

    local out=$build/bench
    local count=$out/count_calls
    # Whole-program instruction totals of count_calls runs that differ only in
    # their loop: "id calls empty direct dispatch" per line, for the table.
    echo "counting instructions under callgrind ($calls calls per run)" >&2
    : >"$out/instructions.txt"
    for id in $("$count" ids); do
        local line="$id $calls"
        for m in empty direct dispatch; do
            local file=$out/callgrind.$m.$id.out
            valgrind --tool=callgrind --callgrind-out-file="$file" "$count" "$m" "$id" "$calls" 2>/dev/null ||
                { echo "callgrind failed: $count $m $id $calls" >&2; exit 1; }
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
}

# side_by_side x86|native|wine
side_by_side() {
    local which=$1 preset
    case $which in
    x86) preset=x86 ;;
    native) preset=native ;;
    wine) preset=win32 ;;
    esac
    local baseline=${BASELINE:-HEAD}
    local commit
    commit=$(git rev-parse --verify --quiet "$baseline^{commit}") ||
        { echo "run.sh: no commit $baseline here (a shallow clone lacks it: git fetch --unshallow)" >&2; exit 1; }
    local root
    root=$(mkdir -p "${BENCH_DIR:-build/bench}/$which" && cd "${BENCH_DIR:-build/bench}/$which" && pwd)
    local before=$root/before now=$root/now

    # The earlier commit, as it was: its own sources and build files.
    if [ "$(cat "$before/commit" 2>/dev/null)" != "$commit" ]; then
        rm -rf "$before"
        mkdir -p "$before/src"
        # tar -m: the files dated now, not at their commit, so that the
        # wrappers of the now tree built from these headers (cxmath_calls_before)
        # are rebuilt after a change of baseline instead of kept from the last
        git archive "$commit" | tar -x -m -C "$before/src"
        echo "$commit" >"$before/commit"
    fi
    (cd "$before/src" && cmake --preset "$preset" -B "$before/build" -DCXNUM_TESTS=OFF >/dev/null)
    local targets=(cxnum)
    [ "$which" = wine ] || targets+=(cxmath)
    cmake --build "$before/build" -j"$jobs" --target "${targets[@]}"

    cmake --preset "$preset" -B "$now" -DCXNUM_TESTS=OFF \
        -DCXNUM_BENCH_BASELINE_SOURCE="$before/src" -DCXNUM_BENCH_BASELINE_BUILD="$before/build" >/dev/null
    targets=(cxnum side_by_side cxtextpeer)
    [ "$which" = wine ] || targets+=(cxmath_calls_now cxmath_calls_before)
    cmake --build "$now" -j"$jobs" --target "${targets[@]}"

    local before_name now_name
    before_name=$(git rev-parse --short "$commit")
    [ "$baseline" = "$before_name" ] || before_name="$baseline($before_name)"
    now_name=$(git describe --always --dirty)
    local settings=(rounds="${ROUNDS:-5}" best="${BEST:-7}" us="${US:-1000}")
    [ -z "${ONLY:-}" ] || settings+=(only="$ONLY")
    local runs=${RUNS:-3} raws="" k
    for ((k = 1; k <= runs; k++)); do raws+="${raws:+,}run.$k.raw"; done
    local table=$root/table.txt
    {
        echo "bench/run.sh $which, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, pinned to CPU $cpu"
        echo "$(lscpu | sed -n 's/^Model name: *//p'); load average $(cut -d' ' -f1-3 /proc/loadavg)"
    } | tee "$table"

    if [ "$which" = wine ]; then
        # Two DLLs of the same name load as two modules only from two files.
        local run=$root/run prefix=$root/wine
        mkdir -p "$run"
        cp "$before/build/cxnum.dll" "$run/cxnum-before.dll"
        cp "$now/cxnum.dll" "$run/cxnum-now.dll"
        cp "$now/cxtextpeer.dll" "$now/side_by_side.exe" "$run/"
        bash windows/wine.sh start "$prefix" >&2
        trap 'bash windows/wine.sh stop "'"$prefix"'"' EXIT
        local harness=(bash "$PWD/windows/wine.sh" run "$prefix" ./side_by_side.exe
            before=cxnum-before.dll now=cxnum-now.dll peer=cxtextpeer.dll
            before-name="$before_name" now-name="$now_name" "${settings[@]}")
        for ((k = 1; k <= runs; k++)); do
            echo "run $k of $runs" >&2
            (cd "$run" && taskset -c "$cpu" "${harness[@]}" raw="run.$k.raw") | tr -d '\r' >"$root/run.$k.txt"
        done
        (cd "$run" && "${harness[@]}" merge="$raws") | tr -d '\r' | tee -a "$table"
        echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$table"
        return
    fi

    local bench=$now/bench
    local harness=("$bench/side_by_side"
        before="$before/build/libcxnum.so" now="$now/libcxnum.so"
        before-math="$bench/libcxmath_calls_before.so" now-math="$bench/libcxmath_calls_now.so"
        peer="$bench/libcxtextpeer.so" before-name="$before_name" now-name="$now_name" "${settings[@]}")
    for ((k = 1; k <= runs; k++)); do
        echo "run $k of $runs" >&2
        (cd "$root" && taskset -c "$cpu" "${harness[@]}" raw="run.$k.raw") >"$root/run.$k.txt"
    done
    (cd "$root" && "${harness[@]}" merge="$raws" tsv="$root/table.tsv") | tee -a "$table"
    echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$table"
    echo "counting instructions under callgrind ($calls and $((2 * calls)) calls per run)" >&2
    local count=${COUNT:-}
    [ "$count" != all ] ||
        count=$(awk -F'\t' '$3 !~ /refused/ { print $1 }' "$root/table.tsv" | paste -sd,)
    rm -f "$root/counts.tsv"
    python3 bench/plugin_instructions.py --calls "$calls" --out "$root/callgrind" \
        --before-name "$before_name" --now-name "$now_name" --rows "$count" --rows-tsv "$root/counts.tsv" \
        --before-math "$bench/libcxmath_calls_before.so" --now-math "$bench/libcxmath_calls_now.so" \
        "$bench/side_by_side" "$before/build/libcxnum.so" "$now/libcxnum.so" | tee -a "$table"
}

case $mode in
report)
    bash tools/deps.sh bench
    report
    [ -z "${BASELINE:-}" ] || side_by_side native
    ;;
x86 | native)
    bash tools/deps.sh build   # g++-multilib for x86
    bash tools/deps.sh bench
    side_by_side "$mode"
    ;;
wine)
    bash tools/deps.sh windows
    side_by_side wine
    ;;
tables)
    bash tools/deps.sh build
    bash tools/deps.sh bench
    side_by_side x86
    side_by_side native
    python3 bench/tables.py "${BENCH_DIR:-build/bench}/x86/table.tsv" "${BENCH_DIR:-build/bench}/native/table.tsv" |
        tee "${BENCH_DIR:-build/bench}/tables.md"
    ;;
*)
    echo "usage: [BASELINE=commit] bash bench/run.sh [report|x86|native|wine|tables]" >&2
    exit 64
    ;;
esac
