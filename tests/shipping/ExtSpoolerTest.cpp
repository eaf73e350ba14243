/*
 * Sends list jobs through the spooler and then reads the written records back from the spool
 * folder. The fixture fills the shared settings, a database with the page layouts and a grid over
 * three rows. Its helper spool() turns these into a request, and ReadBack opens the tables to
 * compare head fields and lines. The cases cover PDF and printer jobs, the printer dialog, the
 * column limit, cancelling, failure, an unusable spool folder and a second process that watches
 * while a job is written. Since the settings belong to the whole process, each test saves them
 * first and puts them back at the end.
 */
#include "shipping/ExtSpooler.h"

#include "SpoolFixture.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "core/BlobCompression.h"
#include "platform/desktop/PostedMessage.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/files/Process.h"
#include "platform/files/Stream.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Clock.h"
#include "platform/text/FormatSettings.h"
#include "settings/Settings.h"
#include "shipping/GridTextLayout.h"
#include "shipping/PrinterList.h"
#include "shipping/PrinterSelect.h"
#include "shipping/StationIdentity.h"
#include "support/SuiteTable.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testsupport::Cell;

// The layout lines of the settings: the job font in lines 6, 19, 20 and 21.
std::string layoutLines()
{
    // Gives 22 lines numbered from 0, each closed by CR LF, the last one too. The font lines carry
    // real values, while the others hold their own number, so a shifted line shows up in a
    // comparison.
    std::string text;
    for (int i = 0; i < 22; ++i) {
        switch (i) {
        case 6:
            text += "Verdana";
            break;
        case 19:
            text += "12";
            break;
        case 20:
            text += "clRed";
            break;
        case 21:
            text += "[fsbold,fsitalic]";
            break;
        default:
            text += "Zeile " + std::to_string(i);
            break;
        }
        text += "\r\n";
    }
    return text;
}

// A fixed printer list, so the dialog test does not depend on the printers installed on the
// machine. The test picks by position, so the order of the names matters: index 1 is "Etiketten".
class TwoPrinters final : public platform::TPrinterSource
{
public:
    std::vector<std::string> PrinterNames() override { return {"Laser 1", "Etiketten"}; }
    std::vector<std::string> BinNames(const std::string &printer) override
    {
        // The trays differ per printer. "Einzelblatt" in a job therefore proves that the tray was
        // taken from the list of "Etiketten" and not from that of "Laser 1".
        if (printer == "Etiketten")
            return {"Rolle", "Einzelblatt"};
        return {"Schacht 1", "Schacht 2"};
    }
};

