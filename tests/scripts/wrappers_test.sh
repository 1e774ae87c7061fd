#!/usr/bin/env bash
# scripts/virtual-scale and scripts/scalectl as a newcomer runs them on a fresh machine: no
# DISPLAY, no WINEPREFIX, no Wine prefix made yet and no ru_RU.UTF-8 generated. A scratch
# checkout (links to this one's scripts and binaries, a build/ of its own) gives the fresh
# prefix and locale without touching this checkout's. Checks: the scale and the weight answer
# within a minute; a goods file with a Cyrillic name in a Cyrillic folder goes to the scale and
# comes back; the virtual scale's refusals read plainly; nothing of the runs is left running.
# Prints "ok ..." or "FAIL ..." per check; exits non-zero on any failure.
set -uo pipefail
real=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/bilanco-wrappers.XXXXXX)
root=$work/checkout
mkdir -p "$root/build"
ln -s "$real/scripts" "$root/scripts"
ln -s "$real/build/win32" "$root/build/win32"
ln -s "$real/build/native" "$root/build/native"
prefix=$root/build/wineprefix
failures=0
check() {  # ok?, what
  if [ "$1" = 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
# A shell as a fresh login has it: none of the settings the scripts make.
# (A command prefix, not a function: started with &, a function would run in a subshell of its
# own, and $! would name that subshell instead of the scale.)
fresh=(env -u DISPLAY -u WINEPREFIX -u LOCPATH -u LC_ALL -u LANG -u WINEDEBUG)
# Processes that carry this run's prefix in their environment: the wrappers' Xvfb, the Wine
# programs and the wineserver. Other users' displays and servers do not.
ours() {
  local file pid
  for file in $(grep -lzx "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}; pid=${pid%/environ}
    [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ] && continue
    echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done
}
scale=
finish() {
  [ -n "$scale" ] && kill "$scale" 2>/dev/null
  for pid in $(ours | cut -d' ' -f1); do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap finish EXIT

if "${fresh[@]}" LC_ALL=ru_RU.UTF-8 locale charmap 2>/dev/null | grep -qx UTF-8; then
  echo "note  this machine has ru_RU.UTF-8 generated system-wide: the locale part shows less here"
else
  check 0 "ru_RU.UTF-8 is not generated on this machine (locale charmap: $("${fresh[@]}" LC_ALL=ru_RU.UTF-8 locale charmap 2>/dev/null))"
fi

# The virtual scale in the background, as the README starts it.
start=$(date +%s)
"${fresh[@]}" "$root/scripts/virtual-scale" --com 1 --weight 4321 --ready-file "$work/ready" >"$work/scale.out" 2>"$work/scale.err" &
scale=$!
for _ in $(seq 600); do [ -s "$work/ready" ] && break; kill -0 $scale 2>/dev/null || break; sleep 0.1; done
check "$([ -s "$work/ready" ] && echo 0 || echo 1)" "scripts/virtual-scale made the prefix and answered in $(($(date +%s) - start)) s"
[ -f "$prefix/system.reg" ] && [ -z "$(ours | grep -v virtual_scale)" ]
check $? "the prefix is made and neither Xvfb nor Wine is left running beside the scale"
control=$(cut -d' ' -f1 "$work/ready" 2>/dev/null)
pty=$(cut -d' ' -f2 "$work/ready" 2>/dev/null)

start=$(date +%s)
weight=$(cd "$work" && "${fresh[@]}" timeout 60 "$root/scripts/scalectl" weight 2>"$work/weight.err")
check "$([ "$weight" = 4321 ] && echo 0 || echo 1)" "scripts/scalectl weight printed '$weight' in $(($(date +%s) - start)) s $(head -c 300 "$work/weight.err")"
[ -z "$(ours | grep -v virtual_scale)" ]
check $? "scripts/scalectl left neither Xvfb nor Wine running"
[ -f "$root/build/locale/ru_RU.UTF-8/LC_CTYPE" ]
check $? "the project's ru_RU.UTF-8 is made in build/locale"

# A goods file with a Cyrillic name in a Cyrillic folder, sent and received back.
shop=$work/Магазин
mkdir -p "$shop"
rows=$'1,0,1,1001,12.50,0,10,Сыр российский,Весовой\r\n2,1,2,1002,99.90,15,05.03.2027,Колбаса докторская,Ёлочная №2\r\n'
printf 'number,kind,group,code,price,tare,shelf_life,name1,name2\r\n%s' "$rows" >"$shop/Товары.csv"
sent=$(cd "$shop" && "${fresh[@]}" timeout 60 "$root/scripts/scalectl" goods send Товары.csv 2>&1)
check $? "goods send Товары.csv from the folder Магазин: $sent"
got=$(cd "$shop" && "${fresh[@]}" timeout 60 "$root/scripts/scalectl" goods receive 1 2 -o "Z:$shop/Принято.csv" 2>&1)
check $? "goods receive 1 2 -o Z:$shop/Принято.csv: $got"
back=$(tail -n +2 "$shop/Принято.csv" 2>/dev/null | cut -d, -f1-9 | tr -d '\r')
[ -n "$back" ] && [ "$back" = "$(printf '%s' "$rows" | tr -d '\r' | sed '/^$/d')" ]
check $? "Принято.csv holds the rows of Товары.csv: $(echo "$back" | tr '\n' '|')"

# Ctrl-C in the middle of a long receive: it reaches the whole foreground process group, as a
# terminal sends it. scalectl ends, and the clean-up still stops what the wrapper started.
setsid bash -c 'echo $$ >"$1/group"; cd "$1" && shift && exec "$@"' _ "$work" "${fresh[@]}" \
  "$root/scripts/scalectl" goods receive 1 999 -o "$work/long.csv" >"$work/interrupted.out" 2>&1 &
sleep 6
group=$(cat "$work/group")
kill -0 -- -"$group" 2>/dev/null
check $? "the receive of 999 entries still runs after 6 s"
kill -INT -- -"$group"
for _ in $(seq 100); do kill -0 -- -"$group" 2>/dev/null || break; sleep 0.1; done
! kill -0 -- -"$group" 2>/dev/null && [ -z "$(ours | grep -v virtual_scale)" ] && [ ! -e "$work/long.csv" ] &&
  ! grep -q "X connection" "$work/interrupted.out"
check $? "Ctrl-C during a receive ends it, leaves no file, nothing running and no X complaint: $(tr '\n' ' ' <"$work/interrupted.out")"

# The virtual scale's refusals: what a second one on the same port, or on a taken control port, says.
while IFS='|' read -r args want; do
  out=$("${fresh[@]}" timeout 20 "$root/scripts/virtual-scale" $args 2>&1)
  rc=$?
  [ $rc = 1 ] && [[ "$out" == *"$want"* ]]
  check $? "virtual-scale $args: exit $rc, '$out'"
done <<TABLE
--com 1 --control 0|virtual_scale: COM1 of the Wine prefix $prefix is served by another virtual_scale (pid $(cat "$prefix/dosdevices/.com1.virtual_scale" 2>/dev/null)); stop that one first (Ctrl-C or its quit command), or use another --com
--com 2 --control $control|virtual_scale: control port $control on 127.0.0.1 is in use (another virtual_scale?); give another --control PORT, or --control 0 for a free one
TABLE

kill "$scale"; wait "$scale" 2>/dev/null
scale=
# The scale's pty guard, a helper process, ends just after the scale itself.
for _ in $(seq 100); do left=$(ours); [ -z "$left" ] && break; sleep 0.1; done
check "$([ -z "$left" ] && echo 0 || echo 1)" "nothing of this run is left running${left:+: $left}"
[ -n "$pty" ] && [ "$(readlink "$prefix/dosdevices/com1")" != "$pty" ]
check $? "the scale's COM1 link to $pty is gone with it (now: '$(readlink "$prefix/dosdevices/com1")')"

echo "wrappers: $failures failed"
[ "$failures" = 0 ]
