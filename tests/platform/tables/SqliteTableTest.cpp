/*
 * Builds small tables in temporary folders with SuiteTable, opens them through DbConnection and
 * DbTable, and checks what a caller of the table layer sees: values, order, counts, positions,
 * raised errors. Most tests run once per engine: useEngine picks it for the folder first, then the
 * table is created, and only then does a connection open it. The SqliteTableTest cases work on the
 * folder's files alone. Where a test is about stored data, it closes and reopens the table or
 * reads through a second connection, so that a value still held by the writing table cannot pass
 * for a stored one. Text is in a single-byte encoding, so "\xE4" is one character.
 */
#include "platform/tables/DataSetBlobStream.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/text/FormatSettings.h"
#include "support/CaseNames.h"
#include "support/SuiteTable.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using platform::DataSetError;
using platform::DbConnection;
using platform::DbTable;
using platform::FieldKind;
using testsupport::Cell;
using testsupport::SuiteTable;

namespace {

// Walks the table from its first record and collects one field as text.
std::vector<std::string> column(platform::DataSet &t, const char *field)
{
    // The walk moves the table's own cursor and leaves it at the end, so a caller that goes on
    // with a current record has to position again. A filter, an index or a master link in force
    // decides which records come and in what order.
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.fieldByName(field).asString());
    return out;
}

// Packs at level 1. `size` goes in as the room available, the worst case from compressBound, and
// comes out as the bytes really written, so the buffer can be trimmed only after the call.
std::string zlibBytes(const std::string &plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()),
              &size,
              reinterpret_cast<const Bytef *>(plain.data()),
              static_cast<uLong>(plain.size()),
              1);
    out.resize(size);
    return out;
}

// What only the table files show.
class SqliteTableTest : public ::testing::Test
{
protected:
    // gtest makes a new fixture object for every test, so no test finds the tables of another in
    // its folder.
    testsupport::TempDir dir;
};

// The table layer on each engine: the folder's tables, or those of the server its
// "DBSERVER.INI" names (the remote server type uses it; without the file, the folder's).
class TableTest : public ::testing::TestWithParam<testsupport::Engine>
{
protected:
    // useEngine gives an empty text on success and otherwise the reason. The fatal assertion keeps
    // gtest from running the test body when the engine could not be set up.
    void SetUp() override
    {
        const std::string why = testsupport::useEngine(GetParam(), dir.path());
        ASSERT_TRUE(why.empty()) << why;
    }
    testsupport::TempDir dir;
};

// Passed by the tests that run on both engines, so one way of connecting serves each: which tables
// are reached depends on the folder, not on the test's code.
constexpr platform::ServerType kFolderServer = platform::ServerType::Remote;

// The name of a case of a table run on each engine.
template<class Case>
auto engineAndCase(const char *Case::*member)
{
    // The struct of the case is deduced from the member pointer, so one function names the cases
    // of different structs. The engine prefix keeps the names apart, as gtest wants them unique
    // and Combine gives each case once per engine.
    return [member](const ::testing::TestParamInfo<std::tuple<testsupport::Engine, Case>> &info) {
        return std::string(std::get<0>(info.param) == testsupport::Engine::Files ? "Files_"
                                                                                 : "Server_")
               + testsupport::caseName(std::get<1>(info.param).*member);
    };
}

// Combined with the cases by the suites that have cases of their own, and used directly for
// TableTest at the end.
const auto kEngines = ::testing::Values(testsupport::Engine::Files, testsupport::Engine::Server);

// The table is created as "Auftraege" and asked for as "AUFTRAEGE.adt" and "auftraege.ADT":
// neither the case nor the ending of the name matters.
TEST_P(TableTest, AutoIncGetsItsValueOnFirstPostAndTheTableIsFoundInAnyCase)
{
    SuiteTable("Auftraege").autoInc("ID").integer("ID_ORDER").create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    EXPECT_TRUE(conn.tableExists("AUFTRAEGE.adt"));
    EXPECT_FALSE(conn.tableExists("Adressen"));
    DbTable t(&conn, "auftraege.ADT");
    t.open();
    EXPECT_TRUE(t.isEmpty());
    t.append();
    t.fieldByName("ID_ORDER").setAsInteger(1000);
    // Between append and post the new record has no number yet. Code that needs the key, for
    // example to link a detail to it, must post first.
    EXPECT_TRUE(t.fieldByName("ID").isNull());
    t.post();
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 1);
    t.append();
    // The field is found in another case too, and the text "1001" is stored as the number.
    t.fieldByName("id_order").setAsString("1001");
    t.post();
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 2);
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(column(t, "ID_ORDER"), (std::vector<std::string>{"1000", "1001"}));
}

