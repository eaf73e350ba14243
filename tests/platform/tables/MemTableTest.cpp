/*
 * Checks the in-memory table through its public calls: posting and cancelling, filters, descending
 * indexes, CSV text and files, blob streams and the content version. Each test builds its own
 * table, so no state passes between tests. Tables that come from SuiteTable can be used at once,
 * while a MemTable constructed directly has to be opened first. Contents are mostly compared by
 * walking one column from first to last, which shows the rows in the current order and under the
 * current filter. That walk moves the cursor, so a test that needs a certain record afterwards
 * positions again.
 */
#include "platform/tables/MemTable.h"
#include "platform/tables/DataSetBlobStream.h"
#include "platform/tables/MemTableCsv.h"
#include "platform/text/FormatSettings.h"
#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::DataSetError;
using platform::FieldKind;
using platform::MemTable;
using platform::MemTableCsvFormat;
using testsupport::Cell;
using testsupport::SuiteTable;

namespace {

// Sees just the rows the filter lets through, in the order of the active index, and leaves the
// cursor at the end of the set.
std::vector<std::string> column(platform::DataSet &t, const char *field)
{
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.fieldByName(field).asString());
    return out;
}

// The saved output layouts of the list dialog.
SuiteTable layouts()
{
    // Rows that give no ID are numbered 1, 2, 3 in the order they are added; the filter on ID and
    // the reload from a file depend on these numbers.
    return SuiteTable("KM")
        .text("Grid", 100)
        .text("User", 50)
        .autoInc("ID")
        .blob("Colums")
        .memo("Lines");
}

TEST(MemTableTest, PostCutsTextsToTheirFieldSize)
{
    MemTable t({{"ADRESSLAND", FieldKind::String, 5}, {"Free", FieldKind::String, 0}});
    t.open();
    t.append();
    t.fieldByName("ADRESSLAND").setAsString("DEUTSCHLAND");
    t.fieldByName("Free").setAsString(std::string(300, 'x'));
    // Cut on post, not before.
    EXPECT_EQ(t.fieldByName("ADRESSLAND").asString(), "DEUTSCHLAND");
    // Too long a text is shortened without an error: the 11 characters of the first field become 5
    // and the 300 of the second become 255.
    t.post();
    EXPECT_EQ(t.fieldByName("ADRESSLAND").asString(), "DEUTS");
    EXPECT_EQ(t.fieldByName("Free").asString().size(), 255u); // a text without size holds 255
}

TEST(MemTableTest, InsertAppendEditDeleteAndEmpty)
{
    auto t = SuiteTable("KM")
                 .integer("ID")
                 .text("ID_ORDER", 50)
                 .row({{"ID", 1}, {"ID_ORDER", "a"}})
                 .row({{"ID", 2}, {"ID_ORDER", "b"}})
                 .memTable();
    t->last();
    // The current row is ID 2 in second place. The new row takes that place, which gives 1, 3, 2
    // and record number 2.
    t->insert(); // before the current row
    t->fieldByName("ID").setAsInteger(3);
    t->post();
    EXPECT_EQ(t->recNo(), 2);
    t->append();
    t->fieldByName("ID").setAsInteger(4);
    // Cancelling an append drops the new row altogether, so ID 4 does not appear in the walk
    // below; cancelling an edit brings the old values back.
    t->cancel();
    EXPECT_EQ(column(*t, "ID"), (std::vector<std::string>{"1", "3", "2"}));
    t->first();
    t->edit();
    t->fieldByName("ID_ORDER").setAsString("x");
    t->cancel();
    EXPECT_EQ(t->fieldByName("ID_ORDER").asString(), "a");
    t->edit();
    t->fieldByName("ID_ORDER").setAsString("z");
    t->next(); // a move posts the pending change
    t->first();
    EXPECT_EQ(t->fieldByName("ID_ORDER").asString(), "z");
    EXPECT_THROW(t->fieldByName("ID").setAsInteger(9), DataSetError); // not editing
    // The order is 1, 3, 2, so this deletes ID 2. The cursor falls back to ID 3, the new last row,
    // but eof is set as well, so a loop that deletes while it walks comes to an end.
    t->last();
    t->deleteRecord();
    EXPECT_TRUE(t->eof()); // the last row went: the walk is over
    EXPECT_EQ(t->fieldByName("ID").asInteger(), 3);
    t->emptyTable();
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_THROW(t->deleteRecord(), DataSetError);
}