// A program folder with its spool folder, the module's database with the layouts in its
// settings table, the workstation values a job reads, and a grid over three shipping rows.
class ExtSpoolerTest : public spooltest::SpoolFixture
{
protected:
    void SetUp() override
    {
        SpoolFixture::SetUp();
        // Both values are copied before anything is changed. The reference ws below writes
        // straight into the shared settings, and TearDown needs the old state.
        m_savedWorkstation = settings::Settings().UserPrinterDef;
        m_savedShortName = settings::Settings().DatabaseShortName;
        settings::TUserPrinterDef &ws = settings::Settings().UserPrinterDef;
        ws.DefaultPrinter = "Laser 1";
        ws.DBIN = "Schacht 2";
        // Comes back in the job as RTPID "1" as long as the printer dialog does not choose another
        // duplex mode.
        ws.DuplexType = 1;
        // The request built by spool() sets no copies, so this 3 becomes both COPIES and the
        // result code of the jobs that go through without the dialog.
        ws.ListCopies = 3;
        // With the dialog on, a print job would wait for an answer. Only the printer selection
        // test turns it on, and it schedules the answer beforehand.
        ws.UsePrinterDialog = false;
        ws.defaultprinterBinName2 = "Fach";
        ws.BinFirstPrinterPage2_Name = "Oben";
        ws.BinSecondPrinterPage2_Name = "Unten";
        ws.Copies_Caption_op[0] = "Original";
        ws.mailMAPI = false;
        // Root of the PDF files. The expected name adds the database short name and the list
        // caption as folders below it.
        ws.PdfBackupDir = dir.path() + "PDF/";
        settings::Settings().DatabaseShortName = "Firma";

        const std::string moduleFolder = dir.path() + "DB/";
        std::filesystem::create_directories(moduleFolder);
        // The report holds control bytes besides text, so reading it back checks bytes and not
        // just readable characters.
        platform::MemoryStream plain("REPORT-LAYOUT \x01\x02");
        platform::MemoryStream packed;
        core::CompressStream(plain, packed);
        // Record 31 holds the report compressed and record 32 the layout lines as they are, both
        // in the field "logo". Swapping the two would hand the spooler plain text where it expects
        // compressed data.
        testsupport::SuiteTable("setup")
            .integer("Ident")
            .text("stringItem", 100)
            .memo("MemoItem")
            .blob("logo")
            .index("IDENT", "Ident")
            .row({{"Ident", 31}, {"logo", Cell::bytes(packed.bytes())}})
            .row({{"Ident", 32}, {"logo", Cell::bytes(layoutLines())}})
            .create(moduleFolder);
        module = std::make_unique<platform::DbConnection>(moduleFolder);
        module->connect();
        spooler = std::make_unique<shipping::TExtSpooler>();
        // The spooler gets a bare pointer; the fixture keeps ownership of the connection, which
        // therefore has to outlive the spooler.
        spooler->AttachDatabase(module.get());

        // The rows differ on purpose: 1001 has a two-line info, 1002 none, 1003 a single line.
        // LEER is filled in no row, and VERSTECKT only in 1002, where its "x" must not reach the
        // job. The umlaut is a single byte, "\xFC", not UTF-8.
        testsupport::SuiteTable table("KM");
        table.text("ID_ORDER", 10)
            .text("NAME", 40)
            .memo("INFO3")
            .text("LEER", 10)
            .text("VERSTECKT", 10);
        table.row({{"ID_ORDER", "1001"},
                   {"NAME", "M\xFCller"},
                   {"INFO3", Cell::bytes("Tor 1\r\nRampe")}});
        table.row({{"ID_ORDER", "1002"}, {"NAME", "Schulz"}, {"VERSTECKT", "x"}});
        table.row({{"ID_ORDER", "1003"}, {"NAME", "Zander"}, {"INFO3", Cell::bytes("Hof")}});
        rows = table.memTable();
        // Puts the cursor on the first record, the position the PDF test expects to find again
        // after the job.
        rows->first();
        source.setDataSet(rows.get());
        grid.setDataSource(&source);
        // Cells and title get different alignments here, so a mix-up of the two fields is noticed:
        // the job must show 1 for the right-justified cells and 2 for the centred title.
        addColumn("ID_ORDER", "Nummer", 64, widgets::taRightJustify, widgets::taCenter);
        addColumn("NAME", "/bFirma/B", 120, widgets::taLeftJustify, widgets::taLeftJustify);
        // Stays in the grid but invisible, which makes "Info" the third column of the job although
        // it is the fourth of the grid.
        addColumn("VERSTECKT", "Versteckt", 50, widgets::taLeftJustify, widgets::taLeftJustify)
            ->setVisible(false);
        addColumn("INFO3", "Info", 90, widgets::taLeftJustify, widgets::taRightJustify);
        addColumn("LEER", "Leer", 40, widgets::taCenter, widgets::taLeftJustify);
        // A column without a field still takes a place in the job: it has a head, and its cells
        // are written like empty ones.
        addColumn("", "Ohne Feld", 40, widgets::taLeftJustify, widgets::taLeftJustify);
    }
    void TearDown() override
    {
        // The spooler goes before the connection it points to, and the grid lets go of its data
        // source before the members are destroyed.
        spooler.reset();
        grid.setDataSource(nullptr);
        module.reset();
        settings::Settings().UserPrinterDef = m_savedWorkstation;
        settings::Settings().DatabaseShortName = m_savedShortName;
        SpoolFixture::TearDown();
    }

    // Appends a column at the right end, so the order of the calls is the order of the job's
    // columns. The grid's column list creates the column; the returned pointer is only for further
    // settings such as visibility and must not be deleted.
    widgets::TColumn *addColumn(const char *field,
                                const char *title,
                                int width,
                                widgets::TAlignment alignment,
                                widgets::TAlignment titleAlignment)
    {
        widgets::TColumn *column = grid.Columns().Add();
        column->setFieldName(field);
        column->Title().setCaption(title);
        column->SetWidth(width);
        column->SetAlignment(alignment);
        column->Title().setAlignment(titleAlignment);
        return column;
    }

