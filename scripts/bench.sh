#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them all (or the ones named).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target benchmarks

# The runs, not the build (ccache keeps its cache in the real home), get a home, settings and
# runtime folder of their own in a fresh temporary folder that goes at the end: no benchmark
# reads or writes the user's files, and Qt finds the private runtime folder it asks for. The
# benchmarks' own cache of databases stays in the shared temporary folder (README).
run_home=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-bench-home-XXXXXX")
trap 'rm -rf "$run_home"' EXIT
mkdir -p "$run_home/config" "$run_home/runtime"
chmod 0700 "$run_home" "$run_home/runtime"
export HOME=$run_home XDG_CONFIG_HOME=$run_home/config XDG_RUNTIME_DIR=$run_home/runtime
export QT_QPA_PLATFORM=offscreen
for b in build/release/bench/bench_*; do
  [[ -f $b && -x $b ]] || continue # the build's own folders share the prefix
  name=$(basename "$b")
  if (($# == 0)) || [[ " $* " == *" ${name#bench_} "* ]]; then
    echo "== $name"
    # Debian builds Google Benchmark without NDEBUG, so every program would open with the
    # library's "Library was built as DEBUG" warning; it concerns the library's own checks, not
    # the timed loops, which are compiled here optimised (README). That line alone is left out.
    { "$b" 2>&1 1>&3 | { grep -v "Library was built as DEBUG" || true; } >&2; } 3>&1
  fi
done
