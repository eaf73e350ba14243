/*
 * Drives the list print/export dialog and its jobs over the fixture's three rows and checks what
 * they leave behind. Some tests read the boxes and buttons of an open form; others make the whole
 * call, with whenShown pressing the buttons while that call is still running. The outcome is then
 * read from the returned result, the spool tables, the CSV file and the messages to the user. Box
 * states are stored when a dialog ends and met again by the next one, so tests that depend on them
 * set them first.
 */
#include "shipping/GridPrinter.h"

#include "GridPrinterFixture.h"
#include "controls/dbgrid/ColSelectFrm.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "core/UserMode.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/files/Process.h"
#include "platform/files/Stream.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/tables/MemTable.h"
#include "platform/tables/MemTableCsv.h"
#include "settings/Settings.h"
#include "shipping/ExtSpooler.h"
#include "shipping/GridTextLayout.h"
#include "shipping/PdfWait.h"
#include "shipping/PrinterList.h"
#include "shipping/PrinterSelect.h"
#include "support/CutLabels.h"
#include "support/DialogDriver.h"
#include "support/LogCapture.h"
#include "support/NonRegularFiles.h"
#include "support/SuiteTable.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/Monitors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using gridprintertest::GridPrinterTest;
using testsupport::whenShown;

TEST_F(GridPrinterTest, TextToRtfWritesTheTextFont)
{
    std::string rtf;
    // The stream starts with old content to show that the RTF replaces it instead of being
    // appended, and that the stream is left rewound for reading.
    platform::MemoryStream stream("alt und lang");
    // Each special character takes its own path: the line break becomes \par, the byte FC becomes
    // \'fc, and braces and backslash get a backslash in front. The font size is written in half
    // points, so the default of 10 appears as \fs20.
    shipping::TextToRTF("Paketlisten\r\nVon: M\xFCller {A}\\B", &stream, rtf);
    EXPECT_EQ(rtf,
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 "
              "TAHOMA;}}\r\n"
              "{\\colortbl ;\\red0\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs20 "
              "Paketlisten\\par\r\nVon: M\\'fcller \\{A\\}\\\\B\r\n}\r\n");
    EXPECT_EQ(stream.bytes(), rtf);
    EXPECT_EQ(stream.position(), 0);
    // The key is written back with its default.
    EXPECT_EQ(core::UserModeReadString(shipping::GridPrinterFontKey, ""), "TAHOMA,10,clblack,bold");

    // RTF passes through; an empty text is an empty document.
    std::string again;
    // The stream is optional; without one only the string is filled.
    shipping::TextToRTF(rtf, nullptr, again);
    EXPECT_EQ(again, rtf);
    shipping::TextToRTF("", nullptr, again);
    EXPECT_TRUE(platform::IsRtfText(again));
    // The last 11 characters are "\fs20 " with 6, a line break with 2, the brace with 1 and
    // another line break with 2. Nothing stands between the font size and the end of the document.
    EXPECT_EQ(again.substr(again.size() - 11), "\\fs20 \r\n}\r\n");
}

// The key holds name, size, colour and styles, and a part that cannot be read costs only itself.
// "Arial,x,255" keeps the name and the numeric colour but falls back to size 10, and without a
// fourth part the font is not bold. An unknown or empty colour gives the default colour of a Font,
// and the bold after it is still found, in either case of its first letter.
TEST_F(GridPrinterTest, FontKeyIsReadAsFarAsItGoes)
{
    struct Case
    {
        const char *key;
        const char *name;
        int size;
        platform::TColor color;
        bool bold;
    };
    for (const Case &c :
         {Case{"Verdana,12,clRed,bold italic", "Verdana", 12, platform::clRed, true},
          Case{"Arial,x,255", "Arial", 10, 255, false},
          Case{"Arial,9,clNirgends,bold", "Arial", 9, platform::Font().Color(), false},
          Case{"Arial,9,,Bold", "Arial", 9, platform::Font().Color(), false}}) {
        core::UserModeWriteString(shipping::GridPrinterFontKey, c.key);
        const platform::Font font = shipping::GridPrinterTextFont();
        EXPECT_EQ(font.Name(), c.name) << c.key;
        EXPECT_EQ(font.Size(), c.size) << c.key;
        EXPECT_EQ(font.Color(), c.color) << c.key;
        EXPECT_EQ(font.hasStyle(platform::fsBold), c.bold) << c.key;
    }
}