// A table exists when its file exists: creating it raises, whatever the file holds, and the
// file stays as it was (it was once given the new table beside its own).
TEST_F(SqliteTableTest, CreatingATableOverAnExistingFileRaisesAndLeavesTheFile)
{
    SuiteTable("Adressen")
        .autoInc("ID")
        .text("NAME", 40)
        .row({{"NAME", "Anna"}})
        .create(dir.path());
    // The file now has a new name, but the table in it was created as "Adressen". Looking inside
    // for a table "Kunden" would therefore find none; only the existence of the file can stop the
    // creation.
    ASSERT_EQ(::rename(dir.file("Adressen.ADT").c_str(), dir.file("KUNDEN.adt").c_str()), 0);
    // SQLite takes a file of no bytes for an empty database and would willingly create a table in
    // it, so this case too depends on the file being noticed.
    testsupport::writeFileBytes(dir.file("Leer.ADT"), "");
    const std::string foreign = testsupport::readFileBytes(dir.file("KUNDEN.adt"));

    DbConnection conn(dir.path());
    conn.connect();
    // "Kunden" and "kunden.ADT" both have to find "KUNDEN.adt", differing from it in case or
    // ending.
    for (const char *name : {"Kunden", "kunden.ADT", "Leer"}) {
        SCOPED_TRACE(name);
        DbTable t(&conn, name);
        EXPECT_THROW(t.createTable({{"ID", FieldKind::AutoInc, 0}, {"ORT", FieldKind::String, 30}}),
                     platform::DatabaseError);
    }
    // Comparing the bytes also shows a table added beside the old one, which reading the old
    // records would not.
    EXPECT_EQ(testsupport::readFileBytes(dir.file("KUNDEN.adt")), foreign);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("Leer.ADT")), "");

    // A new name still gets its file.
    DbTable fresh(&conn, "Orte");
    fresh.createTable({{"ORT", FieldKind::String, 30}});
    EXPECT_TRUE(conn.tableExists("Orte"));
}

TEST_P(TableTest, APostIsSeenByASecondConnectionWithoutReopening)
{
    SuiteTable("Adressen")
        .autoInc("ID")
        .text("NName", 35)
        .row({{"NName", "Alt"}})
        .create(dir.path());
    DbConnection a(dir.path(), kFolderServer), b(dir.path(), kFolderServer);
    a.connect();
    b.connect();
    DbTable writer(&a, "Adressen"), reader(&b, "Adressen");
    writer.open();
    reader.open();
    ASSERT_EQ(reader.recordCount(), 1);

    writer.append();
    writer.fieldByName("NName").setAsString("Neu");
    writer.post();
    // After the post the writer stands on the new record; without this step the edit would change
    // "Neu" instead of "Alt".
    writer.first();
    writer.edit();
    writer.fieldByName("NName").setAsString("Ge\xE4ndert");
    writer.post();

    // The reader is still on its first record; the next walk shows both changes.
    EXPECT_EQ(reader.recordCount(), 2);
    // The count above follows without this call. The refresh rereads the fields and keeps the
    // place: the reader is still on the first record, as the next step reaches "Neu".
    reader.refresh();
    EXPECT_EQ(reader.fieldByName("NName").asString(), "Ge\xE4ndert");
    reader.next();
    EXPECT_FALSE(reader.eof());
    EXPECT_EQ(reader.fieldByName("NName").asString(), "Neu");
}

TEST_P(TableTest, MemoWithCompressedBytesComesBackByteForByteAlsoThroughTheRawRead)
{
    // 2000 bytes with a zero at every seventh place and i % 251 elsewhere: 8 gives 8, 252 gives 0
    // as a multiple of 7, and 253 gives 2.
    std::string plain;
    for (int i = 0; i < 2000; ++i)
        plain += static_cast<char>(i % 7 == 0 ? 0 : i % 251);
    const std::string packed = zlibBytes(plain);
    // Without a zero byte in the packed data, the test could not show that a memo cut at its first
    // zero is noticed.
    ASSERT_NE(packed.find('\0'), std::string::npos);

    SuiteTable("setup")
        .autoInc("ID")
        .integer("Ident")
        .text("StringItem", 100)
        .memo("MemoItem")
        .date("Day")
        .blob("Logo")
        .row({{"Ident", 1512},
              {"StringItem", "abc"},
              {"MemoItem", Cell::bytes(packed)},
              {"Day", "24.12.2026"}})
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "setup.adt");
    t.open();
    EXPECT_EQ(t.fieldByName("MemoItem").asBytes(), packed);

    // In a raw field, `length` need not be the size of `bytes`. For the memo both agree, the date
    // reports 12 for a text of 10 characters, and the text field reports its declared size of 100
    // for the 3 bytes of "abc".
    const platform::RawField memo = t.readFieldRaw("MemoItem");
    EXPECT_EQ(memo.type, platform::RawFieldType::Memo);
    EXPECT_EQ(memo.bytes, packed);
    EXPECT_EQ(memo.length, packed.size());
    const platform::RawField day = t.readFieldRaw("Day");
    EXPECT_EQ(day.type, platform::RawFieldType::Date);
    EXPECT_EQ(day.length, 12u);
    EXPECT_EQ(day.bytes, "24.12.2026");
    const platform::RawField text = t.readFieldRaw("StringItem");
    EXPECT_EQ(text.type, platform::RawFieldType::Other);
    EXPECT_EQ(text.bytes, "abc");
    EXPECT_EQ(text.length, 100u);
    // A field never filled gives empty bytes and does not raise; a field the table does not have
    // raises.
    EXPECT_EQ(t.readFieldRaw("Logo").bytes, "");
    EXPECT_THROW(t.readFieldRaw("Nothing"), DataSetError);
}

