#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs their bounded test run (about a
# minute of setChunk on overwritten chunks of every built-in processor, then 10 s of the SVG fuzzer;
# CI runs it every time);
# "tools/fuzz.sh deep" runs the same fuzzer longer. Findings land in fuzz/findings/ (ignored by git);
# one that crashed goes to fuzz/crashes/, where the state tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
BUILD_DIR=${BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-4}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCORVANE_FUZZ=ON -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$JOBS" --target fuzz_setchunk svg_fuzzer
cd "$BUILD_DIR"
if [ "${1:-}" = deep ]; then
  # The splicing mode for longer (SECONDS_DEEP, default 600 s); findings go to fuzz/findings/.
  CORVANE_FUZZ_SPLICE=1 ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 ./fuzz/fuzz_setchunk \
    -max_total_time="${SECONDS_DEEP:-600}" -timeout=10 -artifact_prefix="$ROOT/fuzz/findings/" fuzz/corpus "$ROOT/fuzz/crashes"
else
  ctest -L 'state|svg' --output-on-failure
fi
