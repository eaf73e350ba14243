// The main form on a real database folder: start work, source choices, the module keys with
// their write-back and corrections, the close handling after a good and a failed start, the
// search through "Finden" with its message pass, the settings page, the row look and the
// output of the rows as print job, PDF job and CSV file.
#include "ModuleFormDriver.h"
#include "OrderFixture.h"
#include "ShippingTestSupport.h"
#include "SpoolFixture.h"
#include "support/DialogDriver.h"

#include "controls/dbgrid/ColumnLayoutFiles.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "controls/edits/ChoiceEdit.h"
#include "core/UserMode.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/paint/Canvas.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "settings/Settings.h"
#include "shipping/DemoDatabase.h"
#include "shipping/ExtSpooler.h"
#include "shipping/GridPrinter.h"
#include "shipping/MainForm.h"
#include "shipping/OutputPrograms.h"
#include "shipping/PrinterList.h"
#include "shipping/PrinterSelect.h"
#include "shipping/SpoolDatabase.h"
#include "support/EnvScope.h"
#include "support/FakeMonitors.h"
#include "support/OpenFaultScope.h"
#include "support/PaintedGrid.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/Panels.h"

#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using shipping::TFMain001;
using shippingtest::CommandLineScope;
using shippingtest::ExtraMemo;
using testsupport::Cell;
using testsupport::ProgramDirScope;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

void writeSettingsTable(const std::string &folder)
{
    std::vector<std::string> captions(81);
    captions[10] = "Web";
    captions[20] = "Telefon";
    captions[22] = "Mobil";
    captions[23] = "eMail";
    std::string memo;
    for (const std::string &line : captions)
        memo += line + "\r\n";
    testsupport::SuiteTable("setup")
        .autoInc("ID")
        .integer("Ident")
        .memo("MemoItem")
        .text("StringItem", 100)
        .blob("Logo")
        .index("IDENT", "Ident")
        .row({{"Ident", 1}, {"StringItem", "Testfirma"}})
        .row({{"Ident", 1510}, {"MemoItem", Cell::bytes(memo)}})
        .create(folder);
}

// Customer 1 in Germany with four extra values; invoices 1000 .. 1005 and a delivery note.
void writeOrderTables(const std::string &folder)
{
    shippingtest::AddressesTable()
        .row({{"Abt", "Muster GmbH"},
              {"NName", "Muster"},
              {"VName", "Max"},
              {"Strasse", "Hauptstr. 1"},
              {"ADR_42_", "80331"},
              {"Ort", "M\xFCnchen"},
              {"ADR_43_", "D"},
              {"KNR", "K-1"},
              {"MEMO", Cell::bytes(ExtraMemo({"089 1", "089 2", "0171 3", "max@muster.example"}))}})
        .create(folder);
    shippingtest::OrdersTable()
        .row({{"ID_ORDER", 5012}, {"POT", 6}, {"AdressID", 1}, {"DATE", "02.11.2026"}})
        .row({{"ID_ORDER", 1000},
              {"POT", 1},
              {"STATUS", 2},
              {"OPEN_", 12.5},
              {"AdressID", 1},
              {"DATE", "03.11.2026"}})
        .row({{"ID_ORDER", 1001},
              {"POT", 1},
              {"STATUS", 4},
              {"AdressID", 1},
              {"DATE", "04.11.2026"},
              {"Endtext", Cell::bytes(shippingtest::EndTextCsv({1}))}})
        .row({{"ID_ORDER", 1002},
              {"POT", 1},
              {"STATUS", 3},
              {"AdressID", 1},
              {"DATE", "05.11.2026"}})
        .row({{"ID_ORDER", 1005},
              {"POT", 1},
              {"STATUS", 2},
              {"AdressID", 1},
              {"DATE", "06.11.2026"}})
        .create(folder);
}

std::string text(const QLineEdit *edit)
{
    return platform::Cp1252::fromQString(edit->text());
}

std::string iniText(const std::string &path)
{
    std::string bytes = readFileBytes(path);
    std::erase(bytes, '\r');
    return bytes;
}

// The lines the result grid paints, by the field of the column that shows them.
std::map<std::string, std::vector<testsupport::PaintedGridLine>>
paintedByField(widgets::TI_DBGrid &grid)
{
    std::map<std::string, std::vector<testsupport::PaintedGridLine>> byField;
    for (const auto &line : testsupport::paintGridLines(grid))
        if (line.dataColumn >= 0 && line.dataColumn < grid.Columns().Count())
            byField[grid.Columns()[line.dataColumn]->FieldName()].push_back(line);
    return byField;
}

