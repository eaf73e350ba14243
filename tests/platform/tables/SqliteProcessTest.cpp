// The tables shared with other processes: files written by another tool, posts seen across
// processes, locks, and files that are not what they should be.

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/text/FormatSettings.h"
#include "support/SuiteTable.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <string>

using platform::DatabaseError;
using platform::DataSetError;
using platform::DbConnection;
using platform::DbTable;
using platform::FieldKind;
using testsupport::Cell;
using testsupport::SuiteTable;

namespace {

// Runs helper programs, Python scripts and a peer executable, beside the tables this process holds
// open, and checks what each side reads, writes or is kept from doing. The tests compare a
// helper's trimmed standard output and in places its exit code, so a helper that fails shows up as
// a missing "ok" or count. Other tests put a foreign lock, a missing folder or a wrong file in the
// way and expect a clear error with the data kept. Fixtures give each test a temporary folder,
// which outlives the connections and tables declared in the test body.
struct RunResult
{
    int exitCode = -1;
    std::string out;
};

// Runs a program to its end and returns its output without surrounding white space, so a printed
// "ok" and newline compares equal to "ok". Standard error is not collected.
RunResult run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    RunResult r;
    // False after 30 seconds, and also when the program could not be started. The result then
    // keeps exit code -1 and an empty output, which no caller takes for success.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A process that crashed has no meaningful exit code, so it counts as -1; what it printed
    // before is still returned.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().trimmed().toStdString();
    return r;
}

RunResult python(const char *script, const QStringList &args)
{
    // The folder and the script name are joined without a separator, so the macro must end in one.
    return run("python3", QStringList{QString(TARVO_TEST_DATA_DIR) + script} + args);
}

RunResult peer(const QStringList &args)
{
    return run(QString::fromStdString(testsupport::testProgramDir() + "table_peer"), args);
}

// Reads the bytes as UTF-8, so it suits paths and plain ASCII words, not the single-byte field
// texts used further down.
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Starts a process that holds an exclusive lock on the file until `seconds` have passed.
class Locker final
{
public:
    // Returns only once the script has reported its lock, or after 10 seconds without output. A
    // test must check locked() before relying on the lock; otherwise it could pass with nobody
    // holding the file.
    Locker(const std::string &file, double seconds)
    {
        m_p.start(
            "python3",
            {QString(TARVO_TEST_DATA_DIR) + "table_lock.py", q(file), QString::number(seconds)});
        m_locked = m_p.waitForReadyRead(10000) && m_p.readLine().trimmed() == "locked";
    }
    // Waits for the script to end by itself, so the lock is gone once the scope closes. A test can
    // therefore go on to write straight after the block.
    ~Locker() { m_p.waitForFinished(30000); }
    Locker(const Locker &) = delete;
    Locker &operator=(const Locker &) = delete;
    bool locked() const { return m_locked; }

private:
    QProcess m_p;
    bool m_locked = false;
};

class SqliteProcessTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
};

// Two processes on one store, on each engine.
class TableProcessTest : public ::testing::TestWithParam<testsupport::Engine>
{
protected:
    // An empty string means the engine is ready; otherwise it holds the reason. The fatal
    // assertion here keeps the test body from running without its engine.
    void SetUp() override
    {
        const std::string why = testsupport::useEngine(GetParam(), dir.path());
        ASSERT_TRUE(why.empty()) << why;
    }
    testsupport::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Engines,
                         TableProcessTest,
                         ::testing::Values(testsupport::Engine::Files, testsupport::Engine::Server),
                         testsupport::engineName);

