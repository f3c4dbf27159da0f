#!/usr/bin/env bash
# The main job, done as a user does it: installs what is missing, builds, copies the install into a
# fresh folder of its own (build/demo-home/: its settings, plug-in database and log start empty and
# stay there afterwards), and then drives our host's editor window through real mouse and keyboard
# input (tools/demo-session.txt, run by corvane-session): the setup window scans /usr/lib/vst and
# the install's scripts/, the scene browser adds 3 Band EQ, gain.lua, Volume, Pan and two host
# knobs (each lands in a free place of the view, photographed there), drags wire them, the EQ's editor and the script's log are opened from their nodes and
# photographed, and closing the window saves the circuit. A new host process then renders 2 s of a
# 0.5 sine at 440 Hz through the saved circuit with the knobs at 0.5 and 0.75, and another one
# reopens it and photographs the editor again.
#
# Writes into build/: demo-session.log, demo-circuit.bin, demo-editor.png, demo-eq-editor.png,
# demo-script.png, demo-out.wav, demo-reloaded.png. Fails on a failed step, a silent output, a
# wrong channel level or ratio, a gain knob that does not halve the output at 0.25, or a missing
# picture, and names a missing package.
# Without a display, the windows run on a virtual one (xvfb-run -a).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh
BUILD_DIR=${BUILD_DIR:-build}
BUILD=$(cd "$BUILD_DIR" && pwd)
HOST="$BUILD/tools/host/corvane-host"
SESSION="$BUILD/tools/session/corvane-session"
DIST="$BUILD/dist/Corvane"
HOME_DIR="$BUILD/demo-home"
CHUNK="$BUILD/demo-circuit.bin"
OUT="$BUILD/demo-out.wav"
LOG="$BUILD/demo-session.log"
EQ=/usr/lib/vst/3BandEQ-vst.so

fail() {
  echo "demo: $*" >&2
  exit 1
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# What the session needs from the system, each with the package that brings it.
[[ -e "$EQ" ]] || fail "$EQ is missing: install dpf-plugins-vst"
installed libgl1-mesa-dri || fail "3BandEQ's editor needs OpenGL: install libgl1-mesa-dri"
if [[ -z "${DISPLAY:-}" ]]; then
  command -v xvfb-run >/dev/null || fail "there is no display and no xvfb-run: install xvfb"
fi

# Runs a command on the display, or on a virtual one large enough for the setup and browser windows.
onDisplay() {
  if [[ -n "${DISPLAY:-}" ]]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  fi
}

"$HOST" info "$DIST/corvane.so"

# A fresh copy of the install: files, not links, since corvane.so finds its settings, database,
# styles and scripts next to the file it was loaded from.
rm -rf "$HOME_DIR"
cp -rL "$DIST" "$HOME_DIR"
# Settings, database and log start empty, whatever an earlier test run left in the install.
rm -f "$HOME_DIR"/corvane.conf "$HOME_DIR"/corvane.log "$HOME_DIR"/corvane_plugin_db_dump*
rm -f "$CHUNK" "$OUT" "$BUILD"/demo-{editor,eq-editor,script,reloaded}.png "$BUILD"/demo-added-*.png

export CORVANE_DEMO_HOME="$HOME_DIR" CORVANE_DEMO_PICTURES="$BUILD"
status=0
onDisplay "$SESSION" --trace "$BUILD/demo-session.trace" tools/demo-session.txt -- \
  "$HOST" editor "$HOME_DIR/corvane.so" --signal sine:440 --save "$CHUNK" 2>&1 | tee "$LOG" || status=$?
if grep -q "could not load $EQ" "$LOG" "$HOME_DIR/corvane.log" 2>/dev/null; then
  fail "the EQ did not load: is dpf-plugins-vst installed?"
fi
grep -q " not found$" "$LOG" && fail "a step of the session failed (see $LOG)"
[[ $status -eq 0 ]] || fail "the session ended with status $status (see $LOG)"
[[ -s "$CHUNK" ]] || fail "the host saved no circuit"

# The saved circuit heard in a new host process, the knobs set as a host automates them.
REPORT=$("$HOST" process "$HOME_DIR/corvane.so" --load "$CHUNK" --param 0=0.5 --param 1=0.75 \
  --signal sine:440 --seconds 2 --out "$OUT")
echo "$REPORT"
grep -q '(peak 0)' <<<"$REPORT" && fail "the output is silent"
# 0.5 (sine) x 1 (EQ at its defaults) x 0.5 (gain) x 1 (Volume) x 0.75 (Pan, right): 0.1875; left 0.0625.
LEFT=$(awk '/^channel 0:/ { print $NF }' <<<"$REPORT")
RIGHT=$(awk '/^channel 1:/ { print $NF }' <<<"$REPORT")
[[ -n "$LEFT" && -n "$RIGHT" ]] || fail "the render has no two channels"
awk -v l="$LEFT" -v r="$RIGHT" 'BEGIN {
  if (l <= 0 || r <= 0) { print "demo: a channel is silent (left " l ", right " r ")" > "/dev/stderr"; exit 1 }
  if (r < 0.1875 * 0.99 || r > 0.1875 * 1.01) { print "demo: the right channel is at " r ", not 0.1875" > "/dev/stderr"; exit 1 }
  if (r / l < 3 * 0.99 || r / l > 3 * 1.01) { print "demo: right/left is " r / l ", not 3" > "/dev/stderr"; exit 1 }
  printf "levels: left %.4f right %.4f (ratio %.3f)\n", l, r, r / l
}' || exit 1
echo "wrote $OUT"

