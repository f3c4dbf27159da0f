#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash tools/setup.sh
bash tools/build.sh
BUILD_DIR=${BUILD_DIR:-build}
cd "$BUILD_DIR"
bash "$ROOT/tools/ctest-run.sh" --output-on-failure -j "$(nproc)" --timeout 300 "$@"
