// The look-ahead of the table layer: what a chunk of work will seek, read in one request on the
// server and ignored by the table files. Seeks answered from it give what the seek itself
// gives; a write on the connection or another filter makes them read again.
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "support/SuiteTable.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using platform::DbConnection;
using platform::DbTable;
using platform::FieldValue;
using testsupport::SuiteTable;

namespace {

class ReadAheadTest : public ::testing::TestWithParam<testsupport::Engine>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(testsupport::useEngine(GetParam(), dir.path()), "");
        SuiteTable("Auftraege")
            .autoInc("ID")
            .integer("ORG")
            .integer("POT")
            .text("Caption", 20)
            .index("ORG", "ORG")
            .index("Caption", "Caption")
            .row({{"ORG", 7}, {"POT", 6}, {"Caption", "sieben"}})
            // Two records with one key: the first in index order counts.
            .row({{"ORG", 3}, {"POT", 2}, {"Caption", "drei \"a\""}})
            .row({{"ORG", 3},
                  {"POT", 6},
                  {"Caption",
                   "Gr\xFC\xDF"
                   "e\\"}})
            .row({{"ORG", 9}})
            .create(dir.path());
        conn.connect();
        for (DbTable *t : {&ahead, &plain}) {
            t->setIndexName("ORG");
            t->open();
        }
    }
    bool server() const { return GetParam() == testsupport::Engine::Server; }

    // Another program deletes the record whose `field` holds `key`.
    void deleteElsewhere(const char *field, const char *key)
    {
        DbConnection other(dir.path(), platform::ServerType::Remote);
        other.connect();
        DbTable deleter(&other, "Auftraege");
        deleter.open();
        ASSERT_TRUE(deleter.locate(field, key));
        deleter.deleteRecord();
    }

    // What each kind of seek finds for `key` on both tables (the locate on `field`, that of
    // the index), compared field by field.
    void expectSameSeeks(const char *key, const char *field = "ORG")
    {
        SCOPED_TRACE(key);
        const int pot = ahead.fieldByName("POT").index();
        const std::optional<FieldValue> value = ahead.seekValue(key, pot);
        const bool found = plain.seek(key);
        ASSERT_EQ(value.has_value(), found);
        if (found) {
            EXPECT_EQ(*value, plain.fieldByName("POT").value());
        }
        ASSERT_EQ(ahead.seek(key), found);
        if (found) {
            EXPECT_EQ(ahead.fieldByName("ID").value(), plain.fieldByName("ID").value());
        }
        ASSERT_EQ(ahead.locate(field, key), plain.locate(field, key));
        if (found) {
            EXPECT_EQ(ahead.fieldByName("ID").value(), plain.fieldByName("ID").value());
        }
    }

    testsupport::TempDir dir;
    DbConnection conn{dir.path(), platform::ServerType::Remote};
    DbTable ahead{&conn, "Auftraege"};
    DbTable plain{&conn, "Auftraege"};
};

TEST_P(ReadAheadTest, SeeksOfTheKeysReadAheadFindWhatTheSeekFindsWithoutARequest)
{
    const int org = ahead.fieldByName("ORG").index();
    const int pot = ahead.fieldByName("POT").index();
    const std::vector<platform::HeldRecord> held = ahead.expectKeys(
        org,
        {FieldValue(std::int64_t(3)), FieldValue(std::int64_t(4)), FieldValue(std::int64_t(7))},
        {pot});
    if (server()) {
        // Key 3 once, its first record in index order; key 4 has none.
        ASSERT_EQ(held.size(), 2u);
        EXPECT_EQ(held[0].bookmark, 2);
        EXPECT_EQ(held[0].values, std::vector<FieldValue>{FieldValue(std::int64_t(2))});
        EXPECT_EQ(held[1].bookmark, 1);
    } else {
        EXPECT_TRUE(held.empty());
    }
    const std::uint64_t before = conn.roundTrips();
    for (const char *key : {"3", "4", "7"})
        expectSameSeeks(key);
    // The table read ahead asked nothing; the plain one asked for its seek and its locate.
    EXPECT_EQ(conn.roundTrips() - before, server() ? 3u * 2 : 0u);
    // A key not read ahead is read as usual.
    expectSameSeeks("9");
    expectSameSeeks("abc");
}

