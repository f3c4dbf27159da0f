#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer into build-tsan/ and runs the areas that start threads under
# it. A test that cannot run under ThreadSanitizer is named in docs/ARCHITECTURE.md ("Sanitizers in
# CI") and left out here with -E.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash tools/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-tsan -G Ninja -DCORVANE_TSAN=ON -DCORVANE_BUILD_BENCH=OFF >/dev/null
AREAS=(base processing graph builtins model state toolkit x11 lua interprocess integration scriptapi scriptplugin scriptview viewstate setup browsers controller)
cmake --build build-tsan -j "${JOBS:-$(nproc)}" --target "${AREAS[@]/#/test_}"
cd build-tsan
export CORVANE_HOST_KEEP_MODULES=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/../tools/tsan.supp"
LABELS="^($(IFS='|'; echo "${AREAS[*]}"))\$"
# ReadmeCommands runs the README's programs (the scan tool, our host, the demo tool), which this stage does
# not build; their threads are run here through the areas' own tests.
bash "$ROOT/tools/ctest-run.sh" --output-on-failure -j "$(nproc)" --timeout 600 -L "$LABELS" -E '^ReadmeCommands$' "$@"
