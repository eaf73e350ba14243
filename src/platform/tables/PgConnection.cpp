#include "platform/tables/PgConnection.h"

#include "platform/FlagScope.h"
#include "platform/Logging.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/PgTable.h"
#include "platform/tables/ServerConnectionText.h"
#include "platform/text/Cp1252.h"

#include <libpq-fe.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

namespace platform {

namespace {

// Result codes of DatabaseError on the server, in SQLite's numbering where one fits.
constexpr int kCantOpen = 14;
constexpr int kError = 1;
constexpr int kInterrupt = 9;
constexpr int kMismatch = 20;

// How long a request waits for the server's answer before the connection is given up: far
// longer than any read the program sends takes, short enough that a server that stopped
// answering (a stopped machine, a network gone without a word) does not freeze the window.
constexpr std::chrono::milliseconds kAnswerLimit{30000};
std::atomic<std::int64_t> g_answerLimitMs{kAnswerLimit.count()};
// How often a request that waits for its answer lets the wait hook run: the window repaints
// as often, and a request answered sooner never calls it.
constexpr std::chrono::milliseconds kWaitSlice{50};
// How long a request given up waits for the server to confirm the cancel; after that the
// connection is given up instead, and the next request connects anew.
constexpr std::chrono::milliseconds kCancelGrace{3000};

bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// A text value cannot hold a NUL on the server (libpq would cut it there): refused, never cut.
void refuseNul(const std::vector<PgParam> &params, const std::string &what)
{
    for (const PgParam &p : params)
        if (p.value && p.type != "bytea" && p.value->find('\0') != std::string::npos)
            throw DatabaseError(what
                                    + ": ein Text enth\xE4lt ein Nullzeichen, das der "
                                      "Datenbankserver nicht speichern kann",
                                kMismatch);
}

} // namespace

void setServerAnswerLimitForTests(std::chrono::milliseconds limit)
{
    g_answerLimitMs = limit.count();
}

std::string pgFirstLine(const char *text)
{
    std::string s = text ? text : "";
    const auto nl = s.find('\n');
    if (nl != std::string::npos)
        s.resize(nl);
    return s;
}

std::string pgConnectFailure(std::string_view message)
{
    const auto has = [&](const char *word) { return message.find(word) != std::string_view::npos; };
    if (has("password authentication failed") || has("no password supplied")
        || has("authentication failed"))
        return "Anmeldung am Datenbankserver fehlgeschlagen: Benutzer oder Kennwort ist falsch";
    if (has("database") && has("does not exist"))
        return "Die Datenbank gibt es auf dem Datenbankserver nicht";
    if (has("role") && has("does not exist"))
        return "Den Benutzer gibt es auf dem Datenbankserver nicht";
    if (has("timeout"))
        return "Der Datenbankserver antwortet nicht (Zeit\xFC"
               "berschreitung)";
    if (has("invalid") || has("missing \"=\""))
        return "Die Verbindungsangabe in \"DBSERVER.INI\" ist ung\xFCltig";
    return "Der Datenbankserver ist nicht erreichbar";
}

PgResult::PgResult(pg_result *result)
    : m_result(result)
    , m_binary(result && PQnfields(result) > 0 && PQfformat(result, 0) == 1)
{}

PgResult::~PgResult()
{
    if (m_result)
        PQclear(m_result);
}

PgResult::PgResult(PgResult &&other) noexcept
    : m_result(other.m_result)
    , m_binary(other.m_binary)
{
    other.m_result = nullptr;
}

PgResult &PgResult::operator=(PgResult &&other) noexcept
{
    if (this != &other) {
        if (m_result)
            PQclear(m_result);
        m_result = other.m_result;
        m_binary = other.m_binary;
        other.m_result = nullptr;
    }
    return *this;
}

int PgResult::rows() const
{
    return m_result ? PQntuples(m_result) : 0;
}

bool PgResult::isNull(int row, int col) const
{
    return PQgetisnull(m_result, row, col) != 0;
}

std::string_view PgResult::text(int row, int col) const
{
    return {PQgetvalue(m_result, row, col),
            static_cast<std::size_t>(PQgetlength(m_result, row, col))};
}

namespace {

// A binary value: big-endian bytes.
std::uint64_t bigEndian(const char *bytes, std::size_t length)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < length; ++i)
        v = v << 8 | static_cast<unsigned char>(bytes[i]);
    return v;
}

} // namespace

