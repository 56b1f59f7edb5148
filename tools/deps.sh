#!/usr/bin/env bash
# Installs the Debian packages a job needs, when they are missing.
#
#   tools/deps.sh build    compilers, CMake, GoogleTest sources
#   tools/deps.sh test     everything the full test run uses
#   tools/deps.sh bench    Google Benchmark, valgrind and Python, for bench/run.sh
#   tools/deps.sh windows  the cross compiler, Wine and the tools of the DLL's checks
set -euo pipefail

build=(cmake ninja-build g++ g++-multilib googletest)
# AddressSanitizer and UndefinedBehaviorSanitizer, 64- and 32-bit; clang
# with libFuzzer for the fuzz targets.
sanitize=(lib32asan8 lib32ubsan1 clang libclang-rt-14-dev)
# Google Benchmark (Debian builds it for x86-64 here), callgrind and Python (which
# reads its counts), for the
# benchmarks; the test run builds the bench programs and checks them.
bench=(libbenchmark-dev valgrind python3)
# The Windows DLL: the mingw-w64 cross compiler (its binutils come with it),
# 32-bit Wine (wine32 is an i386 package), and clang, lld and llvm for the
# conformance host, which is built in the runtime's own ABI.
windows=(g++-mingw-w64-i686 wine wine32:i386 clang lld llvm)
# Debian's python3 with mpmath and matplotlib, for the accuracy report and its
# quick check (tools/accuracy/accuracy.py); python3 alone also checks the
# pictures scripts save against their PNGs (tools/bmp2png.py) and the
# Japanese help's code page 932 with its own codec (windows/check_help.py).
accuracy=(python3 python3-mpmath python3-matplotlib)
test=("${build[@]}" "${sanitize[@]}" libbenchmark-dev valgrind "${windows[@]}" "${accuracy[@]}")

case ${1:-build} in
build) wanted=("${build[@]}") ;;
test) wanted=("${test[@]}") ;;
bench) wanted=("${bench[@]}") ;;
windows) wanted=("${windows[@]}") ;;
*) echo "usage: $0 build|test|bench|windows" >&2; exit 64 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "installing: ${missing[*]}"
# An i386 package needs the i386 architecture before the package lists are read.
if [[ " ${missing[*]}" == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
