#!/usr/bin/env bash
# Runs every fuzz target for a bounded time from its committed seeds.
#
#   bash tools/fuzz.sh                    # 60 s a target (CI)
#   FUZZ_SECONDS=3600 bash tools/fuzz.sh  # a longer run
#   bash tools/fuzz.sh dispatch           # one target
#
# New inputs go to a scratch corpus under build/fuzz, never into the
# committed seeds. A crash leaves its input in build/fuzz/artifacts/: add it
# to fuzz/regressions/<target>/ once fixed, and ctest replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
targets=${*:-text_form storage dispatch math}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/artifacts
for target in $targets; do
    scratch=build/fuzz/corpus/$target
    mkdir -p "$scratch"
    echo "-- fuzz_$target for $seconds s"
    build/fuzz/fuzz/fuzz_$target "$scratch" "fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix=build/fuzz/artifacts/$target- 2>&1 | grep -E '^(stat::number_of_executed_units|==|SUMMARY|property)' || true
    if ls build/fuzz/artifacts/$target-* >/dev/null 2>&1; then
        echo "fuzz_$target found a failing input: $(ls build/fuzz/artifacts/$target-*)"
        exit 1
    fi
done
