#!/usr/bin/env bash
# Builds build/dist/bilanco-VERSION.zip from what `make ship` built: Bilanco.dll and scalectl.exe
# without debug information, the Russian entry file README.ru.txt, the English and Russian docs,
# the sample 1C module, the sample goods file and register.cmd / unregister.cmd. The docs keep the
# repository's layout (README.md, scalectl/README.md, docs/ru/, docs/examples/), so that their
# links between each other hold; a link to what the package does not hold (a developer's file)
# becomes plain text that names it as a file of the project's sources. The symbols stay in build/dist/symbols-VERSION/ (one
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
for f in "$SHIP/Bilanco.dll" "$SHIP/scalectl/scalectl.exe" README.md scalectl/README.md package/README.ru.txt \
         docs/examples/sample-module.txt docs/examples/goods-excel.csv package/register.cmd package/unregister.cmd; do
  [ -s "$f" ] || missing+=("$f")
done
ru_docs=(docs/ru/*.md)
[ -e "${ru_docs[0]}" ] || missing+=("docs/ru/*.md (the Russian documentation)")
[ ${#missing[@]} -eq 0 ] || fail "missing: ${missing[*]}"

rm -rf "$STAGE" "$SYMBOLS" "$DIST/$NAME.zip"
mkdir -p "$STAGE/docs/ru" "$STAGE/docs/examples" "$STAGE/scalectl" "$SYMBOLS"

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

text package/README.ru.txt "$STAGE/README.ru.txt" UTF-8
text README.md "$STAGE/README.md" UTF-8
text scalectl/README.md "$STAGE/scalectl/README.md" UTF-8
for doc in "${ru_docs[@]}"; do text "$doc" "$STAGE/docs/ru/$(basename "$doc")" UTF-8; done
cp docs/tray-*.png docs/bench.png "$STAGE/docs/"  # the pictures README.md shows
text docs/examples/sample-module.txt "$STAGE/docs/examples/sample-module.txt" CP1251
text docs/examples/goods-excel.csv "$STAGE/docs/examples/goods-excel.csv" CP1251

# unlink DOC NOTE: every [text](target) whose target is not in the package becomes
# "text (NOTE: target)"; web links, anchors and links that resolve inside the stage stay.
unlink() {
  STAGE_DIR=$(realpath "$STAGE") DOC_DIR=$(realpath "$(dirname "$1")") NOTE=$2 perl -CSD -i -pe '
    use Cwd qw(abs_path); use Encode qw(decode_utf8);
    BEGIN { $note = decode_utf8($ENV{NOTE}) }
    s{\[([^\]]*)\]\(([^)\s]*)[^)]*\)}{
      my ($label, $target) = ($1, $2);
      (my $path = $target) =~ s/#.*//;
      my $at = $path eq "" ? undef : abs_path("$ENV{DOC_DIR}/$path");
      (my $named = $path) =~ s{^(\.\./)+}{};  # as the sources name it, from their top
      ($target =~ m{^(https?|mailto):} || $path eq "" ||
       (defined $at && -e $at && index($at, "$ENV{STAGE_DIR}/") == 0)) ? $&
        : $label eq $named || $label eq "`$named`" ? "$label ($note)" : "$label ($note: $named)"
    }ge' "$1"
}
unlink "$STAGE/README.md" "in the project's sources, not in this package"
unlink "$STAGE/scalectl/README.md" "in the project's sources, not in this package"
for doc in "$STAGE"/docs/ru/*.md; do unlink "$doc" "в исходниках проекта, не в этом архиве"; done
text package/register.cmd "$STAGE/register.cmd" CP866
text package/unregister.cmd "$STAGE/unregister.cmd" CP866

(cd "$DIST" && zip -q -r -X "$NAME.zip" "$NAME")
echo "make dist: $DIST/$NAME.zip ($(stat -c %s "$DIST/$NAME.zip") bytes; Bilanco.dll $(stat -c %s "$STAGE/Bilanco.dll") bytes); symbols in $SYMBOLS"
