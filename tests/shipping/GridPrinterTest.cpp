#include "shipping/GridPrinter.h"

#include "SpoolFixture.h"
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

using testsupport::Cell;

class OnePrinter final : public platform::TPrinterSource
{
public:
    std::vector<std::string> PrinterNames() override { return {"Laser 1"}; }
    std::vector<std::string> BinNames(const std::string &) override { return {"Schacht 1"}; }
};

using testsupport::whenShown;

// A program folder, the result rows of the module in a grid, and the process's spooler on
// the folder (freed after each test, so the next one opens its own).
class GridPrinterTest : public spooltest::SpoolFixture
{
protected:
    void SetUp() override
    {
        SpoolFixture::SetUp();
        m_savedWorkstation = settings::Settings().UserPrinterDef;
        settings::Settings().UserPrinterDef.PdfBackupDir = dir.path() + "PDF/";
        settings::Settings().UserPrinterDef.ListCopies = 1;
        settings::Settings().UserPrinterDef.UsePrinterDialog = false;
        widgets::RegisterColSelectFrm();
        testsupport::SuiteTable table("KM");
        table.text("ID_ORDER", 10).text("NAME", 40).memo("INFO3");
        table.row({{"ID_ORDER", "1001"},
                   {"NAME", "M\xFCller"},
                   {"INFO3", Cell::bytes("Tor 1\r\nRampe")}});
        table.row({{"ID_ORDER", "1002"}, {"NAME", "Schulz"}});
        table.row({{"ID_ORDER", "1003"}, {"NAME", "Zander"}});
        rows = table.memTable();
        rows->first();
        source.setDataSet(rows.get());
        grid.setObjectName(QStringLiteral("UPSGRID"));
        grid.LayoutName = "Liste";
        grid.setDataSource(&source);
        for (auto [field, title, width] : {std::tuple{"ID_ORDER", "Nummer", 60},
                                           {"NAME", "/bFirma", 120},
                                           {"INFO3", "Info", 90}}) {
            widgets::TColumn *column = grid.Columns().Add();
            column->setFieldName(field);
            column->Title().setCaption(title);
            column->SetWidth(width);
        }
        provider = std::make_unique<shipping::TSimpleGridTextLayoutMethode>(
            rows.get(), shipping::GridKindOrders);
        shipping::ExtSpooler().setPrinterListForTests(&printers);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shipping::FreeExtSpooler();
        grid.setDataSource(nullptr);
        settings::Settings().UserPrinterDef = m_savedWorkstation;
        SpoolFixture::TearDown();
    }

    // The request of the module's "*&Ausgeben" over the grid.
    shipping::TGridPrinterRequest moduleRequest()
    {
        shipping::TGridPrinterRequest request;
        request.caption = "Paketlisten";
        request.printName = "Paketlisten-";
        request.dataSet = rows.get();
        request.grid = &grid;
        request.textLayout = provider.get();
        return request;
    }

    shipping::TReportGridResult show(std::uint16_t flags, const std::string &csv = {})
    {
        shipping::TGridPrinterRequest request = moduleRequest();
        request.headerText = "Paketlisten, erstellt\r\nVon:1 Bis:9";
        request.flags = flags;
        request.csvFileName = csv.empty() ? std::string("LPK001.INI") : csv;
        shipping::TReportGridResult result;
        shipping::ShowGridPrinter(request, result);
        return result;
    }

    // A dialog over the grid as the caller sets it up, shown (not modal).
    std::unique_ptr<shipping::TFGridPrinterClass> openForm(std::uint16_t flags
                                                           = shipping::gpShowDialog)
    {
        shipping::TGridPrinterRequest request = moduleRequest();
        request.headerText = "Kopf";
        request.flags = flags;
        request.csvFileName = "LPK001.INI";
        auto form = std::make_unique<shipping::TFGridPrinterClass>();
        form->Setup(request, shipping::TReportGridResult{});
        form->show();
        return form;
    }

