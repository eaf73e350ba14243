// What the server holds, whatever wrote it: texts another program wrote in UTF-8 read with the
// table files' stand-in for characters Windows-1252 lacks, the program's own bytes (also the
// five Windows-1252 leaves undefined) come back as written, a NUL the server cannot store is
// refused, and the server's own date, number and flag types read as the suite's field kinds.
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "support/DatabaseFailure.h"
#include "support/SuiteTable.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::DbConnection;
using platform::DbTable;
using platform::FieldKind;
using platform::FieldValue;
using platform::ServerType;
using testsupport::databaseFailure;
using testsupport::SuiteTable;

// Another program on the test's server, as psql or a web shop: UTF-8, its own SQL. The first
// value of the answer, nullopt when the statement fails.
std::optional<std::string> serverSql(const testsupport::PrivatePostgres &server,
                                     const std::string &sql,
                                     const std::vector<std::string> &values = {})
{
    PGconn *conn = PQconnectdb(
        ("host=" + server.folder().string() + " user=tarvo dbname=firma client_encoding=UTF8")
            .c_str());
    std::vector<const char *> params;
    for (const std::string &v : values)
        params.push_back(v.c_str());
    // Several statements go as one text when there are no values.
    PGresult *r = values.empty() ? PQexec(conn, sql.c_str())
                                 : PQexecParams(conn,
                                                sql.c_str(),
                                                static_cast<int>(params.size()),
                                                nullptr,
                                                params.data(),
                                                nullptr,
                                                nullptr,
                                                0);
    std::optional<std::string> first;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
        first = PQgetvalue(r, 0, 0);
    else if (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
        first = "";
    else
        ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(conn);
    return first;
}

// The same on a table file, with SQLite as another program uses it.
std::optional<std::string> fileSql(const std::string &file,
                                   const std::string &sql,
                                   const std::vector<std::string> &values = {})
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *st = nullptr;
    std::optional<std::string> first;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        for (std::size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(st, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            first = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        else if (rc == SQLITE_DONE)
            first = "";
    }
    if (!first)
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return first;
}

// A text as another program writes it (UTF-8) and as the program holds it (Windows-1252).
struct TextCase
{
    const char *name;
    const char *utf8;
    const char *cp1252;
    bool roundTrip; // the program's bytes reach the other program as `utf8`
};

const TextCase kTexts[] = {
    {"Polish city",
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     "?\xF3"
     "d?",
     false},
    {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC", "??", false},
    {"German and the euro",
     "Gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC",
     "Gr\xFC\xDF"
     "e \x80",
     true},
    {"the five bytes Windows-1252 leaves undefined",
     "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
     "\x81\x8D\x8F\x90\x9D",
     true},
};

class ServerText : public ::testing::TestWithParam<testsupport::Engine>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(testsupport::useEngine(GetParam(), dir.path()), "");
        SuiteTable kunden("Kunden");
        kunden.autoInc("ID").text("NAME", 40).index("NAME", "NAME");
        for (std::size_t i = 0; i < std::size(kTexts); ++i)
            kunden.row({{"NAME", "Anna"}});
        kunden.create(dir.path());
    }

    // SQL of another program on the engine's store.
    std::optional<std::string> other(const std::string &sql,
                                     const std::vector<std::string> &values = {}) const
    {
        if (GetParam() == testsupport::Engine::Files)
            return fileSql(dir.file("Kunden.ADT"), sql, values);
        return serverSql(*testsupport::sharedPostgres(), sql, values);
    }

    testsupport::TempDir dir;
};

// What another program wrote is read with the stand-in for characters Windows-1252 lacks, on
// the server as on the files: no read and no walk stops at it, and a seek of what the program
// shows finds nothing else.
TEST_P(ServerText, TextAnotherProgramWroteReadsAsOnTheFiles)
{
    for (std::size_t i = 0; i < std::size(kTexts); ++i)
        ASSERT_TRUE(
            other("UPDATE \"Kunden\" SET \"NAME\" = $1 WHERE \"ID\" = " + std::to_string(i + 1),
                  {kTexts[i].utf8}));
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Kunden");
    t.open();
    std::vector<std::string> read;
    for (t.first(); !t.eof(); t.next())
        read.push_back(t.fieldByName("NAME").asString());
    ASSERT_EQ(read.size(), std::size(kTexts));
    for (std::size_t i = 0; i < std::size(kTexts); ++i)
        EXPECT_EQ(read[i], kTexts[i].cp1252) << kTexts[i].name;
    t.setIndexName("NAME");
    EXPECT_TRUE(t.seek("Gr\xFC\xDF"
                       "e \x80"));
    EXPECT_FALSE(t.seek("?\xF3"
                        "d?"))
        << "the stand-in is no character of the stored text";
}

