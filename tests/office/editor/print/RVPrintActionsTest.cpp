#include "support/DialogDriver.h"
#include "support/PrivateCups.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/print/RVPrintActions.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/editorpack/TPrintDialog.h"
#include "platform/editorpack/TfrmRVPageSetup.h"
#include "platform/editorpack/TfrmRVPreview.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"
#include "platform/text/Clock.h"
#include "ui/BusyCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace office;
using platform::DocumentPart;
using platform::ItemWriter;
using platform::RichEditor;
using platform::TRVPrint;

namespace {

// 15.03.2026 14:30 on the one clock.
constexpr double kFixedNow = 46096.0 + 14.5 / 24;
const QString kDate = QStringLiteral("15.03.2026");

QStringList pdfPages(const std::string &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.pop_back();
    return pages;
}

// Three pages: each after the first begins with a page break.
void buildThreePages(RichEditor &editor)
{
    ItemWriter w(editor.richDocument(), DocumentPart{});
    for (int page = 1; page <= 3; ++page) {
        w.addText(QStringLiteral("Inhalt der Seite %1").arg(page), 0, 0, true);
        if (page > 1)
            w.setPageBreakBefore(true);
        w.addText(QStringLiteral("Noch ein Absatz"), 0, 0, true);
    }
}

class NoPrinters final : public platform::TPrinterSource
{
public:
    std::vector<std::string> PrinterNames() override { return {}; }
    std::vector<std::string> BinNames(const std::string &) override { return {}; }
};

// Two printers, the second the default one, both writing PDF files; remembers which printer
// each job asked for.
class TwoPdfPrinters final : public platform::TPrinterSource
{
public:
    explicit TwoPdfPrinters(std::string folder)
        : m_folder(std::move(folder))
    {}
    std::vector<std::string> PrinterNames() override { return {"Erster", "Standard"}; }
    std::string DefaultPrinterName() override { return "Standard"; }
    std::vector<std::string> BinNames(const std::string &) override { return {}; }
    std::unique_ptr<QPrinter> CreatePrinter(const std::string &name, std::string &error) override
    {
        asked.push_back(name);
        return platform::TPdfPrinterSource(name, m_folder + name + ".pdf")
            .CreatePrinter(name, error);
    }
    std::vector<std::string> asked;

private:
    std::string m_folder;
};

// A form with an editor holding three pages, the command layer started, the printer a PDF
// file; the header and footer records and the first page number as at program start.
struct PrintForm
{
    testsupport::TempDir dir;
    std::string pdf = dir.file("druck.pdf");
    QWidget window;
    RichEditor *editor = new RichEditor(&window);
    TRVAControlPanel panel;

    PrintForm()
    {
        InitRVActions();
        platform::Clock::setFixed(kFixedNow);
        SetRVPrinterSource(std::make_shared<platform::TPdfPrinterSource>("PDF", pdf));
        (new QVBoxLayout(&window))->addWidget(editor);
        buildThreePages(*editor);
        panel.setDefaultControl(editor);
        resetRecords();
    }
    ~PrintForm()
    {
        resetRecords();
        SetRVPrinterSource(nullptr);
        platform::Clock::reset();
        DoneRVActions();
    }
    static void resetRecords()
    {
        HeaderInfo().Text = " &p von &P &d";
        HeaderInfo().PrintOnFirstPage = true;
        HeaderInfo().Alignment = 2;
        FooterInfo().Text.clear();
        FooterInfo().PrintOnFirstPage = true;
        RVA_Settings().FirstPageNumber = 1;
        PrintPaperSource().clear();
    }
};

// Accepts the print dialog with a page range, copies and collation.
void answerPrintDialog(int from, int to, int copies, bool collate)
{
    testsupport::whenShown<platform::TfrmPrint>([=](platform::TfrmPrint &form) {
        if (from > 0) {
            form.rbPages->setChecked(true);
            form.seFrom->setValue(from);
            form.seTo->setValue(to);
        }
        form.seCopies->setValue(copies);
        form.cbCollate->setChecked(collate);
        form.accept();
    });
}

} // namespace

