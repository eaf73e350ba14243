/*
 * Opens the dialog that splits or unmerges table cells and checks what can be read from it after
 * OK, and that Escape rejects it. Each OK case starts from the controls as set for a cell spanning
 * two rows, plays the user's clicks once the form is shown and accepts it. The controls are then
 * copied into one plain value, which is compared whole with the expected one.
 */
#include "platform/editorpack/TfrmRVSplit.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

namespace {

using platform::TfrmRVSplit;

// What the split command reads from the form on OK.
struct SplitChoice
{
    bool unmerge;
    bool unmergeRows;
    bool unmergeCols;
    int columns;
    int rows;
    bool merge;
    bool operator==(const SplitChoice &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SplitChoice. The second case below prints as "split rows:1 cols:0 3x2 merge:1".
void PrintTo(const SplitChoice &c, std::ostream *os)
{
    *os << (c.unmerge ? "unmerge" : "split") << " rows:" << c.unmergeRows
        << " cols:" << c.unmergeCols << " " << c.columns << "x" << c.rows << " merge:" << c.merge;
}

SplitChoice read(const TfrmRVSplit &form)
{
    // The values must follow the order of the fields; four of them are bool, so two swapped ones
    // would still compile.
    return {form.rbUnmerge->isChecked(),
            form.cbUnmergeRows->isChecked(),
            form.cbUnmergeCols->isChecked(),
            form.seColumns->value(),
            form.seRows->value(),
            form.cbMerge->isChecked()};
}

// The command's set-up for a selected cell that spans two rows in mergeable cells.
void setUpForRowSpan(TfrmRVSplit &form)
{
    form.cbUnmergeRows->setEnabled(true);
    form.cbUnmergeRows->setChecked(true);
    // Nothing spans columns in this set-up, so the box stays off and every case expects false for
    // unmergeCols.
    form.cbUnmergeCols->setEnabled(false);
    form.cbUnmergeCols->setChecked(false);
    form.rbUnmerge->setEnabled(true);
    form.cbMerge->setEnabled(true);
}

struct SplitCase
{
    const char *name;
    std::function<void(TfrmRVSplit &)> fill;
    SplitChoice expected;
};

class TfrmRVSplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(TfrmRVSplitTest, OkGivesTheCommandTheUsersChoice)
{
    const SplitCase &c = GetParam();
    TfrmRVSplit form;
    setUpForRowSpan(form);
    testsupport::whenShown<TfrmRVSplit>([&c](TfrmRVSplit &shown) {
        c.fill(shown);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(read(form), c.expected);
}

// A case that leaves the spin boxes alone expects the form's own 2 columns and 1 row.
INSTANTIATE_TEST_SUITE_P(Cases,
                         TfrmRVSplitTest,
                         ::testing::Values(SplitCase{"unmerge into the rows",
                                                     [](TfrmRVSplit &f) { f.rbUnmerge->click(); },
                                                     {true, true, false, 2, 1, false}},
                                           SplitCase{"merge then split three by two",
                                                     [](TfrmRVSplit &f) {
                                                         f.rbSplit->click();
                                                         f.seColumns->setValue(3);
                                                         f.seRows->setValue(2);
                                                         // The rows box keeps its tick from the set-up
                                                         // although splitting is chosen, so unmergeRows is
                                                         // expected to be true.
                                                         f.cbMerge->click();
                                                     },
                                                     {false, true, false, 3, 2, true}},
                                           SplitCase{
                                               "unchecking the only unmerge box leaves splitting",
                                               [](TfrmRVSplit &f) {
                                                   f.rbUnmerge->click();
                                                   f.cbUnmergeRows->click();
                                                   // The click cleared the rows box and the columns box
                                                   // is disabled, so no direction to unmerge is left;
                                                   // the form has to fall back to splitting by itself.
                                                   EXPECT_FALSE(f.rbUnmerge->isEnabled());
                                               },
                                               {false, false, false, 2, 1, false}}),
                         testsupport::namedBy(&SplitCase::name));

TEST(TfrmRVSplitEscTest, EscRejects)
{
    TfrmRVSplit form;
    testsupport::whenShown<TfrmRVSplit>([](TfrmRVSplit &shown) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&shown, &esc);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

} // namespace