TEST_P(TableTest, ExactAndSoftSeekOfATextKeyOnAnIntegerIndex)
{
    SuiteTable("Auftraege")
        .autoInc("ID")
        .integer("ID_ORDER")
        .text("Caption", 20)
        .index("ID_ORDER", "ID_ORDER")
        .row({{"ID_ORDER", 30}, {"Caption", "c"}})
        .row({{"ID_ORDER", 10}, {"Caption", "a"}})
        .row({{"ID_ORDER", 20}, {"Caption", "b"}})
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "Auftraege");
    // The index is found in any case of its name. The records were created as 30, 10, 20, so the
    // walk below shows that the order comes from the index and not from the record numbers.
    t.setIndexName("id_order");
    t.open();
    EXPECT_EQ(column(t, "ID_ORDER"), (std::vector<std::string>{"10", "20", "30"}));

    EXPECT_TRUE(t.seek("20"));
    EXPECT_EQ(t.fieldByName("Caption").asString(), "b");
    // Not found exactly: the position stays.
    EXPECT_FALSE(t.seek("25"));
    EXPECT_EQ(t.fieldByName("Caption").asString(), "b");
    // "10" as text is compared as the number 10, not before "9" as a text would be.
    EXPECT_TRUE(t.seek("10"));
    EXPECT_EQ(t.fieldByName("Caption").asString(), "a");
    // Soft: the first record at or after the key.
    EXPECT_FALSE(t.seek("25", true));
    // The soft seek returned false and moved all the same: its result only says whether the key
    // itself was found. For 25 the cursor goes to 30, which is the last record, so the next step
    // reaches the end.
    EXPECT_EQ(t.fieldByName("ID_ORDER").asInteger(), 30);
    t.next();
    EXPECT_TRUE(t.eof());
    // No key is at or after 31, and "abc" is no number: both are simply not found, and neither
    // raises.
    EXPECT_FALSE(t.seek("31", true));
    EXPECT_FALSE(t.seek("abc"));
    // Without an index there is nothing to seek on.
    t.setIndexName("");
    // A seek without an index raises instead of returning false, so a forgotten index name cannot
    // look like a missing key. An unknown index name raises as soon as it is set.
    EXPECT_THROW(t.seek("10"), DataSetError);
    EXPECT_THROW(t.setIndexName("NOINDEX"), DataSetError);
}

// A field read by key without reading the record must give what seeking the record gives, for
// every key and under a filter too, and must leave the cursor where it was.
struct SeekValueCase
{
    const char *name;
    const char *filter; // empty: none
};

// Empty because the parameter is a pair of engine and case; the test takes the engine out of it
// and prepares its own folder.
class SeekValueTest
    : public ::testing::TestWithParam<std::tuple<testsupport::Engine, SeekValueCase>>
{
};

TEST_P(SeekValueTest, GivesTheFieldASeekFindsAndDoesNotMove)
{
    testsupport::TempDir dir;
    ASSERT_EQ(testsupport::useEngine(std::get<0>(GetParam()), dir.path()), "");
    SuiteTable("Auftraege")
        .autoInc("ID")
        .integer("ORG")
        .integer("POT")
        .text("Caption", 20)
        .floating("OPEN_")
        .blob("EXTB")
        .index("ORG", "ORG")
        .row({{"ORG", 7},
              {"POT", 6},
              {"Caption",
               "Gr\xFC\xDF"
               "e"},
              {"OPEN_", 1.5}})
        // Two records with one key: the first in index order (by record) counts.
        .row({{"ORG", 3}, {"POT", 2}, {"Caption", "first"}, {"EXTB", std::string("\0\x01", 2)}})
        .row({{"ORG", 3}, {"POT", 6}, {"Caption", "second"}})
        // No type and no caption: the field is empty either way.
        .row({{"ORG", 9}})
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    // Two tables on one connection with the same index and filter: `seeker` moves with each seek
    // and gives the expected value, while `reader` only asks by seekValue, so its place can be
    // compared at the end.
    DbTable reader(&conn, "Auftraege"), seeker(&conn, "Auftraege");
    for (DbTable *t : {&reader, &seeker}) {
        t->setIndexName("ORG");
        t->open();
        if (*std::get<1>(GetParam()).filter) {
            t->setFilter(std::get<1>(GetParam()).filter);
            t->setFiltered(true);
        }
    }
    // Away from the first record, so that a hidden seek would show. By key the last record is ORG
    // 9 with ID 4; under the filter POT=6 it is ORG 7 with ID 1.
    reader.last();
    const std::int64_t before = reader.fieldByName("ID").asInteger();
    // Besides a repeated key, single keys and a missing one, the list has texts that are no plain
    // number, such as "" and "3.0". What they find is not written down here: seekValue only has to
    // agree with seek.
    for (const char *key : {"3", "7", "9", "4", "abc", "", "-3", "3.0"}) {
        for (const char *field : {"ID", "POT", "Caption", "OPEN_", "EXTB"}) {
            SCOPED_TRACE(std::string(key) + " " + field);
            const int index = reader.fieldByName(field).index();
            // The optional tells two cases apart: no value means that no record was found, while a
            // value that is itself null means a record with an empty field, as for key 9 without a
            // filter.
            const std::optional<platform::FieldValue> read = reader.seekValue(key, index);
            if (seeker.seek(key)) {
                ASSERT_TRUE(read.has_value());
                EXPECT_EQ(*read, seeker.fieldByName(field).value());
            } else {
                EXPECT_FALSE(read.has_value());
            }
        }
    }
    EXPECT_EQ(reader.fieldByName("ID").asInteger(), before);
    // The index still is in force here, so it is the field number, one past the last, that raises.
    EXPECT_THROW(reader.seekValue("3", reader.fieldCount()), DataSetError);
    reader.setIndexName("");
    // Field 0 exists, so now it is the missing index that raises.
    EXPECT_THROW(reader.seekValue("3", 0), DataSetError);
}

// POT=6 drops ID 2, the first record of key 3, so the key must then give ID 3 with "second". It
// also drops ORG 9, whose POT is empty, so that key finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Filters,
    SeekValueTest,
    ::testing::Combine(kEngines,
                       ::testing::Values(SeekValueCase{"NoFilter", ""},
                                         SeekValueCase{"FilterDropsTheFirstOfAKey", "POT=6"})),
    engineAndCase(&SeekValueCase::name));

