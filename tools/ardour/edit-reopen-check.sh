#!/usr/bin/env bash
# Checks in Ardour 7 that a control moved in a hosted plug-in's own editor is reopened as it was saved:
# its text, and its sound. For Debian's 3BandEQ in a one-node circuit, in process and then bridged:
#  1. the bridge tests' editor test raises the Low slider in the equaliser's own window with real
#     pointer input (its own Xvfb) and keeps the chunk our module saved, with the value and the text
#     the knob showed (CORVANE_KEEP_EDITED_CHUNK);
#  2. that chunk goes into a session made headless (make-session.lua: Dummy backend, one track with
#     position-noise.lua, then corvane.so), which Ardour opens and saves again (resave-session.lua), so
#     Ardour sets our chunk and asks corvane.so for it anew;
#  3. the chunk Ardour saved is read back from the .ardour file and set in a new instance of the
#     module (corvane-chunk-text): Low's text must be the knob's text before the save;
#  4. the session's export (ardour7-export) must be, sample for sample, the equaliser alone at the saved
#     value (corvane-host process) run over the export of the same session's noise without Corvane.
#
# usage: tools/ardour/edit-reopen-check.sh   Needs: a build (build/ or $BUILD_DIR) with its tests,
# Ardour 7 (apt-get install ardour), dpf-plugins-vst, Xvfb. Everything goes into a temporary folder
# that is removed at the end (kept with CHECK_KEEP=1); the bridges end with Ardour's runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/ardour/common.sh
eq=/usr/lib/vst/3BandEQ-vst.so
check_needs "$eq"
tests=$build/tests/bridge/test_bridge
reader=$build/tests/bridge/corvane-chunk-text
host=$build/tools/host/corvane-host
for program in "$tests" "$reader" "$host"; do
    [[ -x $program ]] || { echo "$program not built (tools/build.sh)" >&2; exit 2; }
done
scan_corvane

# The input every export and render of the check hears: the session's noise, exported without Corvane.
make_session "$work/noise" check
export_session "$work/noise" check "$work/noise.wav" ||
    { echo "the export of the noise failed or took over 2 min:"; tail -n 20 "$work/noise.wav.log"; exit 1; } >&2

# Low's line of what corvane-chunk-text prints for CHUNK: "NAME<TAB>INDEX<TAB>Low<TAB>VALUE<TAB>TEXT".
low_of() {  # CHUNK [BRIDGED]
    CORVANE_BRIDGE_MODULES=${2:-} timeout 60 "$reader" "$1" >"$1.read" 2>"$1.read.log" ||
        { echo "reading $1 failed or took over a minute:" >&2; tail -n 5 "$1.read.log" >&2; return 1; }
    # Bridged where asked, in process where not: the reader's last line names the bridge's process.
    local pid
    pid=$(awk -F'\t' '$1 == "#" && $2 == "bridge" { print $3 }' "$1.read")
    if [[ -n ${2:-} && ${pid:-0} -eq 0 ]] || [[ -z ${2:-} && ${pid:-0} -ne 0 ]]; then
        echo "reading $1: bridge process \"${pid:-none}\", bridged modules \"${2:-}\"" >&2
        return 1
    fi
    awk -F'\t' '$3 == "Low"' "$1.read" | head -n 1
}

# Runs a command and sets bridge_seen to 1 when a Corvane.bridge of this check's corvane.so ran meanwhile
# (looked for every tenth of a second: Ardour's runs last seconds), else 0; answers the command's status.
run_seeing_bridge() {  # COMMAND...
    local pid status=0
    bridge_seen=0
    "$@" &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        if pgrep -f "$work/vst/Corvane.bridge" >/dev/null; then bridge_seen=1; fi
        sleep 0.1
    done
    wait "$pid" || status=$?
    return "$status"
}

# Bridged where asked, in process where not, as bridge_seen says of WHAT.
bridged_as_asked() {  # WHAT BRIDGED
    if [[ -n $2 && $bridge_seen -eq 0 ]] || [[ -z $2 && $bridge_seen -ne 0 ]]; then
        echo "$1: $([[ $bridge_seen -eq 0 ]] && echo no || echo a) bridge ran, bridged modules \"$2\""
        return 1
    fi
}

