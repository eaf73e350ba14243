/*
 * Checks the paragraph dialog as a round trip: SetValues() loads a set of properties, a simulated
 * user changes some, and Values() reports the result. ValidProperties is a bit mask telling which
 * fields count; a cleared bit on the way in means the selected paragraphs differ, and on the way
 * out that the command should leave that property alone. The cases are built from one complete set
 * of values with a narrower mask or small changes. Two further tests look at the widgets
 * themselves and at the indent limits.
 */
#include "platform/editorpack/TfrmRVPara.h"
#include "platform/editorpack/TRvSpinEdit.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextFrame>

#include <functional>

namespace {

using platform::TfrmRVPara;
using platform::TRVParaDialogValues;
using platform::TRVTabStop;

TRVParaDialogValues everything()
{
    TRVParaDialogValues v;
    // The ten low bits, one for each property that describe() prints. The tab bit is the highest,
    // so 0x1FF below means everything but the tabs.
    v.ValidProperties = 0x3FF;
    v.Alignment = 3;
    // Negative means a hanging indent. The form shows it as 20 with the negative button checked.
    v.FirstIndent = -20;
    v.LeftIndent = 30;
    v.RightIndent = 12;
    v.SpaceBefore = 4;
    v.SpaceAfter = 6;
    v.LineSpacing = 150;
    v.KeepLinesTogether = true;
    // False with its bit set is a definite "off", unlike a cleared bit, which shows as a grey
    // check box.
    v.KeepWithNext = false;
    v.Tabs = {{100, 0, ""}, {200, 1, "."}};
    return v;
}

// Takes the complete values and replaces the mask, then lets the change run. Fields outside the
// mask keep their values from everything(), which does no harm because describe() skips them.
TRVParaDialogValues with(unsigned mask, std::function<void(TRVParaDialogValues &)> change = {})
{
    TRVParaDialogValues v = everything();
    v.ValidProperties = mask;
    if (change)
        change(v);
    return v;
}

// The set properties as text, so a mismatch shows which one differs.
std::string describe(const TRVParaDialogValues &v)
{
    using namespace platform;
    std::string text;
    // Adds a part only if its bit is set, so leftover values in fields that do not count cannot
    // cause a mismatch.
    const auto add = [&](unsigned bit, const std::string &part) {
        if (v.ValidProperties & bit)
            text += part + " ";
    };
    add(rvppAlignment, "align=" + std::to_string(v.Alignment));
    add(rvppFirstIndent, "first=" + std::to_string(v.FirstIndent));
    add(rvppLeftIndent, "left=" + std::to_string(v.LeftIndent));
    add(rvppRightIndent, "right=" + std::to_string(v.RightIndent));
    add(rvppSpaceBefore, "before=" + std::to_string(v.SpaceBefore));
    add(rvppSpaceAfter, "after=" + std::to_string(v.SpaceAfter));
    add(rvppLineSpacing, "spacing=" + std::to_string(v.LineSpacing));
    add(rvppKeepLinesTogether, "together=" + std::to_string(v.KeepLinesTogether));
    add(rvppKeepWithNext, "next=" + std::to_string(v.KeepWithNext));
    std::string tabs;
    for (const TRVTabStop &tab : v.Tabs)
        tabs += std::to_string(tab.Position) + "/" + std::to_string(tab.Align) + "/" + tab.Leader
                + ",";
    std::string deleted;
    // Individually deleted positions are listed apart from the "delete all" flag, because the
    // dialog reports the two in different ways.
    for (int position : v.DeletedTabs)
        deleted += std::to_string(position) + ",";
    add(rvppTabs,
        "tabs=" + tabs + " deleteAll=" + std::to_string(v.DeleteAllTabs) + " deleted=" + deleted);
    return text;
}

struct ParaCase
{
    const char *name;
    TRVParaDialogValues in;
    // May be empty, which stands for a user who presses OK straight away.
    std::function<void(TfrmRVPara &)> user;
    TRVParaDialogValues out;
};

class ParaDialogTest : public ::testing::TestWithParam<ParaCase>
{
};

TEST_P(ParaDialogTest, OkReportsWhatTheUserLeftSet)
{
    TfrmRVPara form;
    form.SetValues(GetParam().in);
    auto user = GetParam().user;
    testsupport::whenShown<TfrmRVPara>([user](TfrmRVPara &shown) {
        if (user)
            user(shown);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    const TRVParaDialogValues got = form.Values();
    EXPECT_EQ(describe(got), describe(GetParam().out));
    // Compares the whole mask as well, since describe() would not show a stray bit beyond the ten
    // it knows.
    EXPECT_EQ(got.ValidProperties, GetParam().out.ValidProperties);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    ParaDialogTest,
    ::testing::Values(
        // untouched tabs are not reported: the command keeps the paragraphs' own
        ParaCase{"all set comes back without the tabs", everything(), {}, with(0x1FF)},
        ParaCase{"all mixed left alone reports nothing", with(0), {}, with(0)},
        ParaCase{"odd line spacing shows as multiple and comes back",
                 with(platform::rvppLineSpacing, [](auto &v) { v.LineSpacing = 125; }),
                 {},
                 with(platform::rvppLineSpacing, [](auto &v) { v.LineSpacing = 125; })},
        ParaCase{"double entry chosen over mixed spacing gives 200",
                 with(0),
                 [](TfrmRVPara &f) { f.cmbLineSpacing->setCurrentIndex(2); },
                 with(platform::rvppLineSpacing, [](auto &v) { v.LineSpacing = 200; })},
        ParaCase{"mixed left indent kept while alignment is chosen",
                 with(0x3FF & ~platform::rvppLeftIndent),
                 [](TfrmRVPara &f) { f.gbAlignment->SetItemIndex(2); },
                 with(0x1FF & ~platform::rvppLeftIndent, [](auto &v) { v.Alignment = 2; })},
        ParaCase{"hanging indent typed is negative",
                 with(0),
                 [](TfrmRVPara &f) {
                     // The box takes the size and the button the direction: 15 with negative
                     // checked is reported as -15.
                     f.seFirstLineIndent->SetValue(15);
                     f.rbNegative->setChecked(true);
                 },
                 with(platform::rvppFirstIndent, [](auto &v) { v.FirstIndent = -15; })},
        ParaCase{"one tab deleted and one set",
                 everything(),
                 [](TfrmRVPara &f) {
                     // Deleting 100 and setting 150 must give the tabs 150 and 200 in order of
                     // position, with 100 listed as deleted.
                     f.DeleteTab(100);
                     f.SetTab({150, 2, "-"});
                 },
                 with(0x3FF,
                      [](auto &v) {
                          v.Tabs = {{150, 2, "-"}, {200, 1, "."}};
                          v.DeletedTabs = {100};
                      })},
        ParaCase{"delete all then one new tab",
                 everything(),
                 [](TfrmRVPara &f) {
                     // After "delete all" the result carries the flag and the new tab at 50. The
                     // old positions 100 and 200 are not listed one by one.
                     f.btnTabDeleteAll->click();
                     f.SetTab({50, 0, ""});
                 },
                 with(0x3FF,
                      [](auto &v) {
                          v.Tabs = {{50, 0, ""}};
                          v.DeleteAllTabs = true;
                      })}),
    testsupport::namedBy(&ParaCase::name));

TEST(ParaDialogFormTest, MixedValuesShowEmptyOrGreyAndTabsCanBeDisabled)
{
    TfrmRVPara form;
    // With an empty mask each property counts as mixed, so the widgets must look empty or grey
    // although the fields still hold values.
    form.SetValues(with(0));
    EXPECT_EQ(form.gbAlignment->ItemIndex(), -1);
    EXPECT_TRUE(form.seLeftIndent->text().isEmpty());
    EXPECT_TRUE(form.seFirstLineIndent->isIndeterminate());
    // Entry 3 is multiple spacing. Mixed spacing selects it with an empty but enabled value box,
    // so the user can type a number at once.
    EXPECT_EQ(form.cmbLineSpacing->currentIndex(), 3);
    EXPECT_TRUE(form.seLineSpacingValue->isIndeterminate());
    EXPECT_TRUE(form.seLineSpacingValue->isEnabled());
    EXPECT_EQ(form.cbKeepWithNext->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(form.pcPara->isTabEnabled(form.pcPara->indexOf(form.tsTabs)));

    // Loads the same form a second time, so the mixed display and the disabled tab page have to be
    // undone completely.
    form.SetValues(everything());
    EXPECT_TRUE(form.pcPara->isTabEnabled(form.pcPara->indexOf(form.tsTabs)));
    EXPECT_TRUE(form.rbNegative->isChecked());
    EXPECT_EQ(form.seFirstLineIndent->intValue(), 20);
    // A spacing of 150 has an entry of its own at index 1, as 200 has at index 2. Values without
    // one, such as 125, go to the multiple entry.
    EXPECT_EQ(form.cmbLineSpacing->currentIndex(), 1);
    EXPECT_FALSE(form.seLineSpacingValue->isEnabled()) << "a value only for multiple spacing";

    form.SetSampleMargins(10, 6);
    const QTextFrameFormat frame = form.rvSample->document()->rootFrame()->frameFormat();
    EXPECT_EQ(frame.leftMargin(), 10);
    EXPECT_EQ(frame.rightMargin(), 6);
}

TEST(ParaDialogFormTest, IndentLimitsAllowNegativeIndentsEscCancels)
{
    TfrmRVPara form;
    // Set before the values are loaded, so the limits are in force when the indents arrive.
    form.SetIndentLimits(-10, -8);
    form.SetValues(everything());
    // -15 lies below the limit of -10 and is raised to it. The right indent of -8 is exactly on
    // its limit and is kept.
    form.seLeftIndent->SetValue(-15);
    form.seRightIndent->SetValue(-8);
    EXPECT_EQ(form.Values().LeftIndent, -10);
    EXPECT_EQ(form.Values().RightIndent, -8);
    testsupport::whenShown<TfrmRVPara>([](TfrmRVPara &shown) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&shown, &esc);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

} // namespace
