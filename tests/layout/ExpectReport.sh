# Sourced by the layout cases: expect_report CHECK TREE runs the check on the tree and compares its
# exit status with expect_status and its report with expect_texts (each must stand in it) and
# absent_texts (none may); prints what differs and the report, and exits 0 or 1.
expect_report() {
  local report status failed=0 text
  report=$(bash "$1" "$2")
  status=$?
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
  for text in "${absent_texts[@]}"; do
    if grep -qF -- "$text" <<<"$report"; then
      echo "FAIL: the report holds what the case did not plant: $text"
      failed=1
    fi
  done
  if [ "$failed" -ne 0 ]; then
    echo "---- report ----"
    echo "$report"
  fi
  exit $failed
}