    // Runs one job over the fixture's grid. pdfMode goes both ways: it is the wanted mode on entry
    // and the mode reported by the spooler on return, so a caller that reuses the variable has to
    // set it again.
    shipping::TStandardTableSpoolResult spool(int kind,
                                              int &pdfMode,
                                              const std::string &printName = {},
                                              const shipping::TOutputProgress &progress = {},
                                              const shipping::TGridExtraCallback &secondLine = {})
    {
        // Lives on the stack and is passed by address, which is enough because the request is used
        // up within this call.
        shipping::TSimpleGridTextLayoutMethode provider(rows.get(), shipping::GridKindOrders);
        shipping::TSpoolGridRequest request;
        // The 2 here and the 4 for rightEndSecond are just distinct values that the PDF test finds
        // again in the job's fields of the same names.
        request.leftStartSecond = 2;
        request.textLayout = &provider;
        request.printName = printName;
        request.kind = kind;
        request.pdfMode = pdfMode;
        request.progress = progress;
        request.landscape = true;
        request.secondLine = secondLine;
        request.rightEndSecond = 4;
        shipping::TStandardTableSpoolResult result;
        spooler->SpoolDataGrid(grid, request, result);
        pdfMode = result.PdfMode;
        return result;
    }

    std::unique_ptr<platform::DbConnection> module;
    std::unique_ptr<shipping::TExtSpooler> spooler;
    std::unique_ptr<platform::MemTable> rows;
    widgets::TDataSource source;
    widgets::TI_DBGrid grid;

private:
    settings::TUserPrinterDef m_savedWorkstation;
    std::string m_savedShortName;
};

// The job as another program reads it.
struct ReadBack
{
    // Opens the tables anew and moves to the last spool record, which the helpers below then read.
    // With an empty table there is no job to read, so such tests look only at the record counts.
    explicit ReadBack(const std::string &folder)
        : files(folder)
    {
        files.spool.last();
    }
    std::string s(const char *field) { return files.spool.fieldByName(field).asString(); }
    std::int64_t i(const char *field) { return files.spool.fieldByName(field).asInteger(); }
    bool b(const char *field) { return files.spool.fieldByName(field).asBoolean(); }
    // The DET lines of the job in ascending id.
    std::vector<std::vector<std::string>> lines(int cells)
    {
        std::vector<std::vector<std::string>> out;
        // Taken from the current spool record, so the cursor must still stand on the job. Lines
        // whose idmain differs belong to other jobs and are skipped.
        const std::int64_t id = i("ID");
        for (files.det.first(); !files.det.eof(); files.det.next()) {
            if (files.det.fieldByName("idmain").asInteger() != id)
                continue;
            std::vector<std::string> line;
            for (int c = 1; c <= cells; ++c)
                line.push_back(files.det.fieldByName("d" + std::to_string(c)).asString());
            // The second line always comes last, after the requested cells. lines(6) thus gives
            // seven strings per row, and index 0 is field d1.
            line.push_back(files.det.fieldByName("ds").asBytes());
            out.push_back(line);
        }
        return out;
    }
    spooltest::SpoolFiles files;
};