TEST(MemTableTest, FilterTextAndHandlerTogether)
{
    auto t = layouts()
                 .row({{"Grid", "UPSGRID"}, {"User", "Standard"}})
                 .row({{"Grid", "IG"}, {"User", "Andere"}})
                 .row({{"Grid", "UPSGRID"}, {"User", "Kurz"}})
                 .memTable();
    // The handler captures this string by reference, so it must live as long as the filter is in
    // use.
    std::string key = "UPSGRID";
    // True for every row here, so that at first the handler alone decides which rows are shown.
    t->setFilter("ID>-1");
    t->setOnFilterRecord(
        [&](platform::DataSet &ds) { return ds.fieldByName("Grid").asString() == key; });
    t->setFiltered(true);
    EXPECT_EQ(column(*t, "User"), (std::vector<std::string>{"Standard", "Kurz"}));
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_TRUE(t->locate("User", "Kurz"));
    EXPECT_FALSE(t->locate("User", "Andere")); // filtered out
    // Takes effect at once while filtering is on, and a row has to pass both tests: the handler
    // leaves IDs 1 and 3, the text then leaves 3, which is "Kurz".
    t->setFilter("ID>1");
    EXPECT_EQ(column(*t, "User"), (std::vector<std::string>{"Kurz"}));
    t->setFiltered(false);
    EXPECT_EQ(t->recordCount(), 3);
    EXPECT_THROW(t->seek("1"), DataSetError); // no indexes in memory
}

TEST(MemTableTest, LayoutFileReloadsEqualWithFilteredRowsAndBinaryBlobs)
{
    testsupport::TempDir dir;
    // Holds each byte value once, among them zero, quote, comma and line breaks, which a CSV text
    // cannot carry unless they are encoded or quoted.
    std::string columns;
    for (int i = 0; i < 256; ++i)
        columns += static_cast<char>(i);
    auto t = layouts()
                 .row({{"Grid", "UPSGRID"}, {"User", "Standard"}, {"Colums", Cell::bytes(columns)}})
                 .row({{"Grid", "IG"}, {"User", "Mit \"Anf\xFChrung\", Komma; 100%"}})
                 .row({{"Grid", "UPSGRID"}, {"User", ""}, {"Lines", "a\r\nb"}})
                 .memTable();
    // Hides the "IG" row. Saving has to write it all the same, which the count of 3 after the
    // reload shows.
    t->setFilter("Grid='UPSGRID'");
    t->setFiltered(true);
    const std::string file = dir.file("USERGRIDOUT.TXT");
    t->saveToFile(file, MemTableCsvFormat{});

    const std::string text = testsupport::readFileBytes(file);
    // A search backwards from position 0 can match nowhere but at the start, so 0 means the file
    // begins with this text: the version line, then the header, each ending in a comma and CR LF.
    EXPECT_EQ(
        text.rfind(
            "\"@@FILE VERSION@@\",\"3.10\",\r\n\"Grid\",\"User\",\"ID\",\"Colums\",\"Lines\",\r\n",
            0),
        0u)
        << text;

    auto back = layouts().memTable();
    back->loadFromFile(file, MemTableCsvFormat{});
    ASSERT_EQ(back->recordCount(), 3);
    EXPECT_EQ(column(*back, "User"),
              (std::vector<std::string>{"Standard", "Mit \"Anf\xFChrung\", Komma; 100%", ""}));
    back->first();
    EXPECT_EQ(back->fieldByName("Colums").asBytes(), columns);
    EXPECT_EQ(back->fieldByName("ID").asInteger(), 1);
    back->last();
    EXPECT_FALSE(back->fieldByName("User").isNull()); // an empty text stays a text
    EXPECT_EQ(back->fieldByName("Lines").asString(), "a\r\nb");
    EXPECT_TRUE(back->fieldByName("Colums").isNull());
    // The next auto-increment follows the loaded ones.
    back->append();
    // The loaded IDs are 1 to 3, so a row posted without values gets 4; a counter that ignored
    // loaded rows would hand out 1 again.
    back->post();
    EXPECT_EQ(back->fieldByName("ID").asInteger(), 4);
}

