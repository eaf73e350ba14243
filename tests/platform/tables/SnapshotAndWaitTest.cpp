// A piece of work on the database server that reads in one snapshot and waits for the server:
// the snapshot keeps what the work reads as it stood at its start and ends with the work, also
// after a failure; the table files keep no snapshot. A request that waits lets the wait hook
// run; a request the hook gives up is cancelled on the server and the connection serves the
// next one.
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "support/ServerTableLock.h"
#include "support/SuiteTable.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

using platform::DbConnection;
using platform::DbTable;
using platform::ServerType;

class SnapshotTest : public ::testing::TestWithParam<testsupport::Engine>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(testsupport::useEngine(GetParam(), dir.path()), "");
        testsupport::SuiteTable orders("Auftraege");
        orders.autoInc("ID").integer("ID_ORDER").index("ID_ORDER", "ID_ORDER");
        for (int i = 0; i < 10; ++i)
            orders.row({{"ID_ORDER", 1000 + i}});
        orders.create(dir.path());
    }
    bool server() const { return GetParam() == testsupport::Engine::Server; }

    // Another program appends an order.
    void appendElsewhere(int number)
    {
        DbConnection other(dir.path(), ServerType::Remote);
        other.connect();
        DbTable t(&other, "Auftraege");
        t.open();
        t.append();
        t.fieldByName("ID_ORDER").setAsInteger(number);
        t.post();
    }

    testsupport::TempDir dir;
};

TEST_P(SnapshotTest, ReadsInASnapshotSeeTheTableAsItStoodAtItsStart)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.setIndexName("ID_ORDER");
    t.open();
    {
        platform::DbSnapshot snapshot(&conn);
        EXPECT_EQ(snapshot.active(), server());
        EXPECT_EQ(conn.inSnapshot(), server());
        EXPECT_EQ(t.recordCount(), 10);
        appendElsewhere(2000);
        // The table files' reads see other programs' posts at once.
        EXPECT_EQ(t.recordCount(), server() ? 10 : 11);
        t.last();
        EXPECT_EQ(t.fieldByName("ID_ORDER").asInteger(), server() ? 1009 : 2000);
    }
    EXPECT_FALSE(conn.inSnapshot());
    EXPECT_EQ(t.recordCount(), 11);

    // A snapshot whose work fails ends too, and the connection serves the next read and post.
    try {
        platform::DbSnapshot snapshot(&conn);
        EXPECT_EQ(t.recordCount(), 11);
        throw std::runtime_error("Arbeit gescheitert");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(conn.inSnapshot());
    appendElsewhere(2001);
    EXPECT_EQ(t.recordCount(), 12);
    t.append();
    t.fieldByName("ID_ORDER").setAsInteger(2002);
    t.post();
    EXPECT_EQ(t.recordCount(), 13);
}

// In a snapshot on the server a scan may hand the records it keeps over whole and in the order
// of the index, window after window from one cursor (the next one also asked for ahead), each
// held for its bookmarks until dropped; the table files keep storage order.
TEST_P(SnapshotTest, AScanInASnapshotHandsItsRecordsOverInTheIndexOrder)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable writer(&conn, "Auftraege");
    writer.open();
    // Keys out of storage order, doubled keys and empty ones; every third record is kept.
    for (int i = 0; i < 30; ++i) {
        writer.append();
        if (i % 7 != 3)
            writer.fieldByName("ID_ORDER").setAsInteger((i * 11) % 13);
        writer.post();
    }
    DbTable t(&conn, "Auftraege");
    t.setIndexName("ID_ORDER");
    t.open();
    const int number = t.fieldByName("ID_ORDER").index();
    const int id = t.fieldByName("ID").index();
    const auto kept = [](std::int64_t recno) { return recno > 10 && recno % 3 == 0; };
    std::vector<std::int64_t> indexOrder, storageOrder;
    for (t.first(); !t.eof(); t.next())
        if (kept(t.fieldByName("ID").asInteger()))
            indexOrder.push_back(t.fieldByName("ID").asInteger());
    for (std::int64_t r = 11; r <= 40; ++r)
        if (kept(r))
            storageOrder.push_back(r);

    platform::DbSnapshot snapshot(&conn);
    platform::ScanWindow window;
    window.holdKept = true;
    window.indexOrder = true;
    window.storeTests.push_back({id, 10.5, std::nullopt, {}});
    std::vector<std::int64_t> got;
    std::int64_t after = 0;
    int windows = 0;
    do {
        // A window that ends with the table leaves the next one empty.
        if (!t.scanWindow(
                after,
                {id, number},
                3,
                [&kept](platform::ScanRecord &r) {
                    const auto *recno = std::get_if<std::int64_t>(&r.value(0));
                    return recno && kept(*recno);
                },
                window))
            break;
        EXPECT_EQ(window.ordered, server());
        got.insert(got.end(), window.rowids.begin(), window.rowids.end());
        // The records of the window are held: going to them asks nothing.
        const std::uint64_t before = conn.roundTrips();
        for (const std::int64_t r : window.rowids)
            ASSERT_TRUE(t.gotoBookmark(platform::Bookmark{r}));
        EXPECT_EQ(conn.roundTrips() - before, 0u) << "window " << windows;
        if (server()) {
            t.forgetBookmarks(window.rowids);
            if (windows % 2 == 0)
                t.scanNextSoon(3);
        }
        after = window.next;
        ++windows;
    } while (window.full);
    EXPECT_EQ(got, server() ? indexOrder : storageOrder);
    if (server()) {
        ASSERT_GE(windows, 3);
        // A record dropped is read again.
        const std::uint64_t before = conn.roundTrips();
        ASSERT_TRUE(t.gotoBookmark(platform::Bookmark{got.front()}));
        EXPECT_EQ(conn.roundTrips() - before, 1u);
    }
}

