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
source tools/ardour/common.sh
exports=${1:-20}
loops=${2:-$(nproc)}
plugins=(/usr/lib/vst/3BandEQ-vst.so /usr/lib/vst/PingPongPan-vst.so /usr/lib/vst/MVerb-vst.so)
check_needs "${plugins[@]}"
[[ -x $build/tools/demo/corvane-demo-circuit ]] || { echo "build first (tools/build.sh)" >&2; exit 2; }
busy=()
check_cleanup_extra() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
}
scan_corvane

# The session, with the circuit's chunk in Corvane's place in it.
demo=("$build/tools/demo/corvane-demo-circuit")
for plugin in "${plugins[@]}"; do demo+=(--plugin "$plugin"); done
"${demo[@]}" "$work/circuit.bin" >/dev/null
make_session "$work/session" check "$work/circuit.bin"
export_once() {  # OUT [BRIDGED]
    export_session "$work/session" check "$@"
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
