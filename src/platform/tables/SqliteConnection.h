#pragma once

#include "platform/tables/DbEngine.h"
#include "platform/tables/TableFileLock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform {

class SqliteTable;

// The table files engine of a DbConnection: one SQLite handle on a folder of table files, to
// which every table file that a table of this connection opens is attached, so one transaction
// can span tables. Each write outside an explicit transaction is committed at once.
class SqliteConnection final : public ConnectionEngine
{
public:
    SqliteConnection();
    explicit SqliteConnection(std::string_view connectPath, ServerType type = ServerType::Local);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // The folder (Windows-1252; read back with one trailing "/"). Only while disconnected.
    void setConnectPath(std::string_view path);
    const std::string &connectPath() const { return m_path; }
    void setServerType(ServerType type) { m_serverType = type; }
    ServerType serverType() const { return m_serverType; }
    // Every attached table file is mapped up to this size and gets a page cache of this many
    // KiB, so walks are served from memory (the benchmarks use the same figures).
    static constexpr std::int64_t kMmapBytes = std::int64_t(1) << 30;
    static constexpr int kCacheKiB = 16384;

    // How long a statement waits for another process's lock before it fails (ms).
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }
    // Replaces the busy timeout while set: called with the number of earlier calls for the
    // same lock; true tries again, false gives up (the statement fails with SQLITE_BUSY). The
    // handler does its own waiting. An empty handler brings the busy timeout back.
    using BusyHandler = std::function<bool(int attempt)>;
    void setBusyHandler(BusyHandler handler);

    // Raises DatabaseError when the folder is missing or the handle cannot be opened.
    void connect() override;
    // Closes every table of the connection first.
    void disconnect() override;
    bool connected() const override { return m_db != nullptr; }
    bool beginRead() override;
    void endRead() override;
    std::unique_ptr<TableEngine> createTableEngine(DbTable &owner) override;

    // A table exists when its file exists in the folder; the name may carry ".ADT" and is
    // matched without regard to case.
    bool tableExists(std::string_view tableName) const override;
    // The path of the table's file: the existing one (any case), else the name as given with
    // ".ADT". Empty when there is no connect path.
    std::string tableFilePath(std::string_view tableName) const;
    static std::string tableFilePathIn(const std::string &folder, std::string_view tableName);
    // The table name without ".ADT".
    static std::string bareTableName(std::string_view tableName);

    // Explicit transaction over all tables of the connection (a spool job and its lines).
    // Takes the write lock at once, waiting for other writers up to the busy timeout.
    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    // Runs `done` once the explicit transaction ends: with true after its commit, with false
    // when it is rolled back (also by SQLite itself after an error, or by disconnect). Outside
    // an explicit transaction it runs at once with true: each write there is committed at once.
    // `done` must not raise.
    void whenTransactionEnds(std::function<void(bool committed)> done) override;

    // --- for SqliteTable
    sqlite3 *handle() const { return m_db; }
    // Attaches the file (shared by tables on the same file) and returns its schema name.
    // `create` allows the file to be made; otherwise a missing file raises. While attached
    // the file carries this process's open mark (TableFileLock); a file that another process
    // is replacing is waited for like a busy database, then raises with SQLITE_BUSY.
    std::string attach(const std::string &filePath, bool create);
    void release(const std::string &schema);

private:
    struct Attachment
    {
        std::string schema;
        int users = 0;
        TableFileLock mark; // released once SQLite has let go of the file
    };
    // One step of the wait for a table file another process is replacing; false: give up.
    bool waitForTableFile(int attempt);

    std::string m_path;
    ServerType m_serverType = ServerType::Local;
    int m_busyTimeout = 10000;
    BusyHandler m_busyHandler;
    void applyBusyWait();
    sqlite3 *m_db = nullptr;
    std::string m_mainFile;
    int m_mainFileFd = -1;                        // holds the main file's in-use lock
    std::map<std::string, Attachment> m_attached; // by file path
    int m_nextSchema = 1;
    bool m_explicitTransaction = false;
    std::vector<std::function<void(bool)>> m_transactionEnd;
    void endTransaction(bool committed);
};

// Removes this user's private main database files ("tarvo-db-XXXXXX" in $TMPDIR) of processes
// that ended without closing their connection (a crash, a kill), with their journals: a live
// connection holds a lock on its file, which goes with its process. Files younger than
// `minAgeSeconds` stay (their connection may not have taken its lock yet). The number of files
// removed. The first connection of a process runs it.
int removeOrphanedMainFiles(int minAgeSeconds);

} // namespace platform
