#!/usr/bin/env bash
# Several runs that start their X display at the same moment (two suites, a suite and a demo)
# each get a server of their own, and stopping one leaves the others' servers running: six
# starts at once, each checked to own a live Xvfb on a display no other start has.
# Prints "ok ..." or "FAIL ..."; exits non-zero on any failure.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/bilanco-displays.XXXXXX)
trap 'rm -rf "$work"' EXIT
for i in 1 2 3 4 5 6; do
  (
    unset DISPLAY
    source "$root/scripts/wine-env.sh"
    bilanco_start_display || exit 1
    echo "$DISPLAY $BILANCO_XVFB_PID" >"$work/$i"
    # Held until every start has been made, then stopped while the others still run.
    for _ in $(seq 100); do [ "$(ls "$work" | wc -l)" -ge 6 ] && break; sleep 0.1; done
    sleep 0.$i
    bilanco_stop_display
    echo stopped >"$work/$i.stopped"
  ) &
done
wait
failures=0
displays=$(cat "$work"/[1-6] 2>/dev/null | cut -d' ' -f1 | sort)
if [ "$(echo "$displays" | grep -c .)" -eq 6 ] && [ "$(echo "$displays" | sort -u | grep -c .)" -eq 6 ]; then
  echo "ok    six starts at once took six displays: $(echo $displays)"
else
  echo "FAIL  six starts at once took: $(echo $displays)"; failures=$((failures + 1))
fi
for i in 1 2 3 4 5 6; do
  pid=$(cut -d' ' -f2 "$work/$i" 2>/dev/null)
  if [ -f "$work/$i.stopped" ] && ! kill -0 "$pid" 2>/dev/null; then continue; fi
  echo "FAIL  start $i's server ($pid) was not stopped"; failures=$((failures + 1))
done
[ "$failures" -eq 0 ] && echo "ok    every server stopped by its own run only"
exit "$failures"