TEST(RVPrintActionsTest, HeaderCodesExpand)
{
    PrintForm f;
    TRVPrint print;
    print.AssignSource(f.editor);
    ASSERT_EQ(print.FormatPages(), 3);
    struct Case
    {
        const char *text;
        int pageNo;
        int firstPageNumber;
        QString expected;
    };
    const Case cases[] = {
        {" &p von &P &d", 2, 1, QStringLiteral(" 2 von 3 ") + kDate},
        {"Seite &p.", 2, 1, QStringLiteral("Seite 2.")},
        {"a&xb", 1, 1, QStringLiteral("a&xb")},
        {"&&", 1, 1, QStringLiteral("&")},
        {"R&&D &p&", 3, 1, QStringLiteral("R&D 3&")},
        {"&p/&P", 2, 5, QStringLiteral("6/3")},
        {"um &t", 1, 1, QStringLiteral("um 14:30")},
        {"", 1, 1, QString()},
    };
    for (const Case &c : cases) {
        RVA_Settings().FirstPageNumber = c.firstPageNumber;
        EXPECT_EQ(QString::fromStdString(ExpandHeaderCodes(c.text, print, c.pageNo)), c.expected)
            << c.text;
    }
}

// The header on paper, read back by poppler: every page with its number and the count, or
// none on the first page when it is not to be printed there; the footer below the text.
TEST(RVPrintActionsTest, QuickPrintCarriesHeaderAndFooterOnEveryPage)
{
    for (const bool onFirst : {true, false}) {
        PrintForm f;
        HeaderInfo().PrintOnFirstPage = onFirst;
        FooterInfo().Text = "Fusszeile &p";
        TrvActionQuickPrint quick(&f.window);
        quick.Title = "Brief";
        quick.ExecuteTarget(f.editor);
        const QStringList pages = pdfPages(f.pdf);
        ASSERT_EQ(pages.size(), 3) << "on first page " << onFirst;
        for (int i = 0; i < 3; ++i) {
            const QString header = QStringLiteral("%1 von 3 %2").arg(i + 1).arg(kDate);
            const bool wanted = i > 0 || onFirst;
            EXPECT_EQ(pages[i].contains(header), wanted) << pages[i].toStdString();
            const int headerAt = pages[i].indexOf(header);
            const int bodyAt = pages[i].indexOf(QStringLiteral("Inhalt der Seite %1").arg(i + 1));
            const int footerAt = pages[i].indexOf(QStringLiteral("Fusszeile %1").arg(i + 1));
            ASSERT_GE(bodyAt, 0) << pages[i].toStdString();
            if (wanted) {
                EXPECT_LT(headerAt, bodyAt);
            }
            EXPECT_GT(footerAt, bodyAt) << pages[i].toStdString();
        }
    }
}

// Quick print asks no one: its job goes to the default printer, not the first of the list.
TEST(RVPrintActionsTest, QuickPrintUsesTheDefaultPrinter)
{
    PrintForm f;
    auto printers = std::make_shared<TwoPdfPrinters>(f.dir.path());
    SetRVPrinterSource(printers);
    TrvActionQuickPrint quick(&f.window);
    quick.ExecuteTarget(f.editor);
    EXPECT_EQ(printers->asked, std::vector<std::string>{"Standard"});
    EXPECT_EQ(pdfPages(f.dir.file("Standard.pdf")).size(), 3);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(f.dir.file("Erster.pdf"))));
}

// The print dialog's range and collated copies reach the printer; without a print component
// in the panel or on the form the command makes one on the form and frees it afterwards.
TEST(RVPrintActionsTest, PrintWithRangeAndCopiesUsesAComponentOfItsOwn)
{
    PrintForm f;
    TrvActionPrint print(&f.window);
    int componentsDuring = -1;
    testsupport::whenShown<platform::TfrmPrint>([&](platform::TfrmPrint &form) {
        componentsDuring = int(f.window.findChildren<TRVPrint *>().size());
        EXPECT_EQ(form.seTo->maximum(), 3);
        form.rbPages->setChecked(true);
        form.seFrom->setValue(2);
        form.seTo->setValue(3);
        form.seCopies->setValue(2);
        form.cbCollate->setChecked(true);
        form.accept();
    });
    print.ExecuteTarget(f.editor);
    EXPECT_EQ(componentsDuring, 1);
    EXPECT_TRUE(f.window.findChildren<TRVPrint *>().isEmpty());
    const QStringList pages = pdfPages(f.pdf);
    ASSERT_EQ(pages.size(), 4);
    const int expected[] = {2, 3, 2, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("%1 von 3").arg(expected[i])))
            << pages[i].toStdString();
}

