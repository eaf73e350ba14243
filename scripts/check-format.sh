#!/usr/bin/env bash
# Fails when a C++ file under src/, tests/ or bench/ differs from the committed .clang-format,
# naming each such file; scripts/format.sh mends them. Run by the test "lint".
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
    echo "$clang_format not found (scripts/install-deps.sh installs it)"
    exit 1
fi

mapfile -t files < <(find src tests bench -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
# One run over all files; each drift is reported as "file:line:col: error: ...".
mapfile -t bad < <("$clang_format" --style=file --dry-run -Werror "${files[@]}" 2>&1 \
    | grep -oE '^[^:]+\.(h|cpp):[0-9]+:[0-9]+: error' | cut -d: -f1 | sort -u || true)
if ((${#bad[@]})); then
    printf 'differs from .clang-format: %s\n' "${bad[@]}"
    echo "run: bash scripts/format.sh ${bad[*]}"
    exit 1
fi
echo "${#files[@]} files match .clang-format"