// The program's own texts reach other programs as the characters they stand for (the five
// undefined bytes as the C1 characters Windows maps them to) and come back byte for byte.
TEST_P(ServerText, TheProgramsTextsComeBackByteForByteAndReadAsUtf8Elsewhere)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Kunden");
    t.open();
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        if (!kTexts[i].roundTrip)
            continue;
        SCOPED_TRACE(kTexts[i].name);
        ASSERT_TRUE(t.locate("ID", std::to_string(i + 1)));
        t.edit();
        t.fieldByName("NAME").setAsString(kTexts[i].cp1252);
        ASSERT_EQ(databaseFailure([&] { t.post(); }), "");
        EXPECT_EQ(other("SELECT \"NAME\" FROM \"Kunden\" WHERE \"ID\" = " + std::to_string(i + 1)),
                  kTexts[i].utf8);
        DbConnection again(dir.path(), ServerType::Remote);
        again.connect();
        DbTable reread(&again, "Kunden");
        reread.open();
        ASSERT_TRUE(reread.locate("ID", std::to_string(i + 1)));
        EXPECT_EQ(reread.fieldByName("NAME").asString(), kTexts[i].cp1252);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines,
                         ServerText,
                         ::testing::Values(testsupport::Engine::Files, testsupport::Engine::Server),
                         testsupport::engineName);

class ServerData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(testsupport::useEngine(testsupport::Engine::Server, dir.path()), "");
        server = testsupport::sharedPostgres();
    }

    testsupport::PrivatePostgres *server = nullptr;
    testsupport::TempDir dir;
};

// A text holding a NUL cannot be stored on the server (the server's texts end there): the post
// is refused with the table, the record and the field, and nothing is stored or cut. Bytes
// (memos, blobs) keep their NULs.
TEST_F(ServerData, ANulInATextIsRefusedNamingTableRecordAndField)
{
    SuiteTable("Kunden")
        .autoInc("ID")
        .text("NAME", 40)
        .memo("MEMO")
        .row({{"NAME", "Anna"}})
        .create(dir.path());
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Kunden");
    t.open();
    struct NulCase
    {
        const char *name;
        std::function<void(DbTable &)> start;
        const char *record;
    };
    const NulCase cases[] = {
        {"new record", [](DbTable &d) { d.append(); }, "des neuen Datensatzes"},
        {"copied record with its number",
         [](DbTable &d) {
             d.append();
             d.fieldByName("ID").setAsInteger(77);
         },
         "von Datensatz 77"},
        {"changed record",
         [](DbTable &d) {
             d.first();
             d.edit();
         },
         "von Datensatz 1"},
    };
    for (const NulCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.start(t);
        t.fieldByName("NAME").setAsString(std::string("Ber\0lin", 7));
        const std::string message = databaseFailure([&] { t.post(); });
        EXPECT_NE(message.find("Tabelle 'Kunden'"), std::string::npos) << message;
        EXPECT_NE(message.find(std::string("das Feld 'NAME' ") + c.record
                               + " enth\xE4lt ein "
                                 "Nullzeichen"),
                  std::string::npos)
            << message;
        t.cancel();
        EXPECT_EQ(serverSql(*server, "SELECT string_agg(\"NAME\", ',') FROM \"Kunden\""), "Anna");
    }
    t.first();
    t.edit();
    t.fieldByName("MEMO").setAsBytes(std::string("a\0b", 3));
    ASSERT_EQ(databaseFailure([&] { t.post(); }), "");
    t.refresh();
    EXPECT_EQ(t.fieldByName("MEMO").asBytes(), std::string("a\0b", 3));
}

