#!/usr/bin/env bash
# The benchmark: the component's cost on top of the serial line, against the virtual scale.
# Writes build/bench/bench.txt, bench.csv and bench.png (and docs/ with --publish).
# Flags go to bench.exe: --quick (a few minutes), --full (every size at line rate), --publish,
# --only TEXT, --rounds R, --old-dll PATH [--new-dll PATH] (see bench/README.md).
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$BILANCO_ROOT"
trap bilanco_stop EXIT
bilanco_start_display
bilanco_prepare_prefix
export BILANCO_ROOT
wine "${BENCH_EXE:-build/win32/bench/bench.exe}" "$@"
