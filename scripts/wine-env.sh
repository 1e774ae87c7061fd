# Sourced by the run scripts: a Wine prefix of the project's own, the Russian locale, and an X
# display (Xvfb when none is given). Wine needs a display for windows and the tray icon.
BILANCO_ROOT=${BILANCO_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${WINEPREFIX:-$BILANCO_ROOT/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes its code pages from these even though the Linux locale is not generated.
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 2>/dev/null
export VIRTUAL_SCALE_BIN=${VIRTUAL_SCALE_BIN:-$BILANCO_ROOT/build/native/virtual_scale/virtual_scale}

bilanco_start_display() {
  if [ -z "${DISPLAY:-}" ]; then
    local n
    for n in $(seq 91 140); do
      [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
      Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      BILANCO_XVFB_PID=$!
      export DISPLAY=:$n
      for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
      break
    done
  fi
}

bilanco_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${BILANCO_XVFB_PID:-}" ]; then kill "$BILANCO_XVFB_PID" 2>/dev/null || true; fi
}

bilanco_prepare_prefix() {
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
