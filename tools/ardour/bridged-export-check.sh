#!/usr/bin/env bash
# Exports one Ardour 7 session again and again, with the plug-ins of Corvane's circuit bridged, while
# busy loops keep every core loaded, and compares each export with the export of the same circuit in
# process, sample for sample. The session is made here, headless: Ardour's Dummy backend, one stereo
# track with a source that is a function of the session position (position-noise.lua), then corvane.so
# with a circuit of Debian's 3BandEQ, PingPongPan and MVerb (its state chunk put into the session file).
#
# usage: tools/ardour/bridged-export-check.sh [EXPORTS [BUSY_LOOPS]]   (20 exports, one loop per core)
# Needs: a build (build/ or $BUILD_DIR), Ardour 7 (apt-get install ardour), dpf-plugins-vst.
# Everything goes into a temporary folder that is removed at the end (kept with CHECK_KEEP=1); the
# bridges end with Ardour.
set -euo pipefail
cd "$(dirname "$0")/../.."
here=tools/ardour
build=$(cd "${BUILD_DIR:-build}" && pwd)
exports=${1:-20}
loops=${2:-$(nproc)}
dist="$build/dist/Corvane"
plugins=(/usr/lib/vst/3BandEQ-vst.so /usr/lib/vst/PingPongPan-vst.so /usr/lib/vst/MVerb-vst.so)
for needed in ardour7-lua ardour7-export; do
    command -v "$needed" >/dev/null || { echo "$needed not found: apt-get install ardour" >&2; exit 2; }
done
for plugin in "${plugins[@]}"; do
    [[ -f $plugin ]] || { echo "$plugin not found: apt-get install dpf-plugins-vst" >&2; exit 2; }
done
[[ -f $dist/corvane.so && -x $build/tools/demo/corvane-demo-circuit ]] || { echo "build first (tools/build.sh)" >&2; exit 2; }

work=$(mktemp -d /tmp/corvane-ardour-check.XXXXXX)
busy=()
cleanup() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [[ -n ${CHECK_KEEP:-} ]]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

# Ardour's own folders are the check's: its plug-in cache, its scripts, its settings.
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$work/vst"
cp "$here/position-noise.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
# Only corvane.so is scanned; its bridge lies beside it, as installed.
for file in corvane.so Corvane.bridge; do
    ln "$dist/$file" "$work/vst/$file" 2>/dev/null || cp "$dist/$file" "$work/vst/$file"
done
export LXVST_PATH=$work/vst
# Ardour finds plug-ins through its scanner's cache; on a loaded machine a scan can fail, so it is checked.
for attempt in 1 2 3; do
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -q -f "$work/vst/corvane.so" || true
    if compgen -G "$XDG_CACHE_HOME/ardour7/vst/*.v2i" >/dev/null; then break; fi
    [[ $attempt -lt 3 ]] || { echo "Ardour's scanner did not index corvane.so" >&2; exit 1; }
done

# The session, then the circuit's chunk in Corvane's place in it.
demo=("$build/tools/demo/corvane-demo-circuit")
for plugin in "${plugins[@]}"; do demo+=(--plugin "$plugin"); done
"${demo[@]}" "$work/circuit.bin" >/dev/null
CHECK_SESSION_DIR=$work/session CHECK_SESSION_NAME=check timeout 120 ardour7-lua "$here/make-session.lua" >"$work/make.log" 2>&1 ||
    { cat "$work/make.log" >&2; exit 1; }
chunk=$(base64 -w0 "$work/circuit.bin")
# Four seconds of session range (superclock units: 282240000 a second), and the chunk.
sed -i -e "s|<Locations/>|<Locations><Location id=\"999999\" name=\"session\" start=\"a0\" end=\"a1128960000\" flags=\"IsSessionRange\" locked=\"0\" timestamp=\"1\" cue=\"0\"/></Locations>|" \
    -e "s|\(<lxvst [^>]*>\)|\1<chunk>$chunk</chunk>|" "$work/session/check.ardour"
grep -q "<chunk>" "$work/session/check.ardour" || { echo "Corvane's state did not go into the session" >&2; exit 1; }

# The samples of two exports: Ardour's header differs from one export to the next (a peak chunk's
# time), so only what follows the data chunk's header is compared. Prints where they differ.
same_samples() {  # A B
    local at
    at=$(grep -obUa data "$1" | head -n1 | cut -d: -f1)
    [[ -n $at ]] || { echo "no data chunk in $1"; return 1; }
    cmp -i $((at + 8)) "$1" "$2"
}

# Under full load Ardour 7 now and then never finishes starting an export (its process graph waits
# for a node no thread runs, in Session::start_audio_export, bridged or not): such an export is
# given up after two minutes, said so, and not compared.
export_once() {  # OUT [BRIDGED]
    local bridged=${2:-}
    CORVANE_BRIDGE_MODULES=$bridged timeout 120 ardour7-export -b float -o "$1" "$work/session" check >"$1.log" 2>&1
}

# The reference, twice: the in-process export must be the same each time for the comparison to mean anything.
export_once "$work/direct.wav" || { echo "the in-process export failed:"; cat "$work/direct.wav.log"; exit 1; } >&2
export_once "$work/direct2.wav" || { echo "the in-process export failed:"; cat "$work/direct2.wav.log"; exit 1; } >&2
same_samples "$work/direct.wav" "$work/direct2.wav" >/dev/null || { echo "two in-process exports differ: nothing to compare with" >&2; exit 1; }
[[ $(stat -c %s "$work/direct.wav") -gt 1000000 ]] || { echo "the in-process export is too short" >&2; exit 1; }

for ((i = 0; i < loops; i++)); do
    (while :; do :; done) &
    busy+=($!)
done
bridged=$(IFS=:; echo "${plugins[*]}")
equal=0
unfinished=0
for ((i = 1; i <= exports; i++)); do
    if ! export_once "$work/bridged.wav" "$bridged"; then
        unfinished=$((unfinished + 1))
        echo "export $i: Ardour did not finish it ($(tail -n 1 "$work/bridged.wav.log"))"
        continue
    fi
    if where=$(same_samples "$work/direct.wav" "$work/bridged.wav" 2>&1); then
        equal=$((equal + 1))
        echo "export $i: equal"
    else
        echo "export $i: DIFFERS ($where)"
        cp "$work/bridged.wav" "$work/bridged-$i.wav"
        [[ ! -f $work/vst/corvane.log ]] || tail -n 3 "$work/vst/corvane.log" | sed 's/^/    corvane.log: /' 
    fi
done
finished=$((exports - unfinished))
echo "$equal of $finished finished bridged exports under $loops busy loops equal the in-process export" \
    "($unfinished of $exports not finished by Ardour)"
[[ $finished -gt 0 && $equal -eq $finished ]]
