/*
 * Reads workbooks in the XLSX and XLS formats through ReadSpreadsheet and checks sheets, cells and
 * failures. The first group uses valid fixtures and damaged cuttings of them; the second feeds in
 * files built to exceed limits or to contradict their own structure, and expects a
 * SpreadsheetError or shared storage. The last test calls CheckCompoundFile directly on
 * single-field mutations of a valid XLS file.
 */
#include "platform/sheet/Spreadsheet.h"

#include "platform/sheet/CompoundFileCheck.h"
#include "platform/text/FormatSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace platform::sheet;
using testsupport::TempDir;

// "sheet/" is appended without a separator, so the macro's value has to end in a slash.
std::string fixture(const std::string &name)
{
    return std::string(TARVO_TEST_DATA_DIR) + "sheet/" + name;
}

// Both XLSX fixtures hold the same data sheet, so one set of expectations serves inline and shared
// texts alike. At takes row and column, both counted from 0.
void expectDataSheet(const Sheet &sheet)
{
    EXPECT_EQ(sheet.name, "Daten");
    EXPECT_EQ(sheet.rows, 3);
    EXPECT_EQ(sheet.columns, 4);
    EXPECT_EQ(sheet.At(0, 0).kind, CellKind::Text);
    // Cell texts are in Windows-1252, where \xDF is the sharp s. The literal is split because a
    // hex escape would swallow the following "e" as another digit.
    EXPECT_EQ(sheet.At(0, 0).text,
              "Stra\xDF"
              "e");
    EXPECT_EQ(sheet.At(0, 1).kind, CellKind::Number);
    EXPECT_EQ(sheet.At(0, 1).number, 12.5);
    // AsText writes a decimal comma and adds no decimals to whole numbers: 12.5 gives "12,5" and
    // 42 gives "42".
    EXPECT_EQ(sheet.At(0, 1).AsText(), "12,5");
    EXPECT_EQ(sheet.At(0, 2).kind, CellKind::Boolean);
    EXPECT_TRUE(sheet.At(0, 2).boolean);
    EXPECT_EQ(sheet.At(1, 0).text, "Menge");
    EXPECT_EQ(sheet.At(1, 1).AsText(), "42");
    EXPECT_FALSE(sheet.At(1, 2).boolean);
    EXPECT_EQ(sheet.At(1, 2).kind, CellKind::Boolean);
    EXPECT_EQ(sheet.At(1, 3).kind, CellKind::Empty);
    EXPECT_EQ(sheet.At(2, 3).text, "Ende");
    // A position outside the 3 by 4 cells yields an empty cell instead of an error.
    EXPECT_EQ(sheet.At(99, 99).kind, CellKind::Empty);
}

