#!/usr/bin/env bash
# The test "lint": the C++ files keep the committed format (scripts/check-format.sh), and
# docs/architecture.md names only folders and files that exist, its map every folder of src/
# in its layer (scripts/check-map.py). Runs both and fails when either fails.
set -uo pipefail
root=${1:-$(dirname "$0")/..}
status=0
bash "$root/scripts/check-format.sh" "$root" || status=1
python3 "$root/scripts/check-map.py" "$root" || status=1
exit $status
