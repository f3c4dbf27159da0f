# Sourced by the layout cases (CASE SOURCE_ROOT as their arguments): $case_name, $source_root, an
# empty tree $work removed at exit, write to fill it, and expect_report to judge the check's answer.
case_name=$1
source_root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expect_status=1
expect_texts=()
absent_texts=()  # texts the report must not hold: a finding the case did not plant

# write FILE LINE...: writes FILE of the tree with the lines as they stand.
write() {
  local file=$1
  shift
  mkdir -p "$work/$(dirname "$file")"
  printf '%s\n' "$@" >"$work/$file"
}

# expect_report CHECK: runs the check on the tree and compares its exit status with expect_status
# and its report with expect_texts (each must stand in it) and absent_texts (none may); prints what
# differs and the report, and exits 0 or 1.
expect_report() {
  local report status failed=0 text
  report=$(bash "$1" "$work")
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
