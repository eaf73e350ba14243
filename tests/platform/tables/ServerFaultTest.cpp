// The table layer on the database server when the server fails it: each fault ends the
// request with a German message (the server's words in the log), nothing hangs, and the next
// request after a lost connection connects again; a connection the server closed while the
// program idled is opened again before the next request.
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/PgConnection.h"
#include "support/DatabaseFailure.h"
#include "support/EnvScope.h"
#include "support/SuiteTable.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

using platform::DbConnection;
using platform::DbTable;
using platform::ServerType;
using testsupport::databaseFailure;
using testsupport::SuiteTable;

// A session of another program on the test's server (as psql would hold it).
class OtherSession final
{
public:
    explicit OtherSession(const testsupport::PrivatePostgres &server)
        : m_conn(PQconnectdb(("host=" + server.folder().string()
                              + " user=tarvo dbname=firma "
                                "application_name=andere")
                                 .c_str()))
    {}
    ~OtherSession() { PQfinish(m_conn); }
    OtherSession(const OtherSession &) = delete;
    OtherSession &operator=(const OtherSession &) = delete;
    bool exec(const std::string &sql)
    {
        PGresult *r = PQexec(m_conn, sql.c_str());
        const bool ok
            = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    }

private:
    PGconn *m_conn;
};

// 600 orders: more than two windows of a walk.
void writeOrders(const std::string &folder)
{
    SuiteTable orders("Auftraege");
    orders.autoInc("ID").integer("ID_ORDER").index("ID_ORDER", "ID_ORDER");
    for (int i = 0; i < 600; ++i)
        orders.row({{"ID_ORDER", 1000 + i}});
    orders.create(folder);
}

class ServerFault : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string why = testsupport::useEngine(testsupport::Engine::Server, dir.path());
        ASSERT_TRUE(why.empty()) << why;
        server = testsupport::sharedPostgres();
        writeOrders(dir.path());
    }

    testsupport::PrivatePostgres *server = nullptr;
    testsupport::TempDir dir;
};

struct ConnectCase
{
    const char *name;
    std::string (*connection)(const testsupport::PrivatePostgres &server);
    const char *password;
    const char *message;
};

const ConnectCase kConnectCases[] = {
    {"no server at that place",
     [](const testsupport::PrivatePostgres &) {
         return std::string("postgresql://tarvo@/firma?host=/nonexistent-socket-folder");
     },
     "",
     "Der Datenbankserver ist nicht erreichbar"},
    {"wrong password",
     [](const testsupport::PrivatePostgres &s) { return s.uri("firma", "kennwort"); },
     "xq7-verkehrt",
     "Anmeldung am Datenbankserver fehlgeschlagen: Benutzer oder Kennwort ist falsch"},
    {"no password at all",
     [](const testsupport::PrivatePostgres &s) { return s.uri("firma", "kennwort"); },
     "",
     "Anmeldung am Datenbankserver fehlgeschlagen"},
    {"missing database",
     [](const testsupport::PrivatePostgres &s) { return s.uri("fehlt"); },
     "",
     "Die Datenbank gibt es auf dem Datenbankserver nicht"},
    {"missing user",
     [](const testsupport::PrivatePostgres &s) { return s.uri("firma", "niemand"); },
     "",
     "Den Benutzer gibt es auf dem Datenbankserver nicht"},
};

