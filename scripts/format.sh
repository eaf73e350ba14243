#!/usr/bin/env bash
# Formats the C++ sources in place with the committed .clang-format. Without arguments every
# file under src/, tests/ and bench/; with arguments only those files.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$#" -eq 0 ]; then
    mapfile -t files < <(git ls-files -co --exclude-standard src tests bench | grep -E '\.(h|cpp)$')
else
    # Only C++ files: clang-format would reflow anything else (a Markdown file) as code.
    files=()
    for f in "$@"; do
        case "$f" in
        *.h | *.cpp) files+=("$f") ;;
        *) echo "format.sh: not a C++ file, left as it is: $f" >&2 ;;
        esac
    done
fi
[ "${#files[@]}" -eq 0 ] || clang-format -i --style=file "${files[@]}"