std::int64_t PgResult::integerOf(std::string_view raw, bool binary)
{
    // libpq ends every value with a zero byte, text ones too.
    if (!binary)
        return std::strtoll(raw.data(), nullptr, 10);
    switch (raw.size()) {
    case 1:
        return raw[0] != 0;
    case 2:
        return static_cast<std::int16_t>(bigEndian(raw.data(), 2));
    case 4:
        return static_cast<std::int32_t>(bigEndian(raw.data(), 4));
    case 8:
        return static_cast<std::int64_t>(bigEndian(raw.data(), 8));
    default:
        return 0;
    }
}

double PgResult::realOf(std::string_view raw, bool binary)
{
    if (!binary)
        return std::strtod(raw.data(), nullptr);
    if (raw.size() == 8) {
        const std::uint64_t bits = bigEndian(raw.data(), 8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    if (raw.size() == 4) {
        const auto bits = static_cast<std::uint32_t>(bigEndian(raw.data(), 4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    return 0;
}

bool PgResult::booleanOf(std::string_view raw, bool binary)
{
    return !raw.empty() && (binary ? raw[0] != 0 : raw[0] == 't');
}

std::string PgResult::bytesOf(std::string_view raw, bool binary)
{
    if (binary)
        return std::string(raw);
    std::string out;
    if (raw.size() >= 2 && raw[0] == '\\' && raw[1] == 'x') {
        const auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        out.resize((raw.size() - 2) / 2);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<char>(nibble(raw[2 + 2 * i]) << 4 | nibble(raw[3 + 2 * i]));
        return out;
    }
    std::size_t n = 0;
    unsigned char *unescaped
        = PQunescapeBytea(reinterpret_cast<const unsigned char *>(raw.data()), &n);
    if (unescaped) {
        out.assign(reinterpret_cast<const char *>(unescaped), n);
        PQfreemem(unescaped);
    }
    return out;
}

std::int64_t PgResult::integer(int row, int col) const
{
    return integerOf(text(row, col), m_binary);
}

double PgResult::real(int row, int col) const
{
    return realOf(text(row, col), m_binary);
}

bool PgResult::boolean(int row, int col) const
{
    return booleanOf(text(row, col), m_binary);
}

std::string PgResult::bytes(int row, int col) const
{
    return bytesOf(text(row, col), m_binary);
}

PgConnection::PgConnection(std::string connection, std::string folder)
    : m_connection(std::move(connection))
    , m_folder(std::move(folder))
{}

PgConnection::~PgConnection()
{
    disconnect();
}

std::string PgConnection::quote(std::string_view name)
{
    std::string q = "\"";
    for (char c : name) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

void PgConnection::connect()
{
    if (!m_conn)
        open();
}

void PgConnection::disconnect()
{
    if (!m_conn)
        return;
    if (m_explicitTransaction)
        endTransaction(false);
    m_snapshot = false;
    // What was sent ends with the connection; its sender sees it no longer awaited.
    m_pending.reset();
    m_transactionLost = false;
    PQfinish(m_conn);
    m_conn = nullptr;
}

PgResult PgConnection::exec(const std::string &sql,
                            const std::vector<PgParam> &params,
                            const std::string &what,
                            bool binary) const
{
    checkNotWaiting(what);
    // What was sent ahead is taken first, and filed while this request is on the server.
    const std::function<void()> file = takePending();
    refuseNul(params, what);
    if (std::optional<PgResult> ended = endLostTransaction(sql, what)) {
        if (file)
            file();
        return std::move(*ended);
    }
    ensureOpen(what);
    const bool transaction = m_explicitTransaction || serverTransaction();
    Deadline deadline;
    const Sent sent = sendCounted(sql, params, binary ? 1 : 0, deadline);
    bool unanswered = false;
    if (file) {
        try {
            file();
        } catch (...) {
            // The answer of this request must not stay unread either.
            if (sent != Sent::Failed)
                PQclear(awaitResult(sent, deadline, unanswered));
            if (transaction && PQstatus(m_conn) != CONNECTION_OK)
                m_transactionLost = !endsTransaction(sql);
            throw;
        }
    }
    pg_result *answer = sent == Sent::Failed ? nullptr : awaitResult(sent, deadline, unanswered);
    // A transaction that lost its connection is over on the server; the program's side
    // learns it from each request until it ends it.
    if (transaction && PQstatus(m_conn) != CONNECTION_OK)
        m_transactionLost = !endsTransaction(sql);
    else if (isRead(sql) && lostInFlight(unanswered))
        return again(answer, sql, params, what, binary);
    return checked(answer, unanswered, what);
}

PgResult PgConnection::request(const std::string &sql,
                               const std::vector<PgParam> &params,
                               const std::string &what,
                               bool binary) const
{
    refuseNul(params, what);
    Deadline deadline;
    const Sent sent = sendCounted(sql, params, binary ? 1 : 0, deadline);
    bool unanswered = false;
    pg_result *answer = sent == Sent::Failed ? nullptr : awaitResult(sent, deadline, unanswered);
    return checked(answer, unanswered, what);
}

std::uint64_t PgConnection::send(const std::string &sql,
                                 const std::vector<PgParam> &params,
                                 const std::string &what,
                                 std::function<std::function<void()>()> take) const
{
    checkNotWaiting(what);
    // What was sent before is taken first, and filed while this request is on the server.
    const std::function<void()> file = takePending();
    refuseNul(params, what);
    ensureOpen(what);
    const bool transaction = m_explicitTransaction || serverTransaction();
    Deadline deadline;
    const Sent sent = sendCounted(sql, params, 1, deadline);
    m_pending
        = Pending{m_roundTrips, what, deadline, sent, std::move(take), sql, params, transaction};
    const std::uint64_t number = m_roundTrips;
    if (file)
        file();
    return number;
}

bool PgConnection::answered(std::uint64_t request) const
{
    if (!awaits(request))
        return false;
    if (m_pending->sent != Sent::Out)
        return true;
    return !PQconsumeInput(m_conn) || !PQisBusy(m_conn);
}

PgResult PgConnection::receive() const
{
    return receiveAnswer(true);
}

PgResult PgConnection::receiveAnswer(bool sendAgain) const
{
    if (!m_pending)
        throw DatabaseError("Keine Anfrage an den Datenbankserver offen", kError);
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    bool unanswered = false;
    pg_result *answer = pending.sent == Sent::Failed
                            ? nullptr
                            : awaitResult(pending.sent, pending.deadline, unanswered);
    if (pending.inTransaction && PQstatus(m_conn) != CONNECTION_OK)
        m_transactionLost = true;
    else if (sendAgain && lostInFlight(unanswered))
        return again(answer, pending.sql, pending.params, pending.what, true);
    return checked(answer, unanswered, pending.what);
}

void PgConnection::dropPending() const
{
    if (!m_pending)
        return;
    try {
        // An answer nobody wants is not asked for again.
        receiveAnswer(false);
    } catch (const std::exception &) {
        // Logged by receive; the next request reports the connection's state itself.
    }
}

std::function<void()> PgConnection::takePending() const
{
    if (!m_pending)
        return {};
    const std::function<std::function<void()>()> take = std::move(m_pending->take);
    m_pending->take = nullptr;
    std::function<void()> file;
    try {
        if (take)
            file = take();
    } catch (...) {
        dropPending();
        throw;
    }
    // Whoever sent it must have taken the answer; a result left unread would block the next
    // request.
    dropPending();
    return file;
}

PgConnection::Sent PgConnection::sendCounted(const std::string &sql,
                                             const std::vector<PgParam> &params,
                                             int resultFormat,
                                             Deadline &deadline) const
{
    ++m_roundTrips;
    if (!isRead(sql))
        ++m_writes;
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_answerLimitMs.load());
    return sendRequest(sql, params, resultFormat, deadline);
}

PgConnection::Sent PgConnection::sendRequest(const std::string &sql,
                                             const std::vector<PgParam> &params,
                                             int resultFormat,
                                             Deadline deadline) const
{
    m_giveUp = false;
    // The connection speaks UTF-8: names in the statement and texts among the values are
    // turned into it here (most are plain ASCII, which both write alike, and go as they are).
    const std::string utf8Sql = isAscii(sql) ? std::string() : Cp1252::toUtf8(sql);
    std::vector<std::string> utf8(params.size());
    std::vector<const char *> values(params.size());
    std::vector<int> lengths(params.size());
    std::vector<int> formats(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!params[i].value)
            continue;
        const std::string *value = &*params[i].value;
        // Bytes go as they are; texts as text (which may hold no NUL: refuseNul).
        formats[i] = params[i].type == "bytea" ? 1 : 0;
        if (!formats[i] && !isAscii(*value)) {
            utf8[i] = Cp1252::toUtf8(*value);
            value = &utf8[i];
        }
        values[i] = value->data();
        lengths[i] = static_cast<int>(value->size());
    }
    if (!PQsendQueryParams(m_conn,
                           utf8Sql.empty() ? sql.c_str() : utf8Sql.c_str(),
                           static_cast<int>(params.size()),
                           nullptr,
                           values.data(),
                           lengths.data(),
                           formats.data(),
                           resultFormat))
        return Sent::Failed;
    // The statement goes out in pieces as the server takes them: a large blob to a server that
    // stopped reading must not block the window either.
    for (int flushed = PQflush(m_conn); flushed == 1; flushed = PQflush(m_conn)) {
        if (!awaitSocket(deadline, POLLIN | POLLOUT))
            return Sent::Late;
        if (!PQconsumeInput(m_conn))
            break;
    }
    return Sent::Out;
}

bool PgConnection::awaitSocket(Deadline deadline, short events) const
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const bool hook = m_waitHook && !m_inWaitHook;
        pollfd socket{PQsocket(m_conn), events, 0};
        const int ready = ::poll(
            &socket, 1, static_cast<int>(hook ? std::min(left, kWaitSlice).count() : left.count()));
        if (ready != 0 && !(ready < 0 && errno == EINTR))
            return true; // ready, or a broken socket libpq reports itself
        if (ready != 0 || !hook)
            continue;
        // The answer is late: the window repaints meanwhile, and the user may give it up.
        m_inWaitHook = true;
        bool goOn = true;
        try {
            goOn = m_waitHook();
        } catch (...) {
            // The request must be ended in order whatever the hook met: it is given up.
            qCWarning(lcPlatform) << "The wait for the database server's answer failed:"
                                  << currentExceptionText();
            goOn = false;
        }
        m_inWaitHook = false;
        if (!goOn && !m_mustFinish) {
            // The caller looks again and sees the request given up.
            m_giveUp = true;
            return true;
        }
    }
}

std::future<void> PgConnection::cancelOnServer() const
{
    auto sent = std::make_shared<std::promise<void>>();
    std::future<void> delivered = sent->get_future();
    PGcancel *cancel = PQgetCancel(m_conn);
    if (!cancel) {
        sent->set_value();
        return delivered;
    }
    // The cancel travels on a connection of its own, which takes long to open when the server
    // is out of reach: a thread of its own sends it, so the window never waits for it longer
    // than the cancel's grace. The answer of the request (an error once the server cancelled
    // it) is waited for as usual.
    std::thread([cancel, sent] {
        char error[256] = "";
        if (!PQcancel(cancel, error, sizeof error))
            qCWarning(lcPlatform) << "Cancelling a request on the database server failed:"
                                  << pgFirstLine(error).c_str();
        PQfreeCancel(cancel);
        sent->set_value();
    }).detach();
    return delivered;
}

void PgConnection::checkNotWaiting(const std::string &what) const
{
    if (m_inWaitHook)
        throw DatabaseError(what + ": der Datenbankserver beantwortet noch eine andere Anfrage",
                            kError);
}

pg_result *PgConnection::awaitResult(Sent sent, Deadline deadline, bool &unanswered) const
{
    bool cancelled = false;
    std::future<void> cancelSent;
    // Waits until a result can be taken without blocking; false when the time is up.
    const auto answered = [&] {
        while (PQisBusy(m_conn)) {
            if (m_giveUp && !cancelled) {
                // Given up by the wait hook: the server stops the request and answers with an
                // error soon, which leaves the connection ready for the next one.
                cancelled = true;
                cancelSent = cancelOnServer();
                deadline = std::min(deadline, std::chrono::steady_clock::now() + kCancelGrace);
            }
            if (!awaitSocket(deadline, POLLIN))
                return false;
            // A connection that broke makes the result an error; libpq marks it bad.
            if (!PQconsumeInput(m_conn))
                return true;
        }
        return true;
    };
    pg_result *kept = nullptr;
    for (;;) {
        // A cancel that reaches the server after the request ended would stop the next one:
        // the next request goes out only once the server has it (an idle server ignores it),
        // else the connection is given up.
        const bool done = sent != Sent::Late && answered();
        const bool cancelPending = done && cancelled && cancelSent.valid()
                                   && cancelSent.wait_until(deadline) != std::future_status::ready;
        if (!done || cancelPending) {
            // Ending the socket makes libpq give up the request and mark the connection bad,
            // so the next request connects anew; the server rolls back what was open.
            unanswered = true;
            if (cancelled)
                qCWarning(lcPlatform) << "The database server did not confirm a cancelled request; "
                                         "the connection is given up";
            else
                qCWarning(lcPlatform) << "The database server did not answer within"
                                      << g_answerLimitMs.load() << "ms; the connection is given up";
            ::shutdown(PQsocket(m_conn), SHUT_RDWR);
            PQconsumeInput(m_conn);
            while (pg_result *r = PQgetResult(m_conn))
                PQclear(r);
            if (kept)
                PQclear(kept);
            return nullptr;
        }
        pg_result *r = PQgetResult(m_conn);
        if (!r)
            return kept;
        // As PQexec: the last result counts, an error before it wins.
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        if (kept)
            PQclear(kept);
        kept = r;
    }
}

PgResult PgConnection::checked(pg_result *answer, bool unanswered, const std::string &what) const
{
    PgResult result(answer);
    if (m_giveUp) {
        // Whatever came, the request was given up: its answer is of no use any more.
        m_giveUp = false;
        qCInfo(lcPlatform) << "Database server:" << Cp1252::toQString(what) << "given up";
        throw DatabaseError(what + ": abgebrochen", kInterrupt);
    }
    const ExecStatusType status = result.get() ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    const char *state = result.get() ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    const std::string detail = result.get() && PQresultErrorMessage(result.get())[0]
                                   ? pgFirstLine(PQresultErrorMessage(result.get()))
                                   : pgFirstLine(PQerrorMessage(m_conn));
    qCWarning(lcPlatform) << "Database server:" << Cp1252::toQString(what)
                          << "failed:" << QString::fromUtf8(detail.c_str()) << "SQLSTATE"
                          << code.c_str();
    if (unanswered)
        throw DatabaseError(what
                                + ": der Datenbankserver antwortet nicht (Zeit\xFC"
                                  "berschreitung)",
                            kCantOpen);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw DatabaseError(what + ": die Verbindung zum Datenbankserver ist abgebrochen",
                            kCantOpen);
    if (code == "57014")
        throw DatabaseError(what + ": der Datenbankserver hat die Abfrage abgebrochen (Zeitlimit)",
                            kInterrupt);
    if (code == "42P01")
        throw DatabaseError(what + ": die Tabelle fehlt auf dem Datenbankserver", kCantOpen);
    // A table that exists is refused before it is made; this is another object of that name
    // (an index, a view), since tables, indexes and views share their names.
    if (code == "42P07")
        throw DatabaseError(what + ": der Name ist auf dem Datenbankserver schon vergeben", kError);
    if (code == "23505")
        throw DatabaseError(what + ": der Schl\xFCssel ist schon vergeben", 19);
    // lock_timeout ended the wait for another program's lock (PgTable names the table).
    if (code == "55P03")
        throw DatabaseError(what + ": die Tabelle ist von einem anderen Programm gesperrt",
                            kPgLocked);
    if (code.rfind("40", 0) == 0)
        throw DatabaseError(what + ": die Daten sind von einem anderen Programm gesperrt", 5);
    throw DatabaseError(what + ": Fehler des Datenbankservers (" + Cp1252::fromUtf8(detail) + ")",
                        kError);
}

std::string PgConnection::findTable(std::string_view tableName) const
{
    PgResult r = exec("SELECT c.relname FROM pg_class c WHERE c.relkind IN ('r', 'p') AND "
                      "c.relnamespace = current_schema()::regnamespace AND lower(c.relname) = "
                      "lower($1::text) ORDER BY c.relname LIMIT 1",
                      {PgParam{DbConnection::bareTableName(tableName), "text"}},
                      "Tabelle '" + std::string(tableName) + "' suchen");
    return r.rows() ? Cp1252::fromUtf8(r.text(0, 0)) : std::string();
}

bool PgConnection::tableExists(std::string_view tableName) const
{
    if (!m_conn)
        return false;
    return !findTable(tableName).empty();
}

void PgConnection::beginTransaction()
{
    if (m_snapshot)
        throw DatabaseError("Transaktion beginnen: die Verbindung liest gerade nur", kError);
    exec("BEGIN", {}, "Transaktion beginnen");
    m_explicitTransaction = true;
}

void PgConnection::commit()
{
    if (!m_explicitTransaction)
        return;
    try {
        exec("COMMIT",
             {},
             "Transaktion abschlie\xDF"
             "en");
    } catch (...) {
        endTransaction(false);
        throw;
    }
    endTransaction(true);
}

void PgConnection::rollback()
{
    if (!m_explicitTransaction)
        return;
    try {
        exec("ROLLBACK",
             {},
             "Transaktion zur\xFC"
             "cksetzen");
    } catch (...) {
        // A lost connection rolls the transaction back on the server by itself.
        endTransaction(false);
        throw;
    }
    endTransaction(false);
}

bool PgConnection::beginSnapshot()
{
    if (m_explicitTransaction || m_snapshot)
        return false;
    try {
        exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, "Lesen beginnen");
    } catch (...) {
        // A begin given up may have reached the server all the same: what it opened is ended,
        // so no transaction stays open while the program idles.
        if (m_conn && PQstatus(m_conn) == CONNECTION_OK
            && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
            try {
                const FlagScope finish(m_mustFinish);
                exec("ROLLBACK", {}, "Lesen beenden");
            } catch (const std::exception &e) {
                qCWarning(lcPlatform) << "Ending a read begun in vain failed:" << exceptionText(e);
            }
        }
        throw;
    }
    m_snapshot = true;
    ++m_snapshotNumber;
    return true;
}

void PgConnection::endSnapshot(bool completed)
{
    if (!m_snapshot)
        return;
    m_snapshot = false;
    // A connection that broke took the transaction with it; the next request connects anew.
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK || m_transactionLost) {
        m_transactionLost = false;
        return;
    }
    // Read-only: both end it alike; a rollback also ends one that a failed read aborted. The
    // wait hook only repaints meanwhile: the end is never given up.
    const FlagScope finish(m_mustFinish);
    exec(completed ? "COMMIT" : "ROLLBACK", {}, "Lesen beenden");
}

void PgConnection::whenTransactionEnds(std::function<void(bool committed)> done)
{
    if (m_explicitTransaction)
        m_transactionEnd.push_back(std::move(done));
    else
        done(true);
}

void PgConnection::endTransaction(bool committed)
{
    m_explicitTransaction = false;
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(m_transactionEnd);
    for (const auto &done : waiting)
        done(committed);
}

std::unique_ptr<TableEngine> PgConnection::createTableEngine(DbTable &owner)
{
    return std::make_unique<PgTable>(owner, this);
}

} // namespace platform
