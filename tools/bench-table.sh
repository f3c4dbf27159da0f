#!/usr/bin/env bash
# Prints the README's speed table from one run of bench/shell/DemoCircuitBench: each audio figure per
# 512-sample block, its share of the block's 11.6 ms at 44.1 kHz, and allocations per block; the
# demo view's paints and idle pump per frame (the circuit tools/demo.sh saved, on the display or a
# virtual one); then the machine, its load and the date, since figures mean little without them.
# Usage: tools/bench-table.sh [BUILD_DIR]   (the build must hold bench/shell/DemoCircuitBench)
set -euo pipefail
BUILD_DIR=${1:-build}
BENCH="$BUILD_DIR/bench/DemoCircuitBench"
if [[ ! -x "$BENCH" ]]; then
  echo "bench-table: $BENCH is not built (bash tools/build.sh builds it)" >&2
  exit 1
fi
LOAD=$(cut -d' ' -f1-3 /proc/loadavg)
# Two runs: the CSV reporter wants the same counters in every row, and the audio rows and the
# view's rows count different things.
run() {
  if [[ -n "${DISPLAY:-}" ]]; then
    "$BENCH" --benchmark_format=csv --benchmark_filter="$1" 2>/dev/null
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$BENCH" --benchmark_format=csv --benchmark_filter="$1" 2>/dev/null
  fi
}
CSV=$(run '^(wholeCircuit|eqNode|scriptNode|volumePan|eqAlone|bareLuaLoop)'; run '^demoView')

echo "| What runs, per 512-sample block or per frame | Time | Share of the block | Allocations |"
echo "|---|---:|---:|---:|"
awk -F, '
  function label(name) {
    if (name == "wholeCircuit") return "The whole demo circuit in corvane.so"
    if (name == "eqNode") return "3 Band EQ node alone in corvane.so"
    if (name == "eqNodeBridged") return "3 Band EQ node, bridged (Corvane.bridge)"
    if (name == "scriptNode") return "gain.lua node alone in corvane.so"
    if (name == "volumePan") return "Volume + Pan in corvane.so"
    if (name == "eqAlone") return "3BandEQ hosted directly (yardstick)"
    if (name == "bareLuaLoop") return "gain.lua loop in a bare Lua state (yardstick)"
    if (name == "demoViewPaintOffscreen") return "Full paint of the demo view, 800 × 600, off-screen"
    if (name == "demoViewPaintToDisplay") return "Full paint of the demo view, 800 × 600, to Xvfb"
    if (name == "demoViewIdlePump") return "Editor idle pump, nothing to redraw"
    return name
  }
  function duration(ns) {
    if (ns >= 1000000) return sprintf("%.2f ms", ns / 1000000)
    return ns >= 1000 ? sprintf("%.1f µs", ns / 1000) : sprintf("%.0f ns", ns)
  }
  $1 == "name" {
    delete column
    for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); column[$i] = i }
    next
  }
  {
    name = $1; gsub(/"/, "", name); sub(/\/.*/, "", name)
    if ($column["error_occurred"] == "true") { printf "| %s | skipped: %s | | |\n", label(name), $column["error_message"]; next }
    if (("frame_ns" in column) && $column["frame_ns"] != "") { printf "| %s | %s | | |\n", label(name), duration($column["frame_ns"]); next }
    printf "| %s | %s | %.3f %% | %s |\n", label(name), duration($column["block_ns"]), $column["block_share"], $column["allocs"]
  }' <<<"$CSV"
echo
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) threads; load $LOAD; $(date -u +%Y-%m-%d)."
