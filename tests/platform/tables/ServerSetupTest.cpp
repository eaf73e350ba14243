// What an office's administrator sets up for the database server: the folder's "DBSERVER.INI"
// read as the suite reads its INI files and refused, never passed over for the table files,
// when it names no usable connection; no password taken from a connection text, written into
// the file or shown in a message or the log; index names the server would cut kept apart.
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/PgConnection.h"
#include "platform/tables/ServerConnectionText.h"
#include "platform/text/Cp1252.h"
#include "support/CaseNames.h"
#include "support/DatabaseFailure.h"
#include "support/LogCapture.h"
#include "support/SuiteTable.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::DbConnection;
using platform::DbTable;
using platform::ServerType;
using testsupport::databaseFailure;
using testsupport::SuiteTable;

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A folder whose table file "Auftraege.ADT" holds order 1000, while the test's server holds
// the table "Auftraege" with order 2000: which one a connection reads shows where it went.
class ServerFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string why = testsupport::useEngine(testsupport::Engine::Server, dir.path());
        ASSERT_TRUE(why.empty()) << why;
        server = testsupport::sharedPostgres();
        SuiteTable("Auftraege")
            .autoInc("ID")
            .integer("ID_ORDER")
            .row({{"ID_ORDER", 2000}})
            .create(dir.path());
        std::filesystem::remove(dir.file("DBSERVER.INI"));
        SuiteTable("Auftraege")
            .autoInc("ID")
            .integer("ID_ORDER")
            .row({{"ID_ORDER", 1000}})
            .create(dir.path());
        ASSERT_TRUE(std::filesystem::exists(dir.file("Auftraege.ADT")));
    }

    // The order the folder's connection reads with the remote server type.
    std::int64_t orderRead()
    {
        DbConnection conn(dir.path(), ServerType::Remote);
        conn.connect();
        DbTable orders(&conn, "Auftraege");
        orders.open();
        orders.first();
        return orders.fieldByName("ID_ORDER").asInteger();
    }

    testsupport::PrivatePostgres *server = nullptr;
    testsupport::TempDir dir;
};

struct ReadCase
{
    const char *name;
    const char *fileName;
    std::string (*text)(const std::string &uri);
};

const ReadCase kReadCases[] = {
    {"plain", "DBSERVER.INI", [](const std::string &u) { return "[PostgreSQL]\nConnection=" + u; }},
    // As Windows editors save it.
    {"byte order mark and CR LF",
     "DBSERVER.INI",
     [](const std::string &u) { return "\xEF\xBB\xBF[PostgreSQL]\r\nConnection=" + u + "\r\n"; }},
    {"old Mac line ends",
     "DBSERVER.INI",
     [](const std::string &u) { return "[PostgreSQL]\rConnection=" + u + "\r"; }},
    // As the suite's other INI files write values.
    {"value in double quotes",
     "DBSERVER.INI",
     [](const std::string &u) { return "[PostgreSQL]\r\nConnection=\"" + u + "\"\r\n"; }},
    {"names in another case, blanks and a comment",
     "dbserver.ini",
     [](const std::string &u) {
         return "; Server des B\xFCros\r\n[postgresql]\r\n  CONNECTION =  " + u
                + "   ; seit 2024\r\n";
     }},
    {"other sections around it",
     "DBServer.ini",
     [](const std::string &u) {
         return "[Allgemein]\r\nConnection=postgresql://falsch@/falsch\r\n\r\n[PostgreSQL]\r\n"
                "Connection="
                + u + "\r\n[Sonstiges]\r\nConnection=\r\n";
     }},
};

class ServerFileRead : public ServerFile, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ServerFileRead, TheFileIsReadAsTheSuiteReadsItsIniFiles)
{
    writeFile(dir.file(GetParam().fileName), GetParam().text(server->uri()));
    EXPECT_EQ(orderRead(), 2000);
}

INSTANTIATE_TEST_SUITE_P(Forms,
                         ServerFileRead,
                         ::testing::ValuesIn(kReadCases),
                         testsupport::namedBy(&ReadCase::name));

struct RefusedCase
{
    const char *name;
    std::string (*text)(const std::string &uri);
    const char *message;
};