// Reading only some fields serves their values; a later call for the same field adds whole
// records to what is held.
TEST_P(ReadAheadTest, SomeFieldsServeTheirValuesAndALaterCallAddsWholeRecords)
{
    const int org = ahead.fieldByName("ORG").index();
    const int pot = ahead.fieldByName("POT").index();
    const int caption = ahead.fieldByName("Caption").index();
    const std::vector<platform::HeldRecord> held = ahead.expectKeys(
        org, {FieldValue(std::int64_t(3)), FieldValue(std::int64_t(7))}, {pot}, false);
    EXPECT_EQ(held.size(), server() ? 2u : 0u);
    std::uint64_t before = conn.roundTrips();
    EXPECT_EQ(ahead.seekValue("3", pot), FieldValue(std::int64_t(2)));
    EXPECT_EQ(ahead.seekValue("7", pot), FieldValue(std::int64_t(6)));
    EXPECT_EQ(conn.roundTrips() - before, 0u);
    // Fields not read, and the record itself, are read as usual.
    EXPECT_EQ(ahead.seekValue("3", caption), FieldValue(std::string("drei \"a\"")));
    ASSERT_TRUE(ahead.seek("7"));
    EXPECT_EQ(ahead.fieldByName("Caption").asString(), "sieben");
    EXPECT_EQ(conn.roundTrips() - before, server() ? 2u : 0u);

    ahead.expectKeys(org, {FieldValue(std::int64_t(3))}, {});
    before = conn.roundTrips();
    ASSERT_TRUE(ahead.seek("3"));
    EXPECT_EQ(ahead.fieldByName("Caption").asString(), "drei \"a\"");
    EXPECT_EQ(ahead.seekValue("7", pot), FieldValue(std::int64_t(6)));
    EXPECT_EQ(conn.roundTrips() - before, 0u);
    expectSameSeeks("7");
}

// A key asked for again takes what the new answer says, also that it has no record now, and
// the keys held beside it stay as they were.
TEST_P(ReadAheadTest, AKeyReadAgainTakesTheNewAnswerAndTheOthersStay)
{
    const int org = ahead.fieldByName("ORG").index();
    const int pot = ahead.fieldByName("POT").index();
    ahead.expectKeys(
        org,
        {FieldValue(std::int64_t(3)), FieldValue(std::int64_t(7)), FieldValue(std::int64_t(4))},
        {pot},
        false);
    // Another program deletes the record of key 7 after its type was read.
    ASSERT_NO_FATAL_FAILURE(deleteElsewhere("ORG", "7"));

    ahead.expectKeys(org, {FieldValue(std::int64_t(7))}, {});
    const std::uint64_t before = conn.roundTrips();
    EXPECT_FALSE(ahead.seek("7"));
    EXPECT_EQ(ahead.seekValue("3", pot), FieldValue(std::int64_t(2)));
    EXPECT_FALSE(ahead.seekValue("4", pot).has_value());
    EXPECT_EQ(conn.roundTrips() - before, 0u);
    expectSameSeeks("3");
    expectSameSeeks("7");
}

// A record read ahead is whole each time it is shown: after another one, again at once, and
// after a later call that keeps it beside new keys.
TEST_P(ReadAheadTest, ARecordShownAgainIsWholeEveryTime)
{
    const int org = ahead.fieldByName("ORG").index();
    ahead.expectKeys(org, {FieldValue(std::int64_t(3)), FieldValue(std::int64_t(7))}, {});
    const std::uint64_t before = conn.roundTrips();
    std::uint64_t plainRequests = 0;
    const auto sameRecord = [&](const char *key) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(ahead.seek(key));
        const std::uint64_t beforePlain = conn.roundTrips();
        ASSERT_TRUE(plain.seek(key));
        plainRequests += conn.roundTrips() - beforePlain;
        for (const char *field : {"ID", "ORG", "POT", "Caption"})
            EXPECT_EQ(ahead.fieldByName(field).value(), plain.fieldByName(field).value()) << field;
    };
    for (const char *key : {"3", "7", "3", "3", "7"})
        sameRecord(key);
    // Shown while the next keys are read ahead: kept beside them.
    ASSERT_TRUE(ahead.seek("3"));
    ahead.expectKeys(org, {FieldValue(std::int64_t(9))}, {});
    EXPECT_EQ(ahead.fieldByName("Caption").asString(), "drei \"a\"");
    const std::uint64_t reads = server() ? 1 : 0; // the expectKeys
    for (const char *key : {"7", "3", "9", "3"})
        sameRecord(key);
    EXPECT_EQ(conn.roundTrips() - before - plainRequests, reads);
}

