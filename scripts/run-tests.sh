#!/usr/bin/env bash
# Runs every test executable, native ones directly and Windows ones under Wine, and sums their
# GoogleTest results into one last line: "N passed, N failed".
# Every program that loads the component as a host does (the tests through the host stand-in,
# scalectl, the soak, the demo) loads the DLL that ships, build/ship/Bilanco.dll (make ship, the
# win32 thread model), through BILANCO_DLL; a caller may name another. The tests that link the
# component's libraries directly are built in build/win32 with the posix thread model.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$BILANCO_ROOT"
export BILANCO_DLL=${BILANCO_DLL:-$BILANCO_ROOT/build/ship/Bilanco.dll}
if [ ! -f "$BILANCO_DLL" ]; then
  echo "run-tests: $BILANCO_DLL is not built (make ship)" >&2
  exit 1
fi
# Which compiler built it, as CMake recorded it in the build folder: the thread model is the
# compiler's last word (i686-w64-mingw32-g++-win32).
dll_compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$(dirname "$BILANCO_DLL")"/CMakeFiles/*/CMakeCXXCompiler.cmake 2>/dev/null | head -1)
dll_compiler=${dll_compiler##*/}
dll_text="$BILANCO_DLL, built by ${dll_compiler:-an unknown compiler}${dll_compiler:+ (${dll_compiler##*-} thread model)}, $(date -r "$BILANCO_DLL" '+%Y-%m-%d %H:%M:%S')"
echo "== component under test: $dll_text"
trap bilanco_stop EXIT
bilanco_start_display
bilanco_prepare_prefix

source "$BILANCO_ROOT/scripts/test-tally.sh"

for exe in $(find build/native -name '*_tests' -type f -perm -u+x | sort); do
  run_one "$(basename "$exe") (native)" "$exe"
done
for exe in $(find build/win32 -name '*_tests.exe' -type f | sort); do
  run_one "$(basename "$exe") (wine)" wine "$exe"
done
# The 64-bit Windows build (the Native API layer's tests) runs under wine64, in a prefix of its own.
win64_tests=$(find build/win64 -name '*_tests.exe' -type f 2>/dev/null | sort)
if [ -n "$win64_tests" ]; then
  win64_start=$(date +%s)
  bilanco_prepare_prefix64
  for exe in $win64_tests; do
    run_one "$(basename "$exe") (wine64)" env WINEPREFIX="$BILANCO_WINEPREFIX64" WINEARCH=win64 \
      "$BILANCO_WINE64" "$exe"
  done
  echo "   the wine64 part took $(( $(date +%s) - win64_start )) s"
fi
run_one "fuzz (${FUZZ_SECONDS:-30} s per target)" scripts/run-fuzz.sh
run_program "soak (short)" wine build/win32/soak/soak.exe --ops "${BILANCO_SOAK_OPS:-400}" --quiet
run_program "soak (three components on three ports)" wine build/win32/soak/soak.exe --scales 3 \
  --ops "${BILANCO_SOAK3_OPS:-150}" --quiet
# The cases of several components in one host once more, under Wine's heap checks.
run_program "concurrent components under WINEDEBUG=warn+heap" tests/scripts/heap_check.sh \
  wine build/win32/tests/win/operations/operations_tests.exe --gtest_filter='ConcurrentTest.*'
run_program "demo" wine build/win32/demo/demo.exe
# The Native API libraries: their exports and imports, and both Windows builds under the heap checks.
run_program "Native API probe: exports and imports" tests/scripts/native_api_exports.sh
run_program "Native API tests (x86) under WINEDEBUG=warn+heap" tests/scripts/heap_check.sh \
  wine build/win32/tests/native_api/native_api_tests.exe
if [ -n "$win64_tests" ]; then
  run_program "Native API tests (x64) under WINEDEBUG=warn+heap" tests/scripts/heap_check.sh \
    env WINEPREFIX="$BILANCO_WINEPREFIX64" WINEARCH=win64 "$BILANCO_WINE64" \
    build/win64/tests/native_api/native_api_tests.exe
fi
run_program "display starts (six at once)" tests/scripts/display_start_test.sh
run_program "wrappers (a fresh prefix, no display, no Russian locale)" tests/scripts/wrappers_test.sh
run_program "package (make dist)" scripts/check-dist.sh
echo "tested component: $dll_text"
tally_end
