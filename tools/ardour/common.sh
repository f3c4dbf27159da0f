# Shared by the Ardour checks (bridged-export-check.sh, edit-reopen-check.sh), sourced after `set -euo
# pipefail` from the repository's root: the tools and plug-ins they need, a temporary folder removed at
# the end (kept with CHECK_KEEP=1), Ardour's own folders in it, corvane.so scanned, and sessions made
# headless with Corvane's chunk in them.
here=tools/ardour
build=$(cd "${BUILD_DIR:-build}" && pwd)
dist="$build/dist/Corvane"

# Fails with the package to install for a missing tool or plug-in: check_needs PLUGIN...
check_needs() {
    local needed plugin
    for needed in ardour7-lua ardour7-export; do
        command -v "$needed" >/dev/null || { echo "$needed not found: apt-get install ardour" >&2; exit 2; }
    done
    for plugin in "$@"; do
        [[ -f $plugin ]] || { echo "$plugin not found: apt-get install dpf-plugins-vst" >&2; exit 2; }
    done
    [[ -f $dist/corvane.so ]] || { echo "build first (tools/build.sh)" >&2; exit 2; }
}

# The check's folder, $work; what a check must end before it is removed goes into check_cleanup_extra.
work=$(mktemp -d /tmp/corvane-ardour-check.XXXXXX)
check_cleanup_extra() { :; }
check_cleanup() {
    check_cleanup_extra
    wait 2>/dev/null || true
    if [[ -n ${CHECK_KEEP:-} ]]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap check_cleanup EXIT

# Ardour's own folders are the check's: its plug-in cache, its scripts, its settings.
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$work/vst"
cp "$here/position-noise.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

# Only corvane.so is scanned; its bridge lies beside it, as installed.
scan_corvane() {
    local file attempt
    for file in corvane.so Corvane.bridge; do
        ln "$dist/$file" "$work/vst/$file" 2>/dev/null || cp "$dist/$file" "$work/vst/$file"
    done
    export LXVST_PATH=$work/vst
    # Ardour finds plug-ins through its scanner's cache; on a loaded machine a scan can fail, so it is checked.
    for attempt in 1 2 3; do
        LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -q -f "$work/vst/corvane.so" || true
        if compgen -G "$XDG_CACHE_HOME/ardour7/vst/*.v2i" >/dev/null; then return 0; fi
    done
    echo "Ardour's scanner did not index corvane.so" >&2
    exit 1
}

# A session in DIR named NAME: one stereo track with the position noise, then Corvane holding the
# state chunk in CHUNK_FILE; without CHUNK_FILE the track holds the noise alone. Four seconds of
# session range (superclock units: 282240000 a second).
make_session() {  # DIR NAME [CHUNK_FILE]
    local dir=$1 name=$2 chunk_file=${3:-} chunk without=1
    [[ -z $chunk_file ]] || without=
    CHECK_SESSION_DIR=$dir CHECK_SESSION_NAME=$name CHECK_WITHOUT_CORVANE=$without \
        timeout 120 ardour7-lua "$here/make-session.lua" >"$dir.make.log" 2>&1 ||
        { echo "making the session $name failed or took over 2 min:" >&2; tail -n 20 "$dir.make.log" >&2; exit 1; }
    sed -i -e "s|<Locations/>|<Locations><Location id=\"999999\" name=\"session\" start=\"a0\" end=\"a1128960000\" flags=\"IsSessionRange\" locked=\"0\" timestamp=\"1\" cue=\"0\"/></Locations>|" \
        "$dir/$name.ardour"
    grep -q 'IsSessionRange' "$dir/$name.ardour" || { echo "the session range did not go into $name" >&2; exit 1; }
    [[ -n $chunk_file ]] || return 0
    chunk=$(base64 -w0 "$chunk_file")
    sed -i -e "s|\(<lxvst [^>]*>\)|\1<chunk>$chunk</chunk>|" "$dir/$name.ardour"
    grep -q "<chunk>" "$dir/$name.ardour" || { echo "Corvane's state did not go into the session $name" >&2; exit 1; }
}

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
# given up after two minutes. The log is OUT.log.
export_session() {  # DIR NAME OUT [BRIDGED]
    CORVANE_BRIDGE_MODULES=${4:-} timeout 120 ardour7-export -b float -o "$3" "$1" "$2" >"$3.log" 2>&1
}
