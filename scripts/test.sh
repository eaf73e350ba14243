#!/usr/bin/env bash
# Installs what is missing, builds everything, checks that clang accepts the sources and runs
# every test headless. Same build tree and configuration as scripts/run.sh (preset dev): what
# one built, the other reuses.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
# Both compilers must accept the code: clang parses every file of src (skipped without clang).
CLANG_JOBS=$jobs python3 scripts/check-clang.py
ctest --preset dev -j "$jobs" "$@"
