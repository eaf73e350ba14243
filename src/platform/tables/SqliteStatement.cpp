#include "platform/tables/SqliteStatement.h"

#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"

#include <utility>

namespace platform {

namespace {

[[noreturn]] void raiseFor(sqlite3 *db, int code, const std::string &what)
{
    std::string message = what;
    if (db) {
        message += ": ";
        message += Cp1252::fromUtf8(sqlite3_errmsg(db));
    }
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        message += " (die Datenbank ist von einem anderen Programm gesperrt)";
    throw DatabaseError(message, code);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, std::string_view sql)
    : m_db(db)
{
    const int rc = sqlite3_prepare_v3(
        db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        raiseFor(db, rc, "SQL-Anweisung kann nicht vorbereitet werden");
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
{}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

int SqliteStatement::step(const std::string &what)
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc;
    raiseFor(m_db, rc, what);
}

void sqliteExec(sqlite3 *db, const std::string &sql, const std::string &what)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        raiseFor(db, rc, what);
}

std::string sqlName(std::string_view cp1252Name)
{
    std::string out = "\"";
    for (char c : Cp1252::toUtf8(cp1252Name)) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string sqliteColumnBytes(sqlite3_stmt *st, int col)
{
    const auto *p = static_cast<const char *>(sqlite3_column_blob(st, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

std::string sqliteColumnUtf8(sqlite3_stmt *st, int col)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
    return p ? Cp1252::fromUtf8(
               std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))))
             : std::string();
}

} // namespace platform
