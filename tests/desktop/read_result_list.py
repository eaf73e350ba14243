#!/usr/bin/env python3
"""Reads the main form of a running program through AT-SPI, as a screen reader does.

Usage: read_result_list.py PID

Waits for the program's main form, clicks "Finden" (with xdotool, where AT-SPI says the button
is), waits until the result list named "Ergebnis" holds rows, and prints one JSON object with
what the list and the search edits tell. Exit code 2 when something could not be found.
"""
import json
import subprocess
import sys
import time

import pyatspi


def children(node):
    try:
        count = node.childCount
    except Exception:
        return []
    out = []
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            out.append(child)
    return out


def walk(node, depth=0):
    """Every object below node; the cells of tables are not walked."""
    if depth > 40:
        return
    yield node
    try:
        if node.getRole() == pyatspi.ROLE_TABLE:
            return
    except Exception:
        return
    for child in children(node):
        yield from walk(child, depth + 1)


def find(root, role, name):
    for node in walk(root):
        try:
            if node.getRole() == role and node.name == name:
                return node
        except Exception:
            pass
    return None


def wait_for(what, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = what()
        if found:
            return found
        time.sleep(0.2)
    return None


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def fail(message):
    print(json.dumps({"error": message}))
    sys.exit(2)


def main():
    pid = int(sys.argv[1])
    app = wait_for(lambda: application(pid), 30)
    if not app:
        fail("the program did not register with the accessibility bus")
    finden = wait_for(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Finden"), 30)
    if not finden:
        fail('no button "Finden"')
    grid = wait_for(lambda: find(app, pyatspi.ROLE_TABLE, "Ergebnis"), 10)
    if not grid:
        fail('no table "Ergebnis"')
    ext = finden.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(ext.x + ext.width // 2),
                    str(ext.y + ext.height // 2), "click", "1"], check=True)

    table = grid.queryTable()
    # The search has ended when the row count stays.
    last = [-1, 0]

    def settled():
        rows = table.nRows
        if rows > 0 and rows == last[0]:
            last[1] += 1
        else:
            last[0], last[1] = rows, 0
        return last[1] >= 5

    if not wait_for(settled, 60):
        fail("the list got no rows")

    rows = table.nRows
    columns = table.nColumns
    headers = []
    for c in range(columns):
        header = table.getColumnHeader(c)
        headers.append(header.name if header is not None else None)
    first = table.getAccessibleAt(0, 0)
    last_cell = table.getAccessibleAt(rows - 1, 0)
    beyond = table.getAccessibleAt(rows, 0)
    edits = []
    for node in walk(app):
        try:
            if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
                edits.append(node.name)
        except Exception:
            pass
    print(json.dumps({
        "name": grid.name,
        "rows": rows,
        "columns": columns,
        "descriptions": [table.getColumnDescription(c) for c in range(columns)],
        "headers": headers,
        "cell00": first.name if first is not None else None,
        "last_row_first_cell": last_cell.name if last_cell is not None else None,
        "beyond_last": beyond is not None,
        "edits": edits,
    }))


if __name__ == "__main__":
    main()