// Checks a complete PDF job field by field: head, column heads, page layout, lines, and the state
// of the spooler and grid afterwards.
TEST_F(ExtSpoolerTest, PdfJobCarriesEveryListFieldAndTheRowsInReverse)
{
    // Half a day past the date is 12:00:00, the time in the print name. The clock is fixed for the
    // process, hence the reset right after the job.
    platform::Clock::setFixed(platform::EncodeDate(2026, 11, 20) + 0.5);
    // The caption serves one job only. It becomes the subfolder of the PDF, and the spooler has
    // cleared it by the time the job is done.
    spooler->SetListCaption("Paketlisten");
    int pdfMode = shipping::PdfModeAutoOpen;
    const auto result = spool(shipping::JobKindListPdf,
                              pdfMode,
                              "Paketlisten-20.11.2026 12:00:00-",
                              {},
                              [](platform::DataSet *ds, int, std::string &text) {
                                  // The callback gets the data set standing on the row being
                                  // written, so each line must end up with its own number in the
                                  // field "ds".
                                  text = "zweite Zeile " + ds->fieldByName("ID_ORDER").asString();
                              });
    platform::Clock::reset();
    EXPECT_EQ(result.Code, 3); // the user's default copies
    // Auto-open goes in, and plain file mode comes back through the reference.
    EXPECT_EQ(pdfMode, shipping::PdfModeFile);
    // Colons in the print name turn into underscores and ".PDF" is added, while the job's
    // PrintName below keeps the colons.
    EXPECT_EQ(result.FileName,
              dir.path() + "PDF/Firma/Paketlisten/Paketlisten-20.11.2026 12_00_00-.PDF");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "PDF/Firma/Paketlisten"));
    EXPECT_TRUE(spooler->ListCaption().empty());

    ReadBack job(spoolFolder());
    ASSERT_EQ(job.files.spool.recordCount(), 1);
    EXPECT_EQ(job.i("PRIO"), 560);
    EXPECT_TRUE(job.b("ISMAIL"));
    EXPECT_EQ(job.s("MAILTYPE"), "autopdf");
    EXPECT_TRUE(job.b("LANDSCAPE"));
    EXPECT_EQ(job.i("SECONDPAGE"), 0);
    EXPECT_TRUE(job.b("DataGrid"));
    for (const char *off :
         {"Title", "DocHeader", "Summe", "InfoSumme", "Endt", "ZZ", "USESK", "Header", "Footer"})
        EXPECT_FALSE(job.b(off)) << off;
    EXPECT_EQ(job.i("RightEndSecond"), 4);
    EXPECT_EQ(job.i("LeftStartSecond"), 2);
    EXPECT_EQ(job.i("COPIES"), 3);
    EXPECT_EQ(job.s("PrintName"), "Paketlisten-20.11.2026 12:00:00-");
    EXPECT_EQ(job.s("X5"), " 0 Firma");
    EXPECT_EQ(job.s("SubPath"), "Paketlisten/");
    EXPECT_EQ(job.s("X6"), "");
    EXPECT_EQ(job.s("COMPUTER"), shipping::StationIdentity());
    EXPECT_EQ(job.s("DEST"), ""); // no destination choice for a PDF

    // Column heads of the visible columns, "/b" gone, with widths and alignments.
    const std::vector<std::tuple<std::string, int, int, int>> heads = {{"Nummer", 64, 2, 1},
                                                                       {"Firma", 120, 0, 0},
                                                                       {"Info", 90, 1, 0},
                                                                       {"Leer", 40, 0, 2},
                                                                       {"Ohne Feld", 40, 0, 0}};
    // Field names count from 1, the vector from 0. The invisible column uses up no number, so the
    // five visible ones fill h1 to h5 and h6 stays empty.
    for (std::size_t n = 1; n <= heads.size(); ++n) {
        const auto &[caption, width, titleAlign, align] = heads[n - 1];
        const std::string k = std::to_string(n);
        EXPECT_EQ(job.s(("h" + k).c_str()), caption);
        EXPECT_EQ(job.i(("hw" + k).c_str()), width);
        EXPECT_EQ(job.i(("aligh" + k).c_str()), titleAlign);
        EXPECT_EQ(job.i(("aligd" + k).c_str()), align);
    }
    EXPECT_EQ(job.s("h6"), "");

    // The page layout: the report inflated back, the lines padded to 31.
    platform::MemoryStream report;
    core::LoadCompressedBlob(job.files.spool, "RPT", report);
    EXPECT_EQ(report.bytes(), "REPORT-LAYOUT \x01\x02");
    const std::string data = job.files.spool.fieldByName("DATAGRIDDATA").asBytes();
    // 22 lines plus the nine added for 22 to 30 make 31. Only line ends are added; the existing
    // lines must stay byte for byte.
    std::string padded = layoutLines();
    for (int i = 22; i < 31; ++i)
        padded += "\r\n";
    EXPECT_EQ(data, padded);
    EXPECT_EQ(spooler->JobFont().Name(), "Verdana");
    EXPECT_EQ(spooler->JobFont().Size(), 12);
    EXPECT_EQ(spooler->JobFont().Color(), platform::clRed);
    EXPECT_EQ(spooler->JobFont().Style(), platform::fsBold | platform::fsItalic);

    // Last grid row first; empty cells a lone CR; info lines joined by the provider.
    using Line = std::vector<std::string>;
    // The fields d4 and d5 belong to columns without a value and hold "\r", while d6 belongs to no
    // column and is really empty. A reader can thus tell an empty cell from an unused place.
    EXPECT_EQ(job.lines(6),
              (std::vector<Line>{
                  {"1003", "Zander", "Hof", "\r", "\r", "", "zweite Zeile 1003"},
                  {"1002", "Schulz", "\r", "\r", "\r", "", "zweite Zeile 1002"},
                  {"1001", "M\xFCller", "Tor 1 Rampe", "\r", "\r", "", "zweite Zeile 1001"}}));
    EXPECT_EQ(rows->recNo(), 1); // the grid's row comes back
    // The walk through the rows may switch the bound controls off, but must leave them switched
    // on.
    EXPECT_FALSE(rows->controlsDisabled());
}

