/*
 * Runs the CSV export of a grid against small in-memory tables and compares the file it leaves,
 * byte for byte, with a stored file or a string built in the test. The export does its whole work
 * in the constructor of TExportCSVTableClassA, so a dialog answer, a progress callback or an
 * environment variable has to be in place before the object is made. Most of these tests go
 * through the fixture's exportTo, which hands back the path written, or an empty string when a
 * save fails or its dialog is cancelled. The remaining tests call the text helpers for cells,
 * titles, quoting and comma lists directly. Text with umlauts or a euro sign is written as single
 * Windows-1252 bytes, which the expected output keeps.
 */
#include "shipping/CsvExport.h"

#include "core/CurrencyFormats.h"
#include "core/ShellJobs.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Process.h"
#include "platform/tables/MemTable.h"
#include "shipping/GridTextLayout.h"
#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/RecordingUi.h"
#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

using testsupport::Cell;

// Each row leaves out some fields, so the export also meets cells without a value. The texts carry
// what a CSV writer has to treat specially: quotes, the semicolon, line breaks and amounts
// followed by a currency sign. The cursor is put on the first row before the table is returned.
std::unique_ptr<platform::MemTable> shippingRows()
{
    testsupport::SuiteTable table("KM");
    table.text("NAME", 60)
        .text("ORT", 40)
        .text("KURZ", 20)
        .text("HIDDEN", 10)
        .floating("WW_NETTO")
        .memo("INFO3")
        .memo("NOTE")
        .integer("status")
        .boolean("DataGrid_DM");
    table.row({{"NAME", "Laden \"Zur Post\""},
               {"ORT", "M\xFCnchen"},
               {"KURZ", "a/b"},
               {"HIDDEN", "x"},
               {"WW_NETTO", 1234.5},
               {"status", 2},
               {"INFO3", Cell::bytes("Tor 1\r\nRampe")},
               {"NOTE", Cell::bytes("Geb\xFChr \x80 5\r\nNACH EUROPA")}});
    // The street name is split into two literals because a hex escape takes in every hex digit
    // that follows: written in one piece, the "e" would be read as part of \xDF.
    table.row({{"NAME", "M\xFCller & S\xF6hne"},
               {"ORT",
                "Stra\xDF"
                "e 5"},
               {"WW_NETTO", 0.0},
               {"status", 2},
               {"NOTE", Cell::bytes("F\xE4hre 12,50 \x80 Zuschlag")}});
    // The name holds the separator itself, and it matches neither prefix in weightColumns, so this
    // is the row on which that callback throws.
    table.row({{"NAME", "\xD6tzi;Co"},
               {"WW_NETTO", 99.0},
               {"DataGrid_DM", true},
               {"status", 2},
               {"NOTE", Cell::bytes("x\ny")}});
    auto mem = table.memTable();
    mem->first();
    return mem;
}

// The titles mix the marks that CsvTitleText handles: "/bName" loses its mark, while the "/b"
// inside "Pre/bis+" belongs to the word and stays. The last two entries have no matching field in
// shippingRows: one has an empty field name, the other names a field the table lacks.
std::vector<shipping::TOutputColumn> shippingColumns()
{
    return {
        {"NAME", nullptr, "/bName", 120, 0, 0},
        {"ORT", nullptr, "Ort /bStadt", 80, 0, 0},
        {"KURZ", nullptr, "Pre/bis+", 40, 0, 0},
        {"HIDDEN", nullptr, "Versteckt", 0, 0, 0},
        {"WW_NETTO", nullptr, "/BBetrag+netto", 60, 1, 1},
        {"INFO3", nullptr, "Info 3", 50, 0, 0},
        {"NOTE", nullptr, "Notiz", 50, 0, 0},
        {"", nullptr, "Leer", 30, 0, 0},
        {"FEHLT", nullptr, "Fehlt", 30, 0, 0},
    };
}