    std::vector<std::string> columnOrder()
    {
        std::vector<std::string> names;
        for (int i = 0; i < grid.Columns().Count(); ++i) {
            widgets::TColumn *c = grid.Columns().Items(i);
            names.push_back(c->FieldName() + (c->Visible() ? "" : "-"));
        }
        return names;
    }

    std::vector<std::string> layoutNames(shipping::TFGridPrinterClass &form)
    {
        std::vector<std::string> names;
        platform::MemTable &km = form.Layouts();
        const platform::Bookmark back = km.bookmark();
        for (km.first(); !km.eof(); km.next())
            names.push_back(km.fieldByName("User").asString());
        km.gotoBookmark(back);
        return names;
    }

    std::unique_ptr<platform::MemTable> rows;
    widgets::TDataSource source;
    widgets::TI_DBGrid grid;
    std::unique_ptr<shipping::TSimpleGridTextLayoutMethode> provider;
    shipping::TXPrinters printers{std::make_shared<OnePrinter>()};

private:
    settings::TUserPrinterDef m_savedWorkstation;
};

TEST_F(GridPrinterTest, TextToRtfWritesTheTextFont)
{
    std::string rtf;
    platform::MemoryStream stream("alt und lang");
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
    shipping::TextToRTF(rtf, nullptr, again);
    EXPECT_EQ(again, rtf);
    shipping::TextToRTF("", nullptr, again);
    EXPECT_TRUE(platform::IsRtfText(again));
    EXPECT_EQ(again.substr(again.size() - 11), "\\fs20 \r\n}\r\n");
}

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

TEST_F(GridPrinterTest, NoDataShowsNoDialog)
{
    rows->emptyTable();
    EXPECT_EQ(show(shipping::gpShowDialog).Code, shipping::GridPrinterNoData);
    rows->close();
    EXPECT_EQ(show(shipping::gpShowDialog).Code, shipping::GridPrinterNoData);
}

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
        auto form = openForm(c.caller);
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

TEST_F(GridPrinterTest, CancelledDialogGivesMinusOneAndNoFlags)
{
    whenShown<shipping::TFGridPrinterClass>([](auto &form) { form.FlatButton_cancel->Click(); });
    shipping::TReportGridResult result = show(shipping::gpShowDialog | shipping::gpNoSecondLine);
    EXPECT_EQ(result.Code, shipping::GridPrinterCancelled);
    EXPECT_EQ(result.Flags, 0);

    whenShown<shipping::TFGridPrinterClass>([](auto &form) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.checkPDF, &esc);
    });
    result = show(shipping::gpShowDialog);
    EXPECT_EQ(result.Code, shipping::GridPrinterCancelled);
    EXPECT_FALSE(std::filesystem::exists(spoolFolder() + "SPOOL.ADT")); // no job was started
}

TEST_F(GridPrinterTest, JobsOfTheFlagsRunWithoutTheDialog)
{
    const std::string csv = dir.file("liste.csv");
    const shipping::TReportGridResult result
        = show(shipping::gpPrint | shipping::gpPdf | shipping::gpCsv, csv);
    EXPECT_EQ(result.Code, 1); // the copies of the print job
    EXPECT_NE(result.FileName.find("Paketlisten/Paketlisten-"), std::string::npos);
    EXPECT_FALSE(settings::Settings().UserPrinterDef.UsePrinterDialog);

    spooltest::SpoolFiles files(spoolFolder());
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
    const std::string header = files.spool.fieldByName("HTEXT").asBytes();
    EXPECT_TRUE(platform::IsRtfText(header));
    EXPECT_NE(header.find("Paketlisten, erstellt\\par\r\nVon:1 Bis:9"), std::string::npos);
    EXPECT_TRUE(platform::IsRtfText(files.spool.fieldByName("FTEXT").asBytes()));
    EXPECT_EQ(
        testsupport::readFileBytes(csv).rfind("\"Nummer\";\"Firma\";\"Info\"\r\n\"1001\";", 0), 0u);
}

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
              if (step != 1)
                  return;
              for (QWidget *w : QApplication::topLevelWidgets()) {
                  if (auto *form = qobject_cast<shipping::TFGridPrinterClass *>(w);
                      form && form->InProgress())
                      form->FlatButton2->Click();
              }
          };
    shipping::TGridPrinterRequest request = moduleRequest();
    request.headerText = "Kopf";
    request.rowCallback = rowCallback;
    request.flags = shipping::gpShowDialog;
    request.csvFileName = csv;
    shipping::ShowGridPrinter(request, result);
    EXPECT_EQ(result.Code, 1);
    EXPECT_EQ(result.FileName, "");
    EXPECT_FALSE(settings::Settings().UserPrinterDef.UsePrinterDialog); // switched back

    spooltest::SpoolFiles files(spoolFolder());
    ASSERT_EQ(files.spool.recordCount(), 1); // no PDF job with the rows left over
    files.spool.first();
    EXPECT_EQ(files.spool.fieldByName("PRIO").asInteger(), 2);
    EXPECT_EQ(files.det.recordCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(csv));
}

