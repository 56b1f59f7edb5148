#!/usr/bin/env bash
# Builds the plug-in in its 32-bit form and runs every example script
# through the stand-in runtime, each held by cxhost --check against the
# "; ->" comments that say what it prints, in build/demo, where the
# pictures they save land (with a PNG of each beside it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh build
cmake --preset x86 >/dev/null
cmake --build --preset x86
mkdir -p build/demo
echo "== the examples, each output held against its comments (build/x86/cxhost --check)"
failed=0
for script in examples/*.hsp; do
    (cd build/demo && ../x86/cxhost --check "../../$script") 2>&1 | sed 's|\.\./\.\./examples/|examples/|g' || failed=1
done
for picture in build/demo/*.bmp; do
    [ -e "$picture" ] || continue
    if command -v python3 >/dev/null; then
        python3 tools/bmp2png.py "$picture" "${picture%.bmp}.png"
        echo "== saved $picture and ${picture%.bmp}.png"
    else
        echo "== saved $picture"
    fi
done
exit $failed