TEST(MemTableTest, LocalCsvKeepsFloatsDatesAndBooleans)
{
    auto t = SuiteTable("TVSOBJ")
                 .text("Text", 50)
                 .integer("Steuer")
                 .floating("Value")
                 .dateTime("stamp")
                 .boolean("B")
                 .row({{"Text", "MwSt 19%"},
                       {"Steuer", 19},
                       {"Value", 1234.5},
                       {"stamp", "24.12.2026 18:30:00"},
                       {"B", true}})
                 .row({{"Text", "frei"}, {"Steuer", 0}, {"Value", -0.25}})
                 .memTable();
    const std::string csv = t->saveToCsv(MemTableCsvFormat{});
    // The decimal comma is also the separator of the columns, so the number has to stand in quotes
    // to be read back as one value.
    EXPECT_NE(csv.find("\"1234,5\""), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"24.12.2026 18:30:00\""), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"True\""), std::string::npos) << csv;

    auto back = SuiteTable("TVSOBJ")
                    .text("Text", 50)
                    .integer("Steuer")
                    .floating("Value")
                    .dateTime("stamp")
                    .boolean("B")
                    .memTable();
    back->loadFromCsv(csv, MemTableCsvFormat{});
    EXPECT_EQ(column(*back, "Value"), (std::vector<std::string>{"1234,5", "-0,25"}));
    back->first();
    // A date-time counts days, with the time as a fraction of a day: 18:30 is 18.5 of 24 hours.
    EXPECT_DOUBLE_EQ(back->fieldByName("stamp").asDateTime(),
                     platform::EncodeDate(2026, 12, 24) + (18.5 / 24.0));
    EXPECT_TRUE(back->fieldByName("B").asBoolean());
    back->next();
    // The second row was given no stamp and must come back as null, not as a date with the value
    // zero.
    EXPECT_TRUE(back->fieldByName("stamp").isNull());
}

TEST(MemTableTest, BrokenCsvRaisesAndKeepsTheRows)
{
    auto t = layouts().row({{"Grid", "UPSGRID"}, {"User", "Standard"}}).memTable();
    // In turn: a quote that is never closed, three values under two columns, a text for the
    // numeric ID, and a character between a closing quote and the comma.
    const char *broken[] = {
        "\"Grid\",\"User\",\r\n\"open quote,\r\n",
        "\"Grid\",\"User\",\r\n\"a\",\"b\",\"c\",\r\n",
        "\"Grid\",\"ID\",\r\n\"a\",\"kein Wert\",\r\n",
        "\"Grid\",\"User\",\r\n\"a\"x,\r\n",
    };
    // The old row must still be there after each failure, so a load may not give up the present
    // rows before the whole text has been accepted.
    for (const char *text : broken) {
        EXPECT_THROW(t->loadFromCsv(text, MemTableCsvFormat{}), DataSetError) << text;
        EXPECT_EQ(column(*t, "User"), (std::vector<std::string>{"Standard"}));
    }
    testsupport::TempDir dir;
    EXPECT_THROW(t->loadFromFile(dir.file("missing.txt"), MemTableCsvFormat{}), DataSetError);
    EXPECT_THROW(t->saveToFile(dir.file("no/such/folder.txt"), MemTableCsvFormat{}), DataSetError);
}

