// Moving rows and columns of a shown typed grid by dragging with the mouse.
#include "controls/stringgrid/TDataGrid.h"
#include "support/WidgetEvents.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>

using namespace widgets;

namespace {

// Each data cell holds its own "column/row", so a text found after a drag tells where it came
// from: "2/3" started in column 2, row 3. The grid is a real, active window because the tests send
// mouse and key events to it.
class MoveGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setColCount(5);
        grid.setRowCount(6);
        grid.setDefaultColWidth(60);
        grid.resize(420, 200);
        grid.setUseSecondLine(true);
        grid.setOptions(grid.Options() | TGridOption::goRowMoving | TGridOption::goColMoving);
        const char *names[] = {"", "POS", "TEXT", "MENGE", "PREIS"};
        for (int c = 0; c < 5; ++c)
            grid.Columns().GetColumn(c).SetFieldName(names[c]);
        for (int row = 1; row < 6; ++row)
            for (int col = 1; col < 5; ++col)
                grid.SetCellText(col, row, std::to_string(col) + "/" + std::to_string(row));
        // A fatal failure in SetUp keeps the test body from running, so no test drags in a grid
        // that is not shown.
        ASSERT_TRUE(testsupport::showActive(&grid));
        grid.setFocus();
        QApplication::processEvents();
    }
    // Cell rectangles and the mouse events below both use viewport coordinates, so the middle can
    // be passed on unchanged.
    QPoint centre(int col, int row) const
    {
        const platform::Rect r = grid.CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void press(QPoint p) { testsupport::mouseEvent(grid.viewport(), QEvent::MouseButtonPress, p); }
    void move(QPoint p) { testsupport::mouseEvent(grid.viewport(), QEvent::MouseMove, p); }
    void release(QPoint p)
    {
        testsupport::mouseEvent(grid.viewport(), QEvent::MouseButtonRelease, p);
    }

    TDataGrid grid;
};

TEST_F(MoveGrid, DraggingTheThirdRowToTheTopCarriesItsTextsHeightAndLongText)
{
    grid.SetCellText(-2, 3, "Langtext drei");
    // The row takes the height its second line asks for when it is painted.
    grid.renderToImage();
    const int height = grid.RowHeights(3);
    // The row must really be higher than the default, or the later height check could not tell a
    // carried height from an ordinary one.
    ASSERT_GT(height, grid.DefaultRowHeight());
    // A press in the fixed column 0 starts a row move, kind 1; a press in row 0 starts a column
    // move, kind 2.
    press(centre(0, 3));
    ASSERT_EQ(grid.MoveKind(), 1);
    ASSERT_NE(grid.DragImages(), nullptr);
    EXPECT_EQ(grid.DragImages()->image().width(), 250);
    move(centre(0, 2));
    move(centre(0, 1));
    EXPECT_EQ(grid.MoveTarget(), 1);
    release(centre(0, 1));
    EXPECT_EQ(grid.MoveKind(), 0);
    // Row 3 is taken out and put in at 1, so the old rows 1 and 2 each go down by one and the
    // order becomes 3, 1, 2.
    EXPECT_EQ(grid.GetCellText(2, 1), "2/3");
    EXPECT_EQ(grid.GetCellText(2, 2), "2/1");
    EXPECT_EQ(grid.GetCellText(2, 3), "2/2");
    EXPECT_EQ(grid.RowHeights(1), height);
    EXPECT_EQ(grid.GetCellText(-2, 1), "Langtext drei");
    EXPECT_EQ(grid.GetCellText(-2, 3), "");
    EXPECT_EQ(grid.CurrentRow(), 1) << "the current cell follows the moved row";
}

TEST_F(MoveGrid, AColumnMoveCarriesItsWidthAndTypedColumn)
{
    // The width 90 differs from the 60 of the other columns and so marks the moved one.
    grid.setColWidths(3, 90);
    press(centre(3, 0));
    ASSERT_EQ(grid.MoveKind(), 2);
    move(centre(2, 0));
    move(centre(1, 0));
    release(centre(1, 0));
    EXPECT_EQ(grid.ColWidths(1), 90);
    EXPECT_EQ(grid.GetCellText(1, 2), "3/2");
    // The typed columns follow the same shift as the cells: MENGE goes from 3 to 1 and POS from 1
    // to 2.
    EXPECT_EQ(grid.IndexOfField("MENGE"), 1);
    EXPECT_EQ(grid.IndexOfField("POS"), 2);
}

TEST_F(MoveGrid, EscCancelsAndTheKeyGoesNoFurther)
{
    int keysSeen = 0;
    grid.OnKeyDown = [&](T_CustomGrid &, int &, Qt::KeyboardModifiers) { ++keysSeen; };
    press(centre(0, 4));
    move(centre(0, 1));
    // The drag has a valid new target at this point, so Esc has a real move to cancel.
    ASSERT_EQ(grid.MoveTarget(), 1);
    testsupport::keyClick(Qt::Key_Escape);
    EXPECT_EQ(grid.MoveKind(), 0);
    EXPECT_EQ(keysSeen, 0);
    // The button is still down after Esc; letting it go over row 1 must not carry out the
    // cancelled move.
    release(centre(0, 1));
    EXPECT_EQ(grid.GetCellText(1, 4), "1/4");
    EXPECT_EQ(grid.GetCellText(1, 1), "1/1");
}

TEST_F(MoveGrid, AReleaseOverTheStartRowChangesNothing)
{
    press(centre(0, 2));
    // The pointer leaves the start row and comes back, so the position at release counts, not the
    // rows crossed before.
    move(centre(0, 4));
    move(centre(0, 2));
    release(centre(0, 2));
    for (int row = 1; row < 6; ++row)
        EXPECT_EQ(grid.GetCellText(1, row), "1/" + std::to_string(row));
}

TEST_F(MoveGrid, AReadOnlyGridDoesNotMove)
{
    grid.SetGridReadOnly(true);
    press(centre(0, 3));
    EXPECT_EQ(grid.MoveKind(), 0);
    // Ends the first press, so that the column press below is judged by itself.
    release(centre(0, 3));
    press(centre(3, 0));
    EXPECT_EQ(grid.MoveKind(), 0);
    release(centre(3, 0));
}

} // namespace