// A progress bar over a whole table is sized without counting it where the store keeps
// statistics (the server, once it took them), and by counting where not.
TEST_P(SnapshotTest, TheEstimatedCountNeedsNoCountOfTheTable)
{
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.open();
    std::uint64_t before = conn.roundTrips();
    EXPECT_EQ(t.estimatedRecordCount(), 10);
    EXPECT_EQ(conn.roundTrips() - before, server() ? 2u : 0u) << "no statistics yet: counted";
    if (!server())
        return;
    ASSERT_TRUE(testsupport::sharedPostgres()->sql("firma", "ANALYZE \"Auftraege\""));
    before = conn.roundTrips();
    EXPECT_EQ(t.estimatedRecordCount(), 10);
    EXPECT_EQ(conn.roundTrips() - before, 1u);
    // A filter makes it a count of what passes.
    t.setFilter("ID_ORDER=1003");
    t.setFiltered(true);
    EXPECT_EQ(t.estimatedRecordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines,
                         SnapshotTest,
                         ::testing::Values(testsupport::Engine::Files, testsupport::Engine::Server),
                         testsupport::engineName);

// Another program holds the table locked, so a read waits: the wait hook runs meanwhile, and
// the read goes on when the lock goes, or ends when the hook gives it up.
TEST(ServerWait, AWaitingReadRunsTheHookAndEndsWhenTheHookGivesItUp)
{
    testsupport::TempDir dir;
    ASSERT_EQ(testsupport::useEngine(testsupport::Engine::Server, dir.path()), "");
    testsupport::SuiteTable orders("Auftraege");
    orders.autoInc("ID").integer("ID_ORDER");
    orders.row({{"ID_ORDER", 1000}}).create(dir.path());
    DbConnection conn(dir.path(), ServerType::Remote);
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.open();
    for (const bool giveUp : {false, true}) {
        SCOPED_TRACE(giveUp ? "given up" : "waited for");
        testsupport::ServerTableLock lock(*testsupport::sharedPostgres(), "Auftraege");
        ASSERT_TRUE(lock.locked());
        int waits = 0;
        std::string inside;
        {
            const platform::DbWaitScope scope(&conn, [&] {
                if (++waits == 2) {
                    // A request of its own from inside the wait is refused.
                    try {
                        t.recordCount();
                    } catch (const platform::DatabaseError &e) {
                        inside = e.what();
                    }
                }
                if (waits < 3)
                    return true;
                if (!giveUp)
                    lock.release();
                return !giveUp;
            });
            std::string message;
            int count = -1;
            try {
                count = t.recordCount();
            } catch (const platform::DatabaseError &e) {
                message = e.what();
            }
            EXPECT_EQ(count, giveUp ? -1 : 1);
            EXPECT_EQ(message.find("abgebrochen") != std::string::npos, giveUp) << message;
        }
        EXPECT_GE(waits, 3);
        EXPECT_NE(inside.find("beantwortet noch eine andere Anfrage"), std::string::npos) << inside;
        lock.release();
        // The same connection serves the next read, without the hook.
        EXPECT_EQ(t.recordCount(), 1);
        EXPECT_FALSE(conn.waitHook());
    }
}

} // namespace