TEST(MemTableTest, BlobStreamWritesIntoTheRecord)
{
    auto t = layouts().row({{"Grid", "UPSGRID"}}).memTable();
    t->edit();
    {
        // The inner block ends the stream before post(), so that what was written is in the record
        // by then.
        auto w = t->createBlobStream(t->fieldByName("Colums"), platform::BlobStreamMode::Write);
        // The length is given because the data starts with a zero byte; built from the bare
        // literal, the string would be empty.
        w->writeBuffer(std::string("\0\1\2", 3));
    }
    t->post();
    EXPECT_EQ(t->fieldByName("Colums").asBytes(), std::string("\0\1\2", 3));
    // Opening for writing replaces the old contents even when nothing is written.
    t->edit();
    // The stream is destroyed at once without a write. Opening it has already emptied the field,
    // so the three bytes from before are gone after the post.
    t->createBlobStream(t->fieldByName("Colums"), platform::BlobStreamMode::Write).reset();
    t->post();
    EXPECT_EQ(t->fieldByName("Colums").asBytes(), "");
}

} // namespace

TEST(MemTableTest, PostsKeepTheFilteredViewInTableOrder)
{
    MemTable t({{"N", FieldKind::Integer, 0}});
    t.open();
    t.setOnFilterRecord(
        [](platform::DataSet &ds) { return ds.fieldByName("N").asInteger() % 2 == 0; });
    t.setFiltered(true);
    // The expected value is the last even number so far: posting 3 leaves the cursor on 2, posting
    // 4 moves it to 4. For n = 1 no row is shown yet, and the field reads as 0.
    for (int n = 1; n <= 6; ++n) {
        t.append();
        t.fieldByName("N").setAsInteger(n);
        t.post();
        // An accepted row becomes current; a rejected one leaves the cursor on the last shown row.
        EXPECT_EQ(t.fieldByName("N").asInteger(), n - n % 2) << n;
    }
    EXPECT_EQ(column(t, "N"), (std::vector<std::string>{"2", "4", "6"}));
    ASSERT_TRUE(t.locate("N", "4"));
    t.insert();
    t.fieldByName("N").setAsInteger(8);
    t.post(); // before the current row
    EXPECT_EQ(t.fieldByName("N").asInteger(), 8);
    EXPECT_EQ(column(t, "N"), (std::vector<std::string>{"2", "8", "4", "6"}));
    ASSERT_TRUE(t.locate("N", "4"));
    t.edit();
    // The row drops out of the view on post, and the cursor goes to the row that followed it, 6.
    t.fieldByName("N").setAsInteger(5); // no longer passes the filter
    t.post();
    EXPECT_EQ(t.fieldByName("N").asInteger(), 6);
    EXPECT_EQ(column(t, "N"), (std::vector<std::string>{"2", "8", "6"}));
    t.setFiltered(false);
    // Without the filter the table order shows: 8 stands directly before the row it was inserted
    // at, and that row, once 4, now holds the first of the two 5s.
    EXPECT_EQ(column(t, "N"), (std::vector<std::string>{"1", "2", "3", "8", "5", "5", "6"}));
}

