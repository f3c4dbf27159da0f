#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs the
# whole suite under them. Modules stay mapped in our host so leak reports can name their code.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash tools/setup.sh
BUILD_DIR=build-asan CMAKE_ARGS="-DCORVANE_SANITIZE=ON -DCORVANE_BUILD_BENCH=OFF" bash tools/build.sh
cd build-asan
export CORVANE_HOST_KEEP_MODULES=1
export LSAN_OPTIONS="suppressions=$PWD/../tools/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
bash "$ROOT/tools/ctest-run.sh" --output-on-failure -j "$(nproc)" --timeout 600 "$@"
