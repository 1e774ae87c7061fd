#!/usr/bin/env bash
# Builds build/dist/bilanco-VERSION.zip from what `make ship` built: Bilanco.dll and scalectl.exe
# without debug information, the English and Russian docs, the sample 1C module, the sample goods
# file and register.cmd / unregister.cmd. The symbols stay in build/dist/symbols-VERSION/ (one
# .debug file per program, linked from the stripped file by .gnu_debuglink), so that a crash
# address from a shop can still be read: i686-w64-mingw32-addr2line -e Bilanco.dll.debug ADDR.
#
# Texts go out as the programs that read them on Windows expect: the docs UTF-8 with a byte-order
# mark and CRLF (Notepad of Windows XP reads them so), the sample module in code page 1251 (as
# 1C:Enterprise 7.7 reads a text file), the sample goods file in code page 1251 with ';' (as
# Russian Excel saves "CSV"), the command files in code page 866 (as a Russian console reads
# them). In the repository they are UTF-8; a file already in the target code page is taken as is.
set -euo pipefail
cd "$(dirname "$0")/.."
VERSION=$(head -n 1 VERSION)
SHIP=build/ship
DIST=build/dist
NAME=bilanco-$VERSION
STAGE=$DIST/$NAME
SYMBOLS=$DIST/symbols-$VERSION
OBJCOPY=i686-w64-mingw32-objcopy

fail() { echo "make dist: $*" >&2; exit 1; }

# Everything the package needs, named when missing.
missing=()
for f in "$SHIP/Bilanco.dll" "$SHIP/scalectl/scalectl.exe" README.md scalectl/README.md \
         docs/examples/sample-module.txt docs/examples/goods-excel.csv package/register.cmd package/unregister.cmd; do
  [ -s "$f" ] || missing+=("$f")
done
ru_docs=(docs/ru/*.md)
[ -e "${ru_docs[0]}" ] || missing+=("docs/ru/*.md (the Russian documentation)")
[ ${#missing[@]} -eq 0 ] || fail "missing: ${missing[*]}"

rm -rf "$STAGE" "$SYMBOLS" "$DIST/$NAME.zip"
mkdir -p "$STAGE/docs/ru" "$STAGE/examples" "$SYMBOLS"

# The programs: symbols into a file of their own, the shipped copy stripped and linked to it.
for program in "$SHIP/Bilanco.dll" "$SHIP/scalectl/scalectl.exe"; do
  base=$(basename "$program")
  $OBJCOPY --only-keep-debug "$program" "$SYMBOLS/$base.debug"
  cp "$program" "$SYMBOLS/$base"  # the unstripped file, for a debugger
  (cd "$SYMBOLS" && $OBJCOPY --strip-all --add-gnu-debuglink="$base.debug" "$base" "../$NAME/$base")
done

is_utf8() { iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; }
# text FILE OUT CODEPAGE: CRLF line ends, in CODEPAGE ("UTF-8" gets a byte-order mark).
text() {
  local from=$1 out=$2 codepage=$3 body
  if is_utf8 "$from"; then
    body=$(sed 's/^\xEF\xBB\xBF//; s/\r$//' "$from" | sed 's/$/\r/')
    if [ "$codepage" = UTF-8 ]; then
      { printf '\xEF\xBB\xBF'; printf '%s\n' "$body"; } >"$out"
    else
      printf '%s\n' "$body" | iconv -f UTF-8 -t "$codepage" >"$out" || fail "$from has a character that $codepage lacks"
    fi
  else
    [ "$codepage" != UTF-8 ] || fail "$from is not UTF-8"
    sed 's/\r$//' "$from" | sed 's/$/\r/' >"$out"  # already in its code page
  fi
}

text README.md "$STAGE/README.md" UTF-8
text scalectl/README.md "$STAGE/scalectl.md" UTF-8
for doc in "${ru_docs[@]}"; do text "$doc" "$STAGE/docs/ru/$(basename "$doc")" UTF-8; done
cp docs/tray-*.png "$STAGE/docs/"  # the pictures README.md shows
text docs/examples/sample-module.txt "$STAGE/examples/sample-module.txt" CP1251
text docs/examples/goods-excel.csv "$STAGE/examples/goods-excel.csv" CP1251
text package/register.cmd "$STAGE/register.cmd" CP866
text package/unregister.cmd "$STAGE/unregister.cmd" CP866

(cd "$DIST" && zip -q -r -X "$NAME.zip" "$NAME")
echo "make dist: $DIST/$NAME.zip ($(stat -c %s "$DIST/$NAME.zip") bytes); symbols in $SYMBOLS"
