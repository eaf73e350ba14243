#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
# Without arguments it starts the module on the demo database in demo/ (written when missing),
# as the suite would: database folder, local server ("1"), suite build 12413. With arguments
# they are handed to the program as they are (README: the whole start command). It also builds
# paketlisten-dbcopy, which moves a database folder to a database server.
# The program keeps its own files (user-mode keys, column layouts, the spool folder, the
# workstation settings it writes) in its program folder, which is otherwise the folder of the
# executable, among the build output. Here it is demo/program/ unless TARVO_PROGRAM_DIR names
# another.
# It builds in the same tree as scripts/test.sh (preset dev), so the two commands share one build.
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) it builds, writes the demo
# database and stops with a note instead of starting the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target paketlisten paketlisten-demo paketlisten-output \
    paketlisten-dbcopy

export TARVO_PROGRAM_DIR="${TARVO_PROGRAM_DIR:-$PWD/demo/program/}"
mkdir -p "$TARVO_PROGRAM_DIR"
# The module starts its output programs from the program folder: the output program under
# both names, also in a program folder made before it existed.
for name in ZAPR1.EXE ZAPR2.EXE; do
    if [ ! -e "$TARVO_PROGRAM_DIR/$name" ]; then
        ln -sfn "$PWD/build/dev/src/paketlisten-output" "$TARVO_PROGRAM_DIR/$name"
    fi
done

if [ "$#" -eq 0 ]; then
    if [ ! -f demo/Auftraege.ADT ]; then
        build/dev/src/paketlisten-demo demo/
    fi
    set -- "$PWD/demo/" 1 12413
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: built, but no display to show the window on (DISPLAY and WAYLAND_DISPLAY unset)." >&2
    echo "Start it from a desktop session, or under Xvfb: Xvfb :99 & DISPLAY=:99 bash scripts/run.sh" >&2
    exit 1
fi
exec build/dev/src/paketlisten "$@"
