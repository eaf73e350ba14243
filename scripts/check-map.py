#!/usr/bin/env python3
"""Fails when docs/architecture.md or docs/glossary.md names a folder or file that does not
exist, or when the architecture's map leaves out a folder of src/ or files it under another
layer than scripts/check-layers.py. Run by the test "lint"."""
import re
import runpy
import sys
from pathlib import Path

DOC = "docs/architecture.md"
# Documents that send a newcomer to places in the tree.
NAMING_DOCS = [DOC, "docs/glossary.md"]
MAP_HEADING = "## Start here"
# Paths the document names: from one of the repository's top folders on, no placeholders.
PATH = re.compile(r"(?<![\w/.-])((?:src|tests|bench|scripts|docs|cmake)/[\w./-]*)")


def check_layers_table():
    """The folder -> layer table of the layering check, so the map and the check agree."""
    here = Path(__file__).resolve().parent
    layers = runpy.run_path(str(here / "check-layers.py"))["LAYERS"]
    return {prefix.rstrip("/"): name for prefix, _, name in layers}


def map_section(text):
    start = text.find(MAP_HEADING)
    if start < 0:
        return None
    end = text.find("\n## ", start + len(MAP_HEADING))
    return text[start:] if end < 0 else text[start:end]


def named_paths(text):
    for line_no, line in enumerate(text.splitlines(), 1):
        for match in PATH.finditer(line):
            path = match.group(1).rstrip(".")
            if "<" not in line[match.end(1) : match.end(1) + 1]:
                yield line_no, path


def layer_rows(section):
    """Layer name -> folders named in its row of the map's table."""
    rows = {}
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 2 or not line.lstrip().startswith("|"):
            continue
        folders = [p.rstrip("/") for p in PATH.findall(cells[1]) if p.startswith("src/")]
        if folders:
            rows[cells[0].strip("`")] = folders
    return rows


def check(root):
    root = Path(root)
    errors = []
    for name in NAMING_DOCS:
        if not (root / name).exists():
            errors.append(f"{name} does not exist")
            continue
        for line_no, path in named_paths((root / name).read_text(encoding="utf-8")):
            target = root / path
            if not (target.is_dir() if path.endswith("/") else target.exists()):
                errors.append(f"{name}:{line_no}: {path} does not exist")

    text = (root / DOC).read_text(encoding="utf-8") if (root / DOC).exists() else ""
    section = map_section(text)
    if section is None:
        return errors + [f"{DOC}: no map (a section beginning '{MAP_HEADING}')"]
    rows = layer_rows(section)
    layer_of_folder = {f: layer for layer, folders in rows.items() for f in folders}
    layers = check_layers_table()
    for folder in sorted(p for p in (root / "src").rglob("*") if p.is_dir()):
        rel = folder.relative_to(root).as_posix()
        top = rel.split("/")[1]
        if rel not in layer_of_folder:
            errors.append(f"{DOC}: the map's layer table leaves out {rel}/")
        elif layer_of_folder[rel] != layers.get(top):
            errors.append(
                f"{DOC}: the map files {rel}/ under {layer_of_folder[rel]}, "
                f"scripts/check-layers.py under {layers.get(top)}"
            )
    return errors


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    errors = check(root)
    for e in errors:
        print(e)
    if not errors:
        print(f"{', '.join(NAMING_DOCS)}: every folder and file they name exists; "
              "the map names every folder of src/ in its layer")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