// Extra columns of the caller: two titles; the values of a row by its name, failing on the
// third row.
void weightColumns(platform::DataSet *dataSet, int mode, std::string &text)
{
    // Mode 1 asks for the titles, any other mode for the values of the current row. "Zoll Nr" is
    // quoted because a blank separates items in a comma list just as a comma does.
    if (mode == 1) {
        text = "Gewicht,\"Zoll Nr\"";
        return;
    }
    const std::string name = dataSet->fieldByName("NAME").asString();
    // rfind with position 0 can only match at the start, so this is a prefix test. The first row
    // gives two values, the second only one for the two titles, and the third throws.
    if (name.rfind("Laden", 0) == 0)
        text = "\"Gewicht 3kg\",12345";
    else if (name.rfind("M\xFC", 0) == 0)
        text = "2kg";
    else
        throw std::runtime_error("kein Gewicht");
}

class CsvExport : public ::testing::Test
{
protected:
    // The registration is given the address of the member ui, so TearDown clears it while that
    // object still exists.
    void SetUp() override { core::registerUiServices(&ui); }
    void TearDown() override { core::registerUiServices(nullptr); }

    // The folder macro and the file name are joined without a separator, so the macro's value has
    // to end in one.
    std::string expected() const
    {
        return testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR)
                                          + "csv_export_expected.csv");
    }

    // The result can differ from fileName, since a save dialog may supply another path. After a
    // cancel through progress, look at the file itself, as the tests here do, and not at this
    // result.
    std::string exportTo(const std::string &fileName,
                         platform::MemTable &rows,
                         const shipping::TOutputProgress &progress = {})
    {
        // Declared before exportRun, which receives its address, so it is destroyed after it.
        shipping::TSimpleGridTextLayoutMethode provider(&rows, shipping::GridKindOrders);
        shipping::TExportCSVTableClassA exportRun(
            rows, shippingColumns(), &provider, {weightColumns}, false, progress, fileName);
        return exportRun.WrittenFile();
    }

    testsupport::TempDir dir;
    // The save dialog remembers its folder in the user-mode settings of the program folder.
    testsupport::TempDir program;
    // Built from program.path(), so it must stay declared below program: members are initialised
    // in the order of declaration.
    testsupport::ProgramDirScope programScope{program.path()};
    testsupport::RecordingUi ui;
};