# Knob 0 turns the gain: at 0.25 both channels are at half their level.
QUARTER=$(mktemp --suffix=.wav)
trap 'rm -f "$QUARTER"' EXIT
REPORT=$("$HOST" process "$HOME_DIR/corvane.so" --load "$CHUNK" --param 0=0.25 --param 1=0.75 \
  --signal sine:440 --seconds 2 --out "$QUARTER")
awk -v l="$LEFT" -v r="$RIGHT" '
  /^channel 0:/ { ql = $NF } /^channel 1:/ { qr = $NF }
  END {
    if (ql / l < 0.5 * 0.99 || ql / l > 0.5 * 1.01 || qr / r < 0.5 * 0.99 || qr / r > 0.5 * 1.01) {
      print "demo: with the gain knob at 0.25 the levels are " ql " and " qr ", not half of " l " and " r > "/dev/stderr"; exit 1
    }
    printf "gain knob at 0.25: left %.4f right %.4f\n", ql, qr
  }' <<<"$REPORT" || exit 1

# The saved circuit opened again in another host process.
status=0
onDisplay "$SESSION" --trace "$BUILD/demo-reload.trace" tools/demo-reload.txt -- \
  "$HOST" editor "$HOME_DIR/corvane.so" --signal sine:440 --load "$CHUNK" 2>&1 | tee -a "$LOG" || status=$?
[[ $status -eq 0 ]] || fail "reopening the circuit failed (see $LOG)"

# Width and height from a PNG's header.
pngSize() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}
for picture in demo-editor demo-eq-editor demo-script demo-reloaded; do
  [[ -s "$BUILD/$picture.png" ]] || fail "$BUILD/$picture.png is missing"
done
for picture in demo-editor demo-reloaded; do
  size=$(pngSize "$BUILD/$picture.png")
  [[ "$size" == 800x600 ]] || fail "$picture.png is $size, not 800x600"
done
for picture in eq gain volume pan host-knob-1 host-knob-2; do
  [[ -s "$BUILD/demo-added-$picture.png" ]] || fail "$BUILD/demo-added-$picture.png is missing"
done
# Every picture of the session, also where the test pictures are kept.
mkdir -p "$BUILD/screenshots/demo"
cp "$BUILD"/demo-*.png "$BUILD/screenshots/demo/"
echo "wrote $LOG, $CHUNK and the pictures $BUILD/demo-{editor,eq-editor,script,reloaded}.png," \
  "one after each addition ($BUILD/demo-added-*.png), all of them also in $BUILD/screenshots/demo/"