TEST_F(GridPrinterTest, LayoutsAreSavedMovedRenamedDeletedAndReloaded)
{
    const auto closeSelector
        = [] { whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); }); };
    const std::vector<std::string> opening = columnOrder();
    {
        auto form = openForm();
        EXPECT_EQ(form->LayoutGridKey(), "UPSGRIDListe");
        EXPECT_TRUE(layoutNames(*form).empty());

        ui.inputAnswer = "Breit";
        closeSelector();
        form->fnew->Click();
        EXPECT_EQ(ui.inputDefaults.back(), "Standard"); // the proposal of an empty list
        grid.Columns().Items(2)->setVisible(false);
        ui.inputAnswer = "Schmal";
        closeSelector();
        form->fnew->Click();
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Breit", "Schmal"}));

        // "Schmal" moves up; the first one cannot move further.
        form->fup->Click();
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Schmal", "Breit"}));
        EXPECT_EQ(form->Layouts().fieldByName("User").asString(), "Schmal");
        form->fup->Click();
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Schmal", "Breit"}));

        // Renamed through "Bearbeiten".
        ui.inputAnswer = "Schmal 2";
        closeSelector();
        form->fedit->Click();
        EXPECT_EQ(ui.inputDefaults.back(), "Schmal"); // the current name is proposed
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Schmal 2", "Breit"}));

        // Picking "Breit" puts its columns on the grid.
        form->Layouts().last();
        EXPECT_EQ(columnOrder(), opening);
        form->Layouts().first();
        EXPECT_EQ(columnOrder(), (std::vector<std::string>{"ID_ORDER", "NAME", "INFO3-"}));

        // An empty answer writes nothing.
        ui.inputAnswer = "";
        closeSelector();
        form->fnew->Click();
        EXPECT_EQ(layoutNames(*form).size(), 2u);
        form->close();
    }
    // Closing gave the grid its opening columns back.
    EXPECT_EQ(columnOrder(), opening);
    EXPECT_EQ(grid.LayoutName, "Liste");
    EXPECT_FALSE(std::filesystem::exists(shipping::TempLayoutPath() + ".COL"));

    // Another grid's layouts share the file but not the list.
    {
        widgets::TI_DBGrid other;
        other.setObjectName(QStringLiteral("ANDERES"));
        other.setDataSource(&source);
        shipping::TGridPrinterRequest request;
        request.caption = "x";
        request.dataSet = rows.get();
        request.grid = &other;
        request.flags = shipping::gpShowDialog;
        shipping::TFGridPrinterClass form;
        form.Setup(request, {});
        form.show();
        EXPECT_TRUE(layoutNames(form).empty());
        form.close();
        other.setDataSource(nullptr);
    }

    // After a restart the list is read back in its order; deleting is saved too.
    auto form = openForm();
    EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Schmal 2", "Breit"}));
    form->fdel->Click();
    form->close();
    form = openForm();
    EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Breit"}));
    form->close();
}

