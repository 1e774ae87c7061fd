#!/usr/bin/env bash
# Builds the native fuzz targets with clang (libFuzzer, address and undefined-behaviour
# sanitizers) into build/fuzz and runs every one for FUZZ_SECONDS (default 30), all at the same
# time. Each target first replays its kept reproducers (fuzz/regressions/<name>/), then fuzzes a
# scratch corpus in build/fuzz/work/<name>/ that starts from the seeds in fuzz/corpus/<name>/ and
# keeps growing from run to run; the repository is never written.
#
# Prints "fuzz <name>: N runs in S s, no finding" per target (or where the finding's reproducer
# is), then a GoogleTest-style summary so that scripts/run-tests.sh counts each target as a test.
# FUZZ_TARGETS="exchange csv" runs only those; FUZZ_PARALLEL=0 runs them one after another.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_EACH=${FUZZ_SECONDS:-30}
BUILD=build/fuzz
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

names=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a names <<<"$FUZZ_TARGETS"
else
  for src in fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp); names+=("${name#fuzz_}")
  done
fi

summary() {  # passed, failed names...
  local passed=$1; shift
  echo "[==========] $((passed + $#)) fuzz targets ran."
  echo "[  PASSED  ] $passed tests."
  if [ $# -gt 0 ]; then
    echo "[  FAILED  ] $# tests, listed below:"
    for name in "$@"; do echo "[  FAILED  ] fuzz_$name"; done
  fi
}

BILANCO_FUZZ_DEPS=1 scripts/install-deps.sh || echo "run-fuzz: installing clang failed; trying the build anyway"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DBILANCO_FUZZ=ON >/dev/null
fi
if ! cmake --build "$BUILD" --target fuzzers -j "$(nproc)" >"$BUILD/build.log" 2>&1; then
  grep -E 'error|Error' "$BUILD/build.log" | head -20
  echo "run-fuzz: the fuzz targets did not build (log: $BUILD/build.log)"
  summary 0 "${names[@]}"
  exit 1
fi

# One target: regressions, then the timed run. Writes its verdict to work/<name>/result.
run_target() {
  local name=$1
  local exe=$ROOT/$BUILD/fuzzers/fuzz_$name
  local work=$ROOT/$BUILD/work/$name
  mkdir -p "$work/corpus"
  rm -rf "$work/findings"; mkdir -p "$work/findings"
  rm -f "$work/result"
  if [ ! -x "$exe" ]; then
    echo "skipped: not built (the code it fuzzes is not in the tree)" >"$work/result"
    return
  fi
  local kept=()
  if [ -d "fuzz/regressions/$name" ]; then
    while IFS= read -r -d '' f; do kept+=("$f"); done < <(find "fuzz/regressions/$name" -type f ! -name '*.md' -print0 | sort -z)
  fi
  if [ ${#kept[@]} -gt 0 ] && ! "$exe" "${kept[@]}" >"$work/regressions.log" 2>&1; then
    echo "FINDING: a kept reproducer fails again (log: $BUILD/work/$name/regressions.log)" >"$work/result"
    return
  fi
  [ -d "fuzz/corpus/$name" ] && cp -n fuzz/corpus/"$name"/* "$work/corpus/" 2>/dev/null
  local dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="$ROOT/fuzz/$name.dict")
  local start=$SECONDS
  (cd "$work" && "$exe" "${dict[@]}" -max_total_time="$SECONDS_EACH" -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" \
      >"$work/log" 2>&1)
  local rc=$? elapsed=$((SECONDS - start))
  local runs
  runs=$(grep -E '^stat::number_of_executed_units:' "$work/log" | tail -1 | awk '{print $2}')
  local found
  found=$(find "$work/findings" -type f | head -1)
  if [ $rc -ne 0 ] || [ -n "$found" ]; then
    echo "FINDING after ${runs:-?} runs: ${found:-no reproducer written} (log: $BUILD/work/$name/log)" >"$work/result"
  else
    echo "${runs:-0} runs in $elapsed s, no finding" >"$work/result"
  fi
}

for name in "${names[@]}"; do
  if [ "${FUZZ_PARALLEL:-1}" = 1 ]; then run_target "$name" & else run_target "$name"; fi
done
wait

passed=0; failed=()
for name in "${names[@]}"; do
  result=$(cat "$BUILD/work/$name/result" 2>/dev/null || echo "FINDING: no result")
  echo "fuzz $name: $result"
  case "$result" in
    skipped*) ;;
    FINDING*)
      failed+=("$name")
      grep -hE 'ERROR|SUMMARY|check failed|runtime error' "$BUILD/work/$name/log" "$BUILD/work/$name/regressions.log" 2>/dev/null | head -5 | sed 's/^/    /'
      ;;
    *) passed=$((passed + 1)) ;;
  esac
done
summary "$passed" "${failed[@]}"
[ ${#failed[@]} -eq 0 ]
