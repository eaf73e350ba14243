/*
 * Wraps SQLite's C calls for preparing, stepping and running SQL, so that a failure arrives as a
 * DatabaseError instead of a result code. The constructor, step and sqliteExec all fail through
 * raiseFor, which logs SQLite's English message and throws with the German reason from
 * sqliteReasonText. sqlName turns Windows-1252 names into quoted SQL, and the column helpers read
 * values back; these need a statement whose last step gave SQLITE_ROW.
 */
#include "platform/tables/SqliteStatement.h"

#include "platform/Logging.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"

#include <string>
#include <utility>

namespace platform {

namespace {

// Must run before another call on the same handle, since sqlite3_errmsg tells only of the latest
// one. Without a handle nothing is logged, but the exception is still thrown.
[[noreturn]] void raiseFor(sqlite3 *db, int code, const std::string &what)
{
    // SQLite's own text is English: the log keeps it, the message gives the reason in German.
    if (db)
        qCWarning(lcPlatform).noquote()
            << Cp1252::toQString(what) << "- SQLite:" << QString::fromUtf8(sqlite3_errmsg(db))
            << "(" << code << ")";
    throw DatabaseError(what + ": " + sqliteReasonText(code), code);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, std::string_view sql)
    : m_db(db)
{
    const int rc = sqlite3_prepare_v3(
        db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run for an object whose constructor throws, so the cleanup is
        // done here.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        raiseFor(db, rc, "SQL-Anweisung kann nicht vorbereitet werden");
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

// The source is left with null pointers, so its destructor finalizes nothing: sqlite3_finalize
// ignores null.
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

std::string sqliteReasonText(int code)
{
    // The low byte is the primary result code, so extended codes share its text: 517
    // (SQLITE_BUSY_SNAPSHOT) & 0xFF gives 5, SQLITE_BUSY. The default text shows the code
    // unmasked.
    switch (code & 0xFF) {
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "Zugriff verweigert";
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
        return "der Vorgang wurde abgebrochen";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "die Datenbank ist von einem anderen Programm gesperrt";
    case SQLITE_NOMEM:
        return "nicht gen\xFCgend Speicher";
    case SQLITE_READONLY:
        return "die Datenbank ist schreibgesch\xFCtzt";
    case SQLITE_IOERR:
        return "Ein-/Ausgabefehler des Datentr\xE4gers";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "die Tabellendatei ist besch\xE4"
               "digt oder keine Datenbank";
    case SQLITE_FULL:
        return "kein Platz mehr auf dem Datentr\xE4ger";
    case SQLITE_CANTOPEN:
        return "die Tabellendatei kann nicht ge\xF6"
               "ffnet werden";
    case SQLITE_SCHEMA:
        return "der Aufbau der Tabelle hat sich ge\xE4ndert";
    case SQLITE_TOOBIG:
        return "ein Wert ist zu gro\xDF";
    case SQLITE_CONSTRAINT:
        return "ein Schl\xFCssel oder eine Feldbedingung wird verletzt";
    case SQLITE_MISMATCH:
        return "ein Wert passt nicht zum Feld";
    case SQLITE_ERROR:
        return "die Abfrage passt nicht zur Tabelle";
    default:
        return "Datenbankfehler " + std::to_string(code);
    }
}

void sqliteExec(sqlite3 *db, const std::string &sql, const std::string &what)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // Freed before the check because raiseFor throws; it takes the message from the handle
    // instead.
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        raiseFor(db, rc, what);
}

std::string sqlName(std::string_view cp1252Name)
{
    std::string out = "\"";
    // Going byte by byte is enough: in UTF-8 the byte of a quote never occurs inside a multi-byte
    // character.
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
    // Null stands for NULL and also for a blob of length zero; both give an empty string.
    const auto *p = static_cast<const char *>(sqlite3_column_blob(st, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

std::string sqliteColumnUtf8(sqlite3_stmt *st, int col)
{
    // The text is fetched before its length: sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then counts the UTF-8 bytes.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
    return p ? Cp1252::fromUtf8(
               std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))))
             : std::string();
}

} // namespace platform
