#!/usr/bin/env bash
# The benchmark: the component's cost on top of the serial line, against the virtual scale.
# Writes build/bench/bench.txt, bench.csv and bench.png (and docs/ with --publish).
# The prefix's wineserver is started here (see below) and its pid passed in BILANCO_WINESERVER_PID.
# Flags go to bench.exe: --quick (a few minutes), --full (every size at line rate), --publish,
# --only TEXT, --rounds R, --old-dll PATH [--new-dll PATH], --host-split, --weight GRAMS (see
# bench/README.md). The network line's rows start /usr/sbin/ser2net themselves.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$BILANCO_ROOT"
trap bilanco_stop EXIT
bilanco_start_display
bilanco_prepare_prefix
export BILANCO_ROOT
# The prefix's Wine server, started here in the foreground so that its pid is known: the bench
# counts its CPU beside its own (idle rows, CPU per exchange) and must not look for it by name
# among the machine's processes. A server of this prefix still running (a test left it) is
# stopped first: only one runs per prefix, and it would keep this one from starting.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
wineserver -f >/dev/null 2>&1 &
BILANCO_WINESERVER_PID=$!
sleep 0.2  # a moment to take the prefix's lock, or to give up on it
if kill -0 "$BILANCO_WINESERVER_PID" 2>/dev/null; then
  export BILANCO_WINESERVER_PID
else
  echo "bench: the prefix's wineserver did not start; its CPU will not be counted" >&2
  unset BILANCO_WINESERVER_PID
fi
wine "${BENCH_EXE:-build/win32/bench/bench.exe}" "$@"
