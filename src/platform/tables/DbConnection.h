#pragma once

#include "platform/tables/DbForward.h"
#include "platform/tables/DbTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform {

class ConnectionEngine;
class SqliteConnection;

// The suite's database connection on a database folder: the table files in the folder (SQLite),
// or, with a remote server type and a folder whose "DBSERVER.INI" names a server, the tables on
// that PostgreSQL server. Each write outside an explicit transaction is committed at once.
class DbConnection final
{
public:
    DbConnection();
    explicit DbConnection(std::string_view connectPath, ServerType type = ServerType::Local);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // The folder (Windows-1252; read back with one trailing "/"). Only while disconnected.
    void setConnectPath(std::string_view path);
    const std::string &connectPath() const { return m_path; }
    // Only while disconnected.
    void setServerType(ServerType type);
    ServerType serverType() const { return m_serverType; }
    // Every attached table file is mapped up to this size and gets a page cache of this many
    // KiB, so walks are served from memory (the benchmarks use the same figures).
    static constexpr std::int64_t kMmapBytes = std::int64_t(1) << 30;
    static constexpr int kCacheKiB = 16384;

    // The file in the database folder that names the database server.
    static constexpr const char *kServerFile = "DBSERVER.INI";
    // The server's connection text (a libpq URI without password) when this folder and server
    // type use the database server, else empty. Raises DatabaseError naming the folder's
    // "DBSERVER.INI" when that file names no usable connection (see ServerFile.h): such a
    // folder never falls back to its table files.
    std::string serverConnection() const;
    bool usesServer() const { return !serverConnection().empty(); }
    // Uses this server (a libpq URI without password) instead of what the folder's file names,
    // whatever the server type; empty: the folder's file again. Only while disconnected. For
    // the tools that fill a server. A text with a password is refused at connect.
    void setServerConnection(std::string connection);
    // Writes the folder's "DBSERVER.INI" naming the server; raises DatabaseError when it cannot
    // or when the text holds a password.
    static void writeServerFile(const std::string &folder, const std::string &connection);

    // How long a statement waits for another process's lock before it fails (ms), on the table
    // files and on the database server.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }
    // Replaces the busy timeout of the table files while set: called with the number of
    // earlier calls for the same lock; true tries again, false gives up. An empty handler
    // brings the busy timeout back.
    using BusyHandler = std::function<bool(int attempt)>;
    void setBusyHandler(BusyHandler handler);
    // Called about every 50 ms while a request waits for the database server's answer (never
    // for a request answered sooner, never on the table files), so that the window can repaint
    // meanwhile. It must not send a request on this connection (such a request raises). It
    // returns false to give the request up: the server is told to cancel it, the request
    // raises DatabaseError, and the connection serves the next request. An empty hook: none.
    // The answer limit of a request stays as it is.
    using WaitHook = std::function<bool()>;
    void setWaitHook(WaitHook hook);
    const WaitHook &waitHook() const { return m_waitHook; }

    // Raises DatabaseError when the folder is missing or the store cannot be reached.
    void connect();
    // Closes every table of the connection first.
    void disconnect();
    void setConnected(bool on) { on ? connect() : disconnect(); }
    bool connected() const;

    // Whether the table exists; the name may carry ".ADT" and is matched without regard to
    // case.
    bool tableExists(std::string_view tableName) const;
    // The path of the table's file: the existing one (any case), else the name as given with
    // ".ADT". Empty when there is no connect path.
    std::string tableFilePath(std::string_view tableName) const;
    // The table name without ".ADT".
    static std::string bareTableName(std::string_view tableName);

    // Explicit transaction over all tables of the connection (a spool job and its lines).
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;
    // Whether a DbSnapshot is open on the connection.
    bool inSnapshot() const;
    // Runs `done` once the explicit transaction ends: with true after its commit, with false
    // when it is rolled back. Outside an explicit transaction it runs at once with true.
    // `done` must not raise.
    void whenTransactionEnds(std::function<void(bool committed)> done);

    // Requests sent to the database server and answered (0 on the table files).
    std::uint64_t roundTrips() const;

    // The SQLite handle of the table files (nullptr on the server or while disconnected), for
    // tools and tests that work on the files themselves.
    sqlite3 *handle() const;

    // --- for DbTable and the read scope
    ConnectionEngine &engine() const;
    void registerTable(DbTable *table);
    void unregisterTable(DbTable *table);

private:
    void dropEngine();

    std::string m_path;
    ServerType m_serverType = ServerType::Local;
    std::string m_server; // set by setServerConnection
    int m_busyTimeout = 10000;
    BusyHandler m_busyHandler;
    WaitHook m_waitHook;
    mutable std::unique_ptr<ConnectionEngine> m_engine;
    mutable SqliteConnection *m_sqlite = nullptr; // m_engine when it is the table files
    std::vector<DbTable *> m_tables;
};

// An explicit transaction that rolls back unless committed.
class DbTransaction final
{
public:
    explicit DbTransaction(DbConnection &connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;
    void commit();

private:
    DbConnection &m_connection;
    bool m_done = false;
};

// Holds one read transaction across the reads of one chunk of work, so they share one lock
// and one look at the store instead of taking them read by read. The owner ends it before it
// pumps messages or waits for the user (an open read blocks other programs' commits). Does
// nothing on a connection that is not connected or already in a transaction.
class DbReadScope final
{
public:
    explicit DbReadScope(DbConnection *connection);
    ~DbReadScope() { end(); }
    DbReadScope(const DbReadScope &) = delete;
    DbReadScope &operator=(const DbReadScope &) = delete;
    // Ends the read; the next read of the connection takes its own lock again.
    void end();

private:
    DbConnection *m_connection;
    bool m_open = false;
};

// One consistent view of the database for the reads of one piece of work that reads ahead (a
// search): on the database server a read-only transaction at repeatable read, so every read of
// the work sees the data as it stood at its start and nothing read ahead goes stale within it;
// other programs' posts show to the next piece of work. It ends with the object (committed, or
// rolled back when the work failed), so it is never left open while the program idles. Its
// begin is the work's first request, so a connection the server closed meanwhile is found
// there, before anything was read. On the table files, and on a connection that is not
// connected or already in a transaction, it does nothing (`active` false): the files' reads
// share one read per chunk of work (DbReadScope), which must end before every pump.
class DbSnapshot final
{
public:
    explicit DbSnapshot(DbConnection *connection);
    ~DbSnapshot();
    DbSnapshot(const DbSnapshot &) = delete;
    DbSnapshot &operator=(const DbSnapshot &) = delete;
    bool active() const { return m_open; }

private:
    DbConnection *m_connection;
    bool m_open = false;
    int m_exceptions; // in flight when it began: more at its end means the work failed
};

// Installs a wait hook on a connection for the duration of a scope and puts the one before
// back.
class DbWaitScope final
{
public:
    DbWaitScope(DbConnection *connection, DbConnection::WaitHook hook);
    ~DbWaitScope();
    DbWaitScope(const DbWaitScope &) = delete;
    DbWaitScope &operator=(const DbWaitScope &) = delete;

private:
    DbConnection *m_connection;
    DbConnection::WaitHook m_before;
};

} // namespace platform