TEST_P(ReadAheadTest, AWriteOnTheConnectionOrAnotherFilterReadsAgain)
{
    const int org = ahead.fieldByName("ORG").index();
    ahead.expectKeys(org, {FieldValue(std::int64_t(3)), FieldValue(std::int64_t(7))}, {});
    // Another table of the connection changes what the seek of 3 finds.
    ASSERT_TRUE(plain.seek("3"));
    plain.edit();
    plain.fieldByName("POT").setAsInteger(5);
    plain.post();
    expectSameSeeks("3");
    EXPECT_EQ(ahead.fieldByName("POT").asInteger(), 5);

    ahead.expectKeys(org, {FieldValue(std::int64_t(3))}, {});
    for (DbTable *t : {&ahead, &plain}) {
        t->setFilter("POT=6");
        t->setFiltered(true);
    }
    expectSameSeeks("3");
    EXPECT_EQ(ahead.fieldByName("Caption").asString(),
              "Gr\xFC\xDF"
              "e\\");

    ahead.expectKeys(org, {FieldValue(std::int64_t(7))}, {});
    ahead.forgetExpected();
    const std::uint64_t before = conn.roundTrips();
    expectSameSeeks("7");
    EXPECT_EQ(conn.roundTrips() - before, server() ? 5u : 0u);

    // A filter decided record by record in code, set after the look-ahead, decides as well.
    ahead.expectKeys(org, {FieldValue(std::int64_t(7))}, {});
    for (DbTable *t : {&ahead, &plain})
        t->setOnFilterRecord(
            [](platform::DataSet &ds) { return ds.fieldByName("ORG").asInteger() != 7; });
    expectSameSeeks("7");
    EXPECT_FALSE(ahead.seek("7"));
}

TEST_P(ReadAheadTest, TextKeysAndBookmarksAreReadAheadAsWell)
{
    ahead.setIndexName("Caption");
    plain.setIndexName("Caption");
    const int caption = ahead.fieldByName("Caption").index();
    ahead.expectKeys(caption,
                     {FieldValue(std::string("drei \"a\"")),
                      FieldValue(std::string("Gr\xFC\xDF"
                                             "e\\")),
                      FieldValue(std::string("vier"))},
                     {});
    for (const char *key : {"drei \"a\"",
                            "Gr\xFC\xDF"
                            "e\\",
                            "vier",
                            "sieben"})
        expectSameSeeks(key, "Caption");

    // Record 2 is deleted by another program after the look-ahead: it is still found until the
    // look-ahead is dropped, then no more.
    const std::vector<platform::HeldRecord> held
        = ahead.expectBookmarks({4, 2, 99}, {ahead.fieldByName("ORG").index()});
    if (server()) {
        EXPECT_EQ(held.size(), 2u);
    }
    ASSERT_NO_FATAL_FAILURE(deleteElsewhere("ID", "2"));
    const std::uint64_t before = conn.roundTrips();
    EXPECT_FALSE(ahead.gotoBookmark(platform::Bookmark{99}));
    ASSERT_TRUE(ahead.gotoBookmark(platform::Bookmark{4}));
    EXPECT_EQ(ahead.fieldByName("ORG").asInteger(), 9);
    if (server()) {
        EXPECT_TRUE(ahead.gotoBookmark(platform::Bookmark{2}));
        EXPECT_EQ(conn.roundTrips() - before, 0u);
    }
    ahead.forgetExpected();
    EXPECT_FALSE(ahead.gotoBookmark(platform::Bookmark{2}));
    // The walk's own window is at hand without a read.
    ahead.setIndexName("ORG");
    ahead.first();
    const std::vector<platform::HeldRecord> window
        = ahead.recordsAhead({ahead.fieldByName("ORG").index()}, 10);
    if (server()) {
        ASSERT_EQ(window.size(), 3u);
        EXPECT_EQ(window[0].values[0], FieldValue(std::int64_t(3)));
        EXPECT_EQ(window[2].values[0], FieldValue(std::int64_t(9)));
    } else {
        EXPECT_TRUE(window.empty());
    }
}