// The panel's component is used and kept; its own page painting still runs, first, and is
// back in place afterwards.
TEST(RVPrintActionsTest, ThePanelsComponentKeepsItsPagePainting)
{
    PrintForm f;
    TRVPrint own;
    f.panel.setRVPrint(&own);
    int ownCalls = 0;
    own.OnPagePaint
        = [&](TRVPrint &, int, QPainter &, bool, const QRect &, const QRect &) { ++ownCalls; };
    TrvActionQuickPrint quick(&f.window);
    quick.ExecuteTarget(f.editor);
    EXPECT_EQ(ownCalls, 3);
    EXPECT_EQ(pdfPages(f.pdf).size(), 3);
    EXPECT_TRUE(f.window.findChildren<TRVPrint *>().isEmpty());
    ASSERT_TRUE(own.OnPagePaint);
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    own.OnPagePaint(own, 1, painter, false, {}, {});
    EXPECT_EQ(ownCalls, 4);
    f.panel.setRVPrint(nullptr);
}

// The preview's print button works only with a print command in the owner; OK in the
// preview then prints.
TEST(RVPrintActionsTest, PreviewPrintsOnlyThroughAPrintCommand)
{
    for (const bool withPrint : {false, true}) {
        PrintForm f;
        TrvActionPrintPreview preview(&f.window);
        std::unique_ptr<TrvActionPrint> print;
        if (withPrint)
            print = std::make_unique<TrvActionPrint>(&f.window);
        bool buttonEnabled = !withPrint;
        int pagesShown = 0;
        testsupport::whenShown<platform::TfrmRVPreview>([&](platform::TfrmRVPreview &form) {
            auto *button = form.findChild<QPushButton *>(QStringLiteral("btnPrint"));
            buttonEnabled = button && button->isEnabled();
            pagesShown = form.PageCount();
            if (withPrint)
                answerPrintDialog(0, 0, 1, false);
            if (button && button->isEnabled())
                button->click();
            else
                form.reject();
        });
        preview.ExecuteTarget(f.editor);
        EXPECT_EQ(buttonEnabled, withPrint);
        EXPECT_EQ(pagesShown, 3);
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(f.pdf)), withPrint);
        if (withPrint) {
            EXPECT_EQ(pdfPages(f.pdf).size(), 3);
        }
    }
}

// A printer whose output cannot be opened: "Druckerfehler: " with the reason, and the
// normal cursor afterwards.
TEST(RVPrintActionsTest, APrinterFailureIsReported)
{
    PrintForm f;
    SetRVPrinterSource(
        std::make_shared<platform::TPdfPrinterSource>("PDF", f.dir.file("fehlt/druck.pdf")));
    TrvActionQuickPrint quick(&f.window);
    QString message;
    int cursorWhileShown = -1;
    testsupport::whenShownNamed<QMessageBox>(QStringLiteral("ExceptionMessage"),
                                             [&](QMessageBox &box) {
                                                 message = box.text();
                                                 cursorWhileShown = widgets::ScreenCursor();
                                                 box.accept();
                                             });
    quick.ExecuteTarget(f.editor);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Druckerfehler: Der Drucker")))
        << message.toStdString();
    EXPECT_EQ(cursorWhileShown, widgets::crDefault);
    EXPECT_EQ(widgets::ScreenCursor(), widgets::crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.window.findChildren<TRVPrint *>().isEmpty());
}

// Preview, print and quick print need a printer and an item; page setup needs a printer and
// the panel's print component, but no editor.
TEST(RVPrintActionsTest, EnablingRules)
{
    struct Case
    {
        bool printers;
        bool panelPrint;
        bool items;
        bool printEnabled;
        bool setupEnabled;
    };
    const Case cases[] = {
        {true, true, true, true, true},
        {true, false, true, true, false},
        {false, true, true, false, false},
        {true, true, false, false, true},
    };
    for (const Case &c : cases) {
        PrintForm f;
        if (!c.printers)
            SetRVPrinterSource(std::make_shared<NoPrinters>());
        TRVPrint panelPrint;
        if (c.panelPrint)
            f.panel.setRVPrint(&panelPrint);
        if (!c.items)
            f.editor->richDocument().reset();
        TrvActionPrintPreview preview(&f.window);
        TrvActionPrint print(&f.window);
        TrvActionQuickPrint quick(&f.window);
        TrvActionPageSetup setup(&f.window);
        for (platform::TBasicAction *a :
             std::initializer_list<platform::TBasicAction *>{&preview, &print, &quick}) {
            a->UpdateTarget(f.editor);
            EXPECT_EQ(a->isEnabled(), c.printEnabled)
                << a->Caption() << " printers " << c.printers << " items " << c.items;
        }
        setup.UpdateTarget(nullptr);
        EXPECT_EQ(setup.isEnabled(), c.setupEnabled)
            << "printers " << c.printers << " panel " << c.panelPrint;
        f.panel.setRVPrint(nullptr);
    }
}

