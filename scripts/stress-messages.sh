#!/usr/bin/env bash
# Runs the cross-thread message tests many times in a row, once on an idle machine and once
# with one busy process per core, and fails on the first failure. Too long for every test run;
# run it after a change to the window messages. Usage: stress-messages.sh [repeats] [preset]
# (default 1000 repeats of the dev build; "tsan" uses the thread-sanitizer build).
set -euo pipefail
cd "$(dirname "$0")/.."

repeats=${1:-1000}
preset=${2:-dev}
filter='PostedMessageTest.*'

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 4 --target platform_tests
binary=build/$preset/tests/platform/platform_tests
export QT_QPA_PLATFORM=offscreen

run() {
  local started=$SECONDS
  "$binary" --gtest_filter="$filter" --gtest_repeat="$repeats" --gtest_break_on_failure \
    --gtest_brief=1 >"$1" 2>&1 || {
    tail -n 40 "$1"
    echo "FAILED ($2); the whole log is in $1" >&2
    exit 1
  }
  echo "$2: $repeats runs of $filter passed in $((SECONDS - started)) s"
}

log=$(mktemp -d)
run "$log/idle.log" "as the machine is"

# One busy process per core; ended by their ids when this script ends however it ends.
busy=()
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
for _ in $(seq "$(nproc)"); do
  bash -c 'while :; do :; done' &
  busy+=($!)
done
run "$log/loaded.log" "with $(nproc) busy processes"