// With neither a print name nor the dialog, the values come from the workstation settings of SetUp
// or from the spooler's defaults, such as the name "Listendruck".
TEST_F(ExtSpoolerTest, PrintJobTakesTheWorkstationsDestination)
{
    int pdfMode = shipping::PdfModeNone;
    const auto result = spool(shipping::JobKindPrint, pdfMode);
    EXPECT_EQ(result.Code, 3);
    ReadBack job(spoolFolder());
    ASSERT_EQ(job.files.spool.recordCount(), 1);
    EXPECT_EQ(job.i("PRIO"), 2);
    EXPECT_FALSE(job.b("ISMAIL"));
    EXPECT_EQ(job.s("MAILTYPE"), "html");
    EXPECT_EQ(job.s("DEST"), "Print");
    EXPECT_EQ(job.s("DESTINFO"), "Printer");
    EXPECT_EQ(job.s("PrintName"), "Listendruck");
    EXPECT_EQ(job.s("PRINTERNAME"), "Laser 1");
    // The first tray and both page-two names are stored in quotation marks, the second tray is
    // not. A reader of the job has to expect both forms.
    EXPECT_EQ(job.s("PRINTERBIN1"), "\"Schacht 2\"");
    EXPECT_EQ(job.s("PRINTERBIN2"), "Fach");
    EXPECT_EQ(job.s("BinFirstPrinterPage2_Name"), "\"Oben\"");
    EXPECT_EQ(job.s("BinSecondPrinterPage2_Name"), "\"Unten\"");
    EXPECT_EQ(job.s("Caption"), "Original");
    EXPECT_EQ(job.s("RTPID"), "1");
    // An empty address still lists its five keys, each on a line of its own with nothing after the
    // equals sign.
    EXPECT_EQ(job.files.spool.fieldByName("DESTADRESS").asBytes(),
              "to=\r\ncc=\r\nbcc=\r\nac=\r\nautobcc=\r\n");
    EXPECT_EQ(job.s("Faxnumber"), "");
    EXPECT_FALSE(job.b("AFTERMSG"));
    EXPECT_EQ(job.i("COPIES"), 3);
    EXPECT_EQ(job.lines(2).size(), 3u);
}

