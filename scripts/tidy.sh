#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy on the C++ files under src/, tests/ and bench/
# that changed against a base (committed, uncommitted and new files), or on the files given as
# arguments. The compile commands are the dev build's; a missing dev build is configured first.
# Fails when clang-tidy reports anything.
#
#   scripts/tidy.sh                  changes since the merge base with main
#   scripts/tidy.sh --base REV       changes since REV
#   scripts/tidy.sh FILE...          these files
#
# TIDY_JOBS sets how many files are checked at once (default 3).
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
if ! command -v clang-tidy >/dev/null; then
    echo "clang-tidy not found (Debian: apt-get install clang-tidy)" >&2
    exit 1
fi

base=""
if [ "${1:-}" = "--base" ]; then
    if [ "$#" -lt 2 ]; then
        echo "usage: scripts/tidy.sh [--base REV | FILE...]" >&2
        exit 2
    fi
    base=$2
    shift 2
fi

if [ "$#" -gt 0 ]; then
    files=()
    for f in "$@"; do
        case $f in
        /*) files+=("$f") ;;
        *) files+=("$caller/$f") ;;
        esac
    done
else
    base=${base:-$(git merge-base HEAD main)}
    mapfile -t files < <({
        git diff --name-only --diff-filter=d "$base" -- src tests bench
        git ls-files --others --exclude-standard -- src tests bench
    } | grep -E '\.(h|cpp)$' | sort -u || true)
fi
if ((${#files[@]} == 0)); then
    echo "no changed C++ files"
    exit 0
fi

if [ ! -f build/dev/compile_commands.json ]; then
    cmake --preset dev >/dev/null
fi
# Some sources include the .moc files that the build generates, and the compile commands name
# each target's precompiled header: both must be there before clang-tidy reads a file.
mapfile -t needed < <(ninja -C build/dev -t targets all \
    | grep -oE '^([A-Za-z0-9_]+_autogen|[^ :]+/cmake_pch\.hxx\.pch):' | tr -d ':')
cmake --build --preset dev --target "${needed[@]}" >/dev/null

# One log per file, printed in order afterwards, so parallel runs do not mix their lines.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# shellcheck disable=SC2016 # $0 and $1 belong to the inner shell
for i in "${!files[@]}"; do
    printf '%s\0%s\0' "${files[$i]}" "$logs/$i.log"
done | xargs -0 -n 2 -P "${TIDY_JOBS:-3}" sh -c 'clang-tidy -p build/dev --quiet "$0" >"$1" 2>&1 || true'

findings=0
for i in "${!files[@]}"; do
    # clang-tidy's "N warnings generated." counts what the filters hid, not findings.
    grep -v ' generated\.$' "$logs/$i.log" || true
    n=$(grep -cE '^[^ ].*:[0-9]+:[0-9]+: (warning|error):' "$logs/$i.log" || true)
    findings=$((findings + n))
done
echo "${#files[@]} files checked, $findings findings"
((findings == 0))