const RefusedCase kRefusedCases[] = {
    {"misspelt section",
     [](const std::string &u) { return "[PostgeSQL]\r\nConnection=" + u + "\r\n"; },
     "nennt keinen Datenbankserver: ihr fehlt der Eintrag \"Connection=\""},
    {"misspelt key",
     [](const std::string &u) { return "[PostgreSQL]\r\nConection=" + u + "\r\n"; },
     "nennt keinen Datenbankserver: ihr fehlt der Eintrag \"Connection=\""},
    {"empty value",
     [](const std::string &) { return std::string("[PostgreSQL]\r\nConnection=\r\n"); },
     "nennt keinen Datenbankserver: der Eintrag \"Connection=\" ist leer"},
    {"empty value in quotes",
     [](const std::string &) { return std::string("[PostgreSQL]\r\nConnection=\"\"\r\n"); },
     "ist leer"},
    {"an empty file", [](const std::string &) { return std::string(); }, "nennt keinen"},
    {"URI libpq cannot parse",
     [](const std::string &u) { return "[PostgreSQL]\r\nConnection=" + u + "&hots=x\r\n"; },
     "ist ung\xFCltig"},
    {"password in the URI",
     [](const std::string &u) {
         return "[PostgreSQL]\r\nConnection=" + u.substr(0, 18) + ":xq7-geheim" + u.substr(18)
                + "\r\n";
     },
     "enth\xE4lt ein Kennwort"},
    {"password as a URI parameter",
     [](const std::string &u) {
         return "[PostgreSQL]\r\nConnection=" + u + "&password=xq7-geheim";
     },
     "~/.pgpass"},
    {"password in key and value form",
     [](const std::string &) {
         return std::string("[PostgreSQL]\r\nConnection=host=/tmp user=tarvo password=xq7-geheim "
                            "dbname=firma\r\n");
     },
     "~/.pgpass"},
};

class ServerFileRefused : public ServerFile, public ::testing::WithParamInterface<RefusedCase>
{
};

// The folder's table files are never read instead: the connection, a table's test for
// existence and its opening all give the reason, naming the file; no password shows.
TEST_P(ServerFileRefused, AFileThatNamesNoUsableConnectionIsRefusedNamingTheFile)
{
    ASSERT_EQ(server->uri().substr(0, 18), "postgresql://tarvo");
    writeFile(dir.file("DBSERVER.INI"), GetParam().text(server->uri()));
    testsupport::LogCapture log;
    DbConnection conn(dir.path(), ServerType::Remote);
    const std::string message = databaseFailure([&] { conn.connect(); });
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
    EXPECT_NE(message.find("\"" + dir.file("DBSERVER.INI") + "\""), std::string::npos) << message;
    EXPECT_EQ(message.find("xq7-geheim"), std::string::npos) << message;
    EXPECT_EQ(log.dump().find("xq7-geheim"), std::string::npos) << log.dump();
    EXPECT_FALSE(conn.connected());
    EXPECT_EQ(conn.handle(), nullptr); // no table file opened
    EXPECT_EQ(databaseFailure([&] { (void)conn.tableExists("Auftraege"); }), message);
    DbTable orders(&conn, "Auftraege");
    EXPECT_EQ(databaseFailure([&] { orders.open(); }), message);
    // The local server type keeps to the folder's files whatever the file says.
    DbConnection local(dir.path(), ServerType::Local);
    local.connect();
    EXPECT_TRUE(local.tableExists("Auftraege"));
}

INSTANTIATE_TEST_SUITE_P(Faults,
                         ServerFileRefused,
                         ::testing::ValuesIn(kRefusedCases),
                         testsupport::namedBy(&RefusedCase::name));

struct ShownCase
{
    const char *name;
    const char *connection;
    const char *shown;
    bool password;
};

const ShownCase kShownCases[] = {
    {"URI with user and password",
     "postgresql://buero:xq7-geheim@server/firma",
     "postgresql://buero@server/firma",
     true},
    {"short scheme, port and settings",
     "postgres://buero:xq7-geheim@server:5433/firma?sslmode=require",
     "postgres://buero@server:5433/firma?sslmode=require",
     true},
    {"password parameter",
     "postgresql://buero@server/firma?password=xq7-geheim&sslmode=require",
     "postgresql://buero@server/firma?sslmode=require",
     true},
    {"password parameter percent-encoded, last",
     "postgresql://buero@server/firma?sslmode=require&pass%77ord=xq7-geheim",
     "postgresql://buero@server/firma?sslmode=require",
     true},
    {"key and value form",
     "host=server user=buero password=xq7-geheim dbname=firma",
     "host=server user=buero dbname=firma",
     true},
    {"key and value form, quoted with blanks",
     "host=server password = 'xq7 ge\\'heim' dbname=firma",
     "host=server dbname=firma",
     true},
    {"URI without password",
     "postgresql://buero@server/firma",
     "postgresql://buero@server/firma",
     false},
    {"service", "service=buero", "service=buero", false},
    // Not parsable, still shown without it.
    {"unparsable URI",
     "postgresql://buero:xq7-geheim@server/firma?hots=x",
     "postgresql://buero@server/firma?hots=x",
     false},
};