// A column of the server's own types, as an administrator or another program makes it.
struct TypeCase
{
    const char *column;
    const char *type;
    const char *stored; // SQL literal of the value another program stored
    FieldKind kind;
    FieldValue read;    // as the program reads it
    FieldValue written; // what the program writes next
    const char *shown;  // how the server shows what the program wrote (to_char for dates)
};

const TypeCase kTypes[] = {
    {"TAG", "date", "'2026-12-24'", FieldKind::Date, 46380.0, 46381.0, "2026-12-25 00:00:00"},
    {"ZEIT",
     "timestamp",
     "'2026-12-24 18:00'",
     FieldKind::DateTime,
     46380.75,
     46381.25,
     "2026-12-25 06:00:00"},
    {"ZONE",
     "timestamptz",
     "'2026-12-24 18:00'",
     FieldKind::DateTime,
     46380.75,
     46381.5,
     "2026-12-25 12:00:00"},
    {"MILLI",
     "timestamp(3)",
     "'2026-12-24 18:00:00.5'",
     FieldKind::DateTime,
     46380.75 + 0.5 / 86400,
     46381.0 + 1.5 / 86400,
     "2026-12-25 00:00:01.5"},
    {"KLEIN", "smallint", "7", FieldKind::Integer, std::int64_t(7), std::int64_t(-8), "-8"},
    {"GROSS",
     "bigint",
     "9000000000",
     FieldKind::Integer,
     std::int64_t(9000000000),
     std::int64_t(-9000000001),
     "-9000000001"},
    {"BETRAG", "numeric(12,2)", "12.5", FieldKind::Currency, 12.5, 13.25, "13.25"},
    {"REAL", "real", "0.5", FieldKind::Float, 0.5, 0.25, "0.25"},
    {"DOPPEL", "double precision", "0.125", FieldKind::Float, 0.125, 1.5, "1.5"},
    {"JA", "boolean", "true", FieldKind::Boolean, std::int64_t(1), std::int64_t(0), "false"},
};

// Numbers alike; a day count with a fraction of a second to within a microsecond (the server
// keeps microseconds, the day count a double).
void expectSame(const FieldValue &value, const FieldValue &expected)
{
    if (std::holds_alternative<double>(expected) && std::holds_alternative<double>(value)) {
        EXPECT_NEAR(std::get<double>(value), std::get<double>(expected), 1e-6 / 86400);
        return;
    }
    EXPECT_EQ(value, expected);
}

// How the server shows a column's value: dates to the millisecond that is there.
std::string shownSql(const TypeCase &c)
{
    const std::string column = std::string("\"") + c.column + "\"";
    if (c.kind == FieldKind::Date || c.kind == FieldKind::DateTime)
        return "rtrim(rtrim(to_char(" + column + ", 'YYYY-MM-DD HH24:MI:SS.MS'), '0'), '.')";
    return column + "::text";
}

// A table whose columns are of the server's own types reads each as the kind the suite keeps
// in it, writes them back as that type, and an empty value reads as empty.
TEST_F(ServerData, TheServersOwnTypesReadAndWriteAsTheSuitesKinds)
{
    std::string columns = "\"ID\" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    std::string names = "\"ID\"";
    std::string values = "1";
    for (const TypeCase &c : kTypes) {
        columns += std::string(", \"") + c.column + "\" " + c.type;
        names += std::string(", \"") + c.column + "\"";
        values += std::string(", ") + c.stored;
    }
    ASSERT_TRUE(serverSql(*server, "CREATE TABLE \"Native\" (" + columns + ")"));
    std::string nulls = "2";
    for (std::size_t i = 0; i < std::size(kTypes); ++i)
        nulls += ", NULL";
    ASSERT_TRUE(serverSql(*server,
                          "INSERT INTO \"Native\" (" + names + ") VALUES (" + values + "), ("
                              + nulls + ")"));
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Native");
    ASSERT_EQ(databaseFailure([&] { t.open(); }), "");
    ASSERT_TRUE(t.locate("ID", "1"));
    for (const TypeCase &c : kTypes) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(t.fieldByName(c.column).kind(), c.kind);
        expectSame(t.fieldByName(c.column).value(), c.read);
    }
    t.edit();
    for (const TypeCase &c : kTypes)
        t.fieldByName(c.column).setValue(c.written);
    ASSERT_EQ(databaseFailure([&] { t.post(); }), "");
    for (const TypeCase &c : kTypes) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(serverSql(*server, "SELECT " + shownSql(c) + " FROM \"Native\" WHERE \"ID\" = 1"),
                  c.shown);
        expectSame(t.fieldByName(c.column).value(), c.written);
    }
    ASSERT_TRUE(t.locate("ID", "2"));
    for (const TypeCase &c : kTypes)
        EXPECT_TRUE(t.fieldByName(c.column).isNull()) << c.column;
}

