// PgConnection's life: the settings it connects with, the session it starts, finding a
// connection the server closed before the next request goes out, and what a request lost with
// its connection leaves behind.

#include "platform/Logging.h"
#include "platform/tables/PgConnection.h"
#include "platform/tables/ServerConnectionText.h"
#include "platform/text/Cp1252.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kCantOpen = 14;

// The program's own connection settings: a server that does not answer ends the attempt
// instead of hanging the start, and a connection dropped without a word (a network gone, a
// machine off) is found within about a minute and a half of quiet. Each applies only where
// the URI, the service it names and the PG* environment leave the setting open.
struct Default
{
    const char *keyword;
    const char *environment;
    const char *value;
};
constexpr Default kDefaults[] = {
    {"connect_timeout", "PGCONNECT_TIMEOUT", "10"},
    {"keepalives", nullptr, "1"},
    {"keepalives_idle", nullptr, "60"},
    {"keepalives_interval", nullptr, "10"},
    {"keepalives_count", nullptr, "3"},
};

bool fileExists(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

std::string homeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    const passwd *pw = ::getpwuid(::geteuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// The settings of one service in a service file as libpq reads it (lines "key=value" under
// "[name]", "#" comments); false when the file has no such service.
bool readService(const std::string &file,
                 const std::string &service,
                 std::map<std::string, std::string> &settings)
{
    std::ifstream in(file);
    std::string line;
    bool inGroup = false;
    bool found = false;
    // A service file is a few lines; one that is no such file stops here.
    for (int lines = 0; lines < 10000 && std::getline(in, line); ++lines) {
        const auto first = line.find_first_not_of(" \t");
        const auto last = line.find_last_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::string text = line.substr(first, last - first + 1);
        if (text[0] == '[') {
            inGroup = text == "[" + service + "]";
            found = found || inGroup;
            continue;
        }
        const auto eq = text.find('=');
        if (inGroup && eq != std::string::npos)
            settings.emplace(text.substr(0, eq), text.substr(eq + 1));
    }
    return found;
}

// The settings the service gives, from the files libpq reads for it: the user's file
// (PGSERVICEFILE, else ~/.pg_service.conf) before the system's (PGSYSCONFDIR, else the
// folder the system's libpq was built with).
std::map<std::string, std::string> serviceSettings(const std::string &service)
{
    std::map<std::string, std::string> settings;
    if (service.empty())
        return settings;
    const char *userFile = std::getenv("PGSERVICEFILE");
    const std::string user = userFile ? userFile : homeFolder() + "/.pg_service.conf";
    if (fileExists(user) && readService(user, service, settings))
        return settings;
    const char *folder = std::getenv("PGSYSCONFDIR");
    readService(std::string(folder ? folder : "/etc/postgresql-common") + "/pg_service.conf",
                service,
                settings);
    return settings;
}

// The keywords and values to connect with: the program's defaults that nothing else sets
// before the URI (so that what the URI names wins), then what the program relies on.
std::vector<std::pair<std::string, std::string>> connectParams(const std::string &uri)
{
    std::map<std::string, std::string> given;
    char *error = nullptr;
    if (PQconninfoOption *options = PQconninfoParse(uri.c_str(), &error)) {
        for (PQconninfoOption *o = options; o->keyword; ++o)
            if (o->val && *o->val)
                given.emplace(o->keyword, o->val);
        PQconninfoFree(options);
    }
    // An invalid URI is reported by the connection itself.
    PQfreemem(error);
    std::string service = given.count("service") ? given["service"] : "";
    if (service.empty() && std::getenv("PGSERVICE"))
        service = std::getenv("PGSERVICE");
    given.merge(serviceSettings(service));
    std::vector<std::pair<std::string, std::string>> params;
    for (const Default &d : kDefaults) {
        const char *environment = d.environment ? std::getenv(d.environment) : nullptr;
        if (!given.count(d.keyword) && !(environment && *environment))
            params.emplace_back(d.keyword, d.value);
    }
    params.emplace_back("dbname", uri);
    // Texts are read as UTF-8 and turned into Windows-1252 here: a server that had to convert
    // them itself would refuse every character Windows-1252 lacks.
    params.emplace_back("client_encoding", "UTF8");
    params.emplace_back("fallback_application_name", "paketlisten");
    return params;
}

} // namespace

void PgConnection::open()
{
    const auto params = connectParams(m_connection);
    std::vector<const char *> keys;
    std::vector<const char *> values;
    for (const auto &[key, value] : params) {
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const std::string detail = conn ? pgFirstLine(PQerrorMessage(conn)) : "out of memory";
        if (conn)
            PQfinish(conn);
        // libpq's words name the server and user, never the password.
        qCWarning(lcPlatform) << "Connecting to the database server for"
                              << Cp1252::toQString(m_folder) << "failed:" << detail.c_str();
        throw DatabaseError(pgConnectFailure(detail) + " ("
                                + connectionWithoutPassword(m_connection) + ")",
                            kCantOpen);
    }
    ++m_roundTrips;
    m_conn = conn;
    try {
        startSession();
    } catch (...) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

void PgConnection::startSession() const
{
    // Requests wait for the server within a limit of their own (see awaitResult).
    PQsetnonblocking(m_conn, 1);
    PQsetNoticeReceiver(m_conn, &PgConnection::noticeReceived, const_cast<PgConnection *>(this));
    m_serverClosing = false;
    m_lockTimeoutOwn = false;
    applyLockTimeout();
}

void PgConnection::applyLockTimeout() const
{
    // Another program's lock is waited for as long as a lock on the table files, unless the
    // server's own setting (postgresql.conf, the role, the URI's options) bounds it already.
    PgResult r = request("SELECT set_config('lock_timeout', $1, false) WHERE $2::boolean OR "
                         "current_setting('lock_timeout') = '0'",
                         {PgParam{std::to_string(std::max(1, m_lockTimeoutMs)), "text"},
                          PgParam{m_lockTimeoutOwn ? "true" : "false", "text"}},
                         "Verbindung zum Datenbankserver einrichten",
                         false);
    m_lockTimeoutOwn = r.rows() > 0;
}

void PgConnection::setLockTimeout(int milliseconds)
{
    m_lockTimeoutMs = milliseconds;
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK && !m_pending && !serverTransaction())
        applyLockTimeout();
}

void PgConnection::noticeReceived(void *self, const pg_result *notice)
{
    const char *severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
    const char *state = PQresultErrorField(notice, PG_DIAG_SQLSTATE);
    const QString text = QString::fromUtf8(pgFirstLine(PQresultErrorMessage(notice)).c_str());
    // The server's last words before it ends the session (restart, idle time limit,
    // administrator): the connection is gone, whether or not its end has arrived yet.
    if (severity && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0)) {
        static_cast<PgConnection *>(self)->m_serverClosing = true;
        qCWarning(lcPlatform) << "The database server ends the connection:" << text << "SQLSTATE"
                              << (state ? state : "");
        return;
    }
    qCDebug(lcPlatform) << "Database server notice:" << text;
}

