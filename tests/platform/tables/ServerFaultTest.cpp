// The table layer on the database server when the server fails it: each fault ends the
// request with a German message (the server's words in the log), nothing hangs, and the next
// request after a lost connection connects again.
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/PgConnection.h"
#include "support/EnvScope.h"
#include "support/SuiteTable.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

namespace {

using platform::DatabaseError;
using platform::DbConnection;
using platform::DbTable;
using platform::ServerType;
using testsupport::SuiteTable;

// The message a request gives, empty when it succeeds.
std::string failure(const std::function<void()> &request)
{
    try {
        request();
    } catch (const DatabaseError &e) {
        return e.what();
    }
    return {};
}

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
        const std::string message = failure([&] { conn.connect(); });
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
    EXPECT_EQ(failure([&] { conn.connect(); }), "");
}

TEST_F(ServerFault, AMissingTableIsReportedAsMissingOnTheServer)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    EXPECT_FALSE(conn.tableExists("Fehlt"));
    DbTable t(&conn, "Fehlt");
    const std::string message = failure([&] { t.open(); });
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
        const std::string message = failure([&] { t.post(); });
        EXPECT_NE(message.find("Zeitlimit"), std::string::npos) << message;
        t.cancel();
    }
    // The locker rolled back: the record is as it was, and the connection still serves.
    t.first();
    EXPECT_EQ(t.fieldByName("ID_ORDER").asInteger(), 1000);
    EXPECT_EQ(t.recordCount(), 600);
}

// The server ends the connection in the middle of a walk: the read stops with a message, the
// rows read stay, nothing hangs, and the next read connects again.
TEST_F(ServerFault, AConnectionLostInAWalkStopsItAndTheNextReadConnectsAgain)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.setIndexName("ID_ORDER");
    t.open();
    int read = 0;
    std::string message;
    try {
        for (t.first(); !t.eof(); t.next()) {
            if (++read == 100) {
                ASSERT_TRUE(server->sql("postgres",
                                        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                        "WHERE application_name = 'paketlisten'"));
            }
        }
    } catch (const DatabaseError &e) {
        message = e.what();
    }
    EXPECT_EQ(read, 256) << "the walk stops at the end of its first window";
    EXPECT_NE(message.find("Verbindung zum Datenbankserver ist abgebrochen"), std::string::npos)
        << message;
    EXPECT_EQ(t.fieldByName("ID_ORDER").asInteger(), 1255) << "the last row read stays";
    t.close();
    t.open();
    EXPECT_EQ(t.recordCount(), 600);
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
    const std::string message = failure([&] {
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

// The connection is lost while a look-ahead sent ahead waits for its answer: the next request
// reports it in German, nothing hangs, and the one after connects again.
TEST_F(ServerFault, AConnectionLostBeforeAnAnswerSentAheadIsTakenIsReportedOnce)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable ahead(&conn, "Auftraege");
    DbTable other(&conn, "Auftraege");
    for (DbTable *t : {&ahead, &other}) {
        t->setIndexName("ID_ORDER");
        t->open();
    }
    ahead.expectKeysSoon(ahead.fieldByName("ID_ORDER").index(),
                         {platform::FieldValue(std::int64_t(1005))});
    ASSERT_TRUE(server->sql("postgres",
                            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                            "WHERE application_name = 'paketlisten'"));
    const std::string message = failure([&] { other.recordCount(); });
    EXPECT_NE(message.find("Verbindung zum Datenbankserver ist abgebrochen"), std::string::npos)
        << message;
    EXPECT_EQ(other.recordCount(), 600);
    ASSERT_TRUE(ahead.seek("1005"));
    EXPECT_EQ(ahead.fieldByName("ID").asInteger(), 6);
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