struct FilterCase
{
    const char *name;
    const char *filter;
    // The IDs expected in record order, as text; their number is also the record count expected
    // under the filter.
    std::vector<std::string> ids;
};

class SqliteFilterTest
    : public ::testing::TestWithParam<std::tuple<testsupport::Engine, FilterCase>>
{
};

TEST_P(SqliteFilterTest, FilterTextSelectsTheRecords)
{
    // Made here and not in the fixture, because the engine has to be taken from the parameter pair
    // before the table is created.
    testsupport::TempDir dir;
    ASSERT_EQ(testsupport::useEngine(std::get<0>(GetParam()), dir.path()), "");
    SuiteTable("SPOOL")
        .autoInc("ID")
        .boolean("ISMAIL")
        .integer("PRIO")
        .integer("ADRESSIDF")
        .text("Name", 30)
        .row({{"ISMAIL", true}, {"PRIO", 0}, {"ADRESSIDF", 17}, {"Name", "O'Brien"}})
        .row({{"ISMAIL", false}, {"PRIO", 2}, {"ADRESSIDF", 17}, {"Name", "a"}})
        .row({{"ISMAIL", false}, {"PRIO", 0}, {"ADRESSIDF", 18}, {"Name", "b"}})
        .row({{"ISMAIL", false}, {"PRIO", 560}, {"Name", "x'); DROP TABLE SPOOL; --"}})
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "SPOOL");
    t.open();
    t.setFilter(std::get<1>(GetParam()).filter);
    t.setFiltered(true);
    // The record numbers follow from the order of the rows above, 1 to 4. The fourth has no
    // ADRESSIDF.
    EXPECT_EQ(column(t, "ID"), std::get<1>(GetParam()).ids);
    EXPECT_EQ(t.recordCount(), static_cast<int>(std::get<1>(GetParam()).ids.size()));
    t.setFiltered(false);
    // Switching the filter off is enough to get all records back; its text need not be cleared.
    EXPECT_EQ(t.recordCount(), 4);
}

// The case with NOT, OR and AND shows how tightly each binds: NOT (PRIO=0) gives 2 and 4, ID>-1
// AND ISMAIL=True gives 1, together 1, 2 and 4. With OR binding before AND only 1 would be left.
// ADRESSIDF<>17 gives just 3, since an empty field is not counted as different. In a quoted text
// two apostrophes stand for one, so what follows them stays text.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    SqliteFilterTest,
    ::testing::Combine(
        kEngines,
        ::testing::Values(
            FilterCase{"IsMail", "ISMAIL=1", {"1"}},
            FilterCase{"NoMailWithPriority", "ISMAIL=0 AND PRIO>0", {"2", "4"}},
            FilterCase{"NoPriority", "PRIO=0", {"1", "3"}},
            FilterCase{"AddressEquals", "ADRESSIDF=17", {"1", "2"}},
            FilterCase{"AddressDiffersSkipsEmpty", "ADRESSIDF<>17", {"3"}},
            FilterCase{"QuotedApostrophe", "Name='O''Brien'", {"1"}},
            FilterCase{"QuotedStatementIsText", "Name='x''); DROP TABLE SPOOL; --'", {"4"}},
            FilterCase{"NotOrAndOrder", "NOT (PRIO=0) OR ID>-1 AND ISMAIL=True", {"1", "2", "4"}},
            FilterCase{"NegativeNumber", "ID>-1", {"1", "2", "3", "4"}})),
    engineAndCase(&FilterCase::name));

TEST_P(TableTest, BadFilterTextRaisesAndKeepsTheOldFilter)
{
    SuiteTable("SPOOL")
        .autoInc("ID")
        .integer("PRIO")
        .row({{"PRIO", 1}})
        .row({{"PRIO", 0}})
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "SPOOL");
    t.open();
    t.setFilter("PRIO=0");
    t.setFiltered(true);
    // An unknown field, a missing value, a text for a number field, an open parenthesis, a missing
    // right side and an open quote. Each raises in setFilter itself, not at a later read.
    for (const char *bad : {"NOFIELD=1", "PRIO=", "PRIO=abc", "(PRIO=1", "PRIO=1 AND", "PRIO='1"})
        EXPECT_THROW(t.setFilter(bad), DataSetError) << bad;
    // Both the text and its effect stay: PRIO=0 still lets one of the two records through.
    EXPECT_EQ(t.filter(), "PRIO=0");
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_P(TableTest, FilterRecordHandlerDropsRowsAcrossWindows)
{
    SuiteTable s("DET");
    s.autoInc("id").integer("idmain");
    // 700 records with idmain 0 to 699. The handler below keeps those it returns true for, which
    // are 299 and 599 (899 would be the next), so long runs without a match have to be read
    // through to find them.
    for (int i = 0; i < 700; ++i)
        s.row({{"idmain", i}});
    s.create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "DET");
    t.open();
    t.setOnFilterRecord(
        [](platform::DataSet &ds) { return ds.fieldByName("idmain").asInteger() % 300 == 299; });
    t.setFiltered(true);
    EXPECT_EQ(column(t, "idmain"), (std::vector<std::string>{"299", "599"}));
    EXPECT_EQ(t.recordCount(), 2);
    t.last();
    // Numbers count only the records the handler keeps: the last is number 2, although it is the
    // 600th in the table.
    EXPECT_EQ(t.recNo(), 2);
}