// The printer the output's printer selection offers.
class OnePrinter final : public platform::TPrinterSource
{
public:
    std::vector<std::string> PrinterNames() override { return {"Laser 1"}; }
    std::vector<std::string> BinNames(const std::string &) override { return {"Schacht 1"}; }
};

class MainForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::registerUiServices(&ui);
        // The spool database of the program folder, as an installed suite has it; the output
        // programs are not there, so none is started, and only programs inside the folder are
        // ever looked for or ended.
        shipping::setProcessScopeForTests(programDir.path());
        shipping::setThisProgramPathForTests(programDir.file("paketlisten"));
        shippingtest::createSpoolDatabase(programDir.path());
    }
    void TearDown() override
    {
        if (form)
            form->close();
        form.reset();
        // The process's spooler goes with the test's program folder.
        shipping::FreeExtSpooler();
        shipping::setThisProgramPathForTests({});
        shipping::setProcessScopeForTests({});
        core::registerUiServices(nullptr);
    }

    std::string spoolFolder() const { return programDir.path() + "SPOOLER/"; }

    void writeDatabase()
    {
        writeSettingsTable(db.path());
        writeOrderTables(db.path());
    }

    // Creates the form with the suite's arguments and waits until its start was handled.
    void start(const std::string &build = "12413")
    {
        form.reset();
        args.reset(); // its end resets the command line
        args = std::make_unique<CommandLineScope>(std::vector<std::string>{db.path(), "1", build});
        form = shipping::CreateModuleForm<TFMain001>();
        ASSERT_TRUE(shippingtest::showAndAwaitStart(*form));
        QCoreApplication::processEvents();
    }

    // Clicks "Finden" with the bounds and waits for the search's end.
    void find(const std::string &first, const std::string &last)
    {
        ASSERT_TRUE(shippingtest::clickFinden(*form, first, last));
    }

    std::vector<std::string> column(const char *field)
    {
        std::vector<std::string> values;
        platform::MemTable &km = form->KM();
        for (km.first(); !km.eof(); km.next())
            values.push_back(km.fieldByName(field).asString());
        return values;
    }

    std::string keys() { return iniText(db.file("UserMode.INI")); }

    testsupport::RecordingUi ui;
    TempDir db;
    TempDir programDir;
    ProgramDirScope programScope{programDir.path()};
    std::unique_ptr<CommandLineScope> args;
    std::unique_ptr<TFMain001> form;
};

TEST_F(MainForm, StartWritesBackEveryKeyAndFillsTheChoices)
{
    writeDatabase();
    start();
    ASSERT_TRUE(form->StartWorkDone());
    EXPECT_EQ(platform::Cp1252::fromQString(form->windowTitle()), db.path());
    EXPECT_EQ(keys(),
              "[MODE]\n"
              "LPK.AdressExObjectIDs_tel=0\n"
              "LPK.AdressExObjectIDs_mail=0\n"
              "LPK.FirstOrderID=\"\"\n"
              "LPK.LastOrderID=\"\"\n"
              "LPK.AANZAHL=\"1\"\n"
              "LPK.AGEWICHT=\"\"\n"
              "LPK.ABESCHREIBUNG=\"Warensendung\"\n"
              "LPK.SmartCountrys=1\n");
    EXPECT_EQ(form->ParcelCount(), "1");
    EXPECT_EQ(form->Description(), "Warensendung");
    EXPECT_TRUE(form->SmartCountrys());
    EXPECT_TRUE(form->sCheckSmartCountrys->Checked());

    ASSERT_EQ(form->dTel->count(), 20);
    ASSERT_EQ(form->dMail->count(), 20);
    const std::vector<std::pair<int, const char *>> entries = {{0, "Telefon"},
                                                               {1, "Linkes Feld 1"},
                                                               {2, "Mobil"},
                                                               {3, "eMail"},
                                                               {5, "Linkes Feld 5"},
                                                               {10, "Web"},
                                                               {13, "Rechtes Feld 13"},
                                                               {19, "Rechtes Feld 19"}};
    for (const auto &[index, caption] : entries) {
        EXPECT_EQ(platform::Cp1252::fromQString(form->dTel->itemText(index)), caption) << index;
        EXPECT_EQ(form->dMail->itemText(index), form->dTel->itemText(index)) << index;
    }
}

