#!/usr/bin/env bash
# Checks the Native API probe library of every build that has one: it exports the five functions
# and nothing else (the Linux .so's dynamic symbols, the DLLs' export tables), and the DLLs import
# Windows system DLLs only (no mingw runtime DLL beside them). Run from the repository's root.
set -uo pipefail
# objdump translates its headings under a Russian locale (the Wine scripts set one).
export LC_ALL=C
expected="DestroyObject GetAttachType GetClassNames GetClassObject SetPlatformCapabilities"
system_dlls="KERNEL32.dll msvcrt.dll USER32.dll ADVAPI32.dll"
failed=0; checked=0
fail() { echo "native_api_exports: $*"; failed=1; }

so=build/native/tests/native_api/libnative_api_probe.so
if [ -f "$so" ]; then
  checked=$((checked + 1))
  got=$(nm -D --defined-only "$so" | awk '{print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "$so exports '$got', not '$expected'"
  echo "$so: exports $got"
fi
for dll in build/win32/tests/native_api/native_api_probe.dll build/win64/tests/native_api/native_api_probe.dll; do
  [ -f "$dll" ] || continue
  checked=$((checked + 1))
  table=$(x86_64-w64-mingw32-objdump -p "$dll")
  got=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" | sed -nE 's/^\s*\[ *[0-9]+\] (.*)$/\1/p' | sort | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "$dll exports '$got', not '$expected'"
  imports=$(sed -nE 's/^\s*DLL Name: (.*)$/\1/p' <<<"$table" | tr '\n' ' ' | sed 's/ $//')
  for name in $imports; do
    [[ " $system_dlls " == *" $name "* ]] || fail "$dll imports $name, not a system DLL"
  done
  echo "$dll: exports $got; imports $imports"
done
[ "$checked" -gt 0 ] || fail "no probe library is built"
[ "$failed" -eq 0 ] && echo "native_api_exports: $checked libraries checked"
exit "$failed"
