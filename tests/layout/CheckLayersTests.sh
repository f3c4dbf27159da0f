#!/usr/bin/env bash
# Cases of tools/check-layers.sh: CheckLayersTests.sh CASE SOURCE_ROOT. Each case builds a tree (a
# copy of the real one with a planted include, or a small one of its own), runs the check on it and
# compares its exit status and report with what the case expects.
set -uo pipefail
source "$(dirname "$0")/LayoutCase.sh"

# put FILE INCLUDE...: writes FILE with one #include "..." per INCLUDE (<...> when INCLUDE is
# written so), and makes each included file named from the root that is not there yet, so that it
# resolves; an INCLUDE starting with ! is left missing.
put() {
  local file=$1 target line make
  shift
  mkdir -p "$work/$(dirname "$file")"
  : >"$work/$file"
  for target in "$@"; do
    make=1
    case $target in '!'*) make=0; target=${target#!} ;; esac
    case $target in
    '<'*) line="#include $target"; target=${target#<}; target=${target%>} ;;
    *) line="#include \"$target\"" ;;
    esac
    printf '%s\n' "$line" >>"$work/$file"
    case $target in */*) ;; *) make=0 ;; esac
    case /$target/ in */../*|*/./*) make=0 ;; esac
    if [ $make -eq 1 ] && [ ! -e "$work/$target" ]; then
      mkdir -p "$work/$(dirname "$target")"
      : >"$work/$target"
    fi
  done
}


case $case_name in
planted-upward)
  # The real tree, with one include of the editor planted in the engine.
  (cd "$source_root" && find . -mindepth 1 \( -name '.*' -o -name 'build' -o -name 'build-*' \) -prune -o \
     -type f -print0 | xargs -0 cp --parents -t "$work")
  victim=$(cd "$work" && find processing -name '*.cpp' | sort | head -1)
  [ -n "$victim" ] || { echo "no source under processing/ to plant in"; exit 1; }
  printf '#include "gui/KelControl.h"\n' >>"$work/$victim"
  line=$(wc -l <"$work/$victim")
  expect_texts=("$victim:$line: includes gui/KelControl.h, a layer above processing/")
  absent_texts=("cannot resolve" "circle:")
  ;;
clean)
  put platform/vst2/Effect.h
  put vardun/com/Lock.h platform/vst2/Effect.h
  put com/Settings.h vardun/com/Lock.h
  put processing/node/Node.h com/Settings.h
  put processing/graph/Graph.cpp processing/node/Node.h "<vector>" "../node/Node.h"
  put gui/View.cpp processing/graph/Graph.h vardun/com/Lock.h
  put plugin/Entry.cpp gui/View.h scripts/Api.h
  put tests/graph/GraphTests.cpp plugin/Entry.h tools/capture/Capture.h
  expect_status=0
  expect_texts=("layers: every include resolves and points down")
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
  expect_texts=("layers: every include resolves and points down")
  ;;
top-folders)
  put tools/capture/Capture.cpp tests/support/Pump.h
  put tests/support/Pump.cpp tools/capture/Capture.h
  expect_texts=("circle: tests/ tools/")
  ;;
angle)
  # The source root is an include folder, so an angle-bracket name reaches the editor as well.
  put processing/graph/Graph.cpp processing/node/Node.h "<gui/KelControl.h>"
  expect_texts=("processing/graph/Graph.cpp:2: includes gui/KelControl.h, a layer above processing/")
  ;;
relative)
  put gui/KelControl.h
  put gui/View.h
  put processing/node/Node.h
  put processing/graph/Graph.cpp ../../gui/KelControl.h
  put processing/node/Node.cpp processing/../gui/View.h
  put gui/View.cpp ./../processing/node/Node.h
  expect_texts=("processing/graph/Graph.cpp:1: includes ../../gui/KelControl.h (gui/KelControl.h), a layer above processing/"
                "processing/node/Node.cpp:1: includes processing/../gui/View.h (gui/View.h), a layer above processing/")
  absent_texts=("gui/View.cpp")
  ;;
macro)
  # What a macro names is known only to the preprocessor: the check refuses it.
  put gui/KelControl.h
  write processing/graph/Graph.cpp '#define EDITOR "gui/KelControl.h"' '  #  include EDITOR'
  expect_texts=("processing/graph/Graph.cpp:2: cannot resolve #include EDITOR")
  ;;
missing)
  # A name found nowhere may be found by a build with other folders: it is refused, not passed.
  put processing/graph/Graph.cpp processing/node/Node.h '!processing/node/Gone.h' '!<no_such_library/header.h>'
  expect_texts=("processing/graph/Graph.cpp:2: cannot resolve #include processing/node/Gone.h"
                "processing/graph/Graph.cpp:3: cannot resolve #include no_such_library/header.h")
  ;;
kinds)
  # Every source kind is read, not only .h, .hpp and .cpp.
  put processing/graph/Graph.inl gui/KelControl.h
  put processing/graph/Graph.cc gui/View.h
  put processing/graph/Graph.ipp scripts/Api.h
  expect_texts=("processing/graph/Graph.inl:1: includes gui/KelControl.h, a layer above processing/"
                "processing/graph/Graph.cc:1: includes gui/View.h, a layer above processing/"
                "processing/graph/Graph.ipp:1: includes scripts/Api.h, a layer above processing/")
  ;;
outside)
  # A header outside the layers passes on what it includes: the engine reaches the editor through it.
  put resources/shared/Colours.h resources/shared/Palette.h
  put resources/shared/Palette.h gui/KelControl.h
  put processing/graph/Graph.cpp resources/shared/Colours.h
  put gui/View.cpp resources/shared/Colours.h
  expect_texts=("processing/graph/Graph.cpp:1: includes resources/shared/Colours.h, which includes resources/shared/Palette.h, which includes gui/KelControl.h, a layer above processing/")
  absent_texts=("gui/View.cpp")
  ;;
subfolder)
  # One way to b/, the way back from b/'s subfolder: b/ and its subfolder are one family, so a/ and
  # b/ include each other. Found as deep as it lies.
  put vardun/tavik/components/controls/Button.cpp vardun/tavik/components/ui/LookAndFeel.h
  put vardun/tavik/components/ui/basic/ButtonUI.h vardun/tavik/components/controls/Button.h
  expect_texts=("circle: vardun/tavik/components/controls/ vardun/tavik/components/ui/"
                "vardun/tavik/components/controls/Button.cpp:1 includes vardun/tavik/components/ui/LookAndFeel.h"
                "vardun/tavik/components/ui/basic/ButtonUI.h:1 includes vardun/tavik/components/controls/Button.h")
  ;;
root-file)
  # No folder includes the other directly; a file at their parent's root carries one way.
  put processing/a/A.cpp processing/Hub.h
  put processing/Hub.h processing/b/B.h
  put processing/b/B.cpp processing/a/A.h
  expect_texts=("circle: processing/a/ processing/b/  through processing/Hub.h"
                "processing/Hub.h:1 includes processing/b/B.h (processing/Hub.h -> processing/b/)"
                "processing/b/B.cpp:1 includes processing/a/A.h (processing/b/ -> processing/a/)")
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac

expect_report "$source_root/tools/check-layers.sh"