TEST_F(ExtSpoolerTest, PrinterSelectionChoosesOrCancels)
{
    settings::Settings().UserPrinterDef.UsePrinterDialog = true;
    // Passed to the spooler by address, so it is declared in the test body and stays alive for
    // both jobs.
    shipping::TXPrinters printers(std::make_shared<TwoPrinters>());
    spooler->setPrinterListForTests(&printers);
    // Schedules the answer before the job starts. spool() then blocks in the modal dialog, whose
    // event loop fires the zero timer and runs the action. Calling it after spool() would be too
    // late, as nobody would end the dialog.
    const auto answer = [](std::function<void(shipping::TFPrinterselect &)> act) {
        QTimer::singleShot(0, [act] {
            auto *dialog
                = qobject_cast<shipping::TFPrinterselect *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Delivers the messages the dialog has posted to itself before acting on it; otherwise
            // they could arrive after the test has set its values.
            QCoreApplication::sendPostedEvents(dialog, platform::MessageEvent::eventType());
            act(*dialog);
        });
    };

    // Cancelled: no record at all.
    answer([](shipping::TFPrinterselect &d) { d.FlatButtonbreak->Click(); });
    int pdfMode = shipping::PdfModeNone;
    EXPECT_EQ(spool(shipping::JobKindPrint, pdfMode).Code, 0);
    EXPECT_EQ(ReadBack(spoolFolder()).files.spool.recordCount(), 0);
    // Back to zero also when the user cancels, so the screen does not stay dimmed.
    EXPECT_EQ(ui.dimDepth, 0);

    // Chosen: printer, tray, copies and duplex of the dialog.
    answer([](shipping::TFPrinterselect &d) {
        // The printer has to be chosen before the tray: row 1 is "Einzelblatt" in the list of
        // "Etiketten" but "Schacht 2" for "Laser 1".
        d.cbxPrinterNames->setCurrentIndex(1);
        d.lbxBinNames->setCurrentRow(1);
        d.edtCopies->setValue(2);
        d.dcduplex->setCurrentIndex(2);
        // Despite its name, this button confirms the selection: the job is written after the
        // click.
        d.FlatButton_change_faxnumber->Click();
    });
    // The 2 copies from the dialog win over the 3 of the workstation, in the result code as well
    // as in the record.
    EXPECT_EQ(spool(shipping::JobKindPrint, pdfMode).Code, 2);
    ReadBack job(spoolFolder());
    ASSERT_EQ(job.files.spool.recordCount(), 1);
    EXPECT_EQ(job.s("PRINTERNAME"), "Etiketten");
    EXPECT_EQ(job.s("PRINTERBIN1"), "\"Einzelblatt\"");
    EXPECT_EQ(job.i("COPIES"), 2);
    EXPECT_EQ(job.s("RTPID"), "2");
    EXPECT_EQ(pdfMode, shipping::PdfModeNone);
}

// Uses the overload that takes a table and a column list, without a grid. Of 20 columns the third
// is hidden, so T1, T2 and T4 to T16 fill the 15 places and T17 to T20 drop out.
TEST_F(ExtSpoolerTest, OnlyFifteenColumnsReachTheJob)
{
    testsupport::SuiteTable wide("KM");
    std::vector<std::pair<std::string, Cell>> cells;
    for (int c = 1; c <= 20; ++c) {
        wide.text("F" + std::to_string(c), 10);
        cells.push_back({"F" + std::to_string(c), "w" + std::to_string(c)});
    }
    wide.row(cells);
    auto table = wide.memTable();
    std::vector<shipping::TOutputColumn> columns;
    // Width 0 is what hides the third column here; the others get 30.
    for (int c = 1; c <= 20; ++c)
        columns.push_back(
            {"F" + std::to_string(c), nullptr, "T" + std::to_string(c), c == 3 ? 0 : 30, 0, 0});
    shipping::TSpoolGridRequest request;
    request.printName = "Liste";
    request.copies = 1;
    request.kind = shipping::JobKindListPdf;
    request.pdfMode = shipping::PdfModeFile;
    request.landscape = true;
    shipping::TStandardTableSpoolResult result;
    spooler->SpoolDataGrid(*table, columns, request, result);
    ReadBack job(spoolFolder());
    EXPECT_EQ(job.s("h1"), "T1");
    EXPECT_EQ(job.s("h3"), "T4"); // the hidden third column takes no place
    EXPECT_EQ(job.s("h15"), "T16");
    const auto lines = job.lines(15);
    ASSERT_EQ(lines.size(), 1u);
    // Index 2 is field d3 and index 14 is d15. Heads and cells have to skip the hidden column
    // alike, or the values would stand under the wrong heads.
    EXPECT_EQ(lines[0][2], "w4");
    EXPECT_EQ(lines[0][14], "w16");
}

// Rows go out last first. The second progress call cancels, so 1003 and 1002 are kept and 1001 is
// left out. The job still counts as complete, with its usual priority and the copies as result
// code.
TEST_F(ExtSpoolerTest, CancelAfterSomeRowsCompletesTheJobWithThem)
{
    int calls = 0;
    int pdfMode = shipping::PdfModeFile;
    const auto result = spool(
        shipping::JobKindListPdf, pdfMode, "Liste", [&](bool &cancel) { cancel = ++calls == 2; });
    EXPECT_EQ(result.Code, 3);
    ReadBack job(spoolFolder());
    EXPECT_EQ(job.i("PRIO"), 560);
    EXPECT_EQ(job.s("MAILTYPE"), ""); // PDF mode 1 leaves the mail type empty
    const auto lines = job.lines(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][0], "1003");
    EXPECT_EQ(lines[1][0], "1002");
}

