# Reads a table the program wrote and checks it against docs/tables.md; prints "ok" or why not.
import sqlite3, sys

path = sys.argv[1]
con = sqlite3.connect(path, isolation_level=None)
problems = []

def expect(what, have, want):
    if have != want:
        problems.append("%s: %r, expected %r" % (what, have, want))

cols = {r[1]: (r[2], r[5]) for r in con.execute('PRAGMA table_info("Auftraege")')}
expect("types", cols, {
    "ID": ("INTEGER", 1), "ID_ORDER": ("INTEGER", 0), "Ok": ("BOOLEAN", 0), "F": ("DOUBLE", 0),
    "OPEN_": ("MONEY", 0), "DATE": ("DATETIME", 0), "Day": ("DATE", 0), "Caption": ("CHAR(8)", 0),
    "Notes": ("MEMO TEXT", 0), "Endtext": ("BLOB", 0)})
sql = con.execute("SELECT sql FROM sqlite_master WHERE name='Auftraege'").fetchone()[0]
expect("autoincrement", "AUTOINCREMENT" in sql, True)
idx = {r[1]: r[2] for r in con.execute('PRAGMA index_list("Auftraege")')}
expect("indexes", idx, {"ID_ORDER": 0, "ID": 1})
expect("journal", con.execute("PRAGMA journal_mode").fetchone()[0], "delete")

rows = con.execute('SELECT ID, typeof(ID_ORDER), ID_ORDER, Ok, F, OPEN_, DATE, Day, '
                   'typeof(Caption), Caption, typeof(Notes), Notes, Endtext '
                   'FROM "Auftraege" ORDER BY ID').fetchall()
expect("count", len(rows), 2)
r = rows[0]
expect("id", r[0], 1)
expect("id_order", r[1:3], ("integer", 1000))
expect("bool", r[3], 1)
expect("float", r[4], 12.5)
expect("money", r[5], 0.5)
expect("datetime", r[6], 46380.75)
expect("date", float(r[7]), 46380.0)
expect("caption type", r[8], "text")
expect("caption", r[9], "\u00c4pfel un")
expect("memo type", r[10], "blob")
expect("memo", r[11], b"Gr\xfc\xdfe\x00\x80")
expect("blob", r[12], bytes(range(256)))
r = rows[1]
expect("empty row", r[2:], (None, None, None, None, None, None, "null", None, "null", None, None))

# A second writer appends while the program may still have the table open.
con.execute('INSERT INTO "Auftraege" ("ID_ORDER") VALUES (4711)')
print("ok" if not problems else "\n".join(problems))
