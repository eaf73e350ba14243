#pragma once

#include "platform/tables/DbEngine.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace platform {

// One parameter of a statement on the server: its text (or bytes) and the SQL type it is
// cast to; no value is SQL NULL.
struct PgParam
{
    std::optional<std::string> value;
    std::string type; // "bigint", "double precision", "text", "bytea", a column's type
};

// A result of the server, freed with it.
class PgResult final
{
public:
    PgResult() = default;
    explicit PgResult(pg_result *result);
    ~PgResult();
    PgResult(PgResult &&other) noexcept;
    PgResult &operator=(PgResult &&other) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;

    pg_result *get() const { return m_result; }
    int rows() const;
    bool isNull(int row, int col) const;
    // A value's bytes as they came (a text column's text in UTF-8), empty for NULL: read once,
    // then decoded by the functions below where the column is no text.
    std::string_view text(int row, int col) const;
    // Each value as its column's type sends it, in text or in binary (PgConnection::exec).
    std::int64_t integer(int row, int col) const;
    double real(int row, int col) const;
    bool boolean(int row, int col) const;
    // A bytea column's bytes.
    std::string bytes(int row, int col) const;

    // Whether the values came in binary (a request asks for all of them one way).
    bool binary() const { return m_binary; }
    static std::int64_t integerOf(std::string_view raw, bool binary);
    static double realOf(std::string_view raw, bool binary);
    static bool booleanOf(std::string_view raw, bool binary);
    static std::string bytesOf(std::string_view raw, bool binary);

private:
    pg_result *m_result = nullptr;
    bool m_binary = false;
};

// The database server engine of a DbConnection: one libpq connection to a PostgreSQL database
// named by the folder's "DBSERVER.INI" (credentials from libpq's own places: ~/.pgpass, the
// service file, PG* variables). Texts travel in UTF-8 and are Windows-1252 on this side of it
// (characters without a byte become the codec's stand-in). Every statement outside an explicit
// transaction is committed at once. A connection the server closed is opened again before the
// next request; a read outside a transaction that loses its connection is sent once more on a
// new one, while a transaction that loses it (begun with beginTransaction() or by a statement
// such as a snapshot's BEGIN) fails every request until a ROLLBACK or COMMIT ends it.
class PgConnection final : public ConnectionEngine
{
public:
    PgConnection(std::string connection, std::string folder);
    ~PgConnection() override;

    void connect() override;
    void disconnect() override;
    bool connected() const override { return m_conn != nullptr; }
    bool tableExists(std::string_view tableName) const override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_explicitTransaction; }
    void whenTransactionEnds(std::function<void(bool committed)> done) override;
    bool beginRead() override { return false; }
    void endRead() override {}
    // A read-only transaction at repeatable read: its first read fixes what every later read
    // sees until it ends, so what was read ahead stays true. Cursors live in it (scanWindow).
    bool beginSnapshot() override;
    void endSnapshot(bool completed) override;
    bool inSnapshot() const override { return m_snapshot; }
    // Each snapshot gets a new number: what lives in one (a cursor) is known by it.
    std::uint64_t snapshotNumber() const { return m_snapshot ? m_snapshotNumber : 0; }
    void setWaitHook(std::function<bool()> hook) override { m_waitHook = std::move(hook); }
    std::unique_ptr<TableEngine> createTableEngine(DbTable &owner) override;

    // One request to the server; raises DatabaseError with a German message (the server's
    // own words in the log) when it fails. `what` says what was being done.
    // `binary`: the values come in the types' binary form (no numeric columns then), which
    // spares the server and the program turning numbers and bytes into text and back.
    PgResult exec(const std::string &sql,
                  const std::vector<PgParam> &params,
                  const std::string &what,
                  bool binary = false) const;
    // A request whose answer is read later with receive(), so that the program works on while
    // the server answers (binary values, as exec with `binary`). At most one is out at a time:
    // any other request on the connection (also one sent this way), and disconnect(), first
    // call `take`, which must call receive() and may return work that files the answer: that
    // work runs while the next request is on the server. The caller drops it with dropPending()
    // when it no longer wants it. Returns the request's number for awaits().
    std::uint64_t send(const std::string &sql,
                       const std::vector<PgParam> &params,
                       const std::string &what,
                       std::function<std::function<void()>()> take) const;
    // The answer of the request sent last, waited for within the answer limit counted from its
    // sending; raises as exec does.
    PgResult receive() const;
    // Whether the request of that number still waits for receive(); false once it was
    // received, dropped, or the connection was closed.
    bool awaits(std::uint64_t request) const { return m_pending && m_pending->number == request; }
    // Whether receive() would take that request's answer without waiting (also when the
    // connection broke: receive then reports it). Reads what the server sent so far, never waits.
    bool answered(std::uint64_t request) const;
    // The answer of the request sent last is read and thrown away; no error is raised (what
    // failed shows at the next request).
    void dropPending() const;
    // The real name of a table (matched without regard to case), empty when it is missing.
    std::string findTable(std::string_view tableName) const;
    std::uint64_t roundTrips() const { return m_roundTrips; }
    // Statements sent that may have changed data (every one but a SELECT): what was read
    // ahead before one of them is read again.
    std::uint64_t writes() const { return m_writes; }
    const std::string &connection() const { return m_connection; }
    // How long a request waits for a lock another program holds before it fails with
    // "Tabelle ... ist von einem anderen Programm gesperrt" (the session's lock_timeout, unless
    // the URI, its service or the server set one of their own).
    void setLockTimeout(int milliseconds);
    // A libpq setting as the open connection uses it (connect_timeout, sslmode, ...), empty when
    // it is not set or the connection is closed.
    std::string setting(const char *keyword) const;

    // Quoted SQL name.
    static std::string quote(std::string_view name);

