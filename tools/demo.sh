#!/usr/bin/env bash
# The main job: builds the plug-in, loads it in our own host, shows what the host sees and runs a
# generated signal through it into a WAV file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh
BUILD_DIR=${BUILD_DIR:-build}
HOST="$BUILD_DIR/tools/host/corvane-host"
MODULE="$BUILD_DIR/dist/Corvane/corvane.so"
OUT="$BUILD_DIR/demo-out.wav"
"$HOST" info "$MODULE"
"$HOST" process "$MODULE" --signal sine:440 --seconds 2 --out "$OUT"
echo "wrote $OUT"
