# Sourced by the run scripts: a Wine prefix of the project's own, the Russian locale, and an X
# display (Xvfb when none is given). Wine needs a display for windows and the tray icon.
BILANCO_ROOT=${BILANCO_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${WINEPREFIX:-$BILANCO_ROOT/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# With wine64 installed beside wine32, Wine makes a new prefix 64-bit (the 32-bit programs then
# run through WoW64); the component's prefix is made 32-bit, as on a machine without wine64. A
# prefix that exists keeps the kind it was made as.
[ -f "$WINEPREFIX/system.reg" ] || export WINEARCH=win32
# The 64-bit prefix of the 64-bit Native API tests, run with wine64 (bilanco_wine64).
BILANCO_WINEPREFIX64=${BILANCO_WINEPREFIX64:-$BILANCO_ROOT/build/wineprefix64}
BILANCO_WINE64=/usr/lib/wine/wine64
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes its code pages from these even though the Linux locale is not generated.
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 2>/dev/null
export VIRTUAL_SCALE_BIN=${VIRTUAL_SCALE_BIN:-$BILANCO_ROOT/build/native/virtual_scale/virtual_scale}

# Wine converts Unix file names and arguments with the Linux locale's character set, and a
# locale that is not generated falls back to ASCII: no Cyrillic file name could be opened. The
# project keeps its own ru_RU.UTF-8 in build/locale (LOCPATH), so nothing system-wide is needed.
bilanco_locale() {
  local dir=$BILANCO_ROOT/build/locale
  if [ ! -f "$dir/ru_RU.UTF-8/LC_CTYPE" ]; then
    if ! command -v localedef >/dev/null 2>&1 || [ ! -f /usr/share/i18n/locales/ru_RU ]; then
      echo "bilanco: localedef or the locale sources (Debian package locales) are missing:" \
           "Cyrillic file names will not work under Wine" >&2
      return 0
    fi
    local temp
    mkdir -p "$dir" && temp=$(mktemp -d "$dir/.make.XXXXXX") || return 0
    # Made under a temporary name and renamed, so scripts started at once never see half of it.
    if localedef -i ru_RU -f UTF-8 "$temp/ru_RU.UTF-8" >/dev/null 2>&1 || [ -f "$temp/ru_RU.UTF-8/LC_CTYPE" ]; then
      mv -T "$temp/ru_RU.UTF-8" "$dir/ru_RU.UTF-8" 2>/dev/null || true
    fi
    rm -rf "$temp"
  fi
  [ -f "$dir/ru_RU.UTF-8/LC_CTYPE" ] && export LOCPATH=$dir
  return 0
}
bilanco_locale

# Starts Xvfb unless DISPLAY is set. The server picks a free display itself and names it on a
# descriptor (-displayfd): it binds the display's socket first, so two runs started at the same
# moment never share one server (guessing a free number and reading its lock file could adopt
# the other run's server, and then stop it under that run's programs).
bilanco_start_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local out n= pid=
  out=$(mktemp -d) || return 1
  # A session of its own: Ctrl-C on the terminal must not take the display away from Wine's
  # programs before they end (they would say "X connection to :N broken"). setsid forks when it
  # is a process group leader (a job of an interactive shell), so the server's shell writes its
  # own pid, which exec keeps.
  setsid sh -c 'echo $$ >"$1"; exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp' \
    sh "$out/pid" 3>"$out/display" >/dev/null 2>&1 &
  for _ in $(seq 100); do
    n=$(tr -dc 0-9 <"$out/display")
    [ -n "$n" ] && [ -e /tmp/.X11-unix/X$n ] && break
    n=
    sleep 0.1
  done
  pid=$(tr -dc 0-9 <"$out/pid" 2>/dev/null)
  rm -rf "$out"
  if [ -n "$n" ] && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    BILANCO_XVFB_PID=$pid
    export DISPLAY=:$n
    return 0
  fi
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  echo "bilanco: could not start Xvfb" >&2
  return 1
}

# Stops this prefix's Wine (the server and every program in it) and the Xvfb started above.
# Wine's programs are gone before the display goes, so none of them reports a lost X connection.
bilanco_stop() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -f "$BILANCO_WINEPREFIX64/system.reg" ]; then
    WINEPREFIX=$BILANCO_WINEPREFIX64 wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$BILANCO_WINEPREFIX64 wineserver -w >/dev/null 2>&1 || true
  fi
  bilanco_stop_display
}

# Runs a 64-bit Windows program with wine64 in the 64-bit prefix (scripts that need a command,
# as timeout does, spell it out: env WINEPREFIX=$BILANCO_WINEPREFIX64 WINEARCH=win64 $BILANCO_WINE64).
bilanco_wine64() {
  WINEPREFIX=$BILANCO_WINEPREFIX64 WINEARCH=win64 "$BILANCO_WINE64" "$@"
}

# Makes the 64-bit prefix once (a display is needed, as for the 32-bit one).
bilanco_prepare_prefix64() {
  if [ ! -x "$BILANCO_WINE64" ]; then
    echo "bilanco: $BILANCO_WINE64 is missing (Debian package wine64, make deps)" >&2
    return 1
  fi
  if [ -z "${DISPLAY:-}" ]; then
    echo "bilanco: no X display for Wine (call bilanco_start_display first)" >&2
    return 1
  fi
  if [ ! -f "$BILANCO_WINEPREFIX64/system.reg" ]; then
    mkdir -p "$BILANCO_WINEPREFIX64"
    bilanco_wine64 wineboot -i >/dev/null 2>&1 || true
    WINEPREFIX=$BILANCO_WINEPREFIX64 wineserver -w
  fi
}

bilanco_stop_display() {
  if [ -n "${BILANCO_XVFB_PID:-}" ]; then
    kill "$BILANCO_XVFB_PID" 2>/dev/null || true
    wait "$BILANCO_XVFB_PID" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$BILANCO_XVFB_PID" 2>/dev/null || break; sleep 0.1; done
    BILANCO_XVFB_PID=
  fi
}

bilanco_prepare_prefix() {
  # Wine's first boot without a display hangs for many minutes without a word: refuse instead.
  if [ -z "${DISPLAY:-}" ]; then
    echo "bilanco: no X display for Wine (call bilanco_start_display first)" >&2
    return 1
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # No window manager under Xvfb: unmanaged windows, or every hide waits for one. The setting
  # takes effect from the next Wine session, so the server is restarted once it is written.
  if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
}