TEST_P(TableTest, WalkBeyondOneWindowBothWaysAndDeleteWhileWalking)
{
    SuiteTable s("DET");
    s.autoInc("id").integer("idmain").index("IDMAIN", "idmain");
    // Every third key is empty, 200 in all. The other 400 are spread over 0 to 4, 80 of each, so
    // many records share a key and a walk by index has to tell them apart by more than the key.
    for (int i = 0; i < 600; ++i)
        s.row({{"idmain", i % 3 == 0 ? Cell() : Cell(i % 5)}});
    s.create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "DET");
    t.setIndexName("IDMAIN");
    t.open();
    int forward = 0;
    // Both directions have to count 600: a record skipped or read twice where one window ends and
    // the next begins would change the sum.
    for (t.first(); !t.eof(); t.next())
        ++forward;
    int backward = 0;
    for (t.last(); !t.bof(); t.prior())
        ++backward;
    EXPECT_EQ(forward, 600);
    EXPECT_EQ(backward, 600);
    EXPECT_EQ(t.recordCount(), 600);

    // The spooler's clean-up: seek the lines of a job and delete while one is found.
    int deleted = 0;
    // Seeks anew after each delete, since the record that follows may belong to another key. The
    // loop ends when the last of the 80 records with key 2 is gone.
    while (t.seek("2")) {
        t.deleteRecord();
        ++deleted;
    }
    EXPECT_EQ(deleted, 80);
    // Delete everything the way "while not eof: delete" does.
    t.setFilter("idmain=4");
    t.setFiltered(true);
    // There is no next() in the loop: the delete leaves the cursor on the record that follows, or
    // at the end after the last one. A next() as well would skip every second record.
    for (t.first(); !t.eof();)
        t.deleteRecord();
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 600 - 80 - 80);
}

TEST_P(TableTest, TablesWithMemosAreWalkedCompletelyInSmallerWindows)
{
    SuiteTable s("Adressen");
    s.autoInc("ID").integer("KNR").memo("MEMO").index("KNR", "KNR");
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        // As 37 and 100 have no common factor, each key from 0 to 99 comes exactly once, in mixed
        // order: 0, 37, 74, 11. Record order and key order therefore differ.
        const int knr = (i * 37) % 100;
        s.row({{"KNR", knr}, {"MEMO", Cell::bytes(std::string(1000, static_cast<char>(knr)))}});
    }
    // The memo of key k is 1000 bytes of value k, so a memo attached to the wrong record shows at
    // once. The list is in key order, as the index gives it.
    for (int k = 0; k < 100; ++k)
        expected.push_back(std::string(1000, static_cast<char>(k)));
    s.create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "Adressen");
    t.setIndexName("KNR");
    t.open();
    std::vector<std::string> memos;
    for (t.first(); !t.eof(); t.next())
        memos.push_back(t.fieldByName("MEMO").asBytes());
    EXPECT_EQ(memos, expected);
    std::vector<std::string> back;
    // The backward walk puts each memo in front, so the same expected list serves both directions.
    for (t.last(); !t.bof(); t.prior())
        back.insert(back.begin(), t.fieldByName("MEMO").asBytes());
    EXPECT_EQ(back, expected);
}

TEST_P(TableTest, MasterDetailFollowsTheMaster)
{
    SuiteTable("SPOOL")
        .autoInc("ID")
        .text("Name", 10)
        .row({{"Name", "a"}})
        .row({{"Name", "b"}})
        .row({{"Name", "c"}})
        .create(dir.path());
    SuiteTable("DET")
        .autoInc("id")
        .integer("idmain")
        .text("d1", 10)
        .index("IDMAIN", "idmain")
        .row({{"idmain", 1}, {"d1", "a1"}})
        .row({{"idmain", 2}, {"d1", "b1"}})
        .row({{"idmain", 1}, {"d1", "a2"}})
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable master(&conn, "SPOOL"), detail(&conn, "DET");
    // The link below selects by idmain, the field this index is on.
    detail.setIndexName("IDMAIN");
    master.open();
    detail.open();
    detail.setMasterLink(&master, "ID", "idmain");
    // The master stands on its first record, ID 1, after opening, so both details with idmain 1
    // come. From here on the detail follows each move of the master without being told.
    EXPECT_EQ(column(detail, "d1"), (std::vector<std::string>{"a1", "a2"}));
    master.next();
    EXPECT_EQ(column(detail, "d1"), (std::vector<std::string>{"b1"}));
    master.next();
    EXPECT_TRUE(detail.isEmpty());
    // A detail inserted under a master gets the master's key.
    detail.append();
    detail.fieldByName("d1").setAsString("c1");
    detail.post();
    // Only d1 was set; the 3 is the ID of the master record current at the time of the append.
    EXPECT_EQ(detail.fieldByName("idmain").asInteger(), 3);
    // Without a master the detail shows its whole table again: the three records created and the
    // one appended.
    detail.setMasterLink(nullptr, "", "");
    EXPECT_EQ(detail.recordCount(), 4);
}

TEST_P(TableTest, BlobStreamsRoundTripBinaryBytes)
{
    SuiteTable("Auftraege").autoInc("ID").blob("Endtext").memo("Notes").create(dir.path());
    std::string bytes;
    // Each byte value once, then the whole doubled to 512 bytes, so zeros and line ends also have
    // to pass unchanged.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    bytes += bytes;
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.open();
    t.append();
    {
        // Writes go on where the last one ended, here 100 bytes and then 412. The block ends the
        // stream's life before the record is posted.
        auto w = t.createBlobStream(t.fieldByName("Endtext"), platform::BlobStreamMode::Write);
        w->writeBuffer(bytes.substr(0, 100));
        w->writeBuffer(bytes.substr(100));
    }
    t.fieldByName("Notes").setAsLines({"eins", "zwei"});
    t.post();
    // Reopening makes the reads below come from the stored record.
    t.close();
    t.open();
    auto r = t.createBlobStream(t.fieldByName("Endtext"), platform::BlobStreamMode::Read);
    EXPECT_EQ(r->size(), 512);
    char head[4];
    // Reading moves the stream's position, so readAll then gives only the 508 bytes after these
    // four.
    EXPECT_EQ(r->read(head, 4), 4);
    EXPECT_EQ(std::string(head, 4), bytes.substr(0, 4));
    EXPECT_EQ(r->readAll(), bytes.substr(4));
    EXPECT_THROW(r->writeBuffer("x"), platform::StreamError);
    // Every line is stored with a line end, the last one too.
    EXPECT_EQ(t.fieldByName("Notes").asString(), "eins\r\nzwei\r\n");
    // Writing needs edit or insert state.
    EXPECT_THROW(t.createBlobStream(t.fieldByName("Endtext"), platform::BlobStreamMode::Write),
                 DataSetError);
}