// An open table without rows and a closed table give the same code. No answer is queued for a
// dialog in either call.
TEST_F(GridPrinterTest, NoDataShowsNoDialog)
{
    rows->emptyTable();
    EXPECT_EQ(show(shipping::gpShowDialog).Code, shipping::GridPrinterNoData);
    rows->close();
    EXPECT_EQ(show(shipping::gpShowDialog).Code, shipping::GridPrinterNoData);
}

// The "open" boxes are enabled only while the box of their file is ticked. The second form shows
// that the choices were stored.
TEST_F(GridPrinterTest, CheckBoxDefaultsAndTheirKeys)
{
    {
        auto form = openForm();
        EXPECT_FALSE(form->checkprint->Checked());
        EXPECT_TRUE(form->checkPDF->Checked());
        EXPECT_TRUE(form->checkPDFOpen->Checked());
        EXPECT_FALSE(form->checkCSV->Checked());
        EXPECT_FALSE(form->checkCSVOpen->Checked());
        EXPECT_TRUE(form->checkPDFOpen->isEnabled());
        EXPECT_FALSE(form->checkCSVOpen->isEnabled());
        form->checkprint->setChecked(true);
        form->checkPDF->setChecked(false);
        form->checkCSV->setChecked(true);
        // Cancelling stores the boxes too: the next form comes up with the three changed values.
        form->FlatButton_cancel->Click();
        EXPECT_EQ(form->result(), 2);
    }
    auto form = openForm();
    EXPECT_TRUE(form->checkprint->Checked());
    EXPECT_FALSE(form->checkPDF->Checked());
    EXPECT_FALSE(form->checkPDFOpen->isEnabled());
    EXPECT_TRUE(form->checkCSV->Checked());
    EXPECT_TRUE(form->checkCSVOpen->isEnabled());
    form->close();
}

// Each expected word is the sum of what the ticked boxes add. Printing gives 0x0012, a PDF that is
// not opened 0x0024 and the CSV 0x0400, together 0x0436. Opening the PDF turns its part into
// 0x000C, and opening the CSV adds 0x0800. With 0x0100 from the caller the PDF alone gives 0x0004
// instead of 0x0024. The 0x0040 in every caller word is in no result.
TEST_F(GridPrinterTest, FlagsAreComposedFromTheBoxes)
{
    struct Case
    {
        std::uint16_t caller;
        bool print, pdf, pdfOpen, csv, csvOpen;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {0x0040, true, false, false, false, false, 0x0012},
        {0x0240, false, false, false, false, false, 0x0200},
        {0x0240, true, false, false, false, false, 0x0012}, // the print choice replaces the word
        {0x0040, false, true, false, false, false, 0x0024},
        {0x0040, false, true, true, false, false, 0x000C},
        {0x0140, false, true, false, false, false, 0x0004},
        {0x0040, false, false, true, false, false, 0x0008},
        {0x0040, false, false, false, true, false, 0x0400},
        {0x0040, false, false, false, true, true, 0x0C00},
        {0x0040, true, true, false, true, false, 0x0436},
        {0x1040, true, false, false, true, false, 0x0400}, // a hidden box does not count
        {0x6040, false, true, true, true, true, 0x0000},
    };
    for (const Case &c : cases) {
        // The caller's flags go in through Setup(), so each case needs a form of its own.
        auto form = openForm(c.caller);
        // All five boxes are set in each case because the form opens with the states stored by the
        // one before.
        form->checkprint->setChecked(c.print);
        form->checkPDF->setChecked(c.pdf);
        form->checkPDFOpen->setChecked(c.pdfOpen);
        form->checkCSV->setChecked(c.csv);
        form->checkCSVOpen->setChecked(c.csvOpen);
        EXPECT_EQ(form->ComposeFlags(), c.expected)
            << std::hex << c.caller << " " << c.print << c.pdf << c.pdfOpen << c.csv << c.csvOpen;
        form->close();
    }
}