private:
    using Deadline = std::chrono::steady_clock::time_point;
    enum class Sent { Failed, Late, Out };
    struct Pending
    {
        std::uint64_t number = 0;
        std::string what;
        Deadline deadline;
        Sent sent = Sent::Out;
        std::function<std::function<void()>()> take;
        // What is sent again on a new connection when the answer is lost.
        std::string sql;
        std::vector<PgParam> params;
        bool inTransaction = false;
    };

    void open();
    // Before a request: a connection the server closed while it idled is opened again, unless
    // a transaction was open on it (then the request fails: what it read or wrote is gone).
    void ensureOpen(const std::string &what = "Anfrage an den Datenbankserver") const;
    // Whether the server closed the connection: what it sent while the connection idled is
    // read without waiting (its last words, the end of the stream).
    bool closedByServer() const;
    // Connects anew on the same settings; false (logged) when the server cannot be reached.
    bool reopen() const;
    // The settings of a new session: non-blocking requests, server notices to the log, the
    // lock time limit.
    void startSession() const;
    void applyLockTimeout() const;
    // Whether the server holds a transaction open for this connection.
    bool serverTransaction() const;
    // Whether the answer (or its absence) says the connection was lost on the way.
    bool lostInFlight(bool unanswered) const;
    // A statement whose loss takes nothing with it (a read), so it may be sent again.
    static bool isRead(const std::string &sql);
    static bool endsTransaction(const std::string &sql);
    // One request on the open connection, within the answer limit.
    PgResult request(const std::string &sql,
                     const std::vector<PgParam> &params,
                     const std::string &what,
                     bool binary) const;
    // The answer of the request sent last; with `sendAgain` a read whose connection was lost
    // is asked again.
    PgResult receiveAnswer(bool sendAgain) const;
    // The request that ends a transaction lost with its connection: a rollback is done, a
    // commit fails; nullopt for other statements.
    std::optional<PgResult> endLostTransaction(const std::string &sql,
                                               const std::string &what) const;
    // The read whose connection was lost on the way, sent again on a new connection.
    PgResult again(pg_result *lost,
                   const std::string &sql,
                   const std::vector<PgParam> &params,
                   const std::string &what,
                   bool binary) const;
    [[noreturn]] void raiseLost(const std::string &what) const;
    // The connection was lost and cannot be made again: the message says why.
    [[noreturn]] void raiseNotReopened(const std::string &what) const;
    static void noticeReceived(void *self, const pg_result *notice);
    // The request sent earlier is answered to whoever sent it before the next one goes out;
    // returns the work that files it.
    std::function<void()> takePending() const;
    // Counts the statement as a request (and a write, unless it reads) and sends it; the answer
    // limit, from now on, comes back in `deadline`.
    Sent sendCounted(const std::string &sql,
                     const std::vector<PgParam> &params,
                     int resultFormat,
                     Deadline &deadline) const;
    // Sends one statement within the answer limit.
    Sent sendRequest(const std::string &sql,
                     const std::vector<PgParam> &params,
                     int resultFormat,
                     Deadline deadline) const;
    // Waits for the answer of the statement sent: nullptr with `unanswered` set when the server
    // did not answer in time (the connection is then broken).
    pg_result *awaitResult(Sent sent, Deadline deadline, bool &unanswered) const;
    // Waits until the socket is ready for `events`; false when the time is up. Calls the wait
    // hook between slices of the wait; a hook that gives the request up sets m_giveUp.
    bool awaitSocket(Deadline deadline, short events) const;
    // Asks the server to cancel the request it works on, without waiting for it; the future
    // is ready once the server has the cancel.
    std::future<void> cancelOnServer() const;
    // Raises when a request is made from inside the wait hook: the connection is still
    // waiting for the answer of another one.
    void checkNotWaiting(const std::string &what) const;
    // The answer, or DatabaseError with a German message and the server's words in the log.
    PgResult checked(pg_result *answer, bool unanswered, const std::string &what) const;
    std::string m_connection;
    std::string m_folder;
    mutable pg_conn *m_conn = nullptr;
    mutable std::uint64_t m_roundTrips = 0;
    mutable std::uint64_t m_writes = 0;
    mutable std::optional<Pending> m_pending;
    bool m_explicitTransaction = false;
    // The server said it ends the session (its last words came as a notice).
    mutable bool m_serverClosing = false;
    // A transaction was open when the connection was lost: requests fail until it is ended.
    mutable bool m_transactionLost = false;
    int m_lockTimeoutMs = 10000;
    mutable bool m_lockTimeoutOwn = false; // the session's lock_timeout is the program's
    mutable bool m_snapshot = false;       // ended by a broken connection too
    std::uint64_t m_snapshotNumber = 0;
    std::function<bool()> m_waitHook;
    mutable bool m_inWaitHook = false;
    mutable bool m_giveUp = false; // the wait hook gave the request waited for up
    // A request that must not be given up (a snapshot's end): the wait hook only repaints.
    mutable bool m_mustFinish = false;
    std::vector<std::function<void(bool)>> m_transactionEnd;
    void endTransaction(bool committed);
};

// The result code of a request that waited longer for another program's lock than allowed.
constexpr int kPgLocked = 6;

// Sets how long a request waits for the server's answer (30 s) for a test of a server that
// stops answering.
void setServerAnswerLimitForTests(std::chrono::milliseconds limit);

// The first line of a message from libpq or the server (the rest is detail and hints).
std::string pgFirstLine(const char *text);

// The German words for what libpq reports when a connection cannot be made.
std::string pgConnectFailure(std::string_view libpqMessage);

} // namespace platform