// One workbook with inline texts, one with shared texts (runs, a phonetic hint left out).
TEST(Spreadsheet, XlsxSheetsReadWithTheirCells)
{
    for (const char *file : {"mappe.xlsx", "geteilt.xlsx"}) {
        SCOPED_TRACE(file);
        const Workbook book = ReadSpreadsheet(fixture(file));
        // Stops here on a wrong count, because the lines below index both sheets.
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
    // Row 1 and column 2, counted from 0, are the cell that a spreadsheet labels C2.
    EXPECT_EQ(book.sheets[1].At(1, 2).text, "C2");
}

TEST(Spreadsheet, DamagedAndForeignFilesFailCleanly)
{
    TempDir dir;
    const std::string xlsx = testsupport::readFileBytes(fixture("mappe.xlsx"));
    const std::string xls = testsupport::readFileBytes(fixture("tabelle.xls"));
    // Covers text under an XLSX name, files cut in the middle or near the start, and an empty
    // file. Each has to end in the same exception type as the missing file below.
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

namespace {

std::string hostileFile(const std::string &name)
{
    return std::string(TARVO_TEST_DATA_DIR) + "hostile/" + name;
}

// 2,000 cells showing one 10 MB shared string: the text is held once, not per cell.
TEST(SpreadsheetBounds, SharedStringsAreReferencedNotCopied)
{
    const Workbook book = ReadSpreadsheet(hostileFile("xlsx_shared_amp.xlsx"));
    ASSERT_EQ(book.sheets.size(), 1u);
    const Sheet &sheet = book.sheets[0];
    ASSERT_EQ(sheet.cells.size(), 2000u);
    const Cell &first = sheet.cells.begin()->second;
    EXPECT_GT(first.text.size(), 1000000u);
    // sharesWith looks at the storage, where comparing the texts would also accept 2,000 equal
    // copies. The assertion ends the test at the first cell that fails.
    for (const auto &[at, cell] : sheet.cells)
        ASSERT_TRUE(cell.text.sharesWith(first.text));
}

// Beyond the caps the read ends with a clear error; a lying XLS never reaches the library.
TEST(SpreadsheetBounds, CapsAndLyingStructuresEndWithAClearError)
{
    const struct
    {
        const char *file;
        // Searched for as a part of the error text, so the full message may say more. The German
        // word is split after \xE4 because the "d" behind it is a hex digit too.
        const char *message;
    } cases[] = {
        {"xlsx_many_sheets.xlsx", "zu viele Zellen"},
        {"xls_freexl_stack_overread.xls",
         "besch\xE4"
         "digt"},
        {"xls_crash_1.xls",
         "besch\xE4"
         "digt"},
        {"xls_crash_2.xls",
         "besch\xE4"
         "digt"},
        {"xls_crash_3.xls",
         "besch\xE4"
         "digt"},
        {"xls_crash_4.xls",
         "besch\xE4"
         "digt"},
        {"xls_crash_5.xls",
         "besch\xE4"
         "digt"},
        {"xls_crash_6.xls",
         "besch\xE4"
         "digt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        try {
            ReadSpreadsheet(hostileFile(c.file));
            // Reached only when the read returns normally. The try block stands in for
            // EXPECT_THROW because the message must be examined as well.
            ADD_FAILURE() << "read without error";
        } catch (const SpreadsheetError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// An XLS beyond the size cap is refused before anything of it is read (sparse, so it costs
// no disk space).
TEST(SpreadsheetBounds, XlsBeyondTheSizeCapIsNotRead)
{
    TempDir dir;
    // Starts with the signature of a compound file, so the content does not look foreign from its
    // first bytes.
    testsupport::writeFileBytes(dir.file("gross.xls"), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    // truncate lengthens the file here, to one byte more than the cap, the smallest size that must
    // be refused.
    ASSERT_EQ(::truncate(dir.file("gross.xls").c_str(), kMaxXlsBytes + 1), 0);
    EXPECT_THROW(ReadSpreadsheet(dir.file("gross.xls")), SpreadsheetError);
}

// Mutations of a valid XLS container that point outside the file or loop are refused; the
// file itself passes.
TEST(SpreadsheetBounds, CompoundFileCheckRefusesStructuresThatLie)
{
    const std::string good = testsupport::readFileBytes(fixture("tabelle.xls"));
    // The unchanged file must pass first; otherwise the refusals below would not show that the
    // mutations caused them.
    ASSERT_TRUE(CheckCompoundFile(good));
    // Takes the bytes by value, so each case changes its own copy of `good`. The number is stored
    // with its lowest byte first: 5000, or 0x1388, becomes 88 13 00 00.
    const auto put32 = [](std::string bytes, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
        return bytes;
    };
    const auto put16 = [](std::string bytes, std::size_t at, std::uint32_t v) {
        bytes[at] = char(v & 0xFF);
        bytes[at + 1] = char((v >> 8) & 0xFF);
        return bytes;
    };
    // The header takes 512 bytes and sectors of 512 follow, so sector n starts at 512 + 512 * n;
    // sector 3 would start at 2048. Just the lowest byte of each sector number is read, which
    // works as long as the fixture's numbers stay below 256.
    const std::size_t fatSector = 512 + 512 * std::size_t(static_cast<unsigned char>(good[76]));
    const std::size_t dirSector = 512 + 512 * std::size_t(static_cast<unsigned char>(good[48]));
    // The sector size is stored as a power of two, so 12 means 4096. The loop case makes the
    // directory sector's allocation entry, 4 bytes wide, point back to the sector itself.
    // Directory entries are 128 bytes long, so dirSector + 128 is the second one.
    const struct
    {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"a 4096-byte sector in a version 3 file", put16(good, 30, 12)},
        {"more allocation sectors than the file", put32(good, 44, 1000)},
        {"an allocation sector beyond the file", put32(good, 76, 5000)},
        {"a directory beyond the file", put32(good, 48, 5000)},
        {"a directory chain that loops",
         put32(good,
               fatSector + 4 * std::size_t(static_cast<unsigned char>(good[48])),
               std::uint32_t(static_cast<unsigned char>(good[48])))},
        {"a name longer than its field", put16(good, dirSector + 64, 200)},
        {"an entry of unknown kind", std::string(good).replace(dirSector + 128 + 66, 1, 1, '\x09')},
        {"a stream larger than the file", put32(good, dirSector + 128 + 120, 0x7FFFFFFF)},
        {"a cut-off file", good.substr(0, 700)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(CheckCompoundFile(c.bytes, &why));
        // A refusal has to come with a reason, whatever its wording.
        EXPECT_FALSE(why.empty());
    }
}

} // namespace
