#!/usr/bin/env bash
# Installs what is missing, builds everything (with clang), checks that g++ accepts the sources
# and runs every test headless. Same build tree and configuration as scripts/run.sh (preset
# dev): what one built, the other reuses.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
# Both compilers must accept the code: the build is clang's, g++ parses every file of src.
CHECK_JOBS=$jobs python3 scripts/check-other-compiler.py
ctest --preset dev -j "$jobs" "$@"