failures=0
check_one() {  # inside|bridged
    local mode=$1 filter bridged= chunk=$work/$1.bin value text saved_line reopened_line reopened
    if [[ $mode == bridged ]]; then
        filter=BridgedEditorEdit.theLowSliderRaisedInTheBridgedEditorIsSavedAsTheEqualiserHoldsIt
        bridged=$eq
    else
        filter=InProcessEditorEdit.theLowSliderRaisedInTheEditorIsSavedAsTheEqualiserHoldsIt
    fi
    echo "== $mode"
    # 1. The edit in the equaliser's own editor, and the chunk saved after it.
    CORVANE_NO_DIALOGS=1 CORVANE_KEEP_EDITED_CHUNK=$chunk timeout 300 "$tests" --gtest_filter="$filter" \
        >"$work/$mode.test.log" 2>&1 ||
        { echo "the editor test failed or took over 5 min:"; tail -n 30 "$work/$mode.test.log"; } >&2
    grep -q '\[  PASSED  \] 1 test' "$work/$mode.test.log" || { failures=$((failures + 1)); echo "$mode: the editor test did not pass"; return; }
    [[ -s $chunk && -s $chunk.txt ]] || { failures=$((failures + 1)); echo "$mode: the test kept no chunk"; return; }
    value=$(sed -n 1p "$chunk.txt")
    text=$(sed -n 2p "$chunk.txt")
    echo "before the save: Low $value, the knob shows \"$text\" (chunk of $(stat -c %s "$chunk") bytes)"
    saved_line=$(low_of "$chunk" "$bridged") || { failures=$((failures + 1)); return; }
    echo "our chunk set in a new instance: $(cut -f4,5 <<<"$saved_line" | tr '\t' ' ')"

    # 2. Into a session, which Ardour opens and saves again.
    make_session "$work/$mode" check "$chunk"
    CORVANE_BRIDGE_MODULES=$bridged CHECK_SESSION_DIR=$work/$mode CHECK_SESSION_NAME=check \
        run_seeing_bridge timeout 120 ardour7-lua "$here/resave-session.lua" >"$work/$mode.resave.log" 2>&1 ||
        { failures=$((failures + 1)); echo "$mode: Ardour did not open and save the session within 2 min:"; tail -n 20 "$work/$mode.resave.log"; return; }
    bridged_as_asked "$mode: Ardour's open and save" "$bridged" || { failures=$((failures + 1)); return; }
    [[ -f $work/$mode/check.ardour.bak ]] || { failures=$((failures + 1)); echo "$mode: Ardour did not write the session again"; return; }

    # 3. The chunk Ardour saved, reopened.
    python3 - "$work/$mode/check.ardour" "$work/$mode.ardour.bin" <<'READ' || { failures=$((failures + 1)); echo "$mode: no chunk in the session Ardour saved"; return; }
import base64, sys, xml.etree.ElementTree as tree
chunks = [c for c in tree.parse(sys.argv[1]).iter("chunk")]  # Ardour writes <chunk program="N">, base64 in lines
if len(chunks) != 1:
    sys.exit(f"{len(chunks)} chunks in {sys.argv[1]}")
open(sys.argv[2], "wb").write(base64.b64decode("".join((chunks[0].text or "").split())))
READ
    [[ -s $work/$mode.ardour.bin ]] || { failures=$((failures + 1)); echo "$mode: no chunk in the session Ardour saved"; return; }
    if cmp -s "$chunk" "$work/$mode.ardour.bin"; then
        echo "Ardour saved a chunk of $(stat -c %s "$work/$mode.ardour.bin") bytes, the same bytes as ours"
    else
        echo "Ardour saved a chunk of $(stat -c %s "$work/$mode.ardour.bin") bytes, not the same bytes as ours"
    fi
    reopened_line=$(low_of "$work/$mode.ardour.bin" "$bridged") || { failures=$((failures + 1)); return; }
    reopened=$(cut -f5 <<<"$reopened_line")
    echo "Ardour's chunk set in a new instance: $(cut -f4,5 <<<"$reopened_line" | tr '\t' ' ')"
    if [[ $reopened == "$text" ]]; then
        echo "text: reopened \"$reopened\" = before \"$text\""
    else
        failures=$((failures + 1))
        echo "text: DIFFERS, reopened \"$reopened\", before \"$text\""
    fi

    # 4. The sound: the reopened session's export against the equaliser alone at the saved value.
    run_seeing_bridge export_session "$work/$mode" check "$work/$mode.wav" "$bridged" ||
        { failures=$((failures + 1)); echo "$mode: the export failed or took over 2 min:"; tail -n 20 "$work/$mode.wav.log"; return; }
    bridged_as_asked "$mode: Ardour's export" "$bridged" || { failures=$((failures + 1)); return; }
    timeout 60 "$host" process "$eq" --in "$work/noise.wav" --param "0=$value" --out "$work/$mode.alone.wav" >"$work/$mode.alone.log" 2>&1 ||
        { failures=$((failures + 1)); echo "$mode: the equaliser alone did not render:"; tail -n 5 "$work/$mode.alone.log"; return; }
    timeout 60 "$host" process "$eq" --in "$work/noise.wav" --out "$work/$mode.flat.wav" >"$work/$mode.flat.log" 2>&1 ||
        { failures=$((failures + 1)); echo "$mode: the flat equaliser did not render:"; tail -n 5 "$work/$mode.flat.log"; return; }
    # Equal within 1e-20: the session's first block is silence, in which the equaliser's output is only its
    # anti-denormal offset (some 1e-29), settled in Ardour, which ran the plug-in before the export, and still
    # rising in the new host; from the first sound on they are meant to be equal bit for bit.
    echo -n "export against the equaliser alone at Low $value: "
    python3 "$here/compare-wav.py" "$work/$mode.wav" "$work/$mode.alone.wav" 1e-20 || failures=$((failures + 1))
    # The edit is heard: the same export against the equaliser at its default Low differs.
    echo -n "export against the equaliser at its default Low (the edit must be heard): "
    if python3 "$here/compare-wav.py" "$work/$mode.wav" "$work/$mode.flat.wav"; then
        failures=$((failures + 1))
        echo "$mode: the export does not differ from the unedited equaliser"
    fi
}

check_one inside
check_one bridged
if [[ $failures -eq 0 ]]; then
    echo "in process and bridged, Ardour reopened the edited Low with the text and the sound it had"
else
    echo "$failures failures"
    exit 1
fi