TEST_F(ServerFault, ConnectingFailsWithTheReasonInGermanAndWithoutThePassword)
{
    for (const ConnectCase &c : kConnectCases) {
        SCOPED_TRACE(c.name);
        testsupport::EnvScope password("PGPASSWORD", c.password);
        if (!*c.password)
            ::unsetenv("PGPASSWORD");
        DbConnection conn(dir.path(), ServerType::Remote);
        conn.setServerConnection(c.connection(*server));
        const std::string message = databaseFailure([&] { conn.connect(); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        if (*c.password) {
            EXPECT_EQ(message.find(c.password), std::string::npos) << message;
        }
        EXPECT_FALSE(conn.connected());
    }
    // The right password gets in.
    testsupport::EnvScope password("PGPASSWORD", "geheim");
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.setServerConnection(server->uri("firma", "kennwort"));
    EXPECT_EQ(databaseFailure([&] { conn.connect(); }), "");
}

// The program's own connection settings (a connection time limit, keepalives) apply only
// where the URI, the service it names or the PG* environment leave a setting open.
TEST_F(ServerFault, SettingsOfTheUriItsServiceAndTheEnvironmentWinOverTheProgramsDefaults)
{
    testsupport::TempDir services;
    const std::string serviceFile = services.file("pg_service.conf");
    std::ofstream(serviceFile) << "# the office's services\n[kontor]\nhost="
                               << server->folder().string()
                               << "\ndbname=firma\nuser=tarvo\nconnect_timeout=4\n";
    testsupport::EnvScope file("PGSERVICEFILE", serviceFile);
    struct SettingsCase
    {
        const char *name;
        std::string uri;
        const char *environment; // PGCONNECT_TIMEOUT, empty: unset
        const char *connectTimeout;
        const char *keepalivesIdle;
        const char *sslmode;
    };
    const SettingsCase cases[] = {
        {"the program's defaults", server->uri(), "", "10", "60", "prefer"},
        {"the URI's",
         server->uri() + "&connect_timeout=3&keepalives_idle=7&sslmode=disable",
         "",
         "3",
         "7",
         "disable"},
        {"the service's", "postgresql:///?service=kontor", "", "4", "60", "prefer"},
        {"the environment's", server->uri(), "5", "5", "60", "prefer"},
    };
    for (const SettingsCase &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::EnvScope environment("PGCONNECT_TIMEOUT", c.environment);
        if (!*c.environment)
            ::unsetenv("PGCONNECT_TIMEOUT");
        DbConnection conn(dir.path(), ServerType::Remote);
        conn.setServerConnection(c.uri);
        ASSERT_EQ(databaseFailure([&] { conn.connect(); }), "");
        const auto &pg = dynamic_cast<const platform::PgConnection &>(conn.engine());
        EXPECT_EQ(pg.setting("connect_timeout"), c.connectTimeout);
        EXPECT_EQ(pg.setting("keepalives_idle"), c.keepalivesIdle);
        EXPECT_EQ(pg.setting("sslmode"), c.sslmode);
        EXPECT_EQ(pg.setting("client_encoding"), "UTF8");
        EXPECT_TRUE(conn.tableExists("Auftraege"));
    }
}

TEST_F(ServerFault, AMissingTableIsReportedAsMissingOnTheServer)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    EXPECT_FALSE(conn.tableExists("Fehlt"));
    DbTable t(&conn, "Fehlt");
    const std::string message = databaseFailure([&] { t.open(); });
    EXPECT_NE(message.find("'Fehlt' fehlt auf dem Datenbankserver"), std::string::npos) << message;
    EXPECT_FALSE(t.active());
}

// Another session holds the table locked: the read waits until the server's time limit
// cancels it, and the next read after the lock is gone works.
TEST_F(ServerFault, AReadTheServerCancelsEndsWithTheTimeLimit)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.setServerConnection(server->uri() + "&options=-c%20statement_timeout%3D1000");
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.open();
    {
        DbConnection locker(dir.path(), ServerType::Remote);
        locker.connect();
        platform::DbTransaction hold(locker);
        DbTable lockedBy(&locker, "Auftraege");
        lockedBy.open();
        lockedBy.first();
        lockedBy.edit();
        lockedBy.fieldByName("ID_ORDER").setAsInteger(1);
        lockedBy.post(); // the row stays locked until the transaction ends
        t.first();
        t.edit();
        t.fieldByName("ID_ORDER").setAsInteger(2);
        const std::string message = databaseFailure([&] { t.post(); });
        EXPECT_NE(message.find("Zeitlimit"), std::string::npos) << message;
        t.cancel();
    }
    // The locker rolled back: the record is as it was, and the connection still serves.
    t.first();
    EXPECT_EQ(t.fieldByName("ID_ORDER").asInteger(), 1000);
    EXPECT_EQ(t.recordCount(), 600);
}

// The connection's server process ends (the server restarts, an administrator ends it).
bool endConnections(const testsupport::PrivatePostgres &server)
{
    return server.sql("postgres",
                      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                      "WHERE application_name = 'paketlisten'");
}

// How a walk's reads are bound together.
enum class Bound { None, Transaction, Snapshot };

