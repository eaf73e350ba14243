// Record numbers on the SQLite table: moving by number and asking for it land on the right
// record anywhere in the table, also after another connection changed it, and cost the
// distance moved rather than the position.

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "support/CaseNames.h"
#include "support/SuiteTable.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

using platform::DbConnection;
using platform::DbTable;
using testsupport::SuiteTable;

namespace {

// Fills the table "DET" of `folder` with `rows` records by SQL in one go: the keys repeat,
// and every seventh is empty, so the order by key differs from the order by record.
void fillDet(const std::string &folder, int rows)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "DET.ADT").c_str(), &db), SQLITE_OK);
    const std::string sql
        = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
          + std::to_string(rows)
          + ") INSERT INTO DET (NAME, GRP) SELECT CASE WHEN i % 7 = 0 THEN NULL ELSE "
            "printf('K%05d', (i * 7919) % 997) END, i % 4 FROM n";
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

void createDet(const std::string &folder, int rows)
{
    SuiteTable("DET")
        .autoInc("ID")
        .text("NAME", 20)
        .integer("GRP")
        .index("NAME", "NAME")
        .create(folder);
    fillDet(folder, rows);
}

// The files' table "DET" on the server of `server` (its "DBSERVER.INI"), record by record
// through the table layer, numbers kept.
void copyDetToServer(const std::string &files, const std::string &server)
{
    SuiteTable("DET")
        .autoInc("ID")
        .text("NAME", 20)
        .integer("GRP")
        .index("NAME", "NAME")
        .create(server);
    DbConnection from(files), to(server, platform::ServerType::Remote);
    from.connect();
    to.connect();
    DbTable a(&from, "DET"), b(&to, "DET");
    a.open();
    b.open();
    b.setBulkAppend(true);
    platform::DbTransaction tx(to);
    for (a.first(); !a.eof(); a.next()) {
        b.append();
        for (int f = 0; f < a.fieldCount(); ++f)
            b.field(f).setValue(a.field(f).value());
        b.post();
    }
    tx.commit();
}

// The records' IDs in the order the table shows them, read by SQL of our own.
std::vector<std::int64_t>
expectedOrder(const std::string &folder, const std::string &orderBy, const std::string &where)
{
    std::vector<std::int64_t> ids;
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open((folder + "DET.ADT").c_str(), &db), SQLITE_OK);
    const std::string sql = "SELECT ID FROM DET " + where + " ORDER BY " + orderBy;
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ids;
}

std::int64_t currentId(DbTable &t)
{
    return t.fieldByName("ID").asInteger();
}

struct OrderCase
{
    const char *name;
    const char *index;   // empty: by record
    const char *filter;  // empty: none
    const char *orderBy; // the same order in SQL
    const char *where;   // the same filter in SQL
};

// On each engine: the server's table is a copy of the files' one.
class SqliteRecNoOrderTest
    : public ::testing::TestWithParam<std::tuple<testsupport::Engine, OrderCase>>
{
protected:
    testsupport::TempDir dir;
    testsupport::TempDir server;
};

// Jumps to the start, the middle and the end and back, steps across window borders both ways
// and asks the number at each record: every answer matches the order SQL gives.
TEST_P(SqliteRecNoOrderTest, JumpsAndStepsLandOnTheRecordOfThatNumber)
{
    const OrderCase &c = std::get<1>(GetParam());
    createDet(dir.path(), 5000);
    const auto ids = expectedOrder(dir.path(), c.orderBy, c.where);
    const int n = static_cast<int>(ids.size());
    ASSERT_GT(n, 600);
    std::string folder = dir.path();
    if (std::get<0>(GetParam()) == testsupport::Engine::Server) {
        ASSERT_EQ(testsupport::useEngine(testsupport::Engine::Server, server.path()), "");
        copyDetToServer(dir.path(), server.path());
        folder = server.path();
    }

    DbConnection conn(folder, platform::ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "DET");
    t.setIndexName(c.index);
    t.open();
    if (*c.filter) {
        t.setFilter(c.filter);
        t.setFiltered(true);
    }
    EXPECT_EQ(t.recordCount(), n);

    for (int recNo : {1, n / 2, n, 2, n - 1, n / 2 + 300, n / 2 - 300, 257, 256, 1, n}) {
        SCOPED_TRACE(recNo);
        t.setRecNo(recNo);
        ASSERT_EQ(currentId(t), ids[static_cast<std::size_t>(recNo - 1)]);
        EXPECT_EQ(t.recNo(), recNo);
    }
    // Beyond the end nothing moves.
    t.setRecNo(n / 3);
    t.setRecNo(n + 1);
    EXPECT_EQ(t.recNo(), n / 3);
    EXPECT_EQ(currentId(t), ids[static_cast<std::size_t>(n / 3 - 1)]);

    // Steps over several windows, after a jump into the middle.
    t.setRecNo(n / 2);
    for (int recNo = n / 2; recNo < n / 2 + 600; ++recNo) {
        ASSERT_EQ(t.recNo(), recNo);
        ASSERT_EQ(currentId(t), ids[static_cast<std::size_t>(recNo - 1)]);
        t.next();
    }
    for (int recNo = n / 2 + 600; recNo > n / 2 - 600; --recNo) {
        ASSERT_EQ(t.recNo(), recNo);
        ASSERT_EQ(currentId(t), ids[static_cast<std::size_t>(recNo - 1)]);
        t.prior();
    }
    t.last();
    EXPECT_EQ(t.recNo(), n);
    for (int i = 0; i < 300; ++i)
        t.prior();
    EXPECT_EQ(t.recNo(), n - 300);
    EXPECT_EQ(currentId(t), ids[static_cast<std::size_t>(n - 301)]);

    // A bookmark taken in one window is found again from another.
    t.setRecNo(n / 4);
    const platform::Bookmark mark = t.bookmark();
    t.setRecNo(n / 4 + 280);
    ASSERT_TRUE(t.gotoBookmark(mark));
    EXPECT_EQ(t.recNo(), n / 4);
    EXPECT_EQ(currentId(t), ids[static_cast<std::size_t>(n / 4 - 1)]);
}