TEST_F(SqliteProcessTest, TableWrittenByPythonIsReadAsTheFormatSays)
{
    // The file is Pyt.ADT but is opened as "PYT", and its index is asked for as "name": neither
    // lookup may depend on case.
    ASSERT_EQ(python("table_write.py", {q(dir.file("Pyt.ADT"))}).out, "ok");
    DbConnection conn(dir.path());
    conn.connect();
    DbTable t(&conn, "PYT");
    t.setIndexName("name");
    t.open();
    const struct
    {
        const char *name;
        FieldKind kind;
        int size;
    } expected[] = {{"ID", FieldKind::AutoInc, 0},
                    {"Name", FieldKind::String, 10},
                    {"Menge", FieldKind::Integer, 0},
                    {"Preis", FieldKind::Currency, 0},
                    {"Wert", FieldKind::Float, 0},
                    {"Aktiv", FieldKind::Boolean, 0},
                    {"Datum", FieldKind::DateTime, 0},
                    {"Tag", FieldKind::Date, 0},
                    {"Notiz", FieldKind::Memo, 0},
                    {"Bild", FieldKind::Blob, 0},
                    {"PLZ", FieldKind::String, 5}};
    ASSERT_EQ(t.fieldCount(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(t.field(i).fieldName(), expected[i].name);
        EXPECT_EQ(t.field(i).kind(), expected[i].kind) << expected[i].name;
        // Only text fields have their size checked; the 0 given for the other kinds is a filler.
        if (expected[i].kind == FieldKind::String) {
            EXPECT_EQ(t.field(i).size(), expected[i].size);
        }
    }
    // In index order: "Ärger" (UTF-8 C3 84) sorts after "Müller" (4D).
    EXPECT_EQ(t.fieldByName("Name").asString(), "M\xFCller");
    // The first record in index order has every field filled; the second has an empty Menge, so
    // both a value and a null are read.
    EXPECT_EQ(t.fieldByName("Menge").asInteger(), 3);
    EXPECT_EQ(t.fieldByName("Preis").asString(), "12,50");
    EXPECT_DOUBLE_EQ(t.fieldByName("Wert").asFloat(), -0.125);
    EXPECT_TRUE(t.fieldByName("Aktiv").asBoolean());
    // The fraction is the time of day: 46380 is 24.12.2026 and .75 is 18:00.
    EXPECT_DOUBLE_EQ(t.fieldByName("Datum").asDateTime(), 46380.75);
    EXPECT_DOUBLE_EQ(t.fieldByName("Tag").asDateTime(), 46380.0); // stored as an integer
    // The length is given because the value holds zero bytes, at which a plain C string would end.
    // The literal is split so that "be" is not read as more hex digits of \xFC.
    EXPECT_EQ(t.fieldByName("Notiz").asBytes(),
              std::string("\x00\x01\xFC"
                          "ber\x80\x00",
                          8));
    EXPECT_EQ(t.fieldByName("Bild").asBytes(), std::string("\xFF\x00\xD8", 3));
    EXPECT_EQ(t.fieldByName("PLZ").asString(), "0042");
    t.next();
    EXPECT_EQ(t.fieldByName("Name").asString(), "\xC4rger");
    EXPECT_TRUE(t.fieldByName("Menge").isNull());
    EXPECT_FALSE(t.fieldByName("Aktiv").asBoolean());
    EXPECT_EQ(t.fieldByName("Notiz").asString(),
              "Gr\xFC\xDF"
              "e \x80"); // a TEXT memo, from UTF-8
    // Its indexes are there by name.
    EXPECT_TRUE(t.seek("M\xFCller"));
    // Seek looks in the current index, so the index must change before "2" can be found as an ID.
    t.setIndexName("ID");
    EXPECT_TRUE(t.seek("2"));
    EXPECT_EQ(t.fieldByName("Name").asString(), "\xC4rger");
}

TEST_F(SqliteProcessTest, TableWrittenByTheProgramIsReadByPythonAndItsPostIsSeen)
{
    // Every byte value once, zero included, so a blob cut short or converted as text on the way
    // would differ.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // The first record fills every column but ID, and the second, row({}), sets none, so the
    // reader meets empty values too.
    SuiteTable("Auftraege")
        .autoInc("ID")
        .integer("ID_ORDER")
        .boolean("Ok")
        .floating("F")
        .currency("OPEN_")
        .dateTime("DATE")
        .date("Day")
        .text("Caption", 8)
        .memo("Notes")
        .blob("Endtext")
        .index("ID_ORDER", "ID_ORDER")
        .index("ID", "ID", platform::IndexPrimary)
        .row({{"ID_ORDER", 1000},
              {"Ok", true},
              {"F", 12.5},
              {"OPEN_", "0,5"},
              {"DATE", 46380.75},
              {"Day", "24.12.2026"},
              {"Caption", "\xC4pfel und Birnen"},
              {"Notes",
               Cell::bytes(std::string("Gr\xFC\xDF"
                                       "e\x00\x80",
                                       7))},
              {"Endtext", Cell::bytes(bytes)}})
        .row({})
        .create(dir.path());
    // Ties the two date notations of the record together: the number in DATE and the text in Day
    // mean the same day.
    ASSERT_DOUBLE_EQ(platform::EncodeDate(2026, 12, 24), 46380.0);

    DbConnection conn(dir.path());
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    // Stands on the second and last record before the script appends, so that the next() below has
    // to find the third, with ID 3.
    t.last();
    EXPECT_EQ(python("table_read.py", {q(dir.file("Auftraege.ADT"))}).out, "ok");
    // The record Python appended is seen by the open table, walking on from where it stands.
    t.next();
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(t.fieldByName("ID_ORDER").asInteger(), 4711);
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 3);
}

