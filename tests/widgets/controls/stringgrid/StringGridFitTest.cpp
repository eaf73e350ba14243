// The string grid's column fitting, mouse sizing and read-only switch.
#include "WidgetEvents.h"
#include "controls/stringgrid/T_StringGrid.h"
#include "support/CaseNames.h"

#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace widgets;
using testsupport::namedBy;

namespace {

// A shown string grid of a known width without scrolling, so the fit has a fixed width.
class FitGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setRowCount(3);
        grid.resize(400, 120);
        // Without a border the frame takes nothing from the 400 pixels. Three rows should fit the
        // height of 120, and the check below makes sure that no scroll bar narrows the viewport.
        grid.setBorderStyle(TBorderStyle::bsNone);
        ASSERT_TRUE(testsupport::showActive(&grid));
        ASSERT_FALSE(grid.verticalScrollBar()->isVisible());
    }
    void setWidths(const std::vector<int> &widths)
    {
        // The count comes first, because the widths are set by column index and those columns must
        // exist.
        grid.setColCount(static_cast<int>(widths.size()));
        for (std::size_t i = 0; i < widths.size(); ++i)
            grid.setColWidths(static_cast<int>(i), widths[i]);
    }
    std::vector<int> widths() const
    {
        std::vector<int> result;
        for (int i = 0; i < grid.ColCount(); ++i)
            result.push_back(grid.ColWidths(i));
        return result;
    }
    // The width the columns are to fill: the client less a scroll bar's room and the lines.
    int available() const
    {
        // The room for the scroll bar is taken off although the bar is hidden here. The result
        // depends on the number of columns, so it must be read after setWidths.
        return grid.viewport()->width() - grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent)
               - grid.GridLineWidth() * grid.ColCount();
    }
    static int sum(const std::vector<int> &w) { return std::accumulate(w.begin(), w.end(), 0); }

    T_StringGrid grid;
};

TEST_F(FitGrid, WithNoAdjustableColumnNothingChanges)
{
    // Column 0 is fixed and column 1 is the one that is never adjusted, so nothing is left to fit.
    // The 500 pixels stay although the grid is only 400 wide.
    setWidths({40, 500});
    grid.FitColumnsToWidth(-1, true);
    EXPECT_EQ(widths(), (std::vector<int>{40, 500}));
}

TEST_F(FitGrid, TheColumnsAfterTheFixedOnesFillTheWidthNoneBelowFifteen)
{
    // The widths add up to 680, far above the grid's width, and column 2 starts below the minimum.
    // So columns 3 and 4 must shrink while column 2 has to grow.
    setWidths({30, 40, 10, 300, 300});
    grid.FitColumnsToWidth(-1, true);
    const std::vector<int> w = widths();
    EXPECT_EQ(w[0], 30);
    EXPECT_EQ(w[1], 40) << "the column FixedCols is never adjusted";
    for (std::size_t i = 2; i < w.size(); ++i)
        EXPECT_GE(w[i], 15) << "column " << i;
    EXPECT_EQ(sum(w), available() + 0) << "the columns fill the width";
}

TEST_F(FitGrid, TheOnePixelCaseSumsToTheAvailableWidth)
{
    setWidths({30, 40, 100, 100, 100});
    // What columns 2 to 4 may use together once columns 0 and 1 have taken their 30 + 40. With 380
    // available that is 310.
    const int spare = available() - 70;
    // The adjustable columns are one pixel too wide together.
    grid.setColWidths(4, spare + 1 - 200);
    // Columns 2 and 3 hold 100 each, so column 4 brings the three to spare + 1. With a spare of
    // 310 it is 111 wide and the sum is 311; the fit has to take away exactly that one pixel,
    // which an even division among three columns could lose.
    grid.FitColumnsToWidth(-1, true);
    EXPECT_EQ(sum(widths()), available());
    grid.setColWidths(4, spare - 1 - 200);
    grid.FitColumnsToWidth(-1, true);
    EXPECT_EQ(sum(widths()), available());
}

TEST_F(FitGrid, WhenTheFixedWidthsOverflowTheGivenColumnTakesExactlyTheRest)
{
    setWidths({250, 60, 100, 60, 60});
    ASSERT_GT(250 + 60 + 100, available());
    // Column 2 is named as the one to give way. Columns 3 and 4 drop to the minimum of 15, and
    // column 2 gets the remainder: with 380 available, 380 - 250 - 60 - 30 = 40.
    grid.FitColumnsToWidth(2, true);
    const std::vector<int> w = widths();
    EXPECT_EQ(w[3], 15);
    EXPECT_EQ(w[4], 15);
    EXPECT_EQ(w[2], available() - 250 - 60 - 30);
    EXPECT_EQ(sum(w), available());
}

struct SizeCase
{
    // Becomes part of the test's name through namedBy, so it must be unique within the table.
    std::string name;
    std::vector<int> widths;
    // The column whose right border is dragged.
    int col;
    int delta; // pointer move from the border
    // When false, the widths after the release must be the same as before the press.
    bool accepted;
};