INSTANTIATE_TEST_SUITE_P(
    Orders,
    SqliteRecNoOrderTest,
    ::testing::Combine(
        ::testing::Values(testsupport::Engine::Files, testsupport::Engine::Server),
        ::testing::Values(OrderCase{"ByRecord", "", "", "ID", ""},
                          OrderCase{"ByTextKeyWithEmptyKeys", "NAME", "", "NAME, ID", ""},
                          OrderCase{
                              "FilteredByKey", "NAME", "GRP=2", "NAME, ID", "WHERE GRP = 2"})),
    [](const ::testing::TestParamInfo<std::tuple<testsupport::Engine, OrderCase>> &info) {
        return std::string(std::get<0>(info.param) == testsupport::Engine::Files ? "Files_"
                                                                                 : "Server_")
               + testsupport::caseName(std::get<1>(info.param).name);
    });

class SqliteRecNoTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
};

// Another connection inserts before the current record and deletes after it: the number, the
// count and a jump by number follow at once, without reopening.
TEST_F(SqliteRecNoTest, ChangesByAnotherConnectionMoveTheNumbers)
{
    createDet(dir.path(), 3000);
    DbConnection conn(dir.path()), other(dir.path());
    conn.connect();
    other.connect();
    DbTable t(&conn, "DET");
    t.setIndexName("NAME");
    t.open();
    DbTable writer(&other, "DET");
    writer.setIndexName("NAME");
    writer.open();

    t.setRecNo(2000);
    const std::int64_t id = currentId(t);
    ASSERT_EQ(t.recNo(), 2000);
    ASSERT_EQ(t.recordCount(), 3000);

    // Ten records with empty keys sort before every other.
    for (int i = 0; i < 10; ++i) {
        writer.append();
        writer.fieldByName("GRP").setAsInteger(9);
        writer.post();
    }
    EXPECT_EQ(t.recordCount(), 3010);
    EXPECT_EQ(t.recNo(), 2010);
    EXPECT_EQ(currentId(t), id);

    // The first five records go; the record numbers after them move down.
    writer.first();
    for (int i = 0; i < 5; ++i)
        writer.deleteRecord();
    const auto ids = expectedOrder(dir.path(), "NAME, ID", "");
    ASSERT_EQ(ids.size(), 3005u);
    EXPECT_EQ(t.recordCount(), 3005);
    EXPECT_EQ(t.recNo(), 2005);
    for (int recNo : {2004, 1, 3005, 1500}) {
        SCOPED_TRACE(recNo);
        t.setRecNo(recNo);
        EXPECT_EQ(currentId(t), ids[static_cast<std::size_t>(recNo - 1)]);
        EXPECT_EQ(t.recNo(), recNo);
    }

    // A change through the reading connection itself, by another table object.
    DbTable same(&conn, "DET");
    same.open();
    same.last();
    same.deleteRecord();
    EXPECT_EQ(t.recordCount(), 3004);
    t.last();
    EXPECT_EQ(t.recNo(), 3004);

    // A jump to a place not yet read is the first thing after another connection's change.
    t.setRecNo(100);
    t.setRecNo(2900); // two windows with known places
    ASSERT_EQ(t.recNo(), 2900);
    writer.append();
    writer.post();
    const auto after = expectedOrder(dir.path(), "NAME, ID", "");
    t.setRecNo(1500);
    EXPECT_EQ(currentId(t), after[1499]);
    EXPECT_EQ(t.recNo(), 1500);
    EXPECT_EQ(t.recordCount(), 3005);
}