TEST_F(CsvExport, FileMatchesTheHandWrittenOneByteForByte)
{
    auto rows = shippingRows();
    rows->next(); // the position comes back after the export
    const std::string file = dir.file("Liste M\xFCller.csv");
    EXPECT_EQ(exportTo(file, *rows), file);
    // The name contains a Windows-1252 umlaut, so osPath has to turn it into the file system's
    // form before reading. WrittenFile still reports the name as it was passed in.
    EXPECT_EQ(testsupport::readFileBytes(platform::osPath(file)), expected());
    EXPECT_EQ(rows->recNo(), 2);
    EXPECT_FALSE(rows->controlsDisabled());
    // The exception from weightColumns on the third row neither stops the export nor shows up as a
    // message.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CsvExport, OutputDoesNotDependOnTheLocale)
{
    const char *oldLang = std::getenv("LANG");
    // Copied before the setenv calls, which may invalidate the text getenv returned. Afterwards
    // oldLang only tells whether LANG was set at all.
    const std::string saved = oldLang ? oldLang : "";
    ::setenv("LANG", "C", 1);
    ::setenv("LC_ALL", "C", 1);
    // Changing the variables does not alter the locale of the running process; this call does.
    std::setlocale(LC_ALL, "C");
    auto rows = shippingRows();
    const std::string file = dir.file("c.csv");
    exportTo(file, *rows);
    ::unsetenv("LC_ALL");
    if (oldLang)
        ::setenv("LANG", saved.c_str(), 1);
    else
        ::unsetenv("LANG");
    // An empty name makes setlocale read the environment again, so this has to follow the
    // restoring of LANG.
    std::setlocale(LC_ALL, "");
    EXPECT_EQ(testsupport::readFileBytes(file), expected());
}

// Also covers an export with neither a layout provider nor extra columns.
TEST_F(CsvExport, EmptyDataSetGivesTheTitleLineOnly)
{
    testsupport::SuiteTable table("KM");
    table.text("NAME", 20);
    auto rows = table.memTable();
    const std::string file = dir.file("leer.csv");
    shipping::TExportCSVTableClassA exportRun(
        *rows, {{"NAME", nullptr, "/bName+", 50, 0, 0}}, nullptr, {}, false, {}, file);
    EXPECT_EQ(testsupport::readFileBytes(file), "\"Name\"\r\n");
}

TEST_F(CsvExport, CancelWritesNoFileAndKeepsTheOldOne)
{
    auto rows = shippingRows();
    const std::string file = dir.file("alt.csv");
    testsupport::writeFileBytes(file, "alt");
    int calls = 0;
    // Sets cancel on the second call only. The count of exactly 2 below shows that no further row
    // is reported after a cancel.
    exportTo(file, *rows, [&](bool &cancel) { cancel = ++calls == 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(testsupport::readFileBytes(file), "alt");
    EXPECT_EQ(rows->recNo(), 1);
}

// A list of many pieces' worth is written as it is made: every line once, in order, and a
// cancel late in the list still leaves the old file and no temporary file beside it.
TEST_F(CsvExport, ALongListIsWrittenWholeOrNotAtAll)
{
    testsupport::SuiteTable table("KM");
    table.text("NAME", 40).integer("NR");
    constexpr int kRows = 20000; // over 600 KB, ten pieces
    std::string expected = "\"Name\";\"Nr\"\r\n";
    // The quotes in the name are doubled in the file: for i = 7, Kunde "7" Müller is expected as
    // "Kunde ""7"" Müller";"7".
    for (int i = 1; i <= kRows; ++i) {
        const std::string name = "Kunde \"" + std::to_string(i) + "\" M\xFCller";
        table.row({{"NAME", name}, {"NR", i}});
        expected += "\"Kunde \"\"" + std::to_string(i) + "\"\" M\xFCller\";\"" + std::to_string(i)
                    + "\"\r\n";
    }
    auto rows = table.memTable();
    const std::vector<shipping::TOutputColumn> columns
        = {{"NAME", nullptr, "Name", 80, 0, 0}, {"NR", nullptr, "Nr", 40, 0, 0}};
    const struct
    {
        int cancelAt; // 0: never
        std::string after;
    } cases[] = {{0, expected}, {kRows - 10, "alt"}};
    for (const auto &c : cases) {
        const std::string file = dir.file("lang.csv");
        // Put back for each case, since the first one replaces the old contents with the full
        // list.
        testsupport::writeFileBytes(file, "alt");
        int calls = 0;
        shipping::TExportCSVTableClassA exportRun(
            *rows,
            columns,
            nullptr,
            {},
            false,
            [&](bool &cancel) { cancel = ++calls == c.cancelAt; },
            file);
        // Compared whole but not printed: half a megabyte would bury the report.
        EXPECT_TRUE(testsupport::readFileBytes(file) == c.after) << c.cancelAt;
        // Progress is called once per row: 20000 calls for the full run, 19990 when the cancel
        // comes ten rows before the end.
        EXPECT_EQ(calls, c.cancelAt == 0 ? kRows : c.cancelAt);
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"lang.csv"}) << c.cancelAt;
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(CsvExport, FailedSaveIsReportedAndLeavesNoFile)
{
    auto rows = shippingRows();
    // A folder where the file should go: the rename cannot replace it.
    const std::string file = dir.file("besetzt.csv");
    std::filesystem::create_directory(file);
    EXPECT_EQ(exportTo(file, *rows), "");
    // An ASSERT, because the next line reads messages[0], which must exist.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("besetzt.csv"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

// Another workstation saves the same file while this export writes it, and its clock runs two
// minutes ahead (or behind) of the time the share stamped on this export's temporary file:
// its save does not take that file away, and the export succeeds, every time.
TEST_F(CsvExport, AnotherStationSavingTheSameFileWithItsClockAheadCostsTheExportNothing)
{
    // The value is subtracted from the file's time stamp: 120 makes the temporary file look two
    // minutes older, as to a station whose clock is ahead, and -120 makes it look newer.
    for (const int ageSeconds : {120, -120}) {
        SCOPED_TRACE(ageSeconds);
        auto rows = shippingRows();
        const std::string file = dir.file("liste.csv");
        // Starts at -1 so that a callback that never ran fails the check for exit code 0.
        int otherStation = -1;
        bool first = true;
        exportTo(file, *rows, [&](bool &) {
            if (!first)
                return;
            first = false;
            for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
                if (entry.path().filename().string().rfind("liste.csv.tmp-", 0) != 0)
                    continue;
                const auto stamp = std::filesystem::last_write_time(entry.path());
                std::filesystem::last_write_time(entry.path(),
                                                 stamp - std::chrono::seconds(ageSeconds));
            }
            // The other program is started and awaited inside the callback, so its save is
            // complete before this export goes on. This export then finishes last, and its
            // contents are the ones expected in the file.
            const int pid = platform::spawnProcess(
                {testsupport::testProgramDir() + "atomic_writer", file, "10", "once"});
            otherStation = platform::waitProcessExit(pid);
        });
        EXPECT_EQ(otherStation, 0);
        EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages[0]);
        EXPECT_EQ(testsupport::readFileBytes(file), expected());
    }
}

using testsupport::answerFileDialog;

TEST_F(CsvExport, NameWithoutFolderAsksWithTheSaveDialog)
{
    auto rows = shippingRows();
    const std::string chosen = dir.file("gewaehlt");
    // Arranged beforehand because the dialog opens while exportTo is running. The chosen name has
    // no extension, and the export appends ".csv".
    answerFileDialog(chosen);
    EXPECT_EQ(exportTo("LPK001.INI", *rows), chosen + ".csv");
    EXPECT_EQ(testsupport::readFileBytes(chosen + ".csv"), expected());
}

TEST_F(CsvExport, CancelledSaveDialogWritesNothing)
{
    auto rows = shippingRows();
    answerFileDialog("");
    // Here the name does have a folder, but one that does not exist, which leads to the dialog as
    // well. Cancelling it counts as no error, so there is no message, and the folder is not
    // created.
    EXPECT_EQ(exportTo(dir.file("fehlt/liste.csv"), *rows), "");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("fehlt")));
}

