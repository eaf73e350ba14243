# Writes a suite table the way another program of the suite would, following docs/tables.md.
import sqlite3, sys

path = sys.argv[1]
con = sqlite3.connect(path, isolation_level=None)
con.execute('CREATE TABLE "Pyt" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "Name" CHAR(10), '
            '"Menge" INTEGER, "Preis" MONEY, "Wert" DOUBLE, "Aktiv" BOOLEAN, '
            '"Datum" DATETIME, "Tag" DATE, "Notiz" MEMO TEXT, "Bild" BLOB, "PLZ" CHAR(5))')
con.execute('CREATE INDEX "NAME" ON "Pyt" ("Name")')
con.execute('CREATE UNIQUE INDEX "ID" ON "Pyt" ("ID")')
rows = [
    ("M\u00fcller", 3, 12.5, -0.125, 1, 46380.75, 46380, b"\x00\x01\xfcber\x80\x00", b"\xff\x00\xd8", "0042"),
    ("\u00c4rger", None, None, None, 0, None, None, "Gr\u00fc\u00dfe \u20ac", None, None),
]
for r in rows:
    con.execute('INSERT INTO "Pyt" ("Name", "Menge", "Preis", "Wert", "Aktiv", "Datum", "Tag", '
                '"Notiz", "Bild", "PLZ") VALUES (?,?,?,?,?,?,?,?,?,?)', r)
con.close()
print("ok")