TEST_F(MainForm, SourceIndexesOutsideTheExtraValuesAreCorrected)
{
    struct Case
    {
        const char *stored;
        int tel, telShown, mail;
    };
    for (const Case &c : {Case{"30", 10, 10, 11},
                          Case{"-1", 10, 10, 11},
                          Case{"20", 20, -1, 20},
                          Case{"5", 5, 5, 5}}) {
        writeFileBytes(db.file("UserMode.INI"),
                       std::string("[MODE]\r\nLPK.AdressExObjectIDs_tel=") + c.stored
                           + "\r\nLPK.AdressExObjectIDs_mail=" + c.stored + "\r\n");
        if (!args)
            writeDatabase();
        start();
        EXPECT_EQ(form->TelIndex(), c.tel) << c.stored;
        EXPECT_EQ(form->dTel->currentIndex(), c.telShown) << c.stored;
        EXPECT_EQ(form->MailIndex(), c.mail) << c.stored;
        // The start writes back what it read, the close what the form holds.
        EXPECT_EQ(core::UserModeReadString("LPK.AdressExObjectIDs_tel", "", db.path()), c.stored);
        form->close();
        EXPECT_EQ(core::UserModeReadInteger("LPK.AdressExObjectIDs_tel", -5, db.path()), c.tel);
        EXPECT_EQ(core::UserModeReadInteger("LPK.AdressExObjectIDs_mail", -5, db.path()), c.mail);
    }
}

TEST_F(MainForm, ComboWithoutSelectionKeepsTheSource)
{
    writeDatabase();
    start();
    form->dTel->setCurrentIndex(7);
    form->dMail->setCurrentIndex(3);
    EXPECT_EQ(form->TelIndex(), 7);
    form->dTel->setCurrentIndex(-1);
    form->dMail->clear();
    EXPECT_EQ(form->TelIndex(), 7);
    EXPECT_EQ(form->MailIndex(), 3);
    form->close();
    EXPECT_EQ(core::UserModeReadInteger("LPK.AdressExObjectIDs_tel", -5, db.path()), 7);
    EXPECT_EQ(core::UserModeReadInteger("LPK.AdressExObjectIDs_mail", -5, db.path()), 3);
}

TEST_F(MainForm, FailedStartLeavesTheKeysAlone)
{
    const std::string saved = "[MODE]\r\nLPK.FirstOrderID=\"7000\"\r\nLPK.SmartCountrys=0\r\n"
                              "LPK.ABESCHREIBUNG=\"B\xFC"
                              "cher\"\r\n";
    struct Case
    {
        const char *name;
        bool orders;
        const char *build;
    };
    for (const Case &c :
         {Case{"no order table", false, "12413"}, Case{"old suite", true, "12000"}}) {
        TempDir folder;
        writeSettingsTable(folder.path());
        if (c.orders)
            writeOrderTables(folder.path());
        writeFileBytes(folder.file("UserMode.INI"), saved);
        args.reset();
        args = std::make_unique<CommandLineScope>(
            std::vector<std::string>{folder.path(), "1", c.build});
        form = shipping::CreateModuleForm<TFMain001>();
        form->show();
        // The failed start closes the form by itself.
        ASSERT_TRUE(testsupport::waitFor([this] { return !form->isVisible(); })) << c.name;
        EXPECT_FALSE(form->StartWorkDone()) << c.name;
        EXPECT_EQ(readFileBytes(folder.file("UserMode.INI")), saved) << c.name;
        form.reset();
    }
}

// A database folder that takes no writes (a read-only mount): the start reads the module keys,
// the search runs and the close stores the keys; every key that cannot be written is given up
// at its first attempt (it was retried for 10 s each), and the stored keys stay as they were.
TEST_F(MainForm, ReadOnlyDatabaseFolderCostsOneAttemptPerKey)
{
    writeDatabase();
    const std::string saved = "[MODE]\r\nLPK.AANZAHL=\"3\"\r\nLPK.FirstOrderID=\"1000\"\r\n";
    writeFileBytes(db.file("UserMode.INI"), saved);
    testsupport::OpenFaultScope readOnly(db.file("UserMode.INI"), EROFS, true);
    start();
    ASSERT_TRUE(form->StartWorkDone());
    EXPECT_EQ(form->ParcelCount(), "3");
    find("1000", "1005");
    EXPECT_EQ(column("ID_ORDER"), (std::vector<std::string>{"1000", "5012 1001"}));
    form->close();
    // The keys written back at the start and the eight written at the close, each tried once.
    EXPECT_GE(readOnly.opens(), 8);
    EXPECT_LE(readOnly.opens(), 16);
    EXPECT_EQ(readFileBytes(db.file("UserMode.INI")), saved);
}

