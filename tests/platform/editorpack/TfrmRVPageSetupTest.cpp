/*
 * Exercises the page setup dialog, which takes margins, tray, header, footer and first page number
 * in through Init() and gives them back through Apply(). The fixture owns these values and the
 * tests compare them before and after. Printers come from a fake source with chosen names and
 * trays or from the PDF source. Widgets are reached by object name, so renaming one in the form
 * breaks the tests that use it. Apply() is a separate step after exec(), and the cancel tests
 * leave it out.
 */
#include "platform/editorpack/TfrmRVPageSetup.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

namespace {

using namespace platform;

// A printing system with the given printers, each with the same trays.
class FakePrinters final : public TPrinterSource
{
public:
    FakePrinters(std::vector<std::string> printers, std::vector<std::string> bins)
        : m_printers(std::move(printers))
        , m_bins(std::move(bins))
    {}
    std::vector<std::string> PrinterNames() override { return m_printers; }
    // Ignores the printer name, so changing the printer does not change the trays on offer.
    std::vector<std::string> BinNames(const std::string &) override { return m_bins; }

private:
    std::vector<std::string> m_printers;
    std::vector<std::string> m_bins;
};

// Looks a widget up by both type and object name and reports the name if there is none. EXPECT is
// used because the ASSERT macros need a function that returns void.
template<typename T>
T *child(QWidget &form, const char *name)
{
    T *found = form.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class PageSetupFixture : public ::testing::Test
{
protected:
    PageSetupFixture()
    {
        // Four different margins, so that two of them swapped by the dialog would be noticed.
        print.LeftMarginMM = 20;
        print.TopMarginMM = 15;
        print.RightMarginMM = 12.5;
        print.BottomMarginMM = 30;
        header.Text = " &p von &P &d";
        header.Font = QFont(QStringLiteral("Arial"), 10);
        footer.Font = QFont(QStringLiteral("Arial"), 10);
    }

    TRVPrint print;
    TRvHeaderFooter header;
    TRvHeaderFooter footer;
    std::string tray;
    int firstPage = 1;
};

// Without a printer there is nothing to set up, so Init() has to say no instead of opening an
// empty form.
TEST_F(PageSetupFixture, InitFailsWithoutAPrinter)
{
    FakePrinters none({}, {});
    TfrmRVPageSetup form;
    EXPECT_FALSE(form.Init(none, "", print, tray, header, footer, firstPage));
}

struct MarginCase
{
    const char *name;
    bool inches;
    // In the unit the dialog shows, so inches when the flag above is set. The expected value is in
    // millimetres in both cases.
    double typedLeft;
    double expectedLeftMM;
};

class PageSetupMarginTest : public PageSetupFixture,
                            public ::testing::WithParamInterface<MarginCase>
{
};

// With the file printer: the user edits a margin, the header, the footer and the first page
// number; OK writes them all back and leaves the untouched margins exactly as they were.
TEST_P(PageSetupMarginTest, OkWritesTheEditedValuesBack)
{
    const MarginCase &c = GetParam();
    TPdfPrinterSource pdf("PDF", "/tmp/unused-page-setup.pdf");
    TfrmRVPageSetup form;
    // Called before Init(), so the margins are shown in the chosen unit from the start.
    form.SetInches(c.inches);
    ASSERT_TRUE(form.Init(pdf, "PDF", print, tray, header, footer, firstPage));
    testsupport::whenShown<TfrmRVPageSetup>([&c](TfrmRVPageSetup &f) {
        child<QDoubleSpinBox>(f, "seLeft")->setValue(c.typedLeft);
        child<QRadioButton>(f, "rbLandscape")->click();
        child<QLineEdit>(f, "txtHeader")->setText(QStringLiteral("Seite &p – Bericht"));
        child<QComboBox>(f, "cmbAlignHeader")->setCurrentIndex(1);
        child<QCheckBox>(f, "cbFirstPageHeader")->setChecked(false);
        child<QLineEdit>(f, "txtFooter")->setText(QStringLiteral("Fuß &t"));
        child<QSpinBox>(f, "seSizeFooter")->setValue(14);
        child<QComboBox>(f, "cmbAlignFooter")->setCurrentIndex(0);
        child<QSpinBox>(f, "seFirstPageNumber")->setValue(5);
        f.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    form.Apply(print, tray, header, footer, firstPage);

    // Converting inches to millimetres is floating-point work, so the edited margin is compared
    // with a tolerance.
    EXPECT_NEAR(print.LeftMarginMM, c.expectedLeftMM, 1e-9);
    // The untouched margins must be exact even in the inch case. 15 mm is about 0.5906 inches;
    // rounded to 0.59 and converted back it would be 14.986 mm, so reading the spin box again is
    // not good enough.
    EXPECT_DOUBLE_EQ(print.TopMarginMM, 15);
    EXPECT_DOUBLE_EQ(print.RightMarginMM, 12.5);
    EXPECT_DOUBLE_EQ(print.BottomMarginMM, 30);
    EXPECT_EQ(print.Orientation, QPageLayout::Landscape);
    EXPECT_TRUE(print.PageSize.isEquivalentTo(QPageSize(QPageSize::A4)));
    // The widgets hold Unicode while the settings hold Windows-1252 bytes: the en dash becomes
    // 0x96 here, and the sharp s in the footer becomes 0xDF.
    EXPECT_EQ(header.Text, "Seite &p \x96 Bericht") << "Windows-1252 inside";
    EXPECT_EQ(header.Alignment, 1);
    EXPECT_FALSE(header.PrintOnFirstPage);
    // The header's size was not edited and stays at 10, while the footer's goes to 14, which shows
    // that the two fonts are kept apart.
    EXPECT_EQ(header.Font.pointSize(), 10);
    EXPECT_EQ(footer.Text, "Fu\xdf &t");
    EXPECT_EQ(footer.Font.pointSize(), 14);
    EXPECT_EQ(footer.Alignment, 0);
    EXPECT_TRUE(footer.PrintOnFirstPage);
    EXPECT_EQ(firstPage, 5);
    EXPECT_EQ(tray, "") << "the file printer has no trays";
}

// 1.5 inches times 25.4 gives the 38.1 mm expected in the second case.
INSTANTIATE_TEST_SUITE_P(Cases,
                         PageSetupMarginTest,
                         ::testing::Values(MarginCase{"millimetres", false, 25, 25},
                                           MarginCase{"inches", true, 1.5, 38.1}),
                         testsupport::namedBy(&MarginCase::name));

TEST_F(PageSetupFixture, MarginsShownInInchesComeBackUnchanged)
{
    TPdfPrinterSource pdf("PDF", "/tmp/unused-page-setup.pdf");
    TfrmRVPageSetup form;
    form.SetInches(true);
    ASSERT_TRUE(form.Init(pdf, "PDF", print, tray, header, footer, firstPage));
    // The tolerance is half of the last place shown when a value has two decimals.
    EXPECT_NEAR(child<QDoubleSpinBox>(form, "seTop")->value(), 15 / 25.4, 0.005);
    // Going back to millimetres must give exactly 15, so the form has to convert from the margin
    // it was given and not from the rounded number on display.
    form.SetInches(false);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(form, "seTop")->value(), 15);
    form.SetInches(true);
    // Called on a form that was never shown. The values come from what Init() loaded, so exec() is
    // not needed for it.
    form.Apply(print, tray, header, footer, firstPage);
    EXPECT_DOUBLE_EQ(print.LeftMarginMM, 20);
    EXPECT_DOUBLE_EQ(print.TopMarginMM, 15);
    EXPECT_DOUBLE_EQ(print.RightMarginMM, 12.5);
}

TEST_F(PageSetupFixture, TraysOfThePrinterAreOfferedAndTheChosenOneWrittenBack)
{
    // The names are Windows-1252 bytes, with 0xFC for the u with umlaut.
    FakePrinters printers({"B\xfc"
                           "ro",
                           "Lager"},
                          {"Fach 1", "Manuelle Zufuhr", "Fach 2"});
    // The middle tray, so neither a default to the first entry nor to the last one would pass as
    // the right selection.
    tray = "Manuelle Zufuhr";
    TfrmRVPageSetup form;
    ASSERT_TRUE(form.Init(printers, "unbekannt", print, tray, header, footer, firstPage));
    EXPECT_EQ(form.PrinterName(),
              "B\xfc"
              "ro")
        << "an unknown printer falls back to the first";
    auto *source = child<QComboBox>(form, "cmbSource");
    EXPECT_TRUE(source->isEnabled());
    ASSERT_EQ(source->count(), 3);
    EXPECT_EQ(source->currentText(), QStringLiteral("Manuelle Zufuhr"));
    source->setCurrentIndex(2);
    form.Apply(print, tray, header, footer, firstPage);
    EXPECT_EQ(tray, "Fach 2");
}

struct CancelCase
{
    const char *name;
    // Closes the open dialog without accepting it.
    std::function<void(TfrmRVPageSetup &)> act;
};

class PageSetupCancelTest : public PageSetupFixture,
                            public ::testing::WithParamInterface<CancelCase>
{
};

// Edits the form and then cancels it. Apply() is not called, so the checks show that editing and
// closing leave the caller's variables alone.
TEST_P(PageSetupCancelTest, CancelReturnsNothing)
{
    const CancelCase &c = GetParam();
    TPdfPrinterSource pdf("PDF", "/tmp/unused-page-setup.pdf");
    TfrmRVPageSetup form;
    ASSERT_TRUE(form.Init(pdf, "PDF", print, tray, header, footer, firstPage));
    testsupport::whenShown<TfrmRVPageSetup>([&c](TfrmRVPageSetup &f) {
        child<QDoubleSpinBox>(f, "seLeft")->setValue(40);
        child<QLineEdit>(f, "txtHeader")->setText(QStringLiteral("verworfen"));
        c.act(f);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_DOUBLE_EQ(print.LeftMarginMM, 20);
    EXPECT_EQ(header.Text, " &p von &P &d");
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    PageSetupCancelTest,
    ::testing::Values(
        CancelCase{"escape",
                   [](TfrmRVPageSetup &f) {
                       QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                       QApplication::sendEvent(&f, &press);
                   }},
        CancelCase{"cancel button",
                   [](TfrmRVPageSetup &f) {
                       // Finds the button through its standard role, which does not depend on an
                       // object name or on the translated caption.
                       f.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
                   }}),
    testsupport::namedBy(&CancelCase::name));

} // namespace
