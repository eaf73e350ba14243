#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
# Without arguments it starts the module on the demo database in demo/ (written when missing),
# as the suite would: database folder, local server ("1"), suite build 12413. With arguments
# they are handed to the program as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target paketlisten paketlisten-demo
if [ "$#" -eq 0 ]; then
    if [ ! -f demo/Auftraege.ADT ]; then
        build/release/src/paketlisten-demo demo/
    fi
    set -- "$PWD/demo/" 1 12413
fi
exec build/release/src/paketlisten "$@"