TEST_P(TableTest, TextIsCutToItsSizeAndDatesKeepTheirFraction)
{
    SuiteTable("Auftraege")
        .autoInc("ID")
        .text("Caption", 5)
        .dateTime("DATE")
        .date("DAY")
        .floating("F")
        .currency("OPEN_")
        .boolean("B")
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "Auftraege");
    t.open();
    // A date is a count of days, and its fraction is the time of day: 0.75 is 18:00.
    const double when = platform::EncodeDate(2026, 12, 24) + 0.75;
    t.append();
    t.fieldByName("Caption").setAsString("\xC4pfel und Birnen");
    t.fieldByName("DATE").setAsDateTime(when);
    t.fieldByName("DAY").setAsString("01.11.2026");
    t.fieldByName("F").setAsString("12,5");
    t.fieldByName("OPEN_").setAsFloat(0.5);
    t.fieldByName("B").setAsBoolean(true);
    t.post();
    t.close();
    t.open();
    // Cut to five bytes, which are five characters here because the umlaut takes a single byte.
    EXPECT_EQ(t.fieldByName("Caption").asString(), "\xC4pfel");
    EXPECT_DOUBLE_EQ(t.fieldByName("DATE").asDateTime(), when);
    EXPECT_EQ(t.fieldByName("DATE").asString(), "24.12.2026 18:00:00");
    EXPECT_EQ(t.fieldByName("DAY").asString(), "01.11.2026");
    EXPECT_DOUBLE_EQ(t.fieldByName("F").asFloat(), 12.5);
    // Numbers are read and shown with a decimal comma. A float shows only the digits it needs,
    // while the currency below has two decimals, "0,50".
    EXPECT_EQ(t.fieldByName("F").asString(), "12,5");
    EXPECT_EQ(t.fieldByName("OPEN_").asString(), "0,50");
    EXPECT_TRUE(t.fieldByName("B").asBoolean());
    EXPECT_EQ(t.fieldByName("B").asString(), "True");
}

TEST_P(TableTest, MissingFieldRaisesAndFindFieldGivesNone)
{
    SuiteTable("Adressen").autoInc("ID").text("NName", 35).create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "Adressen");
    t.open();
    EXPECT_THROW(t.fieldByName("VName"), DataSetError);
    EXPECT_EQ(t.findField("VName"), nullptr);
    // Fatal, because the next line goes through the pointer.
    ASSERT_NE(t.findField("nname"), nullptr);
    EXPECT_EQ(t.findField("nname")->size(), 35);
    EXPECT_EQ(t.findField("ID")->kind(), FieldKind::AutoInc);
}

TEST_P(TableTest, LocateBookmarksAndRecNo)
{
    SuiteTable("Adressen")
        .autoInc("ID")
        .text("NName", 35)
        .integer("KNR")
        .row({{"NName", "M\xFCller"}, {"KNR", 5}})
        .row({{"NName", "Meier"}, {"KNR", 7}})
        .row({{"NName", "\xE4rger"}, {"KNR", 9}})
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "Adressen");
    t.open();
    EXPECT_TRUE(t.locate("KNR", "7"));
    EXPECT_EQ(t.recNo(), 2);
    const platform::Bookmark mark = t.bookmark();
    EXPECT_FALSE(t.locate("KNR", "8"));
    // A locate that finds nothing leaves the cursor on the record it was on.
    EXPECT_EQ(t.recNo(), 2);
    // A text that is no number is not found in a number field; it does not raise.
    EXPECT_FALSE(t.locate("KNR", "sieben"));
    // The first option ignores case, umlauts included; the second accepts the start of a value, so
    // "\xC4R" below finds "\xE4rger". Without options "m\xFCller" does not match "M\xFCller".
    EXPECT_TRUE(t.locate("NName", "M\xDCLLER", {true, false}));
    EXPECT_EQ(t.fieldByName("KNR").asInteger(), 5);
    EXPECT_TRUE(t.locate("NName", "\xC4R", {true, true}));
    EXPECT_EQ(t.fieldByName("KNR").asInteger(), 9);
    EXPECT_FALSE(t.locate("NName", "m\xFCller"));
    EXPECT_TRUE(t.gotoBookmark(mark));
    EXPECT_EQ(t.fieldByName("NName").asString(), "Meier");
    t.deleteRecord();
    // A bookmark stands for its record, not for a place: after the delete another record has
    // number 2, yet the mark does not lead to it.
    EXPECT_FALSE(t.bookmarkValid(mark));
    EXPECT_FALSE(t.gotoBookmark(mark));
    t.setRecNo(2);
    EXPECT_EQ(t.fieldByName("KNR").asInteger(), 9);
}

