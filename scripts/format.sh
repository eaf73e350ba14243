#!/usr/bin/env bash
# Formats the C++ sources in place with the committed .clang-format. Without arguments every
# file under src/, tests/ and bench/; with arguments only those files.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$#" -eq 0 ]; then
    mapfile -t files < <(git ls-files -co --exclude-standard src tests bench | grep -E '\.(h|cpp)$')
else
    files=("$@")
fi
clang-format -i --style=file "${files[@]}"
