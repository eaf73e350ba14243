/*
 * Runs the fill colour dialog, in which the user picks a target and a colour, together with its
 * padding sub-dialog. Targets are identified by the tag given to AddTarget, not by their place in
 * the list. Padding is a pair of values: four side widths and four flags telling which widths are
 * known, and a side with a false flag shows as indeterminate.
 */
#include "platform/editorpack/TfrmRVFillColor.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TColorCombo.h"
#include "platform/editorpack/TRvSpinEdit.h"

#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace {

using platform::TfrmRVFillColor;
using platform::TfrmRVPadding;

// The four targets as the fill colour command offers them.
class FillColorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tags run against the list order: tag 4 is item 0 and tag 1 is item 3. SelectTarget and
        // ChosenTag use the tag.
        form.AddTarget(4, platform::RvaText(303));
        form.AddTarget(3, platform::RvaText(304));
        form.AddTarget(2, platform::RvaText(306));
        form.AddTarget(1, platform::RvaText(305));
    }

    TfrmRVFillColor form;
};

TEST_F(FillColorTest, PreselectedEntryAndStartingColourComeBackWithTheUsersColour)
{
    ASSERT_EQ(form.TargetCount(), 4);
    EXPECT_EQ(form.lstApplyTo->item(2)->text(), QStringLiteral("Zelle"));
    form.SelectTarget(2);
    form.SetColor(platform::clWhite);
    // Padding is not offered for tag 2, whereas selecting tag 3 enables the button.
    EXPECT_FALSE(form.btnPadding->isEnabled());
    testsupport::whenShown<TfrmRVFillColor>([](TfrmRVFillColor &shown) {
        shown.cmbColor->SetColor(platform::clRed);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.ChosenTag(), 2);
    EXPECT_TRUE(form.ColorChosen());
    EXPECT_EQ(form.ChosenColor(), platform::clRed);
}

TEST_F(FillColorTest, OkWithoutAColourReportsNoneChosen)
{
    form.SelectTarget(3);
    testsupport::whenShown<TfrmRVFillColor>([](TfrmRVFillColor &shown) { shown.accept(); });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.ChosenTag(), 3);
    // SetColor was never called and the user picked nothing, so OK must report no colour instead
    // of some default.
    EXPECT_FALSE(form.ColorChosen());
}

TEST_F(FillColorTest, PaddingSubDialogKeepsMixedSidesUnlessSet)
{
    form.SelectTarget(3);
    EXPECT_TRUE(form.btnPadding->isEnabled());
    // Sides are in the order left, top, right, bottom. The right side is the mixed one: its flag
    // is false and its 0 carries no meaning.
    form.SetPadding({5, 6, 0, 7}, {true, true, false, true});
    testsupport::whenShown<TfrmRVPadding>([](TfrmRVPadding &shown) {
        EXPECT_TRUE(shown.seRight->isIndeterminate());
        EXPECT_EQ(shown.seTop->intValue(), 6);
        shown.seBottom->SetValue(9);
        shown.accept();
    });
    form.btnPadding->click();
    EXPECT_EQ(form.Padding(), (platform::TRVRect{5, 6, 0, 9}));
    // Only the bottom was typed, going from 7 to 9. The right side was left alone and must stay
    // mixed.
    EXPECT_EQ(form.PaddingSides(), (platform::TRVBooleanRect{true, true, false, true}));

    testsupport::whenShown<TfrmRVPadding>([](TfrmRVPadding &shown) {
        shown.seRight->SetValue(4);
        shown.seLeft->SetValue(1);
        shown.reject();
    });
    form.EditPadding();
    EXPECT_EQ(form.Padding(), (platform::TRVRect{5, 6, 0, 9}))
        << "a cancelled padding changes nothing";

    testsupport::whenShown<TfrmRVPadding>([](TfrmRVPadding &shown) {
        shown.seRight->SetValue(4);
        shown.accept();
    });
    form.EditPadding();
    EXPECT_EQ(form.Padding(), (platform::TRVRect{5, 6, 4, 9}));
    // Entering 4 for the right side makes it known, so its flag turns true and no side is mixed
    // any longer.
    EXPECT_EQ(form.PaddingSides(), (platform::TRVBooleanRect{true, true, true, true}));
}

TEST_F(FillColorTest, EscCancels)
{
    form.SelectTarget(4);
    form.SetColor(platform::clYellow);
    testsupport::whenShown<TfrmRVFillColor>([](TfrmRVFillColor &shown) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&shown, &esc);
    });
    // Only the exec result is checked, as it is what tells the caller to ignore the form.
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

} // namespace