bool PgConnection::serverTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool PgConnection::closedByServer() const
{
    if (PQstatus(m_conn) != CONNECTION_OK)
        return true;
    // Nothing is expected while the connection idles: whatever came is the server's notice
    // that it ends the session, or the end of the stream.
    pollfd socket{PQsocket(m_conn), POLLIN, 0};
    if (::poll(&socket, 1, 0) > 0) {
        if (!PQconsumeInput(m_conn))
            return true;
        PQisBusy(m_conn); // hands the notices to noticeReceived
    }
    if (m_serverClosing && PQstatus(m_conn) == CONNECTION_OK) {
        // Its end may still be on the way: libpq is told now, so that the connection counts
        // as closed (and its transaction as gone) from here on.
        ::shutdown(PQsocket(m_conn), SHUT_RDWR);
        PQconsumeInput(m_conn);
    }
    return PQstatus(m_conn) != CONNECTION_OK;
}

bool PgConnection::reopen() const
{
    m_pending.reset();
    m_serverClosing = false;
    PQreset(m_conn);
    ++m_roundTrips;
    if (PQstatus(m_conn) != CONNECTION_OK) {
        qCWarning(lcPlatform) << "Reconnecting to the database server failed:"
                              << pgFirstLine(PQerrorMessage(m_conn)).c_str();
        return false;
    }
    startSession();
    return true;
}