TEST_F(MainForm, FindenListsTheRangeAndTheKeysKeepTheBoundsAsShown)
{
    writeDatabase();
    start();
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    find("1000", "1005");
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_EQ(column("ID_ORDER"), (std::vector<std::string>{"1000", "5012 1001"}));
    EXPECT_EQ(column("ADRESSLAND"), (std::vector<std::string>{"DE", "DE"}));
    EXPECT_EQ(column("OUTLAND_TELEFON"), (std::vector<std::string>{"089 1", "089 1"}));
    EXPECT_FALSE(form->PG->isVisible());
    EXPECT_FALSE(form->Searching());

    find("", "");
    EXPECT_EQ(column("ID_ORDER"), (std::vector<std::string>{"1000", "5012 1001", "1005"}));
    EXPECT_EQ(text(form->dcfirstnum), "0");
    EXPECT_EQ(text(form->dclastnum), "0");
    form->close();
    EXPECT_EQ(core::UserModeReadString("LPK.FirstOrderID", "?", db.path()), "0");
    EXPECT_EQ(core::UserModeReadString("LPK.LastOrderID", "?", db.path()), "0");
}

TEST_F(MainForm, ASecondFindenDuringTheSearchIsDropped)
{
    writeDatabase();
    start();
    int done = 0;
    QObject::connect(form.get(), &TFMain001::searchDone, form.get(), [&done] { ++done; });
    form->fgo->Click();
    form->fgo->Click();
    ASSERT_TRUE(testsupport::waitFor([&done] { return done > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(column("ID_ORDER"), (std::vector<std::string>{"1000", "5012 1001", "1005"}));
}

TEST_F(MainForm, ACloseDuringTheSearchWaitsForItsEnd)
{
    writeDatabase();
    start();
    form->dcfirstnum->setText(QStringLiteral("1001"));
    int done = 0;
    bool visibleAtEnd = false;
    QObject::connect(form.get(), &TFMain001::searchDone, form.get(), [&] {
        ++done;
        visibleAtEnd = form->isVisible();
    });
    form->fgo->Click();
    // Handled in the search's message pass.
    platform::postMessage(form.get(), platform::WM_CLOSE);
    struct CloseSpy : QObject
    {
        TFMain001 *form;
        bool duringSearch = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Close && form->Searching())
                duringSearch = true;
            return false;
        }
    } spy;
    spy.form = form.get();
    form->installEventFilter(&spy);
    ASSERT_TRUE(testsupport::waitFor([this] { return !form->isVisible(); }));
    form->removeEventFilter(&spy);
    EXPECT_TRUE(spy.duringSearch);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(visibleAtEnd);
    EXPECT_EQ(column("ID_ORDER"), (std::vector<std::string>{"5012 1001", "1005"}));
    EXPECT_EQ(core::UserModeReadString("LPK.LastOrderID", "?", db.path()), "0");
}

TEST_F(MainForm, SettingsPageTakesEffectAtTheNextSearch)
{
    writeDatabase();
    start();
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    QWidget *box = form->sCheckSmartCountrys;
    const QPointF at(box->width() / 2.0, box->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress,
                      at,
                      box->mapToGlobal(at),
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease,
                        at,
                        box->mapToGlobal(at),
                        Qt::LeftButton,
                        Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    QCoreApplication::sendEvent(box, &release);
    EXPECT_FALSE(form->SmartCountrys());
    form->dTel->setCurrentIndex(2);
    form->dMail->setCurrentIndex(3);
    find("1000", "1001");
    EXPECT_EQ(column("ADRESSLAND"), std::vector<std::string>{"DEUTSCHLAND"});
    EXPECT_EQ(column("OUTLAND_TELEFON"), std::vector<std::string>{"0171 3"});
    EXPECT_EQ(column("ADRESSEMAIL"), std::vector<std::string>{"max@muster.example"});
    form->close();
    EXPECT_FALSE(core::UserModeReadBool("LPK.SmartCountrys", true, db.path()));
}

TEST_F(MainForm, RowsWithAnAmountAreBoldAndDeliveryNotesRed)
{
    writeDatabase();
    start();
    find("", "");
    struct Look
    {
        const char *numbers;
        bool bold, red;
    };
    const std::vector<Look> expected
        = {{"1000", true, false}, {"5012 1001", false, true}, {"1005", false, false}};
    platform::MemTable &km = form->KM();
    std::size_t i = 0;
    for (km.first(); !km.eof(); km.next(), ++i) {
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(km.fieldByName("ID_ORDER").asString(), expected[i].numbers);
        platform::Canvas canvas;
        canvas.font().setColor(platform::clBlack);
        form->UPSGRIDDrawColumn(km, canvas, *form->UPSGRID->Columns()[0]);
        EXPECT_EQ(canvas.font().hasStyle(platform::fsBold), expected[i].bold) << i;
        EXPECT_EQ(canvas.font().Color() == platform::clRed, expected[i].red) << i;
    }
    EXPECT_EQ(i, expected.size());
}

TEST_F(MainForm, ResultGridShowsTheResourceWidthsInProportion)
{
    // The widths of the form's resource, the number column with the 40 that FormCreate gives
    // it after the grid was laid out: all are scaled by one factor, the number column too (at
    // 40 pixels its title and the order numbers would be cut); the hidden ones take no room.
    // A column whose title or texts need more than its share is raised above the factor to
    // show them whole; no column is below the factor.
    const std::vector<std::pair<const char *, int>> resource = {{"ID_ORDER", 40},
                                                                {"DATE", 42},
                                                                {"ADRESSFIRMA", 38},
                                                                {"ADRESSSTRASSE", 40},
                                                                {"ADRESSVNAME", 38},
                                                                {"ADRESSNNAME", 40},
                                                                {"ADRESSSPLZ", 38},
                                                                {"ADRESSORT", 41},
                                                                {"ADRESSLAND", 42},
                                                                {"BETRAG", 41},
                                                                {"OUTLAND_KONTAKTNAME", 41},
                                                                {"ADRESSEMAIL", 41},
                                                                {"OUTLAND_TELEFON", 38},
                                                                {"ADRESSKNR", 15},
                                                                {"INFO1", 21},
                                                                {"INFO2", 20},
                                                                {"INFO3", 21},
                                                                {"INFO4", 20},
                                                                {"INFO5", 22},
                                                                {"INFO6", 24},
                                                                {"INFO7", 30},
                                                                {"INFO8", 23},
                                                                {"INFO9", 34},
                                                                {"INFO10", 34}};
    writeDatabase();
    start();
    find("", "");
    widgets::TI_DBGrid &grid = *form->UPSGRID;
    ASSERT_EQ(grid.Columns()[0]->FieldName(), "ID_ORDER");
    for (const int formWidth : {1100, 1500}) {
        form->resize(formWidth, 560);
        QCoreApplication::processEvents();
        const int client = grid.viewport()->width();
        const int line = grid.GridLineWidth();
        int total = 0;
        for (int c = 0; c < grid.ColCount(); ++c)
            total += grid.ColWidths(c) + line;
        EXPECT_EQ(total, client) << formWidth;

        // The factor: the smallest ratio of a column's width to its resource width.
        auto shown = [&grid](const char *field) {
            for (int i = 0; i < grid.Columns().Count(); ++i)
                if (grid.Columns()[i]->FieldName() == field)
                    return grid.ColWidths(grid.DataToGridColumn(i));
            ADD_FAILURE() << field;
            return 0;
        };
        double factor = std::numeric_limits<double>::max();
        for (const auto &[field, width] : resource)
            factor = std::min(factor, static_cast<double>(shown(field)) / width);
        EXPECT_GT(factor, 1.0) << formWidth;
        const auto painted = paintedByField(grid);
        for (const auto &[field, width] : resource) {
            // In proportion with the others: the ratio within 5 % of theirs.
            if (static_cast<double>(shown(field)) / width <= factor * 1.05)
                continue;
            // Raised: its title and every text shown whole.
            ASSERT_TRUE(painted.count(field)) << field;
            for (const auto &line : painted.at(field))
                EXPECT_FALSE(line.cut())
                    << field << " at form width " << formWidth << ": " << line.text.toStdString();
        }
        // With room enough, the order numbers fit the number column's share: its ratio is the
        // others'; with less, it is raised for them.
        if (formWidth == 1500) {
            EXPECT_NEAR(shown("ID_ORDER") / 40.0, factor, factor * 0.05);
        }
    }
}

// On a monitor with the room, the form starts as wide as the result list needs; on a smaller
// one as wide as the monitor, never narrower than its design.
TEST_F(MainForm, FirstWidthFollowsTheMonitor)
{
    writeDatabase();
    const std::vector<std::pair<int, int>> cases
        = {{1920, TFMain001::FirstWidthForColumns}, {1024, 1024}, {800, 921}};
    for (const auto &[monitorWidth, expected] : cases) {
        testsupport::FakeMonitors desktop(
            {{QRect(0, 0, monitorWidth, 1000), QRect(0, 0, monitorWidth, 960)}});
        // No size stored by an earlier start: the first one.
        std::filesystem::remove(programDir.file("UserMode.INI"));
        start();
        EXPECT_EQ(form->width(), expected) << monitorWidth;
        form->close();
    }
}

// The demo database's list after "Finden", at the form's first size and narrowed to 1,100
// pixels: every title whole, and the order numbers (also the bold ones of two numbers),
// dates, postcodes, amounts and customer numbers. At the design's 921 pixels the numbers,
// dates and amounts come before the titles of empty columns.
TEST_F(MainForm, TheListShowsItsTitlesNumbersAndAmountsWhole)
{
    shipping::DemoDatabase::Create(db.path());
    testsupport::FakeMonitors desktop({{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}});
    for (const int narrowed : {0, 1100, 921}) {
        start();
        if (narrowed > 0)
            form->resize(narrowed, form->height());
        QCoreApplication::processEvents();
        find("", "");
        QCoreApplication::processEvents();
        const auto painted = paintedByField(*form->UPSGRID);
        for (const auto &[field, lines] : painted) {
            const bool whole = field == "ID_ORDER" || field == "DATE" || field == "ADRESSSPLZ"
                               || field == "BETRAG" || field == "ADRESSKNR";
            for (const auto &line : lines)
                if ((line.row == 0 && narrowed != 921) || whole) {
                    EXPECT_FALSE(line.cut())
                        << field << " at " << form->width() << ": " << line.text.toStdString();
                }
        }
        // The checks saw the rows: the number column's title and a bold delivery-note row.
        ASSERT_TRUE(painted.count("ID_ORDER"));
        const auto &numbers = painted.at("ID_ORDER");
        EXPECT_EQ(numbers.front().text, QStringLiteral("Nummer"));
        EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(), [](const auto &line) {
            return line.text == QStringLiteral("5002 7002");
        }));
        EXPECT_GE(numbers.size(), 10u);
        if (narrowed == 921) {
            EXPECT_EQ(form->width(), 921);
            for (const char *field : {"DATE", "BETRAG"}) {
                ASSERT_TRUE(painted.count(field)) << field;
                EXPECT_GE(painted.at(field).size(), 10u) << field;
            }
        }
        form->close();
    }
}

