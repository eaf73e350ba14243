/*
 * Drives the wrappers for the colour, font, find, replace and print dialogs and checks what each
 * hands back after OK or cancel. The modal ones do not return from Execute until they are closed,
 * so a handler that plays the user is queued with whenShown before Execute is called. The find and
 * replace dialogs are modeless: Execute returns with the window still open, the tests press its
 * buttons directly, and results arrive through OnFind and OnReplace. The print dialog reads its
 * printers from a TPrinterSource, which the tests replace with fixed lists.
 */
#include "platform/desktop/PrinterSource.h"
#include "platform/editorpack/TColorDialog.h"
#include "platform/editorpack/TFindDialog.h"
#include "platform/editorpack/TFontDialog.h"
#include "platform/editorpack/TPrintDialog.h"
#include "platform/text/Cp1252.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>
#include <optional>

namespace {

using namespace platform;

TEST(ColorDialogTest, OkTakesTheColourAndTheSixteenCustomColours)
{
    TColorDialog dialog;
    dialog.Color = clBlue;
    // QColorDialog keeps its custom colours in static storage shared by the whole process, so the
    // handler reads this entry back through a static call. The index has to be the same on both
    // sides.
    dialog.CustomColors[5] = clRed;
    testsupport::whenShown<QColorDialog>([](QColorDialog &shown) {
        EXPECT_EQ(shown.currentColor(), QColor(0, 0, 255));
        EXPECT_EQ(QColorDialog::customColor(5), QColor(255, 0, 0));
        shown.setCurrentColor(QColor(0, 255, 0));
        // Index 15 is the last of the sixteen slots, so finding it in CustomColors afterwards
        // shows that the copy back reaches the end of the array.
        QColorDialog::setCustomColor(15, QColor(255, 255, 0));
        shown.accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Color, clLime);
    EXPECT_EQ(dialog.CustomColors[5], clRed);
    EXPECT_EQ(dialog.CustomColors[15], clYellow);

    // The handler changes the colour before rejecting. Color must still hold the lime accepted in
    // the first run, not the 1, 2, 3 set here.
    testsupport::whenShown<QColorDialog>([](QColorDialog &shown) {
        shown.setCurrentColor(QColor(1, 2, 3));
        shown.reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Color, clLime);
}

TEST(SystemFontDialogTest, OkTakesNameSizeAndStyleAndKeepsTheColour)
{
    TFontDialog dialog;
    dialog.Font.setName("DejaVu Sans");
    dialog.Font.setSize(10);
    dialog.Font.setColor(clRed);
    testsupport::whenShown<QFontDialog>([](QFontDialog &shown) {
        EXPECT_EQ(shown.currentFont().pointSize(), 10);
        QFont font(QStringLiteral("DejaVu Sans"), 14);
        font.setBold(true);
        font.setUnderline(true);
        shown.setCurrentFont(font);
        shown.accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Font.Name(), "DejaVu Sans");
    EXPECT_EQ(dialog.Font.Size(), 14);
    EXPECT_EQ(dialog.Font.Style(), fsBold | fsUnderline);
    // A QFont carries no colour, so the handler cannot supply one. Taking over the new font must
    // leave the red set before Execute in place.
    EXPECT_EQ(dialog.Font.Color(), clRed);
}

// One row of the option table. The user function acts between Execute and the click on Find Next,
// and options is the complete set expected in the event, not just what the row adds.
struct FindCase
{
    const char *name;
    std::function<void(TFindDialog &)> user;
    unsigned options;
};

class FindDialogTest : public ::testing::TestWithParam<FindCase>
{
};

// Each option the user sets arrives with the find event, with the text in Windows-1252.
TEST_P(FindDialogTest, FindNextRaisesTheEventWithTextAndOptions)
{
    TFindDialog dialog;
    // Being optional, it tells an event that never came from one that came with empty text.
    std::optional<std::pair<std::string, unsigned>> found;
    dialog.OnFind = [&found](TFindDialog &d) { found = {d.FindText(), d.Options()}; };
    dialog.Execute();
    dialog.edtFind->setText(QStringLiteral("Wörter"));
    GetParam().user(dialog);
    dialog.btnFindNext->click();
    ASSERT_TRUE(found.has_value());
    // The ö is one byte in Windows-1252 but two in UTF-8, so the event must carry 6 bytes here,
    // not 7.
    EXPECT_EQ(found->first, Cp1252::fromUtf8("Wörter"));
    EXPECT_EQ(found->second, GetParam().options);
}

// Searching down is the default, and upwards is expressed by frDown being absent. SetOptions
// replaces the whole set: the last row passes no frDown, so none comes back. The click itself
// contributes frFindNext in each row.
INSTANTIATE_TEST_SUITE_P(
    Options,
    FindDialogTest,
    ::testing::Values(FindCase{"defaults search down", [](TFindDialog &) {}, frFindNext | frDown},
                      FindCase{"match case",
                               [](TFindDialog &d) { d.cbMatchCase->setChecked(true); },
                               frFindNext | frDown | frMatchCase},
                      FindCase{"whole word",
                               [](TFindDialog &d) { d.cbWholeWord->setChecked(true); },
                               frFindNext | frDown | frWholeWord},
                      FindCase{
                          "upwards", [](TFindDialog &d) { d.rbUp->setChecked(true); }, frFindNext},
                      FindCase{"options set by the program",
                               [](TFindDialog &d) { d.SetOptions(frMatchCase | frWholeWord); },
                               frFindNext | frMatchCase | frWholeWord}),
    testsupport::namedBy(&FindCase::name));

TEST(ReplaceDialogTest, ReplaceAndReplaceAllArriveAsSuch)
{
    TReplaceDialog dialog;
    std::vector<std::pair<std::string, unsigned>> replaced;
    int finds = 0;
    // Both replace buttons raise this one event, and the options tell them apart. The vector keeps
    // the order of the clicks.
    dialog.OnReplace
        = [&replaced](TReplaceDialog &d) { replaced.emplace_back(d.ReplaceText(), d.Options()); };
    dialog.OnFind = [&finds](TFindDialog &) { ++finds; };
    dialog.Execute();
    EXPECT_FALSE(dialog.replaceAllButton()->isEnabled()) << "nothing to find yet";
    // The find text has to be set before the clicks, because click() on a disabled button does
    // nothing and no event would be recorded.
    dialog.SetFindText("alt");
    dialog.SetReplaceText(Cp1252::fromUtf8("größer"));
    dialog.replaceButton()->click();
    dialog.replaceAllButton()->click();
    dialog.btnFindNext->click();
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[0].first, Cp1252::fromUtf8("größer"));
    EXPECT_EQ(replaced[0].second, frReplace | frDown);
    // The action flag is exchanged, not accumulated: frReplace from the first click is gone once
    // Replace All is pressed.
    EXPECT_EQ(replaced[1].second, frReplaceAll | frDown);
    // Only the click on Find Next counts here. Neither replace button may raise OnFind as well.
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(dialog.Options(), frFindNext | frDown);
}

TEST(ReplaceDialogTest, PostedCloseRequestClosesLater)
{
    TReplaceDialog dialog;
    dialog.Execute();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    dialog.CloseDialog();
    EXPECT_TRUE(dialog.isVisible()) << "a posted request is not carried out at once";
    // Runs the queued close request. Without this turn of the event queue the window would still
    // be visible.
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
}

// Two printers that need no printing system.
class TwoPrinters final : public TPrinterSource
{
public:
    // The second name has a non-ASCII letter, so the way from the list through the combo box to
    // PrinterName is checked for its encoding too.
    std::vector<std::string> PrinterNames() override { return {"Laser", Cp1252::fromUtf8("Büro")}; }
    std::vector<std::string> BinNames(const std::string &) override { return {}; }
};

// The empty list makes Execute return false without showing a window.
class NoPrinters final : public TPrinterSource
{
public:
    std::vector<std::string> PrinterNames() override { return {}; }
    std::vector<std::string> BinNames(const std::string &) override { return {}; }
};

TEST(PrintDialogOnSourceTest, OkGivesPrinterRangeCopiesAndCollation)
{
    TwoPrinters printers;
    TPrintDialog dialog(printers);
    dialog.MaxPage = 12;
    dialog.AllowSelection = false;
    testsupport::whenShown<TfrmPrint>([](TfrmPrint &shown) {
        EXPECT_EQ(shown.cmbPrinter->count(), 2);
        EXPECT_TRUE(shown.rbAll->isChecked());
        EXPECT_FALSE(shown.rbSelection->isEnabled());
        shown.cmbPrinter->setCurrentIndex(1);
        // The handler touches no range button, so the change from all pages to PageNums can come
        // only from setting these two boxes.
        shown.seTo->setValue(7);
        shown.seFrom->setValue(3);
        shown.seCopies->setValue(2);
        shown.cbCollate->setChecked(true);
        shown.accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.PrinterName, Cp1252::fromUtf8("Büro"));
    EXPECT_EQ(dialog.PrintRange, TPrintRange::PageNums) << "typing a page selects the range";
    EXPECT_EQ(dialog.FromPage, 3);
    EXPECT_EQ(dialog.ToPage, 7);
    EXPECT_EQ(dialog.Copies, 2);
    EXPECT_TRUE(dialog.Collate);
}

TEST(PrintDialogOnSourceTest, SelectionWhenAllowedAndCancelKeepsTheFields)
{
    TwoPrinters printers;
    TPrintDialog dialog(printers);
    dialog.AllowSelection = true;
    dialog.PrintRange = TPrintRange::Selection;
    testsupport::whenShown<TfrmPrint>([](TfrmPrint &shown) {
        EXPECT_TRUE(shown.rbSelection->isChecked());
        shown.accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.PrintRange, TPrintRange::Selection);
    // No printer was picked in the handler, so the first entry of the source comes back.
    EXPECT_EQ(dialog.PrinterName, "Laser");

    testsupport::whenShown<TfrmPrint>([](TfrmPrint &shown) {
        shown.seCopies->setValue(9);
        shown.reject();
    });
    EXPECT_FALSE(dialog.Execute());
    // The 9 typed before the cancel is dropped, and the single copy of the earlier accepted run
    // remains.
    EXPECT_EQ(dialog.Copies, 1);

    // No whenShown handler is queued for this run, since no window is expected that could trigger
    // it.
    NoPrinters none;
    TPrintDialog nothing(none);
    EXPECT_FALSE(nothing.Execute()) << "no printer: no dialog";
}

} // namespace
