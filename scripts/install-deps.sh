#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, only when something is missing.
set -euo pipefail
need=()
have() { command -v "$1" >/dev/null 2>&1; }
have i686-w64-mingw32-g++-posix || need+=(g++-mingw-w64-i686)
have wine || need+=(wine)
dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine32:i386)
# The 8.3 Native API libraries for 64-bit Windows and their tests under wine64 (its loader is
# /usr/lib/wine/wine64, not on PATH).
have x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64)
[ -x /usr/lib/wine/wine64 ] || need+=(wine64)
have Xvfb || need+=(xvfb)
have xauth || need+=(xauth)
have cmake || need+=(cmake)
have g++ || need+=(g++)
have make || need+=(make)
[ -d /usr/src/googletest ] || need+=(googletest)
# The sources scripts/wine-env.sh makes the project's own ru_RU.UTF-8 from (into build/locale).
[ -f /usr/share/i18n/locales/ru_RU ] || need+=(locales)
have zip || need+=(zip)      # make dist
have unzip || need+=(unzip)  # the package's check
# A network serial server (RFC 2217) for the tests of the network line; in /usr/sbin.
[ -x /usr/sbin/ser2net ] || have ser2net || need+=(ser2net)
if [ "${BILANCO_FUZZ_DEPS:-0}" = 1 ]; then
  have clang || need+=(clang)
  dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
fi
[ ${#need[@]} -eq 0 ] && exit 0
echo "installing: ${need[*]}"
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then $SUDO dpkg --add-architecture i386; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
