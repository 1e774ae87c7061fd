#!/usr/bin/env bash
# Runs a Wine program with Wine's heap checks on (WINEDEBUG=warn+heap) and fails when the program
# fails or the heap reports anything: a block freed twice, written past its end or after its free.
# Usage: tests/scripts/heap_check.sh wine build/win32/tests/win/operations/operations_tests.exe --gtest_filter=...
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
WINEDEBUG=warn+heap "$@" >"$log" 2>&1
status=$?
grep -E '^\[  (PASSED|FAILED) |^\[==========\]' "$log"
heap=$(grep -cE ':(warn|err):heap' "$log")
if [ "$heap" -gt 0 ]; then
  echo "heap_check: $heap heap reports:"
  grep -E ':(warn|err):heap' "$log" | head -20
  exit 1
fi
[ "$status" -eq 0 ] || { echo "heap_check: the program failed (status $status)"; tail -30 "$log"; exit 1; }
echo "heap_check: no heap reports"
