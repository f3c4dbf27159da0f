#!/usr/bin/env bash
# Cases of tools/check-paths.sh: CheckPathsTests.sh CASE SOURCE_ROOT. Each case builds a small tree
# where a named path is missing (or, for the clean one, where every word that looks like a path is
# either there or no path of the tree), runs the check on it and compares its exit status and report
# with what the case expects.
set -uo pipefail
source "$(dirname "$0")/LayoutCase.sh"

# Every case has these files to point at.
write processing/collection/IsolatedProbe.h '#pragma once'
write processing/graph/Graph.cpp 'int graph;'
write docs/ARCHITECTURE.md '# map' 'The probe: `processing/collection/IsolatedProbe.h`, in `processing/collection/`.'

case $case_name in
clean)
  write processing/collection/Scan.cpp \
    '// Probes through processing/collection/IsolatedProbe.h; exceptions name processing/graph/Graph.' \
    '/* The folder processing/collection/ and the pattern tests/<area>/ or processing/*.cpp. */' \
    'const char* kGone = "processing/Gone.h";  // a string, not a comment: code may name what is missing' \
    '// Built into build/dist/Corvane/; the sanitizers into build-asan/.'
  write tools/run.sh '#!/usr/bin/env bash' '# Runs processing/graph/Graph.cpp through the check.' 'echo processing/Gone.h'
  expect_status=0
  expect_texts=("paths: every path the documents and comments name is in the tree")
  ;;
document)
  write docs/ARCHITECTURE.md '# map' 'The probe moved: `com/IsolatedProbe.h`.'
  expect_texts=("docs/ARCHITECTURE.md:2: names com/IsolatedProbe.h, which is not in the tree")
  ;;
line-comment)
  write plugin/BridgeScan.h '#pragma once' 'int scan;  // answers as the probe asks (com/IsolatedProbe.h).'
  expect_texts=("plugin/BridgeScan.h:2: names com/IsolatedProbe.h, which is not in the tree")
  ;;
block-comment)
  write processing/collection/Scan.cpp 'int a;' '/* The probe' '   lives in processing/IsolatedProbe.h */ int b;' '// end'
  expect_texts=("processing/collection/Scan.cpp:3: names processing/IsolatedProbe.h, which is not in the tree")
  ;;
build-comment)
  write tools/sweep/CMakeLists.txt '# Run it through tools/sweep.sh.' 'add_executable(sweep Sweep.cpp)'
  expect_texts=("tools/sweep/CMakeLists.txt:1: names tools/sweep.sh, which is not in the tree")
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac

expect_report "$source_root/tools/check-paths.sh"