TEST_F(MainForm, TheSearchGroupIsAnnouncedWithoutTrailingBlanks)
{
    writeDatabase();
    start();
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(form->FlatGroupBox1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(QAccessible::Name),
              QStringLiteral("Ab Nummer oder Datum:  Bis Nummer oder Datum:"));
}

TEST_F(MainForm, OutputHeaderAndPrintNameCarryTheTimeAndTheBounds)
{
    writeDatabase();
    start();
    form->dcfirstnum->setText(QStringLiteral("1000"));
    form->dclastnum->setText(QStringLiteral("1001"));
    platform::Clock::setFixed(platform::EncodeDate(2026, 11, 5) + (14 * 60 + 30) / 1440.0);
    EXPECT_EQ(form->OutputHeaderText(),
              "Paketlisten, erstellt 05.11.2026 14:30:00\r\nVon:1000 Bis:1001");
    EXPECT_EQ(form->OutputPrintName(), "Paketlisten-05.11.2026 14:30:00-");
    platform::Clock::reset();
}

// Output of the found rows through the list dialog as the user does it: "Drucken" with the
// printer selection, the PDF and the CSV file chosen in the save dialog. The jobs are read
// back from the spool database with a connection of the test's own.
class MainFormOutput : public MainForm
{
protected:
    void SetUp() override
    {
        MainForm::SetUp();
        m_savedWorkstation = settings::Settings().UserPrinterDef;
    }
    void TearDown() override
    {
        platform::Clock::reset();
        MainForm::TearDown();
        settings::Settings().UserPrinterDef = m_savedWorkstation;
    }

