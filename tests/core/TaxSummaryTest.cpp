/*
 * Checks that tax lines saved as CSV text in a memo field come back through LoadFromTable. One
 * object's table is filled and turned into text, the text goes into a "setup" table in a temporary
 * folder, and a second object reads it from the record that table stands on. So the summary's own
 * table must be open and the wanted record located before a load can bring rows.
 */
#include "core/TaxSummary.h"

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"

#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using testsupport::Cell;
using testsupport::SuiteTable;

TEST(TaxSummary, LoadsFromTheSettingsMemoInTheLocalFormat)
{
    // What another station saved: two tax lines.
    core::TVSOBJ source;
    source.Table().open();
    const struct
    {
        const char *text;
        int tax;
        double value;
    } lines[] = {{"MwSt. 19%", 19, 19.5}, {"MwSt. 7%", 7, 1234.25}};
    for (const auto &l : lines) {
        source.Table().append();
        source.Table().fieldByName("Text").setAsString(l.text);
        source.Table().fieldByName("Steuer").setAsInteger(l.tax);
        source.Table().fieldByName("Value").setAsFloat(l.value);
        source.Table().post();
    }
    const std::string memo = source.Table().saveToCsv(source.DefaultFormat());
    EXPECT_NE(memo.find("19,5"), std::string::npos) << memo; // numbers in the local format

    testsupport::TempDir dir;
    // Ident selects the case: record 20 carries the saved text as bytes, record 21 a text that is
    // no saved table.
    SuiteTable("setup")
        .autoInc("ID")
        .integer("Ident")
        .memo("MemoItem")
        .row({{"Ident", 20}, {"MemoItem", Cell::bytes(memo)}})
        .row({{"Ident", 21}, {"MemoItem", "no stream"}})
        .create(dir.path());
    platform::DbConnection conn(dir.path());
    conn.connect();
    platform::DbTable setup(&conn, "setup");
    setup.open();

    core::TVSOBJ summary;
    summary.LoadFromTable(setup); // closed: nothing happens
    summary.Table().open();
    ASSERT_TRUE(setup.locate("Ident", "20"));
    summary.LoadFromTable(setup);
    // Fatal on a wrong count, because the checks below step through both rows.
    ASSERT_EQ(summary.Table().recordCount(), 2);
    summary.Table().first();
    EXPECT_EQ(summary.Table().fieldByName("Text").asString(), "MwSt. 19%");
    EXPECT_EQ(summary.Table().fieldByName("Steuer").asInteger(), 19);
    EXPECT_DOUBLE_EQ(summary.Table().fieldByName("Value").asFloat(), 19.5);
    summary.Table().next();
    // With four digits before the decimal mark, this value would also show a thousands separator
    // that is written but not understood on reading.
    EXPECT_DOUBLE_EQ(summary.Table().fieldByName("Value").asFloat(), 1234.25);

    // Loading again replaces the rows; a damaged memo leaves the summary empty.
    summary.LoadFromTable(setup);
    EXPECT_EQ(summary.Table().recordCount(), 2);
    ASSERT_TRUE(setup.locate("Ident", "21"));
    summary.LoadFromTable(setup);
    EXPECT_EQ(summary.Table().recordCount(), 0);
}