// The search compares dates on the server: a timestamp column is compared as the day counts
// it stands for in a seek on its index, a filter and the date bounds of a scan (an empty date
// counts as day 0).
TEST_F(ServerData, ATimestampColumnIsComparedByItsDaysInSeeksFiltersAndScans)
{
    ASSERT_TRUE(serverSql(*server,
                          "CREATE TABLE \"Auftraege\" (\"ID\" integer GENERATED BY DEFAULT AS "
                          "IDENTITY PRIMARY KEY, \"DATE\" timestamp); "
                          "CREATE INDEX \"Auftraege.DATE\" ON \"Auftraege\" (\"DATE\" NULLS "
                          "FIRST, \"ID\"); "
                          "INSERT INTO \"Auftraege\" (\"DATE\") VALUES ('2026-12-24 06:00'), "
                          "('2026-12-24 18:00'), ('2026-12-25 18:00'), (NULL)"));
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.setIndexName("DATE");
    t.open();
    const auto ids = [&] {
        std::vector<std::int64_t> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName("ID").asInteger());
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{4, 1, 2, 3}));
    ASSERT_TRUE(t.seek("24.12.2026 18:00"));
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 2);
    EXPECT_FALSE(t.seek("24.12.2026", true)) << "no order at midnight";
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 1) << "a soft seek stops at the first time of day";
    t.setFilter("DATE>='24.12.2026 12:00' AND DATE<'25.12.2026'");
    t.setFiltered(true);
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{2}));
    t.setFiltered(false);
    EXPECT_EQ(t.countKeyRange(FieldValue(46380.0), FieldValue(46381.0)), 2);

    struct ScanCase
    {
        std::optional<double> from, before;
        std::vector<std::int64_t> kept;
    };
    const ScanCase scans[] = {
        {46380.5, 46381.5, {2}},
        {std::nullopt, 46381.0, {1, 2, 4}},
        {46381.0, std::nullopt, {3}},
    };
    const int date = t.fieldByName("DATE").index();
    for (const ScanCase &s : scans) {
        platform::ScanWindow window;
        window.storeTests.push_back({date, s.from, s.before, {}});
        ASSERT_EQ(databaseFailure([&] {
                      t.scanWindow(
                          0, {date}, 100, [](platform::ScanRecord &) { return true; }, window);
                  }),
                  "");
        EXPECT_EQ(window.rowids, s.kept);
    }
}

// A column of a type the suite keeps nothing in is never read as a text: the table is refused
// with the column and its type.
TEST_F(ServerData, ATableWithAColumnOfAnotherTypeIsRefusedNamingTheColumn)
{
    for (const char *type : {"json", "point", "integer[]", "time", "uuid"}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(serverSql(*server, "DROP TABLE IF EXISTS \"Kunden\""));
        ASSERT_TRUE(serverSql(*server,
                              std::string("CREATE TABLE \"Kunden\" (\"ID\" integer GENERATED BY "
                                          "DEFAULT AS IDENTITY PRIMARY KEY, \"LAGE\" ")
                                  + type + ")"));
        DbConnection conn(dir.path(), ServerType::Remote);
        conn.connect();
        DbTable t(&conn, "Kunden");
        const std::string message = databaseFailure([&] { t.open(); });
        EXPECT_NE(message.find("Tabelle 'Kunden': das Feld 'LAGE' hat auf dem Datenbankserver den "
                               "Typ "),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(type), std::string::npos) << message;
        EXPECT_FALSE(t.active());
    }
}

} // namespace
