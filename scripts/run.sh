#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
# Without arguments it starts the module on the demo database in demo/ (written when missing),
# as the suite would: database folder, local server ("1"), suite build 12413. With arguments
# they are handed to the program as they are.
# The program keeps its own files (user-mode keys, column layouts, the spool folder, the
# workstation settings it writes) in its program folder, which is otherwise the folder of the
# executable, among the build output. Here it is demo/program/ unless TARVO_PROGRAM_DIR names
# another.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target paketlisten paketlisten-demo

export TARVO_PROGRAM_DIR="${TARVO_PROGRAM_DIR:-$PWD/demo/program/}"
mkdir -p "$TARVO_PROGRAM_DIR"

if [ "$#" -eq 0 ]; then
    if [ ! -f demo/Auftraege.ADT ]; then
        build/release/src/paketlisten-demo demo/
    fi
    set -- "$PWD/demo/" 1 12413
fi
exec build/release/src/paketlisten "$@"