// Keys asked for while the caller works on: their records are taken when the connection
// sends its next request or a seek needs them, and a later call reads only the keys not held
// yet (returning the held ones too). One no longer wanted leaves the connection free.
TEST_P(ReadAheadTest, KeysAskedForSoonAreTakenWhenTheConnectionOrASeekNeedsThem)
{
    const int org = ahead.fieldByName("ORG").index();
    const int pot = ahead.fieldByName("POT").index();
    const auto key = [](int n) { return FieldValue(std::int64_t(n)); };
    std::uint64_t before = conn.roundTrips();
    ahead.expectKeysSoon(org, {key(3), key(7), key(4)});
    // Another table of the connection asks the server meanwhile.
    ASSERT_TRUE(plain.seek("9"));
    EXPECT_EQ(conn.roundTrips() - before, server() ? 2u : 0u);
    before = conn.roundTrips();
    // Both seeks and the locate of each key on the plain table, none on the one read ahead.
    for (const char *k : {"3", "7", "4"})
        expectSameSeeks(k);
    EXPECT_EQ(conn.roundTrips() - before, server() ? 3u * 2 : 0u);

    before = conn.roundTrips();
    const std::vector<platform::HeldRecord> held
        = ahead.expectKeys(org, {key(3), key(9), key(7), key(4)}, {pot});
    EXPECT_EQ(conn.roundTrips() - before, server() ? 1u : 0u) << "key 9 alone is read";
    if (server()) {
        std::vector<std::pair<std::int64_t, FieldValue>> got;
        for (const platform::HeldRecord &h : held)
            got.emplace_back(h.bookmark, h.values.at(0));
        std::sort(got.begin(), got.end());
        const std::vector<std::pair<std::int64_t, FieldValue>> want
            = {{1, key(6)}, {2, key(2)}, {4, FieldValue()}};
        EXPECT_EQ(got, want);
    } else {
        EXPECT_TRUE(held.empty());
    }
    before = conn.roundTrips();
    expectSameSeeks("9");
    EXPECT_EQ(conn.roundTrips() - before, server() ? 2u : 0u);

    // Asked for, then no longer wanted: the connection answers the next request as usual
    // and the key is read when sought.
    ahead.forgetExpected();
    ahead.expectKeysSoon(org, {key(7)});
    ahead.forgetExpected();
    EXPECT_EQ(plain.recordCount(), 4);
    before = conn.roundTrips();
    ASSERT_TRUE(ahead.seek("7"));
    EXPECT_EQ(conn.roundTrips() - before, server() ? 1u : 0u);
    expectSameSeeks("7");
}

// Some fields asked for soon: the caller learns that the answer is there without waiting for
// it, and a later call for those keys and fields takes it without a request.
TEST_P(ReadAheadTest, SomeFieldsAskedForSoonArriveWithoutAWait)
{
    const int org = ahead.fieldByName("ORG").index();
    const int pot = ahead.fieldByName("POT").index();
    const auto key = [](int n) { return FieldValue(std::int64_t(n)); };
    EXPECT_TRUE(ahead.expectedArrived());
    const std::uint64_t before = conn.roundTrips();
    ahead.expectKeysSoon(org, {key(3), key(9)}, {pot}, false);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ahead.expectedArrived() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ahead.expectedArrived());
    const std::vector<platform::HeldRecord> held
        = ahead.expectKeys(org, {key(3), key(9)}, {pot}, false);
    EXPECT_EQ(conn.roundTrips() - before, server() ? 1u : 0u);
    EXPECT_TRUE(ahead.expectedArrived());
    if (server()) {
        std::vector<std::pair<std::int64_t, FieldValue>> got;
        for (const platform::HeldRecord &h : held)
            got.emplace_back(h.bookmark, h.values.at(0));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(
            got,
            (std::vector<std::pair<std::int64_t, FieldValue>>{{2, key(2)}, {4, FieldValue()}}));
    } else {
        EXPECT_TRUE(held.empty());
    }
    expectSameSeeks("3");
}