    void useTestPrinter()
    {
        settings::TUserPrinterDef &workstation = settings::Settings().UserPrinterDef;
        workstation.PdfBackupDir = programDir.path() + "PDF/";
        workstation.ListCopies = 1;
        workstation.UsePrinterDialog = false;
        shipping::ExtSpooler().setPrinterListForTests(&printers);
    }

    shipping::TXPrinters printers{std::make_shared<OnePrinter>()};

private:
    settings::TUserPrinterDef m_savedWorkstation;
};

TEST_F(MainFormOutput, EmptyListOpensNoDialogAndWritesNoJob)
{
    writeDatabase();
    start();
    useTestPrinter();
    bool dialogShown = false;
    {
        // A dialog that opened would be closed again; the watch ends with the click.
        QObject watch;
        testsupport::whenShown<shipping::TFGridPrinterClass>(
            [&dialogShown](auto &dialog) {
                dialogShown = true;
                dialog.FlatButton_cancel->Click();
            },
            &watch);
        form->fprint->Click();
    }
    EXPECT_FALSE(dialogShown);
    EXPECT_TRUE(ui.messages.empty());
    spooltest::SpoolFiles files(spoolFolder());
    EXPECT_EQ(files.spool.recordCount(), 0);
}

TEST_F(MainFormOutput, UnusableSpoolFolderIsReportedAndTheModuleStillStarts)
{
    writeDatabase();
    // A file where the spool folder belongs: the spool database can be neither opened nor made.
    std::filesystem::remove_all(spoolFolder());
    writeFileBytes(programDir.file("SPOOLER"), "x");
    start();
    EXPECT_TRUE(form->StartWorkDone());
    EXPECT_FALSE(shipping::ExtSpooler().Database().IsOpen());
    EXPECT_EQ(ui.messages.size(), 1u);
    find("1000", "1005");
    EXPECT_EQ(column("ID_ORDER"), (std::vector<std::string>{"1000", "5012 1001"}));
}