TEST_F(GridPrinterTest, KeepLayoutFlagLeavesThePickedLayoutOnTheGrid)
{
    {
        auto form = openForm();
        grid.Columns().Items(0)->setVisible(false);
        ui.inputAnswer = "Ohne Nummer";
        whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
        form->fnew->Click();
        form->close();
    }
    EXPECT_TRUE(grid.Columns().Items(0)->Visible());
    auto form = openForm(shipping::gpShowDialog | shipping::gpKeepLayout);
    form->close();
    EXPECT_FALSE(grid.Columns().Items(0)->Visible());
}

} // namespace

namespace {

TEST_F(GridPrinterTest, FlagsHideChoicesAndAutoSizeIsOffWhileOpen)
{
    grid.setOptions(grid.Options() | widgets::dgAutoSize);
    auto form = openForm(shipping::gpShowDialog | shipping::gpHideLayouts | shipping::gpHidePdf
                         | shipping::gpHideText);
    EXPECT_FALSE(form->IG->isVisible());
    EXPECT_FALSE(form->PX->isVisible());
    EXPECT_FALSE(form->checkPDF->isVisible());
    EXPECT_FALSE(form->checkPDFOpen->isVisible());
    EXPECT_FALSE(form->ftext->isVisible());
    EXPECT_TRUE(form->checkprint->isVisible());
    EXPECT_TRUE(form->checkCSV->isVisible());
    EXPECT_FALSE(grid.Options() & widgets::dgAutoSize);
    form->close();
    EXPECT_TRUE(grid.Options() & widgets::dgAutoSize);
}

TEST_F(GridPrinterTest, LayoutWithoutColumnsGivesTheOpeningLayoutBack)
{
    const std::vector<std::string> opening = columnOrder();
    auto form = openForm();
    grid.Columns().Items(1)->setVisible(false);
    platform::MemTable &km = form->Layouts();
    km.append();
    km.fieldByName("Grid").setAsString(form->LayoutGridKey());
    km.fieldByName("User").setAsString("Leer");
    km.post();
    km.first();
    EXPECT_EQ(columnOrder(), opening);
    form->close();
}

} // namespace

TEST_F(GridPrinterTest, PrintDialogAndColumnSelectorShowEveryLabelWhole)
{
    widgets::StartLookAndFeel();
    {
        auto form = openForm();
        form->show();
        for (const std::string &cut : testsupport::cutLabels(form.get()))
            ADD_FAILURE() << "print dialog, cut: " << cut;
        widgets::TFColSelectFrm selector;
        selector.show();
        QApplication::processEvents();
        for (const std::string &cut : testsupport::cutLabels(&selector))
            ADD_FAILURE() << "column selector, cut: " << cut;
    }
    widgets::StopLookAndFeel();
}

