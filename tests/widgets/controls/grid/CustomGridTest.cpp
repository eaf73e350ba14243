/*
 * Drives a small grid with synthetic mouse, key and focus events and reads back its drag state,
 * target column, scroll bars and cell rectangles. A subclass overrides the grid's hooks so that
 * column moves, refused targets and the drag picture become plain fields a test can set or check.
 * In these tests DragState() is 0 at rest, 2 during a column drag and 3 during a data drag. Events
 * are delivered synchronously, so a check can follow directly on the event it concerns.
 */
#include "controls/grid/DragImageList.h"
#include "controls/grid/TI_CustomGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

using namespace widgets;

namespace {

// A custom grid with one title row and one fixed column that records moved columns.
class TestGrid final : public TI_CustomGrid
{
public:
    TestGrid()
    {
        setColCount(8);
        setRowCount(5);
        setFixedCols(1);
        setFixedRows(1);
        setDefaultColWidth(60);
        setDefaultRowHeight(20);
        setLibraryOptions(GridOptionsOfLibrary() | goColMoving | goColSizing);
        resize(400, 150);
        show();
    }
    std::vector<std::pair<int, int>> moves;
    // Grid column on which a drop is refused; -1 matches no real column, so no title refuses a
    // drop until a test sets it.
    int refused = -1;
    bool pictureOffered = false;

