#!/usr/bin/env bash
# Builds every configuration and runs every test; installs what it needs.
# Exits non-zero if anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test

for preset in native x86; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j"$(nproc)"
done
echo "== all tests passed"
