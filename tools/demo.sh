#!/usr/bin/env bash
# Builds the plug-in in its 32-bit form and runs every example script
# through the stand-in runtime.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh build
cmake --preset x86 >/dev/null
cmake --build --preset x86
for script in examples/*.hsp; do
    echo "== $script"
    build/x86/cxhost "$script"
done
