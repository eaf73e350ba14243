# Holds an exclusive lock on a table file for the given seconds, then rolls back.
import sqlite3, sys, time

con = sqlite3.connect(sys.argv[1], isolation_level=None)
con.execute("BEGIN EXCLUSIVE")
print("locked", flush=True)
time.sleep(float(sys.argv[2]))
con.execute("ROLLBACK")
con.close()
