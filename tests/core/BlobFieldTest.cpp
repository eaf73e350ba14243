/*
 * Checks how compressed blobs travel between a stream and a table field, in a table on disk and in
 * one held in memory. The fixture writes an address table into a temporary directory, opens it
 * through a connection, and the tests pick a record by its NR before reading or writing. Two
 * readers are compared throughout: one copes with several stored forms, the other yields data only
 * for zlib streams. Saving happens between edit or append and post.
 */
#include "core/BlobCompression.h"
#include "core/FastMemoryStream.h"

#include "platform/tables/DataSet.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"

#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace core;
using testsupport::Cell;
using testsupport::SuiteTable;

namespace {

// No separator is put between the two parts, so the directory macro has to end with one.
std::string fixture(const char *name)
{
    return testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR) + name);
}

// An addresses table with one record per fixture, in file order.
class BlobFieldTest : public ::testing::Test
{
protected:
    // The table files must exist before the connection opens them. NR is incremented before use,
    // so the fixtures get 1 to 5 and the empty record 6.
    void SetUp() override
    {
        SuiteTable t("Adressen");
        t.autoInc("ID").integer("NR").blob("EXTB").memo("MEMO");
        int nr = 0;
        for (const char *name : kFiles)
            t.row({{"NR", ++nr}, {"EXTB", Cell::bytes(fixture(name))}});
        t.row({{"NR", ++nr}}); // an empty blob
        t.create(dir.path());
        conn = std::make_unique<platform::DbConnection>(dir.path());
        conn->connect();
        table = std::make_unique<platform::DbTable>(conn.get(), "Adressen");
        table->open();
    }

    // The order here fixes the NR values the tests use: the gzip file is second and therefore NR
    // 2. Add new files at the end, and renumber the empty record's case.
    static constexpr const char *kFiles[] = {
        "blob_zlib9.bin", "blob_gzip.bin", "blob_raw.bin", "blob_plain.txt", "blob_zlib_cut.bin"};
    // Members are destroyed in reverse order, so the table goes before its connection and both go
    // before the directory they use.
    testsupport::TempDir dir;
    std::unique_ptr<platform::DbConnection> conn;
    std::unique_ptr<platform::DbTable> table;
};

} // namespace

TEST_F(BlobFieldTest, BothReadersOnEveryStoredForm)
{
    const std::string plain = fixture("blob_source.bin");
    struct Case
    {
        int nr;
        std::string loaded;   // LoadCompressedBlob
        std::string zlibOnly; // ReadCompressedAdsField
    };
    // Unpacked text is loaded as it stands by the first reader, while the second gives nothing for
    // it. A cut zlib stream yields the part that could be unpacked from both.
    const Case cases[] = {
        {1, plain, plain},
        {2, plain, ""},
        {3, plain, ""},
        {4, fixture("blob_plain.txt"), ""},
        {5, fixture("blob_zlib_cut.bin"), fixture("blob_zlib_cut_expected.bin")},
        {6, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nr);
        ASSERT_TRUE(table->locate("NR", std::to_string(c.nr)));
        TFastMemoryStream loaded;
        // Old content makes a reader that appends, or that leaves the stream alone on an empty
        // blob, fail the comparison.
        loaded.writeBuffer(std::string_view("old"));
        LoadCompressedBlob(*table, "EXTB", loaded);
        EXPECT_EQ(loaded.bytes(), c.loaded);
        EXPECT_EQ(loaded.position(), 0);

        TFastMemoryStream raw;
        raw.writeBuffer(std::string_view("old"));
        ReadCompressedAdsField(*table, "EXTB", raw);
        EXPECT_EQ(raw.bytes(), c.zlibOnly);
        EXPECT_EQ(raw.position(), 0);
    }
}

TEST_F(BlobFieldTest, SavedBlobReadsBackThroughBothReadersAndAnotherConnection)
{
    // The explicit length 3 is needed because the literal starts with a zero byte and would
    // otherwise be taken as empty.
    const std::string plain = fixture("blob_source.bin") + std::string("\0\x80\xFF", 3);
    TFastMemoryStream source;
    source.loadFromBytes(plain);
    // Saving has to take the whole stream whatever its position; starting at 7 would lose the
    // first seven bytes in the comparisons below.
    source.setPosition(7);
    ASSERT_TRUE(table->locate("NR", "4"));
    table->edit();
    SaveCompressedBlob(*table, source, "EXTB");
    table->post();
    EXPECT_EQ(source.position(), 0);

    const std::string stored = table->fieldByName("EXTB").asBytes();
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored.substr(0, 2), std::string("\x78\x01"));

    // A second connection shows that the posted value can be read outside the table object that
    // wrote it.
    platform::DbConnection other(dir.path());
    other.connect();
    platform::DbTable again(&other, "Adressen");
    again.open();
    ASSERT_TRUE(again.locate("NR", "4"));
    TFastMemoryStream loaded;
    LoadCompressedBlob(again, "EXTB", loaded);
    EXPECT_EQ(loaded.bytes(), plain);
    TFastMemoryStream raw;
    ReadCompressedAdsField(again, "EXTB", raw);
    EXPECT_EQ(raw.bytes(), plain);
}

TEST_F(BlobFieldTest, MissingFieldAndMissingRecord)
{
    ASSERT_TRUE(table->locate("NR", "1"));
    TFastMemoryStream s;
    s.writeBuffer(std::string_view("kept"));
    // A missing field leaves the target stream untouched here, whereas saving and the zlib-only
    // reader throw.
    LoadCompressedBlob(*table, "NOFIELD", s);
    EXPECT_EQ(s.bytes(), "kept");

    TFastMemoryStream source;
    source.loadFromBytes("x");
    // The record is put in edit mode first, so that the missing field is what the save objects to.
    table->edit();
    EXPECT_THROW(SaveCompressedBlob(*table, source, "NOFIELD"), platform::DataSetError);
    table->cancel();
    EXPECT_THROW(ReadCompressedAdsField(*table, "NOFIELD", s), platform::DataSetError);

    // An empty table has no record to read from.
    SuiteTable("Leer").autoInc("ID").blob("EXTB").create(dir.path());
    platform::DbTable empty(conn.get(), "Leer");
    empty.open();
    TFastMemoryStream none;
    LoadCompressedBlob(empty, "EXTB", none);
    EXPECT_EQ(none.size(), 0);
    EXPECT_THROW(ReadCompressedAdsField(empty, "EXTB", none), platform::DataSetError);
}

TEST(BlobField, AnyDataSetCarriesCompressedBlobs)
{
    auto mem = SuiteTable("TMP").autoInc("ID").blob("DATA").memTable();
    mem->append();
    TFastMemoryStream source;
    source.loadFromBytes(fixture("blob_source.bin"));
    SaveCompressedBlob(*mem, source, "DATA");
    mem->post();
    EXPECT_EQ(mem->fieldByName("DATA").asBytes().substr(0, 2), std::string("\x78\x01"));
    TFastMemoryStream back;
    LoadCompressedBlob(*mem, "DATA", back);
    EXPECT_EQ(back.bytes(), fixture("blob_source.bin"));
}
