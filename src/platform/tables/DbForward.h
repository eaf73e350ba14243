#pragma once

namespace platform {

class SqliteConnection;
class SqliteTable;
class SqliteTransaction;
class SqliteReadScope;

// The names callers use for the suite's database connection and tables, whatever engine holds
// the tables.
using DbConnection = SqliteConnection;
using DbTable = SqliteTable;
using DbTransaction = SqliteTransaction;
using DbReadScope = SqliteReadScope;

} // namespace platform
