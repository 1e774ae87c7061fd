#!/usr/bin/env bash
# Checks the package that `make dist` built, as a technician would use it: its file list; every
# link of its documents resolving inside it, and the Russian entry file; the
# programs without debug information, each linked to its symbol file in the build; the texts in
# the code pages their readers expect; and, under Wine, the unpacked scalectl.exe and Bilanco.dll
# (stripped, as shipped) sending the sample goods file to the virtual scale, register.cmd and
# unregister.cmd. Prints "dist: ..." per check; exits non-zero on the first failure.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$BILANCO_ROOT"
VERSION=$(head -n 1 VERSION)
ZIP=build/dist/bilanco-$VERSION.zip
SYMBOLS=build/dist/symbols-$VERSION
fail() { echo "dist: FAILED: $*"; exit 1; }
ok() { echo "dist: $*"; }
[ -f "$ZIP" ] || fail "$ZIP is missing (make dist)"

# The file list: exactly these, the Russian docs as docs/ru holds them.
expected=$( { for f in Bilanco.dll scalectl.exe register.cmd unregister.cmd README.ru.txt README.md scalectl/README.md \
                  docs/examples/sample-module.txt docs/examples/goods-excel.csv docs/tray-number.png docs/tray-bar.png \
                  docs/tray-pie.png docs/bench.png; do echo "bilanco-$VERSION/$f"; done
              for f in docs/ru/*.md; do echo "bilanco-$VERSION/docs/ru/$(basename "$f")"; done; } | sort)
actual=$(unzip -Z1 "$ZIP" | grep -v '/$' | sort)
[ "$actual" = "$expected" ] || fail "the zip holds other files:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
ok "the zip holds the $(echo "$actual" | wc -l) files named"

UNPACK=$(mktemp -d)
trap 'rm -rf "$UNPACK"; bilanco_stop' EXIT
unzip -q "$ZIP" -d "$UNPACK"
PKG=$UNPACK/bilanco-$VERSION

# A Russian entry file at the top, and every link of every document resolving inside the package:
# a shop has the zip, not the project's sources.
broken=()
links=0
while IFS= read -r doc; do
  dir=$(dirname "$doc")
  # [text](target) and [text](target "title"): the target up to a blank or the bracket.
  while IFS= read -r target; do
    case "$target" in http://*|https://*|mailto:*|'#'*|'') continue;; esac
    links=$((links + 1))
    path=${target%%#*}
    resolved=$(realpath -m "$dir/$path")
    if [ ! -e "$resolved" ] || [ "${resolved#"$PKG"/}" = "$resolved" ]; then
      broken+=("${doc#"$PKG"/}: $target")
    fi
  done < <(grep -o '\]([^) ]*' "$doc" | sed 's/^](//')
done < <(find "$PKG" -name '*.md' -o -name '*.txt' | sort)
[ ${#broken[@]} -eq 0 ] || fail "links that lead out of the package:"$'\n'"$(printf '  %s\n' "${broken[@]}")"
ok "every one of the $links links in the package's documents resolves inside it"
[ -s "$PKG/README.ru.txt" ] || fail "no README.ru.txt at the top of the package"
iconv -f UTF-8 -t UTF-8 "$PKG/README.ru.txt" 2>/dev/null | grep -q 'register.cmd' || fail "README.ru.txt does not say how to register"

for program in Bilanco.dll scalectl.exe; do
  sections=$(i686-w64-mingw32-objdump -h "$PKG/$program" | awk '$2 ~ /^\./ {print $2}')
  echo "$sections" | grep -q '^\.debug' && fail "$program carries debug sections"
  echo "$sections" | grep -qx '\.gnu_debuglink' || fail "$program has no link to its symbols"
  i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$UNPACK/link" "$PKG/$program" "$UNPACK/copy"
  link=$(head -c $((${#program} + 6)) "$UNPACK/link")
  [ "$link" = "$program.debug" ] || fail "$program links to '$link'"
  i686-w64-mingw32-objdump -h "$SYMBOLS/$program.debug" | grep -q '\.debug_info' || fail "$SYMBOLS/$program.debug holds no symbols"
done
dll_size=$(stat -c %s "$PKG/Bilanco.dll")
[ "$dll_size" -lt 1000000 ] || fail "Bilanco.dll is $dll_size bytes: not stripped?"
ok "Bilanco.dll $dll_size bytes, scalectl.exe $(stat -c %s "$PKG/scalectl.exe") bytes, no debug sections; symbols in $SYMBOLS"

for f in register.cmd unregister.cmd docs/examples/sample-module.txt docs/examples/goods-excel.csv; do
  iconv -f UTF-8 -t UTF-8 "$PKG/$f" >/dev/null 2>&1 && fail "$f is UTF-8, not the console's or Windows' code page"
  [ "$(grep -c $'\r$' "$PKG/$f")" -eq "$(wc -l <"$PKG/$f")" ] || fail "$f has lines without CRLF"
done
iconv -f CP866 -t UTF-8 "$PKG/register.cmd" | grep -q 'зарегистрирована' || fail "register.cmd is not Russian in code page 866"
iconv -f CP1251 -t UTF-8 "$PKG/docs/examples/sample-module.txt" | grep -q 'ЗагрузитьВнешнююКомпоненту' ||
  fail "sample-module.txt is not a 1C module in code page 1251"
for f in README.md README.ru.txt; do
  [ "$(head -c 3 "$PKG/$f" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$f has no byte-order mark"
done
ok "texts: command files in code page 866, samples in code page 1251, docs UTF-8 with a mark, CRLF"

# Under Wine: the shipped files work together and register.
bilanco_start_display
bilanco_prepare_prefix
WPKG="Z:$(echo "$PKG" | tr / '\\')"
out=$(wine "$PKG/scalectl.exe" --version 2>&1 | tr -d '\r')
case "$out" in "scalectl $VERSION:"*) ;; *) fail "scalectl --version says '$out'";; esac
ok "$out"

READY=$UNPACK/ready
build/native/virtual_scale/virtual_scale --com 35 --instant --control 0 --ready-file "$READY" >/dev/null 2>&1 &
SCALE=$!
trap 'kill $SCALE 2>/dev/null; rm -rf "$UNPACK"; bilanco_stop' EXIT
for _ in $(seq 100); do [ -s "$READY" ] && break; sleep 0.1; done
[ -s "$READY" ] || fail "the virtual scale did not start"
send=$(cd "$PKG" && BILANCO_DLL= wine scalectl.exe --port 35 --quiet goods send docs/examples/goods-excel.csv 2>&1 | tr -d '\r')
# Under this prefix's Russian interface language the tool speaks Russian unless told otherwise.
echo "$send" | grep -q '^отправлено на весы 1 на COM35: [0-9]* товар' ||
  fail "the shipped tool did not send the sample goods file, in Russian: $send"
ok "the unpacked scalectl.exe and Bilanco.dll: $(echo "$send" | grep '^отправлено')"
kill $SCALE 2>/dev/null

# Wine's cmd reads a batch file in the OEM code page, as Windows does, but writes to a pipe in
# the ANSI one (Windows: OEM), so its output is read as code page 1251 here.
wine reg delete 'HKLM\Software\Classes\AddIn.Bilanco' /f >/dev/null 2>&1
reg_out=$(wine cmd /c "$WPKG\\register.cmd" /q 2>&1 | iconv -f CP1251 -t UTF-8 | tr -d '\r')
echo "$reg_out" | grep -q 'зарегистрирована для всех пользователей' || fail "register.cmd said: $reg_out"
wine reg query 'HKLM\Software\Classes\AddIn.Bilanco\Clsid' >/dev/null 2>&1 || fail "register.cmd left no registration"
ok "register.cmd: $(echo "$reg_out" | head -1)"
unreg_out=$(wine cmd /c "$WPKG\\unregister.cmd" /q 2>&1 | iconv -f CP1251 -t UTF-8 | tr -d '\r')
echo "$unreg_out" | grep -q 'удалена' || fail "unregister.cmd said: $unreg_out"
wine reg query 'HKLM\Software\Classes\AddIn.Bilanco' >/dev/null 2>&1 && fail "unregister.cmd left the registration"
ok "unregister.cmd: $(echo "$unreg_out" | head -1)"
echo "dist: all checks passed"
