#!/usr/bin/env bash
# Runs ctest (with the given arguments) in the current build folder under a virtual display. When tests
# fail, it ends with a short digest of why (assertion failures, sanitizer reports), so that the last
# lines of a long log still name the causes.
set -uo pipefail
# -noreset: the server lives for the whole run, so a test connecting just as the last client of another
# leaves does not find it resetting (a refused connection, which a window test would take as no display).
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest "$@"
status=$?
if [ $status -ne 0 ] && [ -f Testing/Temporary/LastTest.log ]; then
  echo "---- why tests failed (first lines) ----"
  grep -E '^\[ RUN|Failure$|Which is|Value of|Expected|ERROR: [A-Za-z]+Sanitizer|runtime error|^SUMMARY|WARNING: ThreadSanitizer|Test timeout|exit code|Subprocess aborted' \
    Testing/Temporary/LastTest.log | grep -v '^\[ RUN' -B1 | grep -v '^--$' | cut -c1-200 | head -80
fi
exit $status