// The server ends the connection in the middle of a walk. Outside a transaction the walk goes
// on over a new connection (its windows are read by key, as on the files). Inside one (an
// explicit transaction, or a search's snapshot begun by a statement of its own) what the walk
// read belongs to the transaction: the walk stops with a message, the rows read stay, every
// request fails until the transaction ends, and the next read after it connects again.
TEST_F(ServerFault, AConnectionLostInAWalkGoesOnOutsideATransactionAndStopsItInside)
{
    const std::pair<Bound, const char *> cases[] = {
        {Bound::None, "outside a transaction"},
        {Bound::Transaction, "in a transaction"},
        {Bound::Snapshot, "in a snapshot"},
    };
    for (const auto &[bound, name] : cases) {
        SCOPED_TRACE(name);
        DbConnection conn(dir.path(), ServerType::Remote);
        conn.connect();
        auto &pg = dynamic_cast<platform::PgConnection &>(conn.engine());
        DbTable t(&conn, "Auftraege");
        t.setIndexName("ID_ORDER");
        t.open();
        std::optional<platform::DbTransaction> transaction;
        if (bound == Bound::Transaction)
            transaction.emplace(conn);
        if (bound == Bound::Snapshot)
            pg.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, "Suche beginnen");
        int read = 0;
        const std::string message = databaseFailure([&] {
            for (t.first(); !t.eof(); t.next()) {
                if (++read == 100) {
                    ASSERT_TRUE(endConnections(*server));
                }
            }
        });
        if (bound == Bound::None) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(read, 600);
            continue;
        }
        EXPECT_EQ(read, 256) << "the walk stops at the end of its first window";
        EXPECT_NE(message.find("Verbindung zum Datenbankserver ist abgebrochen"), std::string::npos)
            << message;
        EXPECT_EQ(t.fieldByName("ID_ORDER").asInteger(), 1255) << "the last row read stays";
        const std::string again = databaseFailure([&] { t.recordCount(); });
        EXPECT_NE(again.find("Verbindung zum Datenbankserver ist abgebrochen"), std::string::npos)
            << "no silent read outside the transaction: " << again;
        // The program rolls back: the server did already.
        if (bound == Bound::Transaction)
            transaction.reset();
        else
            EXPECT_EQ(databaseFailure([&] { pg.exec("ROLLBACK", {}, "Suche beenden"); }), "");
        EXPECT_EQ(t.recordCount(), 600);
    }
}

// What makes the server close a connection while the program idles.
struct IdleEndCase
{
    const char *name;
    const char *options; // the URI's own settings
    void (*end)(testsupport::PrivatePostgres &server);
};

const IdleEndCase kIdleEnds[] = {
    {"administrator ends it",
     "",
     [](testsupport::PrivatePostgres &s) { ASSERT_TRUE(endConnections(s)); }},
    {"server restarted",
     "",
     [](testsupport::PrivatePostgres &s) {
         s.stopServer();
         ASSERT_EQ(s.restartServer(), "");
     }},
    {"server's idle time limit", "&options=-c%20idle_session_timeout%3D300", nullptr},
};

// Waits until the server no longer serves the program's connection (its last words were sent
// before it went).
bool connectionGone(const testsupport::PrivatePostgres &server)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!server.backends("paketlisten").empty()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A connection the server closed while the program idled is opened again before the next
// request: the read after it finds its rows, and a post (never sent on the closed connection)
// is stored once.
TEST_F(ServerFault, AConnectionTheServerClosedWhileIdleIsOpenedAgainForTheNextRequest)
{
    for (const IdleEndCase &c : kIdleEnds) {
        SCOPED_TRACE(c.name);
        DbConnection conn(dir.path(), ServerType::Remote);
        conn.setServerConnection(server->uri() + c.options);
        conn.connect();
        DbTable t(&conn, "Auftraege");
        t.setIndexName("ID_ORDER");
        t.open();
        const int records = t.recordCount();
        if (c.end)
            c.end(*server);
        ASSERT_TRUE(connectionGone(*server));
        EXPECT_EQ(databaseFailure([&] { EXPECT_EQ(t.recordCount(), records); }), "");
        if (c.end)
            c.end(*server);
        ASSERT_TRUE(connectionGone(*server));
        EXPECT_EQ(databaseFailure([&] {
                      t.append();
                      t.fieldByName("ID_ORDER").setAsInteger(9000);
                      t.post();
                  }),
                  "");
        EXPECT_EQ(t.recordCount(), records + 1);
        ASSERT_TRUE(t.locate("ID_ORDER", "9000"));
        t.deleteRecord();
    }
}