void PgConnection::ensureOpen(const std::string &what) const
{
    if (!m_conn)
        throw DatabaseError("Keine Verbindung zum Datenbankserver", kCantOpen);
    if (m_transactionLost)
        raiseLost(what);
    // Asked before the closed connection forgets it.
    const bool transaction = m_explicitTransaction || serverTransaction();
    if (!closedByServer())
        return;
    if (transaction) {
        m_transactionLost = true;
        raiseLost(what);
    }
    // Closed while the program idled (a restart of the server, its idle time limit): nothing
    // was sent on it, so the request goes on a new connection.
    qCInfo(lcPlatform) << "The database server closed the connection; connecting again";
    if (!reopen())
        raiseNotReopened(what);
}

void PgConnection::raiseNotReopened(const std::string &what) const
{
    throw DatabaseError(what + ": die Verbindung zum Datenbankserver ist abgebrochen ("
                            + pgConnectFailure(pgFirstLine(PQerrorMessage(m_conn))) + ")",
                        kCantOpen);
}

std::string PgConnection::setting(const char *keyword) const
{
    std::string value;
    if (!m_conn)
        return value;
    PQconninfoOption *options = PQconninfo(m_conn);
    for (PQconninfoOption *o = options; o && o->keyword; ++o)
        if (std::strcmp(o->keyword, keyword) == 0 && o->val)
            value = o->val;
    PQconninfoFree(options);
    return value;
}

bool PgConnection::isRead(const std::string &sql)
{
    // Statements that change nothing: what was read ahead before them still holds.
    for (const std::string_view verb : {"SELECT", "FETCH", "DECLARE", "CLOSE"})
        if (sql.compare(0, verb.size(), verb) == 0)
            return true;
    return false;
}

bool PgConnection::lostInFlight(bool unanswered) const
{
    return !unanswered && PQstatus(m_conn) != CONNECTION_OK;
}

void PgConnection::raiseLost(const std::string &what) const
{
    throw DatabaseError(what + ": die Verbindung zum Datenbankserver ist abgebrochen", kCantOpen);
}

bool PgConnection::endsTransaction(const std::string &sql)
{
    // A rollback to a savepoint keeps the transaction.
    if (sql.compare(0, 11, "ROLLBACK TO") == 0)
        return false;
    for (const char *word : {"ROLLBACK", "ABORT", "COMMIT", "END"})
        if (sql.compare(0, std::strlen(word), word) == 0)
            return true;
    return false;
}

std::optional<PgResult> PgConnection::endLostTransaction(const std::string &sql,
                                                         const std::string &what) const
{
    if (!endsTransaction(sql) || !m_conn)
        return std::nullopt;
    if (!m_transactionLost && (m_explicitTransaction || serverTransaction()) && closedByServer())
        m_transactionLost = true;
    if (!m_transactionLost)
        return std::nullopt;
    m_transactionLost = false;
    // The server rolled the transaction back when the connection ended; what it wrote is gone.
    if (sql.compare(0, 8, "ROLLBACK") == 0 || sql.compare(0, 5, "ABORT") == 0)
        return PgResult();
    raiseLost(what);
}

PgResult PgConnection::again(pg_result *lost,
                             const std::string &sql,
                             const std::vector<PgParam> &params,
                             const std::string &what,
                             bool binary) const
{
    // A read outside a transaction changed nothing and holds nothing: it is asked once more on
    // a new connection (the server ended the old one while the read was on its way).
    qCWarning(lcPlatform) << "The connection to the database server was lost during"
                          << Cp1252::toQString(what) << "- reading again on a new connection:"
                          << QString::fromUtf8(pgFirstLine(PQerrorMessage(m_conn)).c_str());
    PQclear(lost);
    if (!reopen())
        raiseNotReopened(what);
    return request(sql, params, what, binary);
}

} // namespace platform