// The answer is queued first because show() returns only after the dialog has ended. The flags
// passed in must not come back: a cancelled run reports 0.
TEST_F(GridPrinterTest, CancelledDialogGivesMinusOneAndNoFlags)
{
    whenShown<shipping::TFGridPrinterClass>([](auto &form) { form.FlatButton_cancel->Click(); });
    shipping::TReportGridResult result = show(shipping::gpShowDialog | shipping::gpNoSecondLine);
    EXPECT_EQ(result.Code, shipping::GridPrinterCancelled);
    EXPECT_EQ(result.Flags, 0);

    whenShown<shipping::TFGridPrinterClass>([](auto &form) {
        // The key goes to a check box and not to the form, so Escape has to work while a control
        // inside the dialog receives the keys.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.checkPDF, &esc);
    });
    result = show(shipping::gpShowDialog);
    EXPECT_EQ(result.Code, shipping::GridPrinterCancelled);
    EXPECT_FALSE(std::filesystem::exists(spoolFolder() + "SPOOL.ADT")); // no job was started
}

// Without gpShowDialog the flags alone decide which jobs run. One call prints, makes a PDF and
// writes a CSV, and the result carries the copies of the first and the file name of the second.
TEST_F(GridPrinterTest, JobsOfTheFlagsRunWithoutTheDialog)
{
    const std::string csv = dir.file("liste.csv");
    const shipping::TReportGridResult result
        = show(shipping::gpPrint | shipping::gpPdf | shipping::gpCsv, csv);
    EXPECT_EQ(result.Code, 1); // the copies of the print job
    EXPECT_NE(result.FileName.find("Paketlisten/Paketlisten-"), std::string::npos);
    EXPECT_FALSE(settings::Settings().UserPrinterDef.UsePrinterDialog);

    spooltest::SpoolFiles files(spoolFolder());
    // Three outputs leave two spool records, first the print job and then the PDF job. The CSV
    // goes straight to its file.
    ASSERT_EQ(files.spool.recordCount(), 2);
    files.spool.first();
    EXPECT_EQ(files.spool.fieldByName("PRIO").asInteger(), 2);
    EXPECT_EQ(files.spool.fieldByName("PrintName").asString(), "Listendruck");
    EXPECT_EQ(files.spool.fieldByName("LeftStartSecond").asInteger(), 2);
    EXPECT_EQ(files.spool.fieldByName("RightEndSecond").asInteger(), 3);
    files.spool.next();
    EXPECT_EQ(files.spool.fieldByName("PRIO").asInteger(), 560);
    EXPECT_EQ(files.spool.fieldByName("SubPath").asString(), "Paketlisten/");
    EXPECT_TRUE(files.spool.fieldByName("Header").asBoolean());
    EXPECT_TRUE(files.spool.fieldByName("Footer").asBoolean());
    // The header is the plain text from show() turned into RTF, which is why its line break is
    // found as \par.
    const std::string header = files.spool.fieldByName("HTEXT").asBytes();
    EXPECT_TRUE(platform::IsRtfText(header));
    EXPECT_NE(header.find("Paketlisten, erstellt\\par\r\nVon:1 Bis:9"), std::string::npos);
    EXPECT_TRUE(platform::IsRtfText(files.spool.fieldByName("FTEXT").asBytes()));
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the file. The headings are the column captions, and "/bFirma" appears as "Firma".
    EXPECT_EQ(
        testsupport::readFileBytes(csv).rfind("\"Nummer\";\"Firma\";\"Info\"\r\n\"1001\";", 0), 0u);
}