TEST(ServerConnectionText, AConnectionIsShownWithoutItsPassword)
{
    for (const ShownCase &c : kShownCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::connectionWithoutPassword(c.connection), c.shown);
        EXPECT_EQ(platform::checkServerConnection(c.connection).password, c.password);
    }
}

// A password given to the table layer in a connection text is refused before anything goes
// to the server, never written into the folder's file, and libpq's failures show the text
// without it.
TEST_F(ServerFile, APasswordInAConnectionIsRefusedAndNeverWrittenOrShown)
{
    const std::string withPassword
        = "postgresql://kennwort:xq7-geheim@/firma?host=" + server->folder().string();
    testsupport::LogCapture log;
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.setServerConnection(withPassword);
    const std::string refused = databaseFailure([&] { conn.connect(); });
    EXPECT_NE(refused.find("enth\xE4lt ein Kennwort"), std::string::npos) << refused;
    EXPECT_NE(refused.find("~/.pgpass"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("xq7-geheim"), std::string::npos) << refused;
    EXPECT_TRUE(server->backends("paketlisten").empty());

    EXPECT_NE(databaseFailure([&] {
                  DbConnection::writeServerFile(dir.path(), withPassword);
              }).find("~/.pgpass"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("DBSERVER.INI")));

    platform::PgConnection unreachable(
        "postgresql://tarvo:xq7-geheim@/firma?host=/nonexistent-socket-folder", dir.path());
    const std::string message = databaseFailure([&] { unreachable.connect(); });
    EXPECT_NE(message.find("(postgresql://tarvo@/firma?host=/nonexistent-socket-folder)"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("xq7-geheim"), std::string::npos) << message;
    EXPECT_EQ(log.dump().find("xq7-geheim"), std::string::npos) << log.dump();
}

// Index names on the server are "<table>.<index>", and the server cuts names after 63 bytes:
// long names that differ only behind that stay apart, and each index is found by its own name.
TEST_F(ServerFile, LongIndexNamesStayApartAndAreFoundByTheirNames)
{
    writeFile(dir.file("DBSERVER.INI"), "[PostgreSQL]\nConnection=" + server->uri());
    const std::string table = "Lieferantenbestellungen_Positionen";
    const std::vector<std::string> fields = {"NUMMER_A", "NUMMER_B", "NUMMER_C"};
    const std::vector<std::string> indexes = {"SORTIERUNG_NACH_DER_ARTIKELNUMMER_A",
                                              "SORTIERUNG_NACH_DER_ARTIKELNUMMER_B",
                                              "SORTIERUNG_NACH_DER_ARTIKELNUMMER_\xC4"};
    {
        DbConnection conn(dir.path(), ServerType::Remote);
        conn.connect();
        DbTable t(&conn, table);
        t.createTable({{"ID", platform::FieldKind::AutoInc, 0},
                       {fields[0], platform::FieldKind::Integer, 0},
                       {fields[1], platform::FieldKind::Integer, 0},
                       {fields[2], platform::FieldKind::Integer, 0}});
        t.open();
        for (std::size_t i = 0; i < indexes.size(); ++i)
            t.addIndex(indexes[i], fields[i], i == 0 ? unsigned(platform::IndexUnique) : 0u);
        // Row r holds, in field i, its place in index i's order.
        const int order[3][3] = {{1, 3, 2}, {2, 1, 3}, {3, 2, 1}};
        for (int r = 0; r < 3; ++r) {
            t.append();
            for (int i = 0; i < 3; ++i)
                t.fieldByName(fields[static_cast<std::size_t>(i)]).setAsInteger(order[r][i]);
            t.post();
        }
        // An index of that name again: the message speaks of the index.
        const std::string again = databaseFailure([&] { t.addIndex(indexes[1], fields[1], 0); });
        EXPECT_NE(again.find("Index '" + indexes[1] + "' anlegen"), std::string::npos) << again;
        EXPECT_EQ(again.find("Tabelle"), std::string::npos) << again;
    }
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, table);
    t.open();
    std::vector<std::string> names;
    for (const platform::IndexDef &d : t.indexes())
        names.push_back(d.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, indexes);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        SCOPED_TRACE(indexes[i]);
        t.setIndexName(platform::Cp1252::lower(indexes[i]));
        t.first();
        EXPECT_EQ(t.fieldByName(fields[i]).asInteger(), 1);
        EXPECT_TRUE(t.seek("3"));
        EXPECT_EQ(t.fieldByName(fields[i]).asInteger(), 3);
    }
}

} // namespace
