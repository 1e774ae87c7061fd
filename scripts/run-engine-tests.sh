#!/usr/bin/env bash
# Runs the engine's native test programs named on the command line (make engine-test names them),
# without Wine, and sums their results into one last line: "N passed, N failed". A program that
# is not built counts as a failure.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/test-tally.sh
for exe in "$@"; do
  if [ ! -x "$exe" ]; then
    echo "== $exe is not built: counted as one failure"
    failed=$((failed + 1))
    continue
  fi
  run_one "$(basename "$exe") (native)" "$exe"
done
tally_end
