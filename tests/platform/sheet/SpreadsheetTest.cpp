#include "platform/sheet/Spreadsheet.h"

#include "platform/FormatSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::sheet;
using testsupport::TempDir;

std::string fixture(const std::string &name)
{
    return std::string(TARVO_TEST_DATA_DIR) + "sheet/" + name;
}

void expectDataSheet(const Sheet &sheet)
{
    EXPECT_EQ(sheet.name, "Daten");
    EXPECT_EQ(sheet.rows, 3);
    EXPECT_EQ(sheet.columns, 4);
    EXPECT_EQ(sheet.At(0, 0).kind, CellKind::Text);
    EXPECT_EQ(sheet.At(0, 0).text,
              "Stra\xDF"
              "e");
    EXPECT_EQ(sheet.At(0, 1).kind, CellKind::Number);
    EXPECT_EQ(sheet.At(0, 1).number, 12.5);
    EXPECT_EQ(sheet.At(0, 1).AsText(), "12,5");
    EXPECT_EQ(sheet.At(0, 2).kind, CellKind::Boolean);
    EXPECT_TRUE(sheet.At(0, 2).boolean);
    EXPECT_EQ(sheet.At(1, 0).text, "Menge");
    EXPECT_EQ(sheet.At(1, 1).AsText(), "42");
    EXPECT_FALSE(sheet.At(1, 2).boolean);
    EXPECT_EQ(sheet.At(1, 2).kind, CellKind::Boolean);
    EXPECT_EQ(sheet.At(1, 3).kind, CellKind::Empty);
    EXPECT_EQ(sheet.At(2, 3).text, "Ende");
    EXPECT_EQ(sheet.At(99, 99).kind, CellKind::Empty);
}

// One workbook with inline texts, one with shared texts (runs, a phonetic hint left out).
TEST(Spreadsheet, XlsxSheetsReadWithTheirCells)
{
    for (const char *file : {"mappe.xlsx", "geteilt.xlsx"}) {
        SCOPED_TRACE(file);
        const Workbook book = ReadSpreadsheet(fixture(file));
        ASSERT_EQ(book.sheets.size(), 2u);
        EXPECT_EQ(book.sheets[0].name, "Leer");
        EXPECT_EQ(book.sheets[0].rows, 0);
        EXPECT_TRUE(book.sheets[0].cells.empty());
        expectDataSheet(book.sheets[1]);
    }
}

TEST(Spreadsheet, XlsReads)
{
    const Workbook book = ReadSpreadsheet(fixture("tabelle.xls"));
    ASSERT_EQ(book.sheets.size(), 2u);
    const Sheet &prices = book.sheets[0];
    EXPECT_EQ(prices.name, "Preise");
    EXPECT_EQ(prices.rows, 3);
    EXPECT_EQ(prices.At(0, 0).text, "Artikel");
    EXPECT_EQ(prices.At(1, 0).text, "Schraube");
    EXPECT_EQ(prices.At(1, 1).kind, CellKind::Number);
    EXPECT_EQ(prices.At(1, 1).AsText(), "0,25");
    EXPECT_EQ(prices.At(2, 1).number, 3.0);
    EXPECT_EQ(book.sheets[1].name, "Zweites");
    EXPECT_EQ(book.sheets[1].At(1, 2).text, "C2");
}

TEST(Spreadsheet, DamagedAndForeignFilesFailCleanly)
{
    TempDir dir;
    const std::string xlsx = testsupport::readFileBytes(fixture("mappe.xlsx"));
    const std::string xls = testsupport::readFileBytes(fixture("tabelle.xls"));
    const std::pair<const char *, std::string> files[] = {
        {"text.xlsx", "Artikel;Preis\r\n"},
        {"halb.xlsx", xlsx.substr(0, xlsx.size() / 2)},
        {"kopf.xlsx", xlsx.substr(0, 30)},
        {"halb.xls", xls.substr(0, xls.size() / 2)},
        {"leer.xls", ""},
    };
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        testsupport::writeFileBytes(dir.file(name), bytes);
        EXPECT_THROW(ReadSpreadsheet(dir.file(name)), SpreadsheetError);
    }
    EXPECT_THROW(ReadSpreadsheet(dir.file("fehlt.xlsx")), SpreadsheetError);
}

} // namespace
