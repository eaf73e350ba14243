#!/usr/bin/env python3
"""The map check (scripts/check-map.py) on small trees: each fault it exists for is reported."""
import runpy
import sys
import tempfile
import types
import unittest
from pathlib import Path

SCRIPTS = Path(__file__).resolve().parents[2] / "scripts"
check_map = types.SimpleNamespace(**runpy.run_path(str(SCRIPTS / "check-map.py")))

GOOD_MAP = """# Architecture

## Start here: the map

| layer | folders | what it holds |
|---|---|---|
| core | `src/core/` | core services |
| platform | `src/platform/`: `src/platform/richtext/` | stand-ins |

The road: `src/core/Start.cpp`, then `src/platform/richtext/Doc.h`; tests in `tests/<library>/`.

## Where each piece lives
### platform (`src/platform/`)
"""

GLOSSARY = """| `KM` | the result table | `src/core/Start.cpp` |
"""

# (name, change to the architecture or the glossary text, folder added to the tree, what the
# report must say)
CASES = [
    ("a folder named that does not exist",
     ("`src/core/` |", "`src/core/`, `src/core/gone/` |"), None, "src/core/gone/ does not exist"),
    ("a file on the road that does not exist",
     ("src/core/Start.cpp", "src/core/Begin.cpp"), None, "src/core/Begin.cpp does not exist"),
    ("a folder of src/ the map leaves out", None, "src/core/script",
     "leaves out src/core/script/"),
    ("a folder under another layer than the layering check's",
     ("| core | `src/core/` | core services |\n| platform | `src/platform/`:",
      "| core | `src/core/`, `src/platform/` | core services |\n| platform |"),
     None, "files src/platform/ under core, scripts/check-layers.py under platform"),
    ("a folder named outside the map that does not exist",
     ("### platform (`src/platform/`)", "### platform (`src/platform/`, `src/actions/`)"),
     None, "src/actions/ does not exist"),
    ("a place in the glossary that does not exist",
     ("`src/core/Start.cpp` |", "`src/core/MainForm.h` |"), None,
     "docs/glossary.md:1: src/core/MainForm.h does not exist"),
]


def make_tree(root, text, glossary, extra_folder):
    for folder in ("src/core", "src/platform/richtext", "docs", "tests"):
        (root / folder).mkdir(parents=True, exist_ok=True)
    (root / "src/core/Start.cpp").write_text("")
    (root / "src/platform/richtext/Doc.h").write_text("")
    if extra_folder:
        (root / extra_folder).mkdir(parents=True)
    (root / "docs/architecture.md").write_text(text, encoding="utf-8")
    (root / "docs/glossary.md").write_text(glossary, encoding="utf-8")


class CheckMap(unittest.TestCase):
    def run_check(self, text, glossary=GLOSSARY, extra_folder=None):
        with tempfile.TemporaryDirectory() as tmp:
            make_tree(Path(tmp), text, glossary, extra_folder)
            return check_map.check(tmp)

    def test_a_true_map_passes(self):
        self.assertEqual(self.run_check(GOOD_MAP), [])

    def test_each_fault_is_reported(self):
        for name, change, extra_folder, expected in CASES:
            with self.subTest(name):
                text, glossary = GOOD_MAP, GLOSSARY
                if change and change[0] in text:
                    text = text.replace(change[0], change[1])
                elif change:
                    self.assertIn(change[0], glossary)
                    glossary = glossary.replace(change[0], change[1])
                errors = self.run_check(text, glossary, extra_folder)
                self.assertEqual(len(errors), 1, errors)
                self.assertIn(expected, errors[0])

    def test_a_document_without_a_map_fails(self):
        errors = self.run_check(GOOD_MAP.replace("## Start here: the map", "## Overview"))
        self.assertTrue(any("no map" in e for e in errors), errors)


if __name__ == "__main__":
    sys.exit(unittest.main())