TEST_P(TableProcessTest, PostsAreSeenAcrossProcessesWithoutReopening)
{
    SuiteTable s("DET");
    s.autoInc("ID").integer("idmain").index("IDMAIN", "idmain");
    for (int i = 0; i < 1000; ++i)
        s.row({{"idmain", i}});
    s.create(dir.path());
    DbConnection conn(dir.path(), platform::ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "DET");
    t.setIndexName("IDMAIN");
    t.open();
    // Walk into the second window, as a search does while it pumps paint messages.
    for (int i = 0; i < 300; ++i)
        t.next();
    EXPECT_EQ(t.fieldByName("idmain").asInteger(), 300);

    // The reader holds no lock: another process writes at once, with a short busy timeout.
    const RunResult r = peer({q(dir.path()), "det", "append", "idmain", "5000", "100"});
    // Keys run from 0 to 999 and the walk stands on 300, in the middle of the table, while the
    // peer appends.
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "1001");

    int seen = 0;
    std::int64_t lastKey = 0;
    for (; !t.eof(); t.next()) {
        ++seen;
        lastKey = t.fieldByName("idmain").asInteger();
    }
    // The loop counts the current record too: 300 to 999 are 700 records, and the foreign one with
    // key 5000 comes last in the index.
    EXPECT_EQ(seen, 700 + 1);
    EXPECT_EQ(lastKey, 5000);

    // And this process's post is seen by the other one.
    t.append();
    t.fieldByName("idmain").setAsInteger(-1);
    t.post();
    // 1000 created, one from the peer and one posted here. The name now has an extension and other
    // capitals than "det" above, yet must reach the same table.
    EXPECT_EQ(peer({q(dir.path()), "DET.adt", "count"}).out, "1002");
}

TEST_F(SqliteProcessTest, ABusyDatabaseIsWaitedForNotReportedAsBroken)
{
    const std::string file
        = SuiteTable("SPOOL").autoInc("ID").integer("PRIO").row({{"PRIO", 2}}).create(dir.path());
    DbConnection conn(dir.path());
    conn.connect();
    DbTable t(&conn, "SPOOL");
    // Locked after connecting but before opening, so the wait falls into open(). The busy timeout
    // is left at its default, which has to outlast the 0.7 seconds.
    Locker lock(file, 0.7);
    ASSERT_TRUE(lock.locked());
    t.open(); // waits for the lock to go
    EXPECT_EQ(t.fieldByName("PRIO").asInteger(), 2);
    t.edit();
    t.fieldByName("PRIO").setAsInteger(3);
    t.post();
}

TEST_F(SqliteProcessTest, ADatabaseLockedTooLongGivesAClearErrorAndLosesNothing)
{
    const std::string file
        = SuiteTable("SPOOL").autoInc("ID").integer("PRIO").row({{"PRIO", 2}}).create(dir.path());
    DbConnection conn(dir.path());
    // 200 ms against a lock of 2 seconds: both the refresh and the post below must give up while
    // the lock still stands. A longer timeout or a shorter lock could let them succeed.
    conn.setBusyTimeout(200);
    conn.connect();
    DbTable t(&conn, "SPOOL");
    t.open();
    t.edit();
    t.fieldByName("PRIO").setAsInteger(7);
    {
        Locker lock(file, 2.0);
        ASSERT_TRUE(lock.locked());
        EXPECT_THROW(t.refresh(), DatabaseError); // a move posts first: it fails the same way
        try {
            t.post();
            FAIL() << "post under a foreign lock succeeded";
        } catch (const DatabaseError &e) {
            // The code stays SQLite's own, so callers can tell a busy file from a broken one,
            // while the text is the program's German message.
            EXPECT_EQ(e.code(), SQLITE_BUSY);
            EXPECT_NE(std::string(e.what()).find("gesperrt"), std::string::npos) << e.what();
            // SQLite's own English text goes to the log, not to the user.
            EXPECT_EQ(std::string(e.what()).find("database is locked"), std::string::npos)
                << e.what();
        }
        // The edit is still open and can be posted once the lock is gone.
        EXPECT_EQ(t.state(), platform::DataSetState::Edit);
    }
    // Closing the block waited for the locking process to end, so this post of the same edit meets
    // no lock.
    t.post();
    // A second connection reads the value back, so the 7 comes from the stored table and not from
    // the edit buffer of the first.
    DbConnection other(dir.path());
    other.connect();
    DbTable check(&other, "SPOOL");
    check.open();
    EXPECT_EQ(check.fieldByName("PRIO").asInteger(), 7);
}

