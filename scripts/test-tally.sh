# Sourced by the test runners (run-tests.sh, run-engine-tests.sh): runs test programs and sums
# their results into one last line, "N passed, N failed". A GoogleTest program counts its own
# tests; any other program counts as one test, passed when it exits with 0.
passed=0; failed=0
run_one() {  # label, command...
  local label=$1; shift
  local log; log=$(mktemp)
  echo "== $label"
  timeout "${BILANCO_TEST_TIMEOUT:-1200}" "$@" 2>&1 | tee "$log" | grep -E '^\[  (FAILED|PASSED) |^\[==========\]|FAILED TEST|^fuzz ' || true
  local p f
  p=$(grep -E '^\[  PASSED  \] [0-9]+ test' "$log" | tail -1 | sed -E 's/.*\] ([0-9]+) test.*/\1/')
  f=$(grep -E '^\[  FAILED  \] [0-9]+ test' "$log" | tail -1 | sed -E 's/.*\] ([0-9]+) test.*/\1/')
  if [ -z "$p" ] && [ -z "$f" ]; then
    echo "   $label gave no result (crash or hang): counted as one failure"; tail -20 "$log"
    f=1; p=0
  fi
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
  rm -f "$log"
}

run_program() {  # label, command...
  local label=$1; shift
  echo "== $label"
  local log; log=$(mktemp)
  if timeout "${BILANCO_TEST_TIMEOUT:-1200}" "$@" >"$log" 2>&1; then
    passed=$((passed + 1)); tail -3 "$log"
  else
    failed=$((failed + 1)); echo "   $label FAILED:"; tail -30 "$log"
  fi
  rm -f "$log"
}

# The last line; its status is the run's: non-zero when a test failed or none ran.
tally_end() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
}