namespace {

TEST_F(GridPrinterTest, DamagedLayoutRecordsCostOnlyThemselves)
{
    const std::string file = dir.file("USERGRIDOUT.TXT");
    // The layouts file as the dialog writes it: two grids, four layouts.
    platform::MemTable km({{"Grid", platform::FieldKind::String, 100},
                           {"User", platform::FieldKind::String, 50},
                           {"ID", platform::FieldKind::AutoInc, 0},
                           {"Colums", platform::FieldKind::Blob, 0},
                           {"Lines", platform::FieldKind::Memo, 0}});
    km.open();
    for (auto [gridKey, user] : {std::pair{"UPSGRIDListe", "Eins"},
                                 {"UPSGRIDListe", "Zwei"},
                                 {"UPSGRIDListe", "Drei"},
                                 {"ANDERES", "Fremd"}}) {
        km.append();
        km.fieldByName("Grid").setAsString(gridKey);
        km.fieldByName("User").setAsString(user);
        km.post();
    }
    const std::string good = km.saveToCsv(platform::MemTableCsvFormat{});
    ASSERT_NE(good.find("\"Zwei\",\"2\""), std::string::npos);
    const std::pair<const char *, const char *> damages[] = {
        {"a value its field cannot take", "\"Zwei\",\"zwei\""},
        {"an ID beyond 64 bits", "\"Zwei\",\"99999999999999999999\""},
    };
    for (auto [what, damaged] : damages) {
        SCOPED_TRACE(what);
        std::string text = good;
        text.replace(text.find("\"Zwei\",\"2\""), std::strlen("\"Zwei\",\"2\""), damaged);
        testsupport::writeFileBytes(file, text);

        auto form = openForm();
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Eins", "Drei"}));
        form->fdown->Click();
        form->fup->Click();
        EXPECT_EQ(layoutNames(*form), (std::vector<std::string>{"Eins", "Drei"}));
        ui.inputAnswer = "Neu";
        whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
        form->fnew->Click();
        form->close();

        platform::MemTable back({{"Grid", platform::FieldKind::String, 100},
                                 {"User", platform::FieldKind::String, 50},
                                 {"ID", platform::FieldKind::AutoInc, 0},
                                 {"Colums", platform::FieldKind::Blob, 0},
                                 {"Lines", platform::FieldKind::Memo, 0}});
        back.open();
        back.loadFromFile(file, platform::MemTableCsvFormat{});
        std::vector<std::string> saved;
        for (back.first(); !back.eof(); back.next())
            saved.push_back(back.fieldByName("User").asString());
        EXPECT_EQ(saved, (std::vector<std::string>{"Eins", "Drei", "Fremd", "Neu"}));
    }

    // A file that cannot be read at all is never written over from the empty list.
    const std::string unreadable = "\"@@FILE VERSION@@\",\"3.10\",\r\n\"Grid,\r\n";
    testsupport::writeFileBytes(file, unreadable);
    auto form = openForm();
    EXPECT_TRUE(layoutNames(*form).empty());
    ui.inputAnswer = "Neu";
    whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
    form->fnew->Click();
    EXPECT_EQ(layoutNames(*form), std::vector<std::string>{"Neu"});
    form->close();
    EXPECT_EQ(testsupport::readFileBytes(file), unreadable);
}

TEST_F(GridPrinterTest, UnreadableLayoutsFileIsToldOnceWhenTheListIsShownAndStaysAsItIs)
{
    const std::string file = dir.file("USERGRIDOUT.TXT");
    const auto told = [this] {
        return std::count_if(ui.messages.begin(), ui.messages.end(), [](const std::string &m) {
            return m.find("Die gespeicherten Layouts konnten nicht gelesen werden")
                   != std::string::npos;
        });
    };
    const std::pair<const char *, std::string> damages[] = {
        {"a broken header", "\"@@FILE VERSION@@\",\"3.10\",\r\n\"Grid,\r\n"},
        {"a record cut off inside its quotes",
         "\"@@FILE VERSION@@\",\"3.10\",\r\n\"UPSGRIDListe\",\"Eins"},
    };
    for (const auto &[what, bytes] : damages) {
        SCOPED_TRACE(what);
        testsupport::writeFileBytes(file, bytes);
        ui.messages.clear();
        auto form = openForm();
        QApplication::processEvents();
        ASSERT_EQ(told(), 1);
        const std::string message
            = *std::find_if(ui.messages.begin(), ui.messages.end(), [](const std::string &m) {
                  return m.find("Die gespeicherten Layouts") != std::string::npos;
              });
        EXPECT_NE(message.find(file), std::string::npos) << message;
        EXPECT_NE(message.find("Neue Layouts werden nicht gespeichert"), std::string::npos)
            << message;

        // Layouts made, moved and deleted afterwards bring no second message.
        for (const char *name : {"Neu", "Zweit"}) {
            ui.inputAnswer = name;
            whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
            form->fnew->Click();
        }
        form->fup->Click();
        form->fdel->Click();
        QApplication::processEvents();
        EXPECT_EQ(told(), 1);
        form->close();
        EXPECT_EQ(testsupport::readFileBytes(file), bytes);
    }

    // Without the list on the dialog nobody can make a layout: nothing to tell.
    ui.messages.clear();
    auto hidden = openForm(shipping::gpShowDialog | shipping::gpHideLayouts);
    QApplication::processEvents();
    EXPECT_EQ(told(), 0);
    hidden->close();
}

// A pipe or a device under the layouts file's name (a share serving one): the dialog opens at
// once with no layouts and the log names the file; the user hears once that new layouts are not
// kept, and the entry is still the pipe or the link when the dialog is closed.
TEST_F(GridPrinterTest, LayoutsFileThatIsAPipeOrADeviceOpensTheDialogEmptyAndIsKept)
{
    const std::string file = dir.file("USERGRIDOUT.TXT");
    for (const testsupport::NonRegularFile &c : testsupport::kNonRegularFiles) {
        SCOPED_TRACE(c.what);
        ::unlink(file.c_str());
        ASSERT_EQ(c.make(file.c_str()), 0);
        const testsupport::EntryIdentity before = testsupport::entryIdentity(file);
        ASSERT_TRUE(before.exists());
        ui.messages.clear();
        testsupport::LogCapture log;
        auto form = openForm();
        QApplication::processEvents();
        EXPECT_TRUE(layoutNames(*form).empty());
        EXPECT_TRUE(log.hasWarning("tarvo.platform", {"Settings file", file, "not read"}))
            << log.dump();
        EXPECT_EQ(std::count_if(ui.messages.begin(),
                                ui.messages.end(),
                                [](const std::string &m) {
                                    return m.find("Die gespeicherten Layouts konnten nicht "
                                                  "gelesen werden")
                                           != std::string::npos;
                                }),
                  1);
        ui.inputAnswer = "Neu";
        whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
        form->fnew->Click();
        form->close();
        EXPECT_EQ(testsupport::entryIdentity(file), before);
    }
}

TEST_F(GridPrinterTest, LayoutsThatCannotBeWrittenAreReportedToTheUser)
{
    // The list was read (no file yet), then something takes the file's place: the new layout
    // would be gone when the dialog closes, so the user is told once it cannot be stored.
    const std::string file = dir.file("USERGRIDOUT.TXT");
    auto form = openForm();
    std::filesystem::create_directory(file);
    ui.inputAnswer = "Neu";
    whenShown<widgets::TFColSelectFrm>([](auto &selector) { selector.done(1); });
    const std::size_t before = ui.messages.size();
    form->fnew->Click();
    EXPECT_EQ(layoutNames(*form), std::vector<std::string>{"Neu"});
    // The click's messages hold the name question and then the failed save.
    const auto reports = std::count_if(ui.messages.begin() + static_cast<std::ptrdiff_t>(before),
                                       ui.messages.end(),
                                       [](const std::string &m) {
                                           return m.find("Die Layouts konnten nicht gespeichert "
                                                         "werden")
                                                  != std::string::npos;
                                       });
    EXPECT_GE(reports, 1);
    form->close();
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST_F(GridPrinterTest, FailedPdfJobIsReportedWithoutWaitingAndEndsTheRunAsCancelled)
{
    // A clock that jumps a minute at every look: a wait would run out at once and say so.
    std::int64_t now = 0;
    shipping::TFPDFWait::setTickSourceForTests([&now] { return now += 60000; });
    ASSERT_TRUE(shipping::ExtSpooler().OpenSpoolDatabase(false));
    shipping::ExtSpooler().Database().setLockWait(200);
    const int holder = platform::spawnProcess(
        {testsupport::testProgramDir() + "spool_writer", spoolFolder(), "600000", "exclusive"});
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(spoolFolder() + "writer.held"); }));

    whenShown<shipping::TFGridPrinterClass>([](auto &form) {
        form.checkprint->setChecked(false);
        form.checkPDF->setChecked(true);
        form.checkPDFOpen->setChecked(false); // the dialog would wait for the file
        form.checkCSV->setChecked(false);
        form.Fgo->Click();
    });
    const shipping::TReportGridResult result = show(shipping::gpShowDialog);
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
    widgets::TFlatButton blank(form->PX);
    blank.setGeometry(0, 0, 22, 22);
    const QImage empty = blank.grab().toImage();
    for (widgets::TFlatButton *button :
         {form->fdel, form->fnew, form->fedit, form->fup, form->fdown}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QImage image = button->grab().toImage();
        ASSERT_EQ(image.size(), empty.size());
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