TEST_F(SqliteProcessTest, BadFilesGiveClearErrorsAndStayUntouched)
{
    DbConnection missing(dir.file("gibt-es-nicht/"));
    EXPECT_THROW(missing.connect(), DatabaseError);
    EXPECT_FALSE(missing.connected());

    const std::string notSqlite = "Dies ist keine Datenbank, nur Text.\r\n";
    testsupport::writeFileBytes(dir.file("Adressen.ADT"), notSqlite);
    // A SQLite file that holds another table.
    SuiteTable("Other").autoInc("ID").row({}).create(dir.path());
    // The file name now promises Auftraege while the table inside is still called Other: a valid
    // database, but the wrong one.
    std::rename(dir.file("Other.ADT").c_str(), dir.file("Auftraege.ADT").c_str());
    // Taken before anything opens the file, for the byte comparison at the end.
    const std::string otherBytes = testsupport::readFileBytes(dir.file("Auftraege.ADT"));

    DbConnection conn(dir.path());
    conn.connect();
    const struct
    {
        const char *table;
        const char *says;
    } cases[] = {{"Adressen", "ist keine Datenbank"},
                 {"Auftraege", "enth\xE4lt keine Tabelle"},
                 {"setup", "nicht gefunden"}};
    for (const auto &c : cases) {
        DbTable t(&conn, c.table);
        try {
            t.open();
            ADD_FAILURE() << c.table << " opened";
        } catch (const DatabaseError &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << e.what() << " " << e.code();
        }
        EXPECT_FALSE(t.active());
    }
    // Creating over a file that is no database fails too.
    DbTable create(&conn, "Adressen");
    // Creating must not replace the foreign text file; its bytes are compared below.
    EXPECT_THROW(create.createTable({{"ID", FieldKind::AutoInc, 0}}), DatabaseError);
    // Creating a table that exists fails and keeps its records.
    SuiteTable("SPOOL").autoInc("ID").row({}).row({}).create(dir.path());
    DbTable spool(&conn, "spool");
    EXPECT_THROW(spool.createTable({{"ID", FieldKind::AutoInc, 0}}), DatabaseError);
    spool.open();
    EXPECT_EQ(spool.recordCount(), 2);

    EXPECT_EQ(testsupport::readFileBytes(dir.file("Adressen.ADT")), notSqlite);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("Auftraege.ADT")), otherBytes);
    EXPECT_FALSE(conn.tableExists("setup")); // a failed open creates no file
    // The connection still works after all that.
    EXPECT_EQ(spool.recordCount(), 2);
}

TEST_F(SqliteProcessTest, TableOperationsNeedAConnection)
{
    DbTable t;
    t.setTableName("SPOOL");
    // Without a connection the error is a DataSetError; with one that is not connected, as below,
    // it is a DatabaseError.
    EXPECT_THROW(t.open(), DataSetError);
    DbConnection conn(dir.path());
    t.setConnection(&conn);
    EXPECT_THROW(t.open(), DatabaseError); // not connected
    conn.connect();
    // Created after connect(): a table is looked for when it is opened, not when the connection is
    // made.
    SuiteTable("SPOOL").autoInc("ID").row({}).create(dir.path());
    t.open();
    conn.disconnect(); // closes its tables
    EXPECT_FALSE(t.active());
    EXPECT_EQ(conn.connectPath(), dir.path());
    // Cuts off the last character, the "/", and expects the connection to put it back.
    conn.setConnectPath(dir.path().substr(0, dir.path().size() - 1));
    EXPECT_EQ(conn.connectPath(), dir.path()); // one trailing "/"
}

} // namespace