// The server ends the connection while a request waits on it (here for another program's
// lock): a read is sent again on a new connection and finds its rows once the lock is gone;
// a write is reported and never sent again, since it may have been applied.
TEST_F(ServerFault, ARequestLostOnItsWayIsReadAgainButAWriteIsReported)
{
    struct LostCase
    {
        const char *name;
        void (*before)(DbTable &t); // before the other program takes its lock
        void (*request)(DbTable &t);
        bool write;
    };
    const LostCase cases[] = {
        {"read", [](DbTable &) {}, [](DbTable &t) { t.first(); }, false},
        {"write",
         [](DbTable &t) {
             t.first();
             t.edit();
             t.fieldByName("ID_ORDER").setAsInteger(2);
         },
         [](DbTable &t) { t.post(); },
         true},
    };
    for (const LostCase &c : cases) {
        SCOPED_TRACE(c.name);
        DbConnection conn(dir.path(), ServerType::Remote);
        conn.connect();
        DbTable t(&conn, "Auftraege");
        t.open();
        c.before(t);
        OtherSession holder(*server);
        ASSERT_TRUE(holder.exec("BEGIN"));
        ASSERT_TRUE(holder.exec("LOCK TABLE \"Auftraege\" IN ACCESS EXCLUSIVE MODE"));
        // Once the request waits for the lock, its connection ends, then the lock goes.
        std::thread ender([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!server->sql("postgres",
                                "SELECT 1/count(*) FROM pg_stat_activity WHERE application_name "
                                "= 'paketlisten' AND wait_event_type = 'Lock'")
                   && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            endConnections(*server);
            holder.exec("ROLLBACK");
        });
        const std::string message = databaseFailure([&] { c.request(t); });
        ender.join();
        if (c.write) {
            EXPECT_NE(message.find("Verbindung zum Datenbankserver ist abgebrochen"),
                      std::string::npos)
                << message;
            t.cancel();
        } else {
            EXPECT_EQ(message, "");
        }
        t.first();
        EXPECT_EQ(t.fieldByName("ID_ORDER").asInteger(), 1000);
    }
}

// Another program holds a lock: the request waits the connection's lock time limit (here
// short), then says in German which table is locked, not that the server does not answer;
// once the lock is gone the same request works.
TEST_F(ServerFault, ALockHeldElsewhereEndsTheWaitWithTheLockedTable)
{
    struct LockCase
    {
        const char *name;
        const char *lock; // what the other program holds in its transaction
        void (*request)(DbTable &t);
    };
    const LockCase cases[] = {
        {"the table locked for a change of its definition",
         "LOCK TABLE \"Auftraege\" IN ACCESS EXCLUSIVE MODE",
         [](DbTable &t) { t.first(); }},
        {"the record changed and not yet committed",
         "UPDATE \"Auftraege\" SET \"ID_ORDER\" = 1 WHERE \"ID\" = 1",
         [](DbTable &t) {
             t.first();
             t.edit();
             t.fieldByName("ID_ORDER").setAsInteger(2);
             t.post();
         }},
    };
    // A server that waits without a lock time limit ends at the answer limit instead.
    platform::setServerAnswerLimitForTests(std::chrono::seconds(5));
    for (const LockCase &c : cases) {
        SCOPED_TRACE(c.name);
        DbConnection conn(dir.path(), ServerType::Remote);
        conn.setBusyTimeout(300);
        conn.connect();
        DbTable t(&conn, "Auftraege");
        t.open();
        std::string message;
        {
            OtherSession holder(*server);
            ASSERT_TRUE(holder.exec("BEGIN"));
            ASSERT_TRUE(holder.exec(c.lock));
            message = databaseFailure([&] { c.request(t); });
            if (t.state() != platform::DataSetState::Browse)
                t.cancel();
        }
        EXPECT_NE(message.find("Tabelle 'Auftraege' ist von einem anderen Programm gesperrt"),
                  std::string::npos)
            << message;
        EXPECT_EQ(databaseFailure([&] { c.request(t); }), "");
    }
    platform::setServerAnswerLimitForTests(std::chrono::seconds(30));
}

