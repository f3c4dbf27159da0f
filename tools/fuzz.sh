#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs their bounded test runs;
# "tools/fuzz.sh deep" runs the setChunk fuzzer on overwritten valid chunks instead.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-4}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCORVANE_FUZZ=ON -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$JOBS" --target fuzz_setchunk
cd "$BUILD_DIR"
if [ "${1:-}" = deep ]; then
  # Valid chunks with bytes overwritten: reaches the archive library's object references.
  CORVANE_FUZZ_SPLICE=1 ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 ./fuzz/fuzz_setchunk -max_total_time="${SECONDS_DEEP:-60}" -timeout=10
else
  ctest -L state --output-on-failure
fi
