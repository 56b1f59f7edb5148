#!/usr/bin/env bash
# Builds every configuration and runs every test; installs what it needs.
# Exits non-zero if anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test

# The test suites, plain and under the sanitizers; the fuzz preset replays
# its seeds and the crashes kept as regressions.
# win32 after x86: its checks compare the DLL under Wine with the x86 build.
for preset in native x86 win32 sanitize x86-sanitize fuzz; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j"$(nproc)"
done

echo "== package"
cmake --build --preset win32 --target package
bash windows/check_package.sh build/win32

echo "== fuzzing, ${FUZZ_SECONDS:-60} s a target"
bash tools/fuzz.sh
echo "== all tests passed"