    // pt is in viewport coordinates. buttons holds what is still down and button what caused the
    // event, so a move passes only the first, while a release passes NoButton and then the left
    // button.
    void send(QEvent::Type type,
              QPoint pt,
              Qt::MouseButtons buttons,
              Qt::MouseButton button = Qt::NoButton)
    {
        QMouseEvent e(type, pt, viewport()->mapToGlobal(pt), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &e);
    }
    QPoint titleCentre(int col) const
    {
        const platform::Rect r = CellRect(col, 0);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    using TI_CustomGrid::AutoFitColumns;

protected:
    // Like the data-aware grid, a click on the cells only notes the point (no selecting).
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt) override
    {
        // Cell clicks stop here after noting the point from which a later move is measured for a
        // data drag. Title clicks go on to the base class, which starts the column drag.
        if (MouseCoord(pt.x(), pt.y()).Y >= FixedRows()) {
            setMouseDownPoint(pt);
            return;
        }
        TI_CustomGrid::GridMouseDown(button, modifiers, pt);
    }
    // The fixed column has no data, so grid column 1 is data column 0. ColumnMoved still gets grid
    // positions: dragging title 2 to title 4 records {2, 4}.
    int GridToDataColumn(int index) const override { return index - 1; }
    void ColumnMoved(int from, int to) override { moves.emplace_back(from, to); }
    bool CanDropColumnAt(int index) override { return index != refused; }
    bool CreateDragImage(int, int, DragImageList &images) override
    {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        images.setImage(picture);
        pictureOffered = true;
        return true;
    }
};

// Key events go to the grid itself, unlike the mouse events, which go to its viewport.
void pressKey(QWidget &w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

} // namespace

TEST(CustomGrid, DraggingATitleMovesTheColumnOnRelease)
{
    TestGrid g;
    g.send(QEvent::MouseButtonPress, g.titleCentre(2), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(g.DragState(), 2);
    EXPECT_EQ(g.DragColumn(), 2);
    EXPECT_TRUE(IsAnyControlDragging());
    g.send(QEvent::MouseMove, g.titleCentre(4), Qt::LeftButton);
    EXPECT_EQ(g.TargetColumn(), 4);
    EXPECT_TRUE(g.ArrowsShown());
    ASSERT_NE(g.Arrows()[0], nullptr);
    EXPECT_TRUE(g.Arrows()[0]->isVisible()); // up and down arrows mark a column drop
    EXPECT_TRUE(g.Arrows()[1]->isVisible());
    EXPECT_FALSE(g.Arrows()[2]->isVisible());
    g.send(QEvent::MouseButtonRelease, g.titleCentre(4), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(g.DragState(), 0);
    EXPECT_FALSE(IsAnyControlDragging());
    EXPECT_FALSE(g.Arrows()[0]->isVisible());
    EXPECT_EQ(g.moves, (std::vector<std::pair<int, int>>{{2, 4}}));
}

TEST(CustomGrid, EscapeCancelsAndOtherKeysAreSwallowed)
{
    TestGrid g;
    // Row 2 of 5 has a row below it, so a Down key that got through during the drag would show as
    // row 3.
    g.MoveColRow(3, 2);
    g.StartColumnDrag(2, g.titleCentre(2));
    g.send(QEvent::MouseMove, g.titleCentre(5), Qt::LeftButton);
    pressKey(g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.DragState(), 2);
    pressKey(g, Qt::Key_Escape);
    EXPECT_EQ(g.DragState(), 0);
    EXPECT_TRUE(g.moves.empty());
    EXPECT_EQ(g.PressedTitle(), -1);
}

// Each of the three drags ends with EndColumnDrag(true), a real drop and not a cancel, so an empty
// move list can only come from the target: its own title, a data row, a refused column.
TEST(CustomGrid, NoMoveOntoItselfOffTheTitlesOrWhereRefused)
{
    TestGrid g;
    g.StartColumnDrag(2, g.titleCentre(2));
    g.send(QEvent::MouseMove, g.titleCentre(2) + QPoint(3, 0), Qt::LeftButton);
    g.EndColumnDrag(true);

    g.StartColumnDrag(2, g.titleCentre(2));
    g.send(QEvent::MouseMove, QPoint(g.titleCentre(3).x(), 70), Qt::LeftButton); // on a data row
    EXPECT_EQ(g.TargetColumn(), -1);
    EXPECT_FALSE(g.ArrowsShown());
    g.EndColumnDrag(true);

    g.refused = 3;
    g.StartColumnDrag(2, g.titleCentre(2));
    g.send(QEvent::MouseMove, g.titleCentre(3), Qt::LeftButton);
    g.EndColumnDrag(true);
    EXPECT_TRUE(g.moves.empty());
}

// Unlike Escape, a lost focus completes the move to the last target, here backwards from 3 to 1.
TEST(CustomGrid, LosingTheFocusDropsTheColumn)
{
    TestGrid g;
    g.StartColumnDrag(3, g.titleCentre(3));
    g.send(QEvent::MouseMove, g.titleCentre(1), Qt::LeftButton);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&g, &out);
    EXPECT_EQ(g.DragState(), 0);
    EXPECT_EQ(g.moves, (std::vector<std::pair<int, int>>{{3, 1}}));
}

TEST(CustomGrid, DataDragNeedsFourPixelsWithTheLeftButton)
{
    TestGrid g;
    g.DataDraggingEnabled = true;
    bool over = false;
    std::string dropped;
    g.OnDragOverData = [&](bool &accept, QWidget *&, std::string &data, QPoint) {
        over = true;
        accept = true;
        data = "Zeile";
    };
    g.OnDragDropData = [&](bool &, QWidget *&, std::string &data, QPoint) { dropped = data; };
    const QPoint start(100, 50);
    g.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // (3, 3) is about 4.2 pixels away in a straight line, yet starts nothing: one axis alone must
    // reach 4, as (4, 0) does below.
    g.send(QEvent::MouseMove, start + QPoint(3, 3), Qt::LeftButton);
    EXPECT_EQ(g.DragState(), 0);
    g.send(QEvent::MouseMove, start + QPoint(4, 0), Qt::LeftButton);
    EXPECT_EQ(g.DragState(), 3);
    EXPECT_TRUE(g.pictureOffered);
    g.send(QEvent::MouseMove, start + QPoint(40, 0), Qt::LeftButton);
    EXPECT_TRUE(over);
    g.send(QEvent::MouseButtonRelease, start + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(g.DragState(), 0);
    EXPECT_EQ(dropped, "Zeile");
}

TEST(CustomGrid, AutoFitShowsOnlyTheVerticalBarAndFillsTheWidth)
{
    TestGrid g;
    // Option 1 turns auto-fit on. It must be set before the scroll bars, because it decides which
    // of the wanted bars are shown.
    g.SetGridOptions(1);
    g.setScrollBars(ScrollStyle::Both);
    EXPECT_EQ(g.ScrollBars(), ScrollStyle::Vertical);
    EXPECT_EQ(g.ScrollBarsWanted(), ScrollStyle::Both);
    g.AutoFitColumns(-1, true);
    int total = 0;
    for (int i = 0; i < g.ColCount(); ++i) {
        // Every column brings its grid line, so the lines belong in the sum that must equal the
        // viewport width.
        total += g.ColWidths(i) + g.GridLineWidth();
        if (i >= 2) {
            EXPECT_GE(g.ColWidths(i), 15);
        }
    }
    EXPECT_EQ(total, g.viewport()->width());
    // Fixed and first columns are not resizable: the minimum width counts them.
    EXPECT_EQ(g.AutoFitMinimumWidth(), 60 + 60 - 6);
    EXPECT_EQ(g.minimumWidth(), g.AutoFitMinimumWidth());

    g.SetGridOptions(0);
    g.setScrollBars(ScrollStyle::Both);
    EXPECT_EQ(g.ScrollBars(), ScrollStyle::Both);
}

TEST(CustomGrid, MultiLineTitlesMeasureEveryLine)
{
    TestGrid g;
    platform::Canvas canvas;
    QPoint extent;
    g.DrawTitleLines(canvas,
                     platform::Rect(0, 0, 200, 100),
                     "Erste#/Zweite Zeile\r\nDritte",
                     taCenter,
                     false,
                     true,
                     extent);
    // Both "#/" and the CR LF break the line, giving three lines; the width is that of the widest,
    // not of the last.
    EXPECT_EQ(extent.y(), 3 * canvas.TextHeight("Wg"));
    EXPECT_EQ(extent.x(), canvas.TextWidth("Zweite Zeile"));
}

// Widths near the int range (a column of 2,147,483,647 px) must not wrap in the sums: the
// minimum width of an auto-fitted grid stays large, and the cells behind such a column lie
// beyond the window instead of coming back on top of it.
TEST(CustomGrid, WidthsNearTheIntRangeDoNotWrapInTheSums)
{
    TestGrid g;
    g.setColWidths(0, INT_MAX);
    g.setColWidths(1, INT_MAX);
    EXPECT_EQ(g.AutoFitMinimumWidth(), QWIDGETSIZE_MAX);
    // Back to 60 so that the huge column 1 begins inside the window and its own rectangle can be
    // checked.
    g.setColWidths(0, 60);
    const platform::Rect wide = g.CellRect(1, 1);
    EXPECT_GT(wide.Width(), 0);
    EXPECT_GE(wide.Left, 60);
    for (int col = 2; col < g.ColCount(); ++col)
        EXPECT_LE(g.CellRect(col, 1).Width(), 0) << col;
}
