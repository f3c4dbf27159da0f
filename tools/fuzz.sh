#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs their bounded test runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-4}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCORVANE_FUZZ=ON -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$JOBS" --target fuzz_setchunk
cd "$BUILD_DIR" && ctest -L state --output-on-failure