// The run goes from the dialog's start button through the printer selection to the print job,
// whose first row triggers the cancel. The print job still counts with its one row, while the PDF
// and the CSV after it are never made.
TEST_F(GridPrinterTest, AbbrechenEndsTheRunAfterTheCurrentJob)
{
    settings::Settings().UserPrinterDef.UsePrinterDialog = false;
    const std::string csv = dir.file("liste.csv");
    // The printer selection (forced by "Drucken") takes the preset printer.
    whenShown<shipping::TFPrinterselect>([](auto &d) { d.FlatButton_change_faxnumber->Click(); });
    whenShown<shipping::TFGridPrinterClass>([](auto &form) {
        form.checkprint->setChecked(true);
        form.checkPDF->setChecked(true);
        form.checkPDFOpen->setChecked(true);
        form.checkCSV->setChecked(true);
        form.Fgo->Click();
    });
    shipping::TReportGridResult result;
    // After the first printed row the user presses "&Abbrechen".
    shipping::TSpoolRowCallback rowCallback
        = [](platform::DataSet *, int step, platform::Stream *) {
              // The callback runs for each row, and only step 1 presses the button.
              if (step != 1)
                  return;
              // ShowGridPrinter() creates the form itself, so the callback has to look for it
              // among the top-level windows. InProgress() picks the one whose run is under way.
              for (QWidget *w : QApplication::topLevelWidgets()) {
                  if (auto *form = qobject_cast<shipping::TFGridPrinterClass *>(w);
                      form && form->InProgress())
                      form->FlatButton2->Click();
              }
          };
    // The request is built here because show() has no parameter for a row callback.
    shipping::TGridPrinterRequest request = moduleRequest();
    request.headerText = "Kopf";
    request.rowCallback = rowCallback;
    request.flags = shipping::gpShowDialog;
    request.csvFileName = csv;
    shipping::ShowGridPrinter(request, result);
    EXPECT_EQ(result.Code, 1);
    // The file name comes from the PDF job, which did not run.
    EXPECT_EQ(result.FileName, "");
    EXPECT_FALSE(settings::Settings().UserPrinterDef.UsePrinterDialog); // switched back

    spooltest::SpoolFiles files(spoolFolder());
    ASSERT_EQ(files.spool.recordCount(), 1); // no PDF job with the rows left over
    files.spool.first();
    EXPECT_EQ(files.spool.fieldByName("PRIO").asInteger(), 2);
    // One of the three rows was written before the cancel took effect.
    EXPECT_EQ(files.det.recordCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(csv));
}

} // namespace

namespace {

TEST_F(GridPrinterTest, FlagsHideChoicesAndAutoSizeIsOffWhileOpen)
{
    // The option is switched on before the form opens, so the test can see it taken away and then
    // given back by close().
    grid.setOptions(grid.Options() | widgets::dgAutoSize);
    auto form = openForm(shipping::gpShowDialog | shipping::gpHideLayouts | shipping::gpHidePdf
                         | shipping::gpHideText);
    EXPECT_FALSE(form->IG->isVisible());
    EXPECT_FALSE(form->PX->isVisible());
    EXPECT_FALSE(form->checkPDF->isVisible());
    EXPECT_FALSE(form->checkPDFOpen->isVisible());
    EXPECT_FALSE(form->ftext->isVisible());
    // A child counts as visible only when its window is shown, so these two boxes prove that the
    // others are hidden by their flags.
    EXPECT_TRUE(form->checkprint->isVisible());
    EXPECT_TRUE(form->checkCSV->isVisible());
    EXPECT_FALSE(grid.Options() & widgets::dgAutoSize);
    form->close();
    EXPECT_TRUE(grid.Options() & widgets::dgAutoSize);
}

} // namespace

TEST_F(GridPrinterTest, PrintDialogAndColumnSelectorShowEveryLabelWhole)
{
    // The look is started before either dialog exists, and the inner block destroys both before it
    // is stopped again.
    widgets::StartLookAndFeel();
    {
        auto form = openForm();
        form->show();
        for (const std::string &cut : testsupport::cutLabels(form.get()))
            ADD_FAILURE() << "print dialog, cut: " << cut;
        widgets::TFColSelectFrm selector;
        selector.show();
        // Pending show and layout events have to run first, or the labels would be measured before
        // they have their final sizes.
        QApplication::processEvents();
        for (const std::string &cut : testsupport::cutLabels(&selector))
            ADD_FAILURE() << "column selector, cut: " << cut;
    }
    widgets::StopLookAndFeel();
}