// The callback throws at 1002, the second row written, when 1003 has already been handled. Neither
// the head nor that line may remain, and the exception ends as result code 0 instead of reaching
// the caller.
TEST_F(ExtSpoolerTest, FailedJobLeavesNothingAndTheNextOneWorks)
{
    int pdfMode = shipping::PdfModeFile;
    const auto failed = spool(shipping::JobKindListPdf,
                              pdfMode,
                              "Liste",
                              {},
                              [](platform::DataSet *ds, int, std::string &) {
                                  if (ds->fieldByName("ID_ORDER").asString() == "1002")
                                      throw std::runtime_error("kaputt");
                              });
    EXPECT_EQ(failed.Code, 0);
    {
        // The inner block closes this reader before the next job is written.
        ReadBack job(spoolFolder());
        EXPECT_EQ(job.files.spool.recordCount(), 0);
        EXPECT_EQ(job.files.det.recordCount(), 0);
    }
    // Set again because spool() has overwritten it with the mode of the failed job.
    pdfMode = shipping::PdfModeFile;
    EXPECT_EQ(spool(shipping::JobKindListPdf, pdfMode, "Liste").Code, 3);
    ReadBack job(spoolFolder());
    EXPECT_EQ(job.files.spool.recordCount(), 1);
    EXPECT_EQ(job.lines(1).size(), 3u);
}

TEST_F(ExtSpoolerTest, ClosedSpoolDatabaseWritesNothing)
{
    // A file where the spool folder should be: the database cannot be opened or rebuilt.
    std::filesystem::remove_all(spoolFolder());
    // The folder must be gone first, as a file cannot take the name of an existing directory. The
    // temporary stream closes the file at the end of the statement.
    std::ofstream(dir.path() + "SPOOLER") << "x";
    int pdfMode = shipping::PdfModeNone;
    EXPECT_EQ(spool(shipping::JobKindListPdf, pdfMode).Code, 0);
    // The user gets a message, and the busy state is balanced again although no job was written.
    EXPECT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(ExtSpoolerTest, ObserverNeverSeesAnUnfinishedJob)
{
    // Enough rows that the write takes a while; the observer polls all along.
    testsupport::SuiteTable many("KM");
    // Only the one field the job prints is needed. The numbers 5000 to 5149 give 150 rows.
    many.text("ID_ORDER", 10);
    auto table = many.memTable();
    for (int i = 0; i < 150; ++i) {
        table->append();
        table->fieldByName("ID_ORDER").setAsString(std::to_string(5000 + i));
        table->post();
    }
    // The spool database exists before the observer opens it.
    ASSERT_TRUE(spooler->OpenSpoolDatabase(false));
    const std::string log = dir.file("observer.log");
    const int pid = startObserver(log);
    // Ends the test here if the observer did not start, before the wait for its process further
    // down.
    ASSERT_GT(pid, 0);

    shipping::TSpoolGridRequest request;
    request.printName = "Liste";
    request.copies = 1;
    request.kind = shipping::JobKindListPdf;
    request.pdfMode = shipping::PdfModeFile;
    // Slows the write down: 150 rows with at least 2 ms each take 300 ms or more, time enough for
    // the other process to look in between.
    request.progress = [](bool &) { std::this_thread::sleep_for(2ms); };
    request.landscape = true;
    shipping::TStandardTableSpoolResult result;
    spooler->SpoolDataGrid(*table, {{"ID_ORDER", nullptr, "Nr", 40, 0, 0}}, request, result);
    ASSERT_EQ(result.Code, 1);
    // The log is read only after the observer has ended, so it is complete.
    platform::waitProcessExit(pid);

    const spooltest::ObserverLog seen = spooltest::readObserverLog(log);
    // One job, first seen with its final priority and all 150 lines, means that the head did not
    // become visible ahead of its lines.
    ASSERT_EQ(seen.seen.size(), 1u);
    EXPECT_EQ(seen.seen[0].prio, 560) << "a job was visible before it was complete";
    EXPECT_EQ(seen.seen[0].lines, 150);
    // Guards against an empty success: an observer that hardly looked could not have caught a
    // half-written job.
    EXPECT_GT(seen.polls, 20); // it looked many times while the job was written
    EXPECT_TRUE(seen.unexpected.empty());
}

} // namespace
