#!/usr/bin/env python3
"""Fails when a file includes a header of a layer above its own (docs/architecture.md)."""
import re
import sys
from pathlib import Path

# Folder below src/ -> layer rank; each top-level folder belongs to exactly one layer.
LAYERS = [
    ("platform/", 0, "platform"),
    ("core/", 1, "core"),
    ("records/", 2, "records"),
    ("settings/", 3, "settings"),
    ("controls/", 4, "widgets"),
    ("ui/", 4, "widgets"),
    ("sending/", 5, "office"),
    ("editor/", 5, "office"),
    ("shipping/", 6, "shipping"),
    ("output/", 7, "output"),
    ("app/", 8, "app"),
]


def layer_of(rel):
    for prefix, rank, name in LAYERS:
        if rel.startswith(prefix):
            return rank, name
    return None


def main():
    root = Path(sys.argv[1]) / "src"
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    errors = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(root).as_posix()
        own = layer_of(rel)
        if own is None:
            # A folder outside the table would escape the check: every source file has a layer.
            errors.append(f"{rel}: lies in no layer's folder")
            continue
        for target in include.findall(path.read_text(encoding="utf-8", errors="replace")):
            other = layer_of(target)
            if other is not None and other[0] > own[0]:
                errors.append(f"{rel}: {own[1]} must not include {target} ({other[1]})")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