namespace {

// Another process holds the spool tables, so the PDF job cannot write its record. The user must
// get one message about the lock, and none about a time limit, which would mean that the dialog
// had waited for a file that never comes.
TEST_F(GridPrinterTest, FailedPdfJobIsReportedWithoutWaitingAndEndsTheRunAsCancelled)
{
    // A clock that jumps a minute at every look: a wait would run out at once and say so.
    std::int64_t now = 0;
    // The clock refers to a local variable, so it has to be replaced again before this test
    // returns.
    shipping::TFPDFWait::setTickSourceForTests([&now] { return now += 60000; });
    ASSERT_TRUE(shipping::ExtSpooler().OpenSpoolDatabase(false));
    // A short lock wait lets the job give up while the other process still holds the tables.
    shipping::ExtSpooler().Database().setLockWait(200);
    const int holder = platform::spawnProcess(
        {testsupport::testProgramDir() + "spool_writer", spoolFolder(), "600000", "exclusive"});
    ASSERT_GT(holder, 0);
    // Without this wait the job could get to the tables before the other process has locked them.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(spoolFolder() + "writer.held"); }));

    whenShown<shipping::TFGridPrinterClass>([](auto &form) {
        form.checkprint->setChecked(false);
        form.checkPDF->setChecked(true);
        form.checkPDFOpen->setChecked(false); // the dialog would wait for the file
        form.checkCSV->setChecked(false);
        form.Fgo->Click();
    });
    const shipping::TReportGridResult result = show(shipping::gpShowDialog);
    // The holder has to end before the tables are opened below to count their records.
    platform::terminateProcess(holder, 200);
    platform::waitProcessExit(holder);
    shipping::TFPDFWait::setTickSourceForTests({});

    EXPECT_EQ(result.Code, shipping::GridPrinterCancelled);
    EXPECT_EQ(result.FileName, "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("gesperrt"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(ui.messages[0].find("Zeitlimit"), std::string::npos);
    spooltest::SpoolFiles files(spoolFolder());
    EXPECT_EQ(files.spool.recordCount(), 0);
    EXPECT_EQ(files.det.recordCount(), 0);
}

TEST_F(GridPrinterTest, LayoutButtonsShowPicturesAndTheDialogsOpenCentred)
{
    auto form = openForm();
    // An empty button of the same size serves as the reference image. It is declared after the
    // form and so is destroyed first, before its parent could delete it.
    widgets::TFlatButton blank(form->PX);
    blank.setGeometry(0, 0, 22, 22);
    const QImage empty = blank.grab().toImage();
    for (widgets::TFlatButton *button :
         {form->fdel, form->fnew, form->fedit, form->fup, form->fdown}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QImage image = button->grab().toImage();
        ASSERT_EQ(image.size(), empty.size());
        // The button faces are compared pixel by pixel. Of the 484 pixels in 22 by 22, more than
        // 20 must differ, so a few stray ones do not pass for a picture.
        int differing = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                differing += image.pixel(x, y) != empty.pixel(x, y) ? 1 : 0;
        }
        EXPECT_GT(differing, 20) << "the button shows no picture";
    }

    const auto centred = [](QWidget &window) {
        const QPoint middle = widgets::ControlMonitorWorkArea(&window).center();
        const QPoint own = window.geometry().center();
        // Two pixels of tolerance absorb the rounding when the centre of an even width or height
        // falls between two pixels.
        return std::abs(own.x() - middle.x()) <= 2 && std::abs(own.y() - middle.y()) <= 2;
    };
    EXPECT_TRUE(centred(*form)) << form->geometry().x() << "," << form->geometry().y();
    shipping::TFPrinterselect selection(nullptr, &printers);
    selection.show();
    EXPECT_TRUE(centred(selection)) << selection.geometry().x() << "," << selection.geometry().y();
    selection.close();
    form->close();
}

} // namespace