TEST_F(CsvExport, SaveDialogProposesTheLastFolderAndFileType)
{
    auto rows = shippingRows();
    testsupport::TempDir other;
    testsupport::FileDialogAnswer first{{other.file("liste")}, "Text Dateien", {}};
    testsupport::answerNextFileDialog(first);
    EXPECT_EQ(exportTo("LPK001.INI", *rows), other.file("liste.csv"));

    QString folder, type;
    QStringList types;
    // No file is given, so this second dialog ends as cancelled; the callback only records what it
    // proposed. The slash is added because absolutePath ends without one, while TempDir paths end
    // with one.
    testsupport::answerNextFileDialog({{}, {}, [&](QFileDialog &dialog) {
                                           folder = dialog.directory().absolutePath() + "/";
                                           type = dialog.selectedNameFilter();
                                           types = dialog.nameFilters();
                                       }});
    EXPECT_EQ(exportTo("LPK001.INI", *rows), "");
    EXPECT_EQ(folder.toStdString(), other.path());
    // The CSV filter comes first in the list, so finding the text filter selected shows that the
    // earlier choice was remembered.
    EXPECT_TRUE(type.startsWith("Text Dateien")) << type.toStdString();
    ASSERT_EQ(types.size(), 2);
    EXPECT_TRUE(types[0].startsWith("CSV Dateien")) << types[0].toStdString();
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CsvExport, OpensTheFileAfterwardsWithItsProgram)
{
    ::setenv("TARVO_PROGRAM_DIR", dir.path().c_str(), 1);
    // With "sh -c", the first argument after the command becomes $0, here the exported file. The
    // doubled quotes in the list entry stand for single ones inside the quoted command, so the
    // shell runs cp "$0" followed by this path.
    const std::string copy = dir.file("geoeffnet.csv");
    // The per-extension program list names a shell that copies what it is given.
    testsupport::writeFileBytes(core::OpenWithListFile(),
                                ".csv=/bin/sh -c \"cp \"\"$0\"\" " + copy + "\"\r\n");
    auto rows = shippingRows();
    const std::string file = dir.file("liste.csv");
    shipping::TSimpleGridTextLayoutMethode provider(rows.get(), shipping::GridKindOrders);
    shipping::TExportCSVTableClassA exportRun(
        *rows, shippingColumns(), &provider, {weightColumns}, true, {}, file);
    // The export does not wait for the program it starts, so the test polls, for at most 60
    // seconds. Running out of time only ends the loop; the comparison at the end then fails and
    // shows the difference.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // cp may still be writing when the copy appears: wait for the whole contents.
    auto copied = [&] {
        return std::filesystem::exists(copy) && testsupport::readFileBytes(copy) == expected();
    };
    while (!copied() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::unsetenv("TARVO_PROGRAM_DIR");
    EXPECT_EQ(testsupport::readFileBytes(copy), expected());
}

struct CellCleaning
{
    const char *name;
    const char *sign;
    const char *in;
    const char *out;
};

// The currency sign is a process-wide setting, so each case saves it and puts it back; otherwise
// it would leak into later tests.
class CsvCellCleaning : public ::testing::TestWithParam<CellCleaning>
{
protected:
    void SetUp() override
    {
        m_saved = core::CurrencyGlobals().CurrencySignText;
        core::CurrencyGlobals().CurrencySignText = GetParam().sign;
    }
    void TearDown() override { core::CurrencyGlobals().CurrencySignText = m_saved; }
    std::string m_saved;
};

TEST_P(CsvCellCleaning, RemovesCurrencyOnlyBehindAmounts)
{
    EXPECT_EQ(shipping::CsvCellText(GetParam().in), GetParam().out);
}

// The sign includes its leading blank, so "12,50 EUR" becomes "12,50" with nothing trailing. It
// goes only when a number stands before it and no word continues after it: "NACH EUROPA" fails the
// first condition, "Fahrt 12 EUROPA" the second. "2.W." is removed although the sign set is the
// euro. A CR LF pair becomes one blank, while a lone CR stays.
INSTANTIATE_TEST_SUITE_P(
    Signs,
    CsvCellCleaning,
    ::testing::Values(
        CellCleaning{"EuroSign", " \x80", "12,50 \x80", "12,50"},
        CellCleaning{"TwoAmounts", " \x80", "1.234,50 \x80 / 1.468,86 \x80", "1.234,50 / 1.468,86"},
        CellCleaning{"EurText", " EUR", "12,50 EUR", "12,50"},
        CellCleaning{"EurLowerCase", " EUR", "12,50 eur", "12,50"},
        CellCleaning{"WordWithoutAmount", " EUR", "NACH EUROPA", "NACH EUROPA"},
        CellCleaning{"WordAfterANumber", " EUR", "Fahrt 12 EUROPA", "Fahrt 12 EUROPA"},
        CellCleaning{"SecondCurrency", " \x80", "5,00 2.W.", "5,00"},
        CellCleaning{
            "LineBreaks", " \x80", "Zeile 1\r\nZeile 2\rZeile 3", "Zeile 1 Zeile 2\rZeile 3"}),
    testsupport::namedBy(&CellCleaning::name));

// A "/b" in either case is dropped at the start of a word or at the end of the title, but kept
// between letters as in "Pre/bis". Plus signs at both ends go too.
TEST(CsvExportText, TitleRules)
{
    EXPECT_EQ(shipping::CsvTitleText("/bName"), "Name");
    EXPECT_EQ(shipping::CsvTitleText("/BName/b"), "Name");
    EXPECT_EQ(shipping::CsvTitleText("Ort /bStadt"), "Ort Stadt");
    EXPECT_EQ(shipping::CsvTitleText("Ort /BStadt/b"), "Ort Stadt");
    EXPECT_EQ(shipping::CsvTitleText("Pre/bis"), "Pre/bis");
    EXPECT_EQ(shipping::CsvTitleText("+Summe+"), "Summe");
    // Each inner quote is doubled and one pair is put around the whole, so the three quotes in the
    // input become eight.
    EXPECT_EQ(shipping::CsvQuoted("a\"b\"\""), "\"a\"\"b\"\"\"\"\"");
    EXPECT_EQ(shipping::CsvSeparator("TAB"), "\t");
    EXPECT_EQ(shipping::CsvSeparator(","), ",");
    // Text that is not an accepted separator gives an empty string.
    EXPECT_EQ(shipping::CsvSeparator("|"), "");
}

// Blanks separate items as commas do, unless quoted, and a doubled quote inside quotes stands for
// one. A trailing comma adds an empty last item, whereas empty text gives no items at all.
TEST(CsvExportText, CommaTextItems)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(shipping::CommaTextItems("a,b c"), (V{"a", "b", "c"}));
    EXPECT_EQ(shipping::CommaTextItems("\"a b\",,\"x\"\"y\""), (V{"a b", "", "x\"y"}));
    EXPECT_EQ(shipping::CommaTextItems("a,"), (V{"a", ""}));
    EXPECT_TRUE(shipping::CommaTextItems("").empty());
}

} // namespace