// Going to a bookmark shows the record as it stands, though the table's window holds it as it
// was read before another table of the connection, or another connection, changed it.
TEST_P(TableTest, ABookmarkShowsWhatAnotherTableOrConnectionPostedSince)
{
    SuiteTable("Adressen")
        .autoInc("ID")
        .text("NName", 35)
        .row({{"NName", "Eins"}})
        .row({{"NName", "Zwei"}})
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer), other(dir.path(), kFolderServer);
    conn.connect();
    other.connect();
    DbTable reader(&conn, "Adressen");
    reader.open();
    const platform::Bookmark first = reader.bookmark();
    // Leaves the marked record, so that going to the bookmark is a real move; the step at the end
    // of the loop does the same for the second round.
    reader.next();
    for (DbConnection *writes : {&conn, &other}) {
        SCOPED_TRACE(writes == &conn ? "same connection" : "other connection");
        const std::string name = writes == &conn ? "Eins neu" : "Eins anders";
        DbTable writer(writes, "Adressen");
        writer.open();
        // A table just opened stands on its first record, the one that was bookmarked.
        writer.edit();
        writer.fieldByName("NName").setAsString(name);
        writer.post();
        ASSERT_TRUE(reader.gotoBookmark(first));
        EXPECT_EQ(reader.fieldByName("NName").asString(), name);
        reader.next();
    }
}

TEST_P(TableTest, OneTransactionSpansTwoTablesAndRollsBack)
{
    SuiteTable("SPOOL").autoInc("ID").integer("PRIO").create(dir.path());
    SuiteTable("DET").autoInc("id").integer("idmain").create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable spool(&conn, "SPOOL"), det(&conn, "DET");
    spool.open();
    det.open();
    {
        platform::DbTransaction tx(conn);
        spool.append();
        spool.post();
        det.append();
        // The number given by the post can be used at once, although the transaction is still
        // open.
        det.fieldByName("idmain").setAsInteger(spool.fieldByName("ID").asInteger());
        det.post();
        // not committed: rolled back when the scope ends
    }
    // The tables were open during the rollback and need no reopening to show it.
    EXPECT_EQ(spool.recordCount(), 0);
    EXPECT_EQ(det.recordCount(), 0);
    {
        platform::DbTransaction tx(conn);
        spool.append();
        spool.post();
        det.append();
        det.post();
        tx.commit();
    }
    // A connection of its own sees only what was really committed, and finds the one record of the
    // second transaction.
    DbConnection other(dir.path(), kFolderServer);
    other.connect();
    DbTable otherDet(&other, "DET");
    otherDet.open();
    EXPECT_EQ(otherDet.recordCount(), 1);
}

TEST_F(SqliteTableTest, TransactionEndIsToldOnceWithItsOutcome)
{
    // How a case ends the transaction in which the write was told about (none: no
    // transaction at all).
    enum class End { Commit, ScopeLeft, Disconnect, NoTransaction };
    struct Case
    {
        const char *name;
        End end;
        // The outcome the callback has to be told, exactly once.
        bool committed;
        // The records a fresh connection finds afterwards; this checks the outcome told against
        // what is stored.
        int rowsAfter;
    };
    const Case cases[] = {
        {"committed", End::Commit, true, 1},
        {"scope left without commit", End::ScopeLeft, false, 0},
        {"connection closed inside", End::Disconnect, false, 0},
        {"write outside a transaction", End::NoTransaction, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's folder, so each starts with an empty one below it;
        // otherwise records of an earlier case would be counted.
        std::filesystem::remove_all(dir.file("db"));
        std::filesystem::create_directories(dir.file("db"));
        const std::string folder = dir.file("db") + "/";
        SuiteTable("SPOOL").autoInc("ID").integer("PRIO").create(folder);
        DbConnection conn(folder);
        conn.connect();
        DbTable spool(&conn, "SPOOL");
        spool.open();
        std::vector<bool> told;
        const auto write = [&] {
            spool.append();
            spool.post();
            // Registered after the post, while the transaction is still open if there is one.
            // Without one the write already stands, so the callback runs at once and with true.
            conn.whenTransactionEnds([&told](bool committed) { told.push_back(committed); });
        };
        if (c.end == End::NoTransaction) {
            write();
            EXPECT_EQ(told, std::vector<bool>{true}) << "told at once";
        } else {
            // The object ends with this block. With ScopeLeft that is what rolls back; with
            // Disconnect the closed connection has already told the outcome, and the end of the
            // object must not tell it again.
            platform::DbTransaction tx(conn);
            write();
            EXPECT_TRUE(told.empty()) << "told before the end";
            if (c.end == End::Commit)
                tx.commit();
            else if (c.end == End::Disconnect)
                conn.disconnect();
        }
        EXPECT_EQ(told, std::vector<bool>{c.committed});
        // A later transaction ends without telling again.
        if (!conn.connected()) {
            // Only the case that closed the connection needs this; the later transaction below
            // needs an open one.
            conn.connect();
            spool.open();
        }
        {
            platform::DbTransaction later(conn);
            later.commit();
        }
        // A callback is used up by the first end it is told of, so the size stays 1.
        EXPECT_EQ(told.size(), 1u);
        DbConnection other(folder);
        other.connect();
        DbTable otherSpool(&other, "SPOOL");
        otherSpool.open();
        EXPECT_EQ(otherSpool.recordCount(), c.rowsAfter);
    }
}

} // namespace