// The server stops answering in the middle of a walk without a word (its process for this
// connection held, as a machine that stopped): the read ends at the program's answer limit
// with a message, and once the server answers again the next read connects anew.
TEST_F(ServerFault, AServerThatStopsAnsweringEndsTheReadAtTheAnswerLimit)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.setIndexName("ID_ORDER");
    t.open();
    platform::setServerAnswerLimitForTests(std::chrono::seconds(2));
    const std::vector<pid_t> held = server->backends("paketlisten");
    ASSERT_FALSE(held.empty());
    for (const pid_t pid : held)
        ::kill(pid, SIGSTOP);
    int read = 0;
    const std::string message = databaseFailure([&] {
        for (t.first(); !t.eof(); t.next())
            ++read;
    });
    for (const pid_t pid : held)
        ::kill(pid, SIGCONT);
    platform::setServerAnswerLimitForTests(std::chrono::seconds(30));
    EXPECT_NE(message.find("der Datenbankserver antwortet nicht"), std::string::npos) << message;
    EXPECT_LT(read, 600);
    t.close();
    t.open();
    EXPECT_EQ(t.recordCount(), 600);
}

// The connection is lost while a look-ahead sent ahead waits for its answer. Outside a
// transaction the read is sent again on a new connection and nobody notices; inside one the
// next request reports it in German, nothing hangs, and after the transaction the look-ahead
// is read as usual.
TEST_F(ServerFault, AConnectionLostBeforeAnAnswerSentAheadIsTakenIsReadAgainOrReported)
{
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "outside a transaction");
        DbConnection conn(dir.path(), ServerType::Remote);
        conn.connect();
        DbTable ahead(&conn, "Auftraege");
        DbTable other(&conn, "Auftraege");
        for (DbTable *t : {&ahead, &other}) {
            t->setIndexName("ID_ORDER");
            t->open();
        }
        std::optional<platform::DbTransaction> transaction;
        if (inTransaction)
            transaction.emplace(conn);
        ahead.expectKeysSoon(ahead.fieldByName("ID_ORDER").index(),
                             {platform::FieldValue(std::int64_t(1005))});
        ASSERT_TRUE(endConnections(*server));
        const std::string message = databaseFailure([&] { EXPECT_EQ(other.recordCount(), 600); });
        if (inTransaction) {
            EXPECT_NE(message.find("Verbindung zum Datenbankserver ist abgebrochen"),
                      std::string::npos)
                << message;
            transaction.reset();
        } else {
            EXPECT_EQ(message, "");
        }
        EXPECT_EQ(other.recordCount(), 600);
        ASSERT_TRUE(ahead.seek("1005"));
        EXPECT_EQ(ahead.fieldByName("ID").asInteger(), 6);
    }
}

// Requests to the server are what a remote office waits for: a walk costs one per window, a
// count one, and a post one for the write and one for the rows it shows.
TEST_F(ServerFault, AWalkCostsOneRequestPerWindow)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.setIndexName("ID_ORDER");
    t.open();
    std::uint64_t before = conn.roundTrips();
    int rows = 0;
    for (t.first(); !t.eof(); t.next())
        ++rows;
    EXPECT_EQ(rows, 600);
    // 256 + 256 + 88 rows, and the read that finds no more.
    EXPECT_EQ(conn.roundTrips() - before, 4u);

    before = conn.roundTrips();
    t.setWalkWindow(1024);
    for (t.first(); !t.eof(); t.next())
        ++rows;
    // One window, and the read that finds no more (another program may have added some).
    EXPECT_EQ(conn.roundTrips() - before, 2u);

    before = conn.roundTrips();
    EXPECT_EQ(t.recordCount(), 600);
    EXPECT_EQ(conn.roundTrips() - before, 1u);

    before = conn.roundTrips();
    t.append();
    t.fieldByName("ID_ORDER").setAsInteger(5000);
    t.post();
    EXPECT_EQ(conn.roundTrips() - before, 2u);
}

} // namespace