// FitGrid is already a Test, so only the parameter interface is added; TestWithParam would bring
// in Test a second time.
class FitGridSizing : public FitGrid, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(FitGridSizing, ByTheMouse)
{
    const SizeCase &c = GetParam();
    grid.setOptions(grid.Options() | TGridOption::goColSizing);
    setWidths(c.widths);
    // The refused case keeps its narrow columns: a fit would widen them to the floor.
    if (c.accepted)
        grid.FitColumnsToWidth(-1, true);
    // Taken after the fit, which may itself change widths. The cell rectangle is read after it
    // too, or the press could miss the border.
    const std::vector<int> before = widths();
    const platform::Rect cell = grid.CellRect(c.col, 0);
    const QPoint border(cell.Right, (cell.Top + cell.Bottom) / 2);
    ASSERT_EQ(grid.HitTestSizing(border.x(), border.y()).kind, SizingHit::Column);
    testsupport::mouseEvent(grid.viewport(), QEvent::MouseButtonPress, border);
    // Sizing begins even in the refused case, so a refusal shows only in the unchanged widths and
    // not in the state.
    ASSERT_EQ(grid.State(), GridState::ColSizing);
    testsupport::mouseEvent(grid.viewport(), QEvent::MouseMove, border + QPoint(c.delta, 0));
    testsupport::mouseEvent(
        grid.viewport(), QEvent::MouseButtonRelease, border + QPoint(c.delta, 0));
    EXPECT_EQ(grid.State(), GridState::Normal);
    if (!c.accepted) {
        EXPECT_EQ(widths(), before);
        return;
    }
    if (c.col + 1 < grid.ColCount()) {
        // The dragged column follows the pointer exactly, and the total stays the same. A move of
        // 20 pixels therefore takes 20 in all from the columns on its right.
        EXPECT_EQ(grid.ColWidths(c.col), before[static_cast<std::size_t>(c.col)] + c.delta);
        EXPECT_EQ(sum(widths()), sum(before)) << "the columns to the right absorb the change";
    } else {
        // The last column takes the width and the fit gives it back the rest of the room.
        EXPECT_EQ(sum(widths()), available());
    }
}

// In the refused case the three columns on the right have 3 * 14 = 42 pixels, less than the 3 * 15
// = 45 their minimum needs, so they have nothing to give for a widening by 10.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    FitGridSizing,
    ::testing::Values(SizeCase{"WideningAgainstRoomyColumns", {30, 40, 100, 100, 100}, 2, 20, true},
                      SizeCase{"NarrowingIsAccepted", {30, 40, 100, 100, 100}, 2, -20, true},
                      SizeCase{"WideningAgainstColumnsAveragingFourteenIsRefused",
                               {30, 40, 200, 14, 14, 14},
                               2,
                               10,
                               false},
                      SizeCase{"WideningTheLastColumnIsAccepted", {30, 40, 100}, 2, 20, true}),
    namedBy(&SizeCase::name));

TEST(StringGridMinimumWidth, ALayoutKeepsTheFixedColumnsAndTheFirstScrollableOne)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    // Without margins the form's minimum is the grid's own, so it can be compared directly.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new T_StringGrid(&form);
    layout->addWidget(grid);
    grid->setColCount(6);
    grid->setColWidths(0, 30);
    grid->setColWidths(1, 80);
    for (int col = 2; col < 6; ++col)
        grid->setColWidths(col, 200);
    // Columns 0 and 1, less a pixel for each of the four further columns.
    EXPECT_EQ(form.minimumSizeHint().width(), 30 + 80 - 4);
    // Asks for far less than the minimum. The layout has to hold the form, and with it the grid,
    // at 106 pixels or more once the events are processed.
    form.resize(10, 200);
    form.show();
    QApplication::processEvents();
    EXPECT_GE(grid->width(), 30 + 80 - 4);
}

TEST_F(FitGrid, AReadOnlyGridNeitherSizesNorMovesAndBackGivesRowMovingOnly)
{
    // The three options are switched on first, so that their absence below is the work of the
    // read-only switch and not just their initial state.
    grid.setOptions(grid.Options() | TGridOption::goColSizing | TGridOption::goRowSizing
                    | TGridOption::goColMoving);
    setWidths({30, 40, 100, 100});
    grid.SetGridReadOnly(true);
    for (TGridOption o : {TGridOption::goColSizing,
                          TGridOption::goRowSizing,
                          TGridOption::goColMoving,
                          TGridOption::goRowMoving})
        EXPECT_FALSE(grid.Options().contains(o));
    const platform::Rect cell = grid.CellRect(2, 0);
    // The point lies on a column border where sizing would otherwise start, so the hit test must
    // respect the removed option as well.
    EXPECT_EQ(grid.HitTestSizing(cell.Right, cell.Top + 2).kind, SizingHit::None);
    grid.SetGridReadOnly(false);
    // Leaving read-only does not restore the earlier options: row moving comes on, though this
    // test never set it, and the three that were set stay off.
    EXPECT_TRUE(grid.Options().contains(TGridOption::goRowMoving));
    EXPECT_FALSE(grid.Options().contains(TGridOption::goColMoving));
    EXPECT_FALSE(grid.Options().contains(TGridOption::goColSizing));
    EXPECT_FALSE(grid.Options().contains(TGridOption::goRowSizing));
}

} // namespace