// While keys asked for soon are on their way, keys read ahead before are answered from what is
// held; the answer is taken when a key of it is sought, and both stay held.
TEST_P(ReadAheadTest, KeysHeldAreAnsweredWhileMoreAreOnTheirWay)
{
    const int org = ahead.fieldByName("ORG").index();
    const auto key = [](int n) { return FieldValue(std::int64_t(n)); };
    ahead.expectKeys(org, {key(3)}, {});
    std::uint64_t before = conn.roundTrips();
    ahead.expectKeysSoon(org, {key(7), key(9)});
    EXPECT_EQ(conn.roundTrips() - before, server() ? 1u : 0u);
    before = conn.roundTrips();
    ASSERT_TRUE(ahead.seek("3"));
    EXPECT_EQ(ahead.fieldByName("ID").asInteger(), 2);
    for (const char *k : {"7", "3", "9"}) {
        ASSERT_TRUE(ahead.seek(k)) << k;
        EXPECT_EQ(ahead.fieldByName("ORG").asString(), k);
    }
    EXPECT_EQ(conn.roundTrips() - before, 0u);
    for (const char *k : {"3", "7", "9"})
        expectSameSeeks(k);
}

// A scan that holds the records it keeps: their bookmarks are answered whole without a
// request, a later call reads only the bookmarks not held, and a write on the connection makes
// them read again.
TEST_P(ReadAheadTest, AScanHoldsTheRecordsItKeepsForTheirBookmarks)
{
    const int org = ahead.fieldByName("ORG").index();
    const int pot = ahead.fieldByName("POT").index();
    platform::ScanWindow window;
    window.holdKept = true;
    window.storeTests.push_back({pot, std::nullopt, std::nullopt, {6}});
    std::uint64_t before = conn.roundTrips();
    ASSERT_TRUE(ahead.scanWindow(
        0,
        {pot},
        10,
        [](platform::ScanRecord &r) { return r.value(0) == FieldValue(std::int64_t(6)); },
        window));
    EXPECT_EQ(window.rowids, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(conn.roundTrips() - before, server() ? 1u : 0u);

    before = conn.roundTrips();
    const std::vector<platform::HeldRecord> held = ahead.expectBookmarks({3, 1}, {org});
    ASSERT_TRUE(ahead.gotoBookmark(platform::Bookmark{1}));
    EXPECT_EQ(ahead.fieldByName("Caption").asString(), "sieben");
    ASSERT_TRUE(ahead.gotoBookmark(platform::Bookmark{3}));
    EXPECT_EQ(ahead.fieldByName("ORG").asInteger(), 3);
    EXPECT_EQ(ahead.fieldByName("Caption").asString(),
              "Gr\xFC\xDF"
              "e\\");
    EXPECT_EQ(conn.roundTrips() - before, 0u);
    const auto bookmarksOf = [](const std::vector<platform::HeldRecord> &records) {
        std::vector<std::pair<std::int64_t, FieldValue>> got;
        for (const platform::HeldRecord &h : records)
            got.emplace_back(h.bookmark, h.values.at(0));
        std::sort(got.begin(), got.end());
        return got;
    };
    using Got = std::vector<std::pair<std::int64_t, FieldValue>>;
    if (server()) {
        EXPECT_EQ(bookmarksOf(held),
                  (Got{{1, FieldValue(std::int64_t(7))}, {3, FieldValue(std::int64_t(3))}}));
    } else {
        EXPECT_TRUE(held.empty());
    }

    before = conn.roundTrips();
    const std::vector<platform::HeldRecord> more = ahead.expectBookmarks({1, 2}, {pot});
    EXPECT_EQ(conn.roundTrips() - before, server() ? 1u : 0u) << "record 2 alone is read";
    if (server()) {
        EXPECT_EQ(bookmarksOf(more),
                  (Got{{1, FieldValue(std::int64_t(6))}, {2, FieldValue(std::int64_t(2))}}));
    }
    before = conn.roundTrips();
    for (std::int64_t id : {2, 1, 3})
        ASSERT_TRUE(ahead.gotoBookmark(platform::Bookmark{id})) << id;
    EXPECT_EQ(conn.roundTrips() - before, 0u);

    DbTable writer(&conn, "Auftraege");
    writer.open();
    ASSERT_TRUE(writer.locate("ID", "1"));
    writer.edit();
    writer.fieldByName("Caption").setAsString("neu");
    writer.post();
    ASSERT_TRUE(ahead.gotoBookmark(platform::Bookmark{1}));
    EXPECT_EQ(ahead.fieldByName("Caption").asString(), "neu");
}

INSTANTIATE_TEST_SUITE_P(Engines,
                         ReadAheadTest,
                         ::testing::Values(testsupport::Engine::Files, testsupport::Engine::Server),
                         testsupport::engineName);

} // namespace