// A long fixed sequence of moves of every kind (jumps by number, steps across windows,
// bookmarks, first and last), with another connection inserting and deleting in between: after
// each, the record number and the record agree with the order SQL gives at that moment.
TEST_F(SqliteRecNoTest, RandomMovesAndForeignChangesKeepNumberAndRecordTogether)
{
    createDet(dir.path(), 4000);
    DbConnection conn(dir.path()), other(dir.path());
    conn.connect();
    other.connect();
    DbTable t(&conn, "DET");
    t.setIndexName("NAME");
    t.open();
    DbTable writer(&other, "DET");
    writer.open();
    auto ids = expectedOrder(dir.path(), "NAME, ID", "");

    std::uint32_t seed = 2463534242u; // xorshift: the same sequence on every run
    const auto random = [&seed](int below) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return static_cast<int>(seed % static_cast<std::uint32_t>(below));
    };
    std::vector<platform::Bookmark> marks;
    int checked = 0;
    for (int step = 0; step < 1500; ++step) {
        const int n = static_cast<int>(ids.size());
        const int what = random(100);
        SCOPED_TRACE(what);
        if (what < 35) {
            t.setRecNo(1 + random(n));
        } else if (what < 55) {
            for (int i = random(300); i > 0; --i)
                t.next();
        } else if (what < 75) {
            for (int i = random(300); i > 0; --i)
                t.prior();
        } else if (what < 82) {
            marks.push_back(t.bookmark());
        } else if (what < 88 && !marks.empty()) {
            const platform::Bookmark mark
                = marks[static_cast<std::size_t>(random(static_cast<int>(marks.size())))];
            if (t.bookmarkValid(mark))
                t.gotoBookmark(mark);
        } else if (what < 91) {
            random(2) ? t.first() : t.last();
        } else if (what < 96) {
            writer.append();
            if (random(3))
                writer.fieldByName("NAME").setAsString("K" + std::to_string(random(99999)));
            writer.post();
            ids = expectedOrder(dir.path(), "NAME, ID", "");
        } else {
            writer.setRecNo(1 + random(n));
            if (writer.fieldByName("ID").asInteger() != currentId(t))
                writer.deleteRecord();
            ids = expectedOrder(dir.path(), "NAME, ID", "");
        }
        const int recNo = t.recNo();
        ASSERT_GE(recNo, 1) << "step " << step;
        ASSERT_LE(recNo, static_cast<int>(ids.size()) + 1) << "step " << step;
        // A step inside rows read before a delete may meet the deleted record, as any walk
        // does; every record that exists has its number.
        if (std::find(ids.begin(), ids.end(), currentId(t)) != ids.end()) {
            ++checked;
            ASSERT_EQ(currentId(t), ids[static_cast<std::size_t>(recNo - 1)]) << "step " << step;
        }
        ASSERT_EQ(t.recordCount(), static_cast<int>(ids.size())) << "step " << step;
    }
    EXPECT_GT(checked, 1400);
}

// Counts the virtual machine's steps of the connection while `work` runs.
template<typename Work>
long stepsOf(DbConnection &conn, Work work)
{
    long steps = 0;
    sqlite3_progress_handler(
        conn.handle(),
        1,
        [](void *counter) {
            ++*static_cast<long *>(counter);
            return 0;
        },
        &steps);
    work();
    sqlite3_progress_handler(conn.handle(), 0, nullptr, nullptr);
    return steps;
}

// What a grid does per screen: ask the count and the number, show thirty records by number
// and go back to the current one; then move by a page. The work is the same near the end of
// the table as near its start.
TEST_F(SqliteRecNoTest, NumberedMovesCostTheSameAtTheStartAndAtTheEnd)
{
    const int rows = 30000;
    createDet(dir.path(), rows);
    DbConnection conn(dir.path());
    conn.connect();
    DbTable t(&conn, "DET");
    t.setIndexName("NAME");
    t.open();

    const auto screen = [&](int at) {
        return stepsOf(conn, [&] {
            EXPECT_EQ(t.recordCount(), rows);
            EXPECT_EQ(t.recNo(), at);
            const platform::Bookmark back = t.bookmark();
            {
                platform::DataSet::DisplayWindow window(t);
                for (int i = 0; i < 30; ++i)
                    EXPECT_TRUE(window.show(at + i));
            }
            EXPECT_EQ(t.bookmark().id, back.id);
            t.setRecNo(at + 30);
            EXPECT_EQ(t.recNo(), at + 30);
        });
    };
    for (const int at : {10, 240}) {
        SCOPED_TRACE(at);
        t.setRecNo(at);
        t.recNo(); // the jump itself is not the work measured
        const long start = screen(at);
        t.setRecNo(rows - 300 + at);
        t.recNo();
        const long end = screen(rows - 300 + at);
        // At most one more window read (about 14 steps a row) than at the start; counting or
        // skipping the records before the position would take several steps for each.
        EXPECT_LT(end, start + 5000) << "start " << start << ", end " << end;
        EXPECT_LT(end, rows / 4) << "start " << start << ", end " << end;
    }
}

} // namespace
