#!/usr/bin/env bash
# Runs the README's commands as a user types them, on a fresh copy of the install in a home of its
# own, and checks what each says: the link into ~/.vst, our host's help, info and process (a new
# instance's empty circuit), a chunk, the demo tool (a good plug-in and a bare VST 3 .so), a fast
# scan, an editor in a style made from a copy (with a display), nothing written outside the install
# folder, and its removal.
# Usage: bash tools/readme-commands.sh [BUILD_DIR]   (exit 1 naming the first step that failed)
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/corvane-readme.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home"
mkdir -p "$HOME"
INSTALL="$WORK/Corvane"
# Hard links where the file system allows them: a copy of its own all the same, settings included.
cp -rlL "$BUILD/dist/Corvane" "$INSTALL" 2>/dev/null || { rm -rf "$INSTALL"; cp -rL "$BUILD/dist/Corvane" "$INSTALL"; }
rm -f "$INSTALL"/corvane.conf "$INSTALL"/corvane.log* "$INSTALL"/corvane_plugin_db_dump* "$INSTALL"/corvane_crash_journal "$INSTALL"/init_plug.log
HOST="$BUILD/tools/host/corvane-host"
DEMO="$BUILD/tools/demo/corvane-demo-circuit"
SCAN="$BUILD/tools/scan/corvane-scan"

fail() { echo "readme-commands: $1" >&2; [ -n "${2:-}" ] && echo "$2" >&2; exit 1; }
# expect STATUS TEXT COMMAND...: runs the command, checks its exit status and that its output holds TEXT.
expect() {
    local status=$1 text=$2
    shift 2
    local out
    out=$(timeout 60 "$@" 2>&1)
    local got=$?
    [ "$got" -eq "$status" ] || fail "'$*' ended with $got, not $status" "$out"
    [[ "$out" == *"$text"* ]] || fail "'$*' did not say \"$text\"" "$out"
}

mkdir -p ~/.vst && ln -s "$INSTALL" ~/.vst/Corvane || fail "the link into ~/.vst"
expect 0 "usage: corvane-host COMMAND MODULE" "$HOST" --help
expect 0 'product: "Corvane"' "$HOST" info ~/.vst/Corvane/corvane.so
expect 0 "the circuit is empty" "$HOST" process ~/.vst/Corvane/corvane.so --signal sine:440 --seconds 2 --out "$WORK/out.wav"
[ -s "$WORK/out.wav" ] || fail "process wrote no out.wav"
expect 0 "wrote chunk of" "$HOST" chunk ~/.vst/Corvane/corvane.so --save "$WORK/state.bin"
if [ -e /usr/lib/vst/3BandEQ-vst.so ]; then
    expect 0 "wrote state chunk" "$DEMO" --plugin /usr/lib/vst/3BandEQ-vst.so "$WORK/eq.bin"
    expect 0 "second half" "$HOST" process ~/.vst/Corvane/corvane.so --load "$WORK/eq.bin" --seconds 0.5 --out "$WORK/eq.wav"
fi
BARE="$BUILD/tests/plugins/gain.vst3/Contents/x86_64-linux/gain.so"
[ -e /usr/lib/vst3/ZaMaximX2.vst3/Contents/x86_64-linux/ZaMaximX2.so ] && BARE=/usr/lib/vst3/ZaMaximX2.vst3/Contents/x86_64-linux/ZaMaximX2.so
if [ -e "$BARE" ]; then
    expect 1 "is a VST 3 module (no VSTPluginMain); add its .vst3 bundle" "$DEMO" --plugin "$BARE" "$WORK/bare.bin"
fi
mkdir -p "$WORK/base"
expect 0 "succeeded 0 failed 0 skipped" "$SCAN" --base "$WORK/base" --fast "$INSTALL/scripts"

# An editor session in a style made from a copy, where there is a display (the suite runs under one).
if [ -n "${DISPLAY:-}" ]; then
    cp -r "$INSTALL/styles/default" "$INSTALL/styles/mystyle" || fail "copying the default style"
    printf 'style_path=mystyle\n' > "$INSTALL/corvane.conf"
    expect 0 "window" "$HOST" editor ~/.vst/Corvane/corvane.so --screenshot "$WORK/editor.png" --after 500
    [ -s "$WORK/editor.png" ] || fail "the editor in the copied style wrote no picture"
fi

# Nothing but the link was written outside the install folder.
extra=$(cd "$HOME" && find . -mindepth 1 ! -path ./.vst ! -path ./.vst/Corvane)
[ -z "$extra" ] || fail "files written into the home folder" "$extra"
rm ~/.vst/Corvane && rm -r "$INSTALL" || fail "removing the link and the folder"
[ ! -e "$INSTALL" ] && [ ! -L ~/.vst/Corvane ] || fail "Corvane is still there after its removal"
echo "readme-commands: every command did what the README says"