// A source that counts how often it is asked for its printers.
class CountedPrinters final : public platform::TPrinterSource
{
public:
    std::vector<std::string> PrinterNames() override
    {
        ++asked;
        return {"Buero"};
    }
    std::vector<std::string> BinNames(const std::string &) override { return {}; }
    int asked = 0;
};

// The print commands' states are asked after every key; the printing system, a round trip to
// its server each time, is asked once for many updates. A source set anew is asked at once.
TEST(RVPrintActionsTest, ManyUpdatesAskThePrintingSystemOnce)
{
    PrintForm f;
    auto printers = std::make_shared<CountedPrinters>();
    SetRVPrinterSource(printers);
    TRVPrint panelPrint;
    f.panel.setRVPrint(&panelPrint);
    TrvActionPrintPreview preview(&f.window);
    TrvActionPrint print(&f.window);
    TrvActionQuickPrint quick(&f.window);
    TrvActionPageSetup setup(&f.window);
    for (int update = 0; update < 10; ++update)
        for (platform::TBasicAction *a :
             std::initializer_list<platform::TBasicAction *>{&preview, &print, &quick, &setup}) {
            a->UpdateTarget(f.editor);
            EXPECT_TRUE(a->isEnabled()) << a->Caption();
        }
    EXPECT_EQ(printers->asked, 1);

    SetRVPrinterSource(std::make_shared<NoPrinters>());
    quick.UpdateTarget(f.editor);
    EXPECT_FALSE(quick.isEnabled());
    f.panel.setRVPrint(nullptr);
}

// The page setup edits the header and footer records and the first page number; what it
// sets is what the next print shows.
TEST(RVPrintActionsTest, PageSetupChangesWhatIsPrinted)
{
    PrintForm f;
    TRVPrint panelPrint;
    f.panel.setRVPrint(&panelPrint);
    TrvActionPageSetup setup(&f.window);
    QObject *changedBy = nullptr;
    setup.OnChange = [&](QObject *sender) { changedBy = sender; };
    testsupport::whenShown<platform::TfrmRVPageSetup>([](platform::TfrmRVPageSetup &form) {
        form.findChild<QLineEdit *>(QStringLiteral("txtHeader"))
            ->setText(QStringLiteral("Kopf &p"));
        form.findChild<QSpinBox *>(QStringLiteral("seFirstPageNumber"))->setValue(5);
        form.findChild<QCheckBox *>(QStringLiteral("cbFirstPageHeader"))->setChecked(false);
        form.accept();
    });
    setup.ExecuteTarget(nullptr);
    EXPECT_EQ(changedBy, &setup);
    EXPECT_EQ(HeaderInfo().Text, "Kopf &p");
    EXPECT_FALSE(HeaderInfo().PrintOnFirstPage);
    EXPECT_EQ(RVA_Settings().FirstPageNumber, 5);

    TrvActionQuickPrint quick(&f.window);
    quick.ExecuteTarget(f.editor);
    const QStringList pages = pdfPages(f.pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Kopf")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Kopf 6"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Kopf 7"))) << pages[2].toStdString();
    f.panel.setRVPrint(nullptr);
}

// Quick print on the system's printers: the job reaches a real queue of a CUPS server with
// the command's title.
TEST(RVPrintActionsTest, QuickPrintReachesARealPrinterQueue)
{
    testsupport::PrivateCups cups;
    if (const std::string why = cups.start(); !why.empty())
        GTEST_SKIP() << why;
    if (!cups.addQueue("Laser_74"))
        GTEST_SKIP() << "the private cupsd did not accept a queue within 10 s";
    PrintForm f;
    SetRVPrinterSource(std::make_shared<platform::TSystemPrinterSource>());
    TrvActionQuickPrint quick(&f.window);
    quick.Title = "Brief an Anton";
    quick.UpdateTarget(f.editor);
    EXPECT_TRUE(quick.isEnabled());
    quick.ExecuteTarget(f.editor);
    EXPECT_TRUE(testsupport::waitFor([&] { return !cups.jobTitles("Laser_74").empty(); }, 20000));
    EXPECT_EQ(cups.jobTitles("Laser_74"), std::vector<std::string>{"Brief an Anton"});
}
