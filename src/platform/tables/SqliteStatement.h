#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Owns one prepared statement. A step loop runs inside a `Use` scope, which resets the
// statement and clears its bindings when it ends, so no read stays open (and holds a shared
// lock) after the loop, whatever the loop does in between.
class SqliteStatement final
{
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3 *db, std::string_view sql); // raises DatabaseError
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

    class Use final
    {
    public:
        explicit Use(SqliteStatement &s)
            : m_stmt(s.m_stmt)
        {}
        ~Use()
        {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        sqlite3_stmt *m_stmt;
    };

    // SQLITE_ROW or SQLITE_DONE; anything else raises DatabaseError with `what` and the
    // database's message.
    int step(const std::string &what);

    void bindNull(int i) { sqlite3_bind_null(m_stmt, i); }
    void bindInt(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    void bindDouble(int i, double v) { sqlite3_bind_double(m_stmt, i, v); }
    void bindText(int i, std::string_view utf8)
    {
        sqlite3_bind_text64(m_stmt, i, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void bindBlob(int i, std::string_view bytes)
    {
        sqlite3_bind_blob64(
            m_stmt, i, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs SQL without results; raises DatabaseError with `what` and the reason of the failure.
void sqliteExec(sqlite3 *db, const std::string &sql, const std::string &what);
// The reason of a failed SQLite call, by its result code, as the user reads it inside the
// suite's German messages (Windows-1252); SQLite's own texts are English and go to the log.
std::string sqliteReasonText(int code);

// A column of the current row: its bytes as stored, and a text column converted from UTF-8 to
// Windows-1252 (both empty for NULL).
std::string sqliteColumnBytes(sqlite3_stmt *st, int col);
std::string sqliteColumnUtf8(sqlite3_stmt *st, int col);

// The quoted SQL name of a table, field or index ("a""b" for a"b), in UTF-8.
std::string sqlName(std::string_view cp1252Name);

} // namespace platform
