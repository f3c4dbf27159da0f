#!/usr/bin/env bash
# Cases of tools/check-layers.sh: CheckLayersTests.sh CASE SOURCE_ROOT. Each case builds a tree (a
# copy of the real one with a planted include, or a small one of its own), runs the check on it and
# compares its exit status and report with what the case expects.
set -uo pipefail
case_name=$1
source_root=$2
check="$source_root/tools/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# put FILE INCLUDE...: writes FILE with one #include "..." per INCLUDE.
put() {
  local file=$1
  shift
  mkdir -p "$work/$(dirname "$file")"
  : >"$work/$file"
  for target in "$@"; do printf '#include "%s"\n' "$target" >>"$work/$file"; done
}

expect_status=1
expect_texts=()
case $case_name in
planted-upward)
  # The real tree, with one include of the editor planted in the engine.
  (cd "$source_root" && find platform vardun com processing gui scripts plugin tools bench fuzz tests \
     -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0 | xargs -0 cp --parents -t "$work")
  victim=$(cd "$work" && find processing -name '*.cpp' | sort | head -1)
  [ -n "$victim" ] || { echo "no source under processing/ to plant in"; exit 1; }
  printf '#include "gui/KelControl.h"\n' >>"$work/$victim"
  line=$(wc -l <"$work/$victim")
  expect_texts=("$victim:$line: includes gui/KelControl.h, a layer above processing/")
  ;;
clean)
  put platform/vst2/Effect.h
  put vardun/com/Lock.h platform/vst2/Effect.h
  put com/Settings.h vardun/com/Lock.h
  put processing/node/Node.h com/Settings.h
  put processing/graph/Graph.cpp processing/node/Node.h support/Helper.h
  put gui/View.cpp processing/graph/Graph.h vardun/com/Lock.h
  put plugin/Entry.cpp gui/View.h scripts/Api.h
  put tests/graph/GraphTests.cpp plugin/Entry.h tools/capture/Capture.h
  expect_status=0
  expect_texts=("layers: every include points down")
  ;;
upward)
  put vardun/com/Lock.h com/qebError/Error.h
  put processing/graph/Graph.cpp processing/Node.h scripts/Api.h
  expect_texts=("vardun/com/Lock.h:1: includes com/qebError/Error.h, a layer above vardun/"
                "processing/graph/Graph.cpp:2: includes scripts/Api.h, a layer above processing/")
  ;;
two-way)
  put processing/pluginTypes/Bridged.cpp processing/interprocess/Session.h
  put processing/interprocess/Delegate.cpp processing/pluginTypes/Factory.h
  expect_texts=("circle: processing/interprocess/ processing/pluginTypes/"
                "processing/pluginTypes/Bridged.cpp:1 includes processing/interprocess/Session.h"
                "processing/interprocess/Delegate.cpp:1 includes processing/pluginTypes/Factory.h")
  ;;
ring)
  # No two folders include each other, but the three close a circle; a fourth only hangs on it.
  put processing/a/A.cpp processing/b/B.h
  put processing/b/B.cpp processing/c/C.h
  put processing/c/C.cpp processing/a/A.h
  put processing/d/D.cpp processing/a/A.h
  expect_texts=("circle: processing/a/ processing/b/ processing/c/"
                "processing/c/C.cpp:1 includes processing/a/A.h")
  ;;
family)
  # A family and its parts include each other freely; its neighbour is reached one way.
  put gui/components/circuit/Node.cpp gui/components/circuit/ui/NodeUI.h gui/KelControl.h
  put gui/components/circuit/ui/NodeUI.cpp gui/components/circuit/Node.h gui/components/LookAndFeel.h
  put gui/components/LookAndFeel.cpp gui/components/circuit/ui/NodeUI.h
  put gui/components/browsers/Browser.cpp gui/components/circuit/Node.h gui/components/LookAndFeel.h
  put gui/KelControl.cpp gui/components/circuit/Node.h
  expect_status=0
  expect_texts=("layers: every include points down")
  ;;
top-folders)
  put tools/capture/Capture.cpp tests/support/Pump.h
  put tests/support/Pump.cpp tools/capture/Capture.h
  expect_texts=("circle: tests/ tools/")
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac

report=$(bash "$check" "$work")
status=$?
failed=0
if [ "$status" -ne "$expect_status" ]; then
  echo "FAIL: exit status $status, expected $expect_status"
  failed=1
fi
for text in "${expect_texts[@]}"; do
  if ! grep -qF -- "$text" <<<"$report"; then
    echo "FAIL: the report lacks: $text"
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "---- report ----"
  echo "$report"
fi
exit $failed
