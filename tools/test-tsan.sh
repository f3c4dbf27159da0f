#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer into build-tsan/ and runs the areas that start threads under
# it. A test that cannot run under ThreadSanitizer is named in docs/ARCHITECTURE.md ("Sanitizers in
# CI") and left out here with -E.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
BUILD_DIR=build-tsan CMAKE_ARGS="-DCORVANE_TSAN=ON -DCORVANE_BUILD_BENCH=OFF" bash tools/build.sh
cd build-tsan
export CORVANE_HOST_KEEP_MODULES=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/../tools/tsan.supp"
AREAS='^(base|processing|graph|builtins|model|state|toolkit|x11|lua|integration)$'
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" --timeout 600 -L "$AREAS" "$@"
