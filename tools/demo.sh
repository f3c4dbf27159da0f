#!/usr/bin/env bash
# The main job: builds the plug-in, loads it in our own host, shows what the host sees, builds a
# small circuit (input -> Volume -> Pan -> output) into a state chunk, loads that chunk into the
# plug-in and runs a generated sine through the circuit into a WAV file; then does the same with a
# circuit that hosts a VST 2 plug-in from Debian's dpf-plugins-vst (input -> 3 Band EQ -> output).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh
BUILD_DIR=${BUILD_DIR:-build}
HOST="$BUILD_DIR/tools/host/corvane-host"
MODULE="$BUILD_DIR/dist/Corvane/corvane.so"
CHUNK="$BUILD_DIR/demo-circuit.bin"
OUT="$BUILD_DIR/demo-out.wav"
"$HOST" info "$MODULE"
"$BUILD_DIR/tools/demo/corvane-demo-circuit" "$CHUNK"
REPORT=$("$HOST" process "$MODULE" --load "$CHUNK" --signal sine:440 --seconds 2 --out "$OUT")
echo "$REPORT"
# A silent result means the circuit did not reach the plug-in.
if grep -q '(peak 0)' <<<"$REPORT"; then
  echo "demo: the output is silent" >&2
  exit 1
fi
echo "wrote $OUT"

# The second circuit hosts another plug-in inside ours.
EQ=/usr/lib/vst/3BandEQ-vst.so
EQ_CHUNK="$BUILD_DIR/demo-eq-circuit.bin"
EQ_OUT="$BUILD_DIR/demo-eq-out.wav"
"$BUILD_DIR/tools/demo/corvane-demo-circuit" --plugin "$EQ" "$EQ_CHUNK"
REPORT=$("$HOST" process "$MODULE" --load "$EQ_CHUNK" --signal sine:440 --seconds 2 --out "$EQ_OUT")
echo "$REPORT"
if grep -q '(peak 0)' <<<"$REPORT"; then
  echo "demo: the hosted plug-in's output is silent" >&2
  exit 1
fi
echo "wrote $EQ_OUT"

# The third circuit runs one of the shipped Lua scripts as a plug-in: gain.lua at its default 0.5.
SCRIPT="$PWD/$BUILD_DIR/dist/Corvane/scripts/gain.lua"
LUA_CHUNK="$BUILD_DIR/demo-lua-circuit.bin"
LUA_OUT="$BUILD_DIR/demo-lua-out.wav"
"$BUILD_DIR/tools/demo/corvane-demo-circuit" --plugin "$SCRIPT" "$LUA_CHUNK"
REPORT=$("$HOST" process "$MODULE" --load "$LUA_CHUNK" --signal sine:440 --seconds 2 --out "$LUA_OUT")
echo "$REPORT"
if grep -q '(peak 0)' <<<"$REPORT"; then
  echo "demo: the script plug-in's output is silent" >&2
  exit 1
fi
echo "wrote $LUA_OUT"