TEST_F(MainFormOutput, PrintPdfAndCsvOfTheFoundRows)
{
    writeDatabase();
    core::UserModeWriteInteger("LPK.AdressExObjectIDs_mail", 3, db.path());
    start();
    ASSERT_TRUE(shipping::ExtSpooler().Database().IsOpen());
    find("1000", "1005");
    ASSERT_EQ(column("ID_ORDER"), (std::vector<std::string>{"1000", "5012 1001"}));
    useTestPrinter();
    platform::Clock::setFixed(platform::EncodeDate(2026, 11, 5) + (14 * 60 + 30) / 1440.0);

    const std::string csv = programDir.file("paketliste.csv");
    // The dialogs are answered as they come up; whatever did not come up is not answered later.
    QObject watch;
    bool printerAsked = false;
    // "Drucken" asks for the printer: the preset one is taken.
    testsupport::whenShown<shipping::TFPrinterselect>(
        [&printerAsked](auto &select) {
            printerAsked = true;
            select.FlatButton_change_faxnumber->Click();
        },
        &watch);
    testsupport::whenShown<shipping::TFGridPrinterClass>(
        [](auto &dialog) {
            dialog.checkprint->setChecked(true);
            dialog.checkPDF->setChecked(true);
            dialog.checkPDFOpen->setChecked(true);
            dialog.checkCSV->setChecked(true);
            dialog.checkCSVOpen->setChecked(false);
            dialog.Fgo->Click();
        },
        &watch);
    // "LPK001.INI" names no folder: the export asks where the file goes.
    testsupport::answerFileDialog(csv, &watch);
    form->fprint->Click();
    EXPECT_TRUE(printerAsked);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();

    spooltest::SpoolFiles files(spoolFolder());
    ASSERT_EQ(files.spool.recordCount(), 2);
    files.spool.first();
    const std::int64_t printJob = files.spool.fieldByName("ID").asInteger();
    EXPECT_EQ(files.spool.fieldByName("PRIO").asInteger(), shipping::PrioPrint);
    EXPECT_EQ(files.spool.fieldByName("PrintName").asString(), shipping::ListPrintName);
    EXPECT_EQ(files.spool.fieldByName("PRINTERNAME").asString(), "Laser 1");
    files.spool.next();
    const std::int64_t pdfJob = files.spool.fieldByName("ID").asInteger();
    EXPECT_EQ(files.spool.fieldByName("PRIO").asInteger(), shipping::JobKindListPdf);
    EXPECT_EQ(files.spool.fieldByName("SubPath").asString(), "Paketlisten/");
    // The header names the time of the output and the bounds; the footer is empty.
    const std::string header = files.spool.fieldByName("HTEXT").asBytes();
    EXPECT_TRUE(platform::IsRtfText(header));
    EXPECT_NE(header.find("Paketlisten, erstellt 05.11.2026 14:30:00\\par\r\nVon:1000 Bis:1005"),
              std::string::npos)
        << header;
    // One line per found row in each job.
    EXPECT_EQ(files.count(files.det, "IDMAIN=" + std::to_string(printJob)), 2);
    EXPECT_EQ(files.count(files.det, "IDMAIN=" + std::to_string(pdfJob)), 2);
    EXPECT_EQ(files.det.recordCount(), 4);

    // The visible columns (the hidden description, count and weight are left out), the cells
    // as the order list shows them.
    const std::string address = "\"Muster GmbH\";\"Hauptstr. 1\";\"Max\";\"Muster\";\"80331\";"
                                "\"M\xFCnchen\";\"DE\";";
    const std::string contact = "\"Muster Max\";\"max@muster.example\";\"089 1\";\"K-1\";"
                                "\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\"\r\n";
    EXPECT_EQ(readFileBytes(csv),
              "\"Nummer\";\"Datum\";\"Firma\";\"Strasse\";\"Vorname\";\"Nachname\";\"PLZ\";\"Ort\";"
              "\"Land\";\"Betrag\";\"Kontakt\";\"Email\";\"Telefon\";\"KNR\";\"INFO1\";\"INFO2\";"
              "\"INFO3\";\"INFO4\";\"INFO5\";\"INFO6\";\"INFO7\";\"INFO8\";\"INFO9\";\"INFO10\"\r\n"
              "\"1000\";\"03.11.2026\";"
                  + address + "\"12,50\";" + contact + "\"5012 1001\";\"02.11.2026\";" + address
                  + "\"\";" + contact);
}