namespace {

// Stamps, names in table order: the descending index shows the newest first, equal stamps in
// table order, and a posted row moves to its place.
TEST(MemTableIndex, DescendingIndexOrdersTheRowsAndKeepsThemInOrderOnPost)
{
    MemTable t({{"Name", FieldKind::String, 20}, {"stamp", FieldKind::DateTime, 0}});
    t.open();
    const std::pair<const char *, double> rows[]
        = {{"b", 2.0}, {"a", 1.0}, {"c2", 3.0}, {"c1", 3.0}, {"leer", 0}};
    for (const auto &[name, stamp] : rows) {
        t.append();
        t.fieldByName("Name").setAsString(name);
        // The last row keeps a null stamp; in the descending order it comes after all rows that
        // have one.
        if (stamp != 0)
            t.fieldByName("stamp").setAsDateTime(stamp);
        t.post();
    }
    // The names of index and field are matched without regard to case: the field is declared as
    // "stamp", the index is found as "d_stamp", and indexName() gives back the spelling used here.
    t.addIndex("D_STAMP", "STAMP", true);
    EXPECT_TRUE(t.hasIndex("d_stamp"));
    t.setRecNo(2); // "a" stays current across the change of order
    t.setIndexName("d_stamp");
    EXPECT_EQ(t.indexName(), "D_STAMP");
    EXPECT_EQ(t.fieldByName("Name").asString(), "a");
    // Descending turns the stamps round but not rows with equal stamps: c2 was added before c1 and
    // stays before it.
    EXPECT_EQ(column(t, "Name"), (std::vector<std::string>{"c2", "c1", "b", "a", "leer"}));

    t.append();
    t.fieldByName("Name").setAsString("neu");
    t.fieldByName("stamp").setAsDateTime(2.5);
    t.post();
    // The stamp 2.5 belongs after the two rows with 3.0 and before "b" with 2.0, hence record 3
    // although the row was appended.
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_EQ(t.fieldByName("Name").asString(), "neu");
    // Record 1 is c2. Its new stamp 0.5 is below the 1.0 of "a", so the post moves it behind "a"
    // but still before the row without a stamp.
    t.setRecNo(1);
    t.edit();
    t.fieldByName("stamp").setAsDateTime(0.5);
    t.post();
    EXPECT_EQ(column(t, "Name"), (std::vector<std::string>{"c1", "neu", "b", "a", "c2", "leer"}));

    // Back to table order, which the index never altered: c2 is in its old place despite its new
    // stamp, and "neu" is last because it was appended.
    t.setIndexName("");
    EXPECT_EQ(column(t, "Name"), (std::vector<std::string>{"b", "a", "c2", "c1", "leer", "neu"}));
    EXPECT_THROW(t.setIndexName("FEHLT"), DataSetError);
}

} // namespace

// The content version counts what changes the records, also while the controls are held, and
// not the moves between them: a grid that measured the records measures again only then.
TEST(MemTableTest, ContentVersionCountsChangesNotMoves)
{
    MemTable t({{"ID_ORDER", FieldKind::String, 20}});
    t.open();
    for (const char *number : {"1000", "1001", "1002"}) {
        t.append();
        t.fieldByName("ID_ORDER").setAsString(number);
        t.post();
    }
    // Added before the steps, so that the index step measures the switch to the index and not its
    // creation.
    t.addIndex("byNumber", "ID_ORDER", true);
    // One operation on the shared table and whether it has to change the content version. The name
    // appears in the message when a check fails.
    struct Step
    {
        const char *name;
        bool changes;
        std::function<void()> run;
    };
    // The order matters, since each step works on what the one before left: "post" ends the edit
    // begun just before it, and "delete" removes the 1003 just appended. That first post counts as
    // a change although no field was set. Switching the index counts too, though it alters no
    // value, because the records change their places.
    const std::vector<Step> steps = {
        {"first", false, [&] { t.first(); }},
        {"next", false, [&] { t.next(); }},
        {"last", false, [&] { t.last(); }},
        {"moveBy", false, [&] { t.moveBy(-1); }},
        {"setRecNo", false, [&] { t.setRecNo(1); }},
        {"gotoBookmark", false, [&] { t.gotoBookmark(t.bookmark()); }},
        {"locate", false, [&] { t.locate("ID_ORDER", "1001", {}); }},
        {"edit", false, [&] { t.edit(); }},
        {"post", true, [&] { t.post(); }},
        {"append and post",
         true,
         [&] {
             t.append();
             t.fieldByName("ID_ORDER").setAsString("1003");
             t.post();
         }},
        {"delete", true, [&] { t.deleteRecord(); }},
        {"post with controls held",
         true,
         [&] {
             platform::DataSet::DisabledControls held(t);
             t.edit();
             t.fieldByName("ID_ORDER").setAsString("999");
             t.post();
         }},
        {"index", true, [&] { t.setIndexName("byNumber"); }},
        {"rows replaced", true, [&] { t.loadFromCsv(t.saveToCsv({}), {}); }},
        {"emptied", true, [&] { t.emptyTable(); }},
        {"closed", true, [&] { t.close(); }},
        {"opened", true, [&] { t.open(); }},
    };
    for (const Step &step : steps) {
        // Read directly before the step and compared for being different, so a step may raise the
        // version by more than one.
        const unsigned long before = t.contentVersion();
        step.run();
        EXPECT_EQ(t.contentVersion() != before, step.changes) << step.name;
    }
}