// A bulk append keeps the posted record instead of reading it back: it must be the record a
// read gives (numbered, texts cut, empty fields empty), and the walk must go on from it in
// the order of a text index, as from a record read.
TEST_P(TableTest, BulkAppendKeepsTheRecordAReadWouldGive)
{
    SuiteTable("DET")
        .autoInc("id")
        .text("name", 6)
        .memo("ds")
        .floating("amount")
        .boolean("flag")
        .index("NAME", "name")
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    // Both tables use the same connection and index, so they differ only in how they come to the
    // record: `bulk` keeps what it posted, `check` reads it.
    DbTable bulk(&conn, "DET");
    bulk.setIndexName("NAME");
    bulk.open();
    bulk.setBulkAppend(true);
    DbTable check(&conn, "DET");
    check.setIndexName("NAME");
    check.open();
    // Writes null as "<null>", so that an empty field and an empty text do not compare equal.
    const auto record = [](DbTable &t) {
        std::vector<std::string> texts;
        for (int i = 0; i < t.fieldCount(); ++i)
            texts.push_back(t.field(i).isNull() ? "<null>" : t.field(i).asString());
        return texts;
    };
    struct Case
    {
        const char *name; // nullptr: left empty
        std::string memo;
        double amount;
        bool flag;
    };
    // The order puts the new record at different places in the index: "Abendroth-Lang", cut to six
    // characters, comes before the first one, the empty name before both, and "Zander" last. So
    // only the last case has a record to step back to; the others run into the start.
    const Case cases[] = {
        {"M\xFCller", "Tor 1\r\nRampe", 2.5, true},
        {"Abendroth-Lang", std::string("\x78\x01\x00\xFF", 4), 0, false},
        {nullptr, "", -1.25, true},
        {"Zander", "x", 1e9, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "empty");
        bulk.append();
        if (c.name)
            bulk.fieldByName("name").setAsString(c.name);
        bulk.fieldByName("ds").setAsBytes(c.memo);
        bulk.fieldByName("amount").setAsFloat(c.amount);
        bulk.fieldByName("flag").setAsBoolean(c.flag);
        bulk.post();
        // Taken before anything moves, as this is the record kept from the post. The locate below
        // uses the number the post filled in.
        const std::vector<std::string> posted = record(bulk);
        ASSERT_TRUE(check.locate("id", bulk.fieldByName("id").asString()));
        EXPECT_EQ(posted, record(check));
        // One step back and forth from the posted record, as from the record read.
        bulk.prior();
        check.prior();
        EXPECT_EQ(bulk.bof(), check.bof());
        EXPECT_EQ(record(bulk), record(check));
    }
    EXPECT_EQ(column(bulk, "name"), column(check, "name"));
}

// A value of every kind read back: a record left empty, one of zeros and empty texts, and
// one of values, each as it was posted.
TEST_P(TableTest, EveryKindReadsBackNullZeroAndEmptyApart)
{
    SuiteTable("KINDS")
        .autoInc("id")
        .integer("n")
        .boolean("flag")
        .floating("f")
        .currency("cur")
        .dateTime("at")
        .text("name", 20)
        .memo("note")
        .blob("pic")
        .create(dir.path());
    DbConnection conn(dir.path(), kFolderServer);
    conn.connect();
    DbTable t(&conn, "KINDS");
    t.open();
    // Nothing is set, so every field but the number has to read back as null.
    t.append();
    t.post();
    t.append();
    t.fieldByName("n").setAsInteger(0);
    t.fieldByName("flag").setAsBoolean(false);
    t.fieldByName("f").setAsFloat(0);
    t.fieldByName("cur").setAsFloat(0);
    // Day 0 is a date like any other and must not turn into null; it shows as 30.12.1899, without
    // a time because its fraction is zero.
    t.fieldByName("at").setAsDateTime(0);
    t.fieldByName("name").setAsString("");
    t.fieldByName("note").setAsBytes("");
    t.fieldByName("pic").setAsBytes("");
    t.post();
    t.append();
    t.fieldByName("n").setAsInteger(-2147483647);
    t.fieldByName("flag").setAsBoolean(true);
    t.fieldByName("f").setAsFloat(-1.5e-7);
    t.fieldByName("cur").setAsFloat(1234.56);
    t.fieldByName("at").setAsDateTime(46380.75);
    t.fieldByName("name").setAsString("\xC4rger");
    // The length is given because the text would otherwise end at its inner zero byte.
    t.fieldByName("note").setAsBytes(std::string("a\0b", 3));
    t.fieldByName("pic").setAsBytes(std::string("\xFF\0", 2));
    t.post();

    // A second connection has only the stored records to read from, not the values held by the
    // table that posted them.
    DbConnection other(dir.path(), kFolderServer);
    other.connect();
    DbTable back(&other, "KINDS");
    back.open();
    std::vector<std::vector<std::string>> read;
    for (back.first(); !back.eof(); back.next()) {
        std::vector<std::string> values;
        // Starts at 1 to leave out the record number, so eight of the nine fields are compared.
        for (int i = 1; i < back.fieldCount(); ++i)
            values.push_back(back.field(i).isNull() ? "<null>" : back.field(i).asString());
        read.push_back(values);
    }
    const std::string null = "<null>";
    EXPECT_EQ(read,
              (std::vector<std::vector<std::string>>{
                  {null, null, null, null, null, null, null, null},
                  {"0", "False", "0", "0,00", "30.12.1899", "", "", ""},
                  {"-2147483647",
                   "True",
                   "-1,5E-7",
                   "1234,56",
                   "24.12.2026 18:00:00",
                   "\xC4rger",
                   std::string("a\0b", 3),
                   std::string("\xFF\0", 2)},
              }));
}

// Runs each TableTest case once per engine, with no cases to combine.
INSTANTIATE_TEST_SUITE_P(Engines, TableTest, kEngines, testsupport::engineName);