TEST_F(MainForm, TheSavedColumnLayoutReplacesTheColumnsAtTheFirstShow)
{
    writeDatabase();
    // Room for the columns: the 77 below is not held back by the others' titles.
    testsupport::FakeMonitors desktop({{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}});
    start();
    widgets::TDBGridColumns &columns = form->UPSGRID->Columns();
    ASSERT_EQ(columns[0]->FieldName(), "ID_ORDER");
    // The number column is fitted with the others: the model holds the width the grid shows.
    EXPECT_EQ(columns[0]->Width(), form->UPSGRID->ColWidths(form->UPSGRID->DataToGridColumn(0)));
    EXPECT_FALSE(columns[13]->Visible()); // the description
    columns[13]->setVisible(true);
    columns[0]->SetWidth(77);
    // The model holds the fitted width, which the file keeps.
    const int saved = columns[0]->Width();
    EXPECT_GE(saved, 77);
    columns.SaveToFile(widgets::ColumnsFileName(*form->UPSGRID, false));
    form->close();

    start();
    widgets::TDBGridColumns &again = form->UPSGRID->Columns();
    EXPECT_EQ(again[0]->FitBaseWidth(), saved); // the width the fitting scales from
    EXPECT_TRUE(again[13]->Visible());
    EXPECT_EQ(again[13]->FieldName(), "OUTLAND_BESCHREIBUNG");
}

TEST(SourceFieldChoices, ShortCaptionListsGiveTheDefaults)
{
    const std::vector<std::string> choices = shipping::SourceFieldChoices({"a", "b"});
    ASSERT_EQ(choices.size(), 20u);
    EXPECT_EQ(choices[0], "Linkes Feld 0");
    EXPECT_EQ(choices[9], "Linkes Feld 9");
    EXPECT_EQ(choices[10], "Rechtes Feld 10");
}

} // namespace
