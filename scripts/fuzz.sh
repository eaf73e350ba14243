#!/usr/bin/env bash
# Builds the fuzz harnesses (preset `fuzz`: clang's libFuzzer with address and undefined-behaviour
# sanitizers) and runs each for the given seconds (default 60), seeded with its committed corpus
# (tests/fuzz/corpus/<surface>/). Prints the executions per harness; fails when any harness
# reports a crash, a leak, undefined behaviour, a timeout (FUZZ_TIMEOUT, default 120 s per
# input) or memory beyond 2 GB.
# Findings land in build/fuzz/findings/<surface>/,
# new inputs the fuzzer keeps in build/fuzz/corpus/<surface>/ (reused by the next run).
#
# Usage: scripts/fuzz.sh [seconds]
#   FUZZ_JOBS=n        harnesses run at once (default 1)
#   FUZZ_TIMEOUT=s     seconds one input may take (default 120: under the sanitizers the reads
#                      that stop at a cap, such as the spreadsheet of half a million cells, take
#                      about 20 s of processor time, more on a busy machine; the replay tests
#                      hold the regular build to 2 s per input)
#   FUZZ_SURFACES=".." the surfaces to run (default all: rtf html native picture clipboard sheet
#                      script email csv inflate variant spell ini outlayout collayout); only
#                      their harnesses are built
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
jobs=${FUZZ_JOBS:-1}
timeout=${FUZZ_TIMEOUT:-120}
surfaces=${FUZZ_SURFACES:-rtf html native picture clipboard sheet script email csv inflate variant spell ini outlayout collayout}

cmake --preset fuzz >/dev/null
targets=()
for surface in $surfaces; do
  targets+=("fuzz_$surface")
done
cmake --build --preset fuzz -j3 --target "${targets[@]}"

build=$root/build/fuzz
run=$build/run
rm -rf "$run"
mkdir -p "$run"
export QT_QPA_PLATFORM=offscreen
# The surfaces log each refused input at warning level: millions of lines in a run.
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-*.warning=false;*.info=false}
# Leaks count: a surface that loses memory per input exhausts a long-running editor too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/fuzz/lsan-suppressions.txt:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

fuzz_one() {
  local surface=$1
  local seeds=$run/$surface/seeds corpus=$build/corpus/$surface findings=$build/findings/$surface
  mkdir -p "$seeds" "$corpus" "$findings"
  local input
  for input in tests/fuzz/corpus/"$surface"/*; do
    cp "$input" "$seeds"/
  done
  local status=0
  "$build/tests/fuzz/fuzz_$surface" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" \
    </dev/null >"$run/$surface.log" 2>&1 || status=$?
  echo "$status" >"$run/$surface.status"
}

for surface in $surfaces; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  fuzz_one "$surface" &
done
wait

failed=0
printf '%-10s %12s %8s  %s\n' surface executions exec/s outcome
for surface in $surfaces; do
  log=$run/$surface.log
  status=$(cat "$run/$surface.status")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [[ $status == 0 ]]; then
    outcome=ok
  else
    outcome="FAILED (exit $status, log $log)"
    failed=1
  fi
  printf '%-10s %12s %8s  %s\n' "$surface" "${execs:-?}" "${rate:-?}" "$outcome"
done
if ((failed)); then
  for surface in $surfaces; do
    [[ $(cat "$run/$surface.status") == 0 ]] && continue
    echo "== $surface"
    grep -E '^(==[0-9]+==|SUMMARY|.*runtime error|Test unit written|artifact_prefix)' \
      "$run/$surface.log" | head -20 || tail -20 "$run/$surface.log"
  done
fi
exit "$failed"
