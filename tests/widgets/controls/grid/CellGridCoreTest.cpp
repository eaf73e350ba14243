#include "controls/grid/CellGridCore.h"

#include <gtest/gtest.h>

using platform::Rect;
using widgets::CellGridCore;
using widgets::GridCoord;

namespace {

// 10 columns of 50 and 100 rows of 20 with one fixed row and column, lines of 1 pixel,
// in a client area of 300 x 200.
CellGridCore makeGrid()
{
    CellGridCore g;
    g.setColCount(10);
    g.setRowCount(100);
    g.setDefaultColWidth(50);
    g.setDefaultRowHeight(20);
    g.setFixedCols(1);
    g.setFixedRows(1);
    g.setClientSize(300, 200);
    return g;
}

} // namespace

TEST(CellGridCore, CellRectanglesLeaveRoomForTheLines)
{
    CellGridCore g = makeGrid();
    EXPECT_EQ(g.CellRect(0, 0), Rect(0, 0, 50, 20));
    EXPECT_EQ(g.CellRect(1, 0), Rect(51, 0, 101, 20));
    EXPECT_EQ(g.CellRect(2, 3), Rect(102, 63, 152, 83));
    // The sixth column is cut by the client edge; the seventh is not shown.
    EXPECT_EQ(g.CellRect(5, 1), Rect(255, 21, 300, 41));
    EXPECT_TRUE(g.CellRect(6, 1).IsEmpty());
    EXPECT_EQ(g.VisibleColCount(), 4);
    EXPECT_EQ(g.VisibleRowCount(), 8);
    EXPECT_EQ(g.BoxRect(0, 1, 9, 1), Rect(0, 21, 300, 41));
}

TEST(CellGridCore, HitTestsMapPointsToCells)
{
    CellGridCore g = makeGrid();
    struct Case
    {
        int x, y;
        GridCoord cell;
    };
    const Case cases[] = {
        {0, 0, {0, 0}},
        {49, 19, {0, 0}},
        {50, 20, {0, 0}}, // the line belongs to the cell before
        {51, 21, {1, 1}},
        {299, 199, {5, 9}},
        {300, 10, {}},
        {-1, 10, {}},
        {10, 200, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(g.MouseCoord(c.x, c.y), c.cell) << c.x << "," << c.y;

    g.ScrollBy(2, 5);
    EXPECT_EQ(g.LeftCol(), 3);
    EXPECT_EQ(g.TopRow(), 6);
    EXPECT_EQ(g.MouseCoord(60, 30), (GridCoord{3, 6}));
    EXPECT_EQ(g.MouseCoord(10, 30), (GridCoord{0, 6}));
    EXPECT_EQ(g.MouseCoord(60, 10), (GridCoord{3, 0}));
    // Cells scrolled away are not shown.
    EXPECT_TRUE(g.CellRect(1, 1).IsEmpty());
    EXPECT_EQ(g.CellRect(3, 6), Rect(51, 21, 101, 41));
}

TEST(CellGridCore, ScrollsByWholeCellsWithinTheLastPage)
{
    CellGridCore g = makeGrid();
    EXPECT_FALSE(g.setTopRow(0)); // below the fixed rows
    EXPECT_EQ(g.TopRow(), 1);
    g.setTopRow(1000);
    // The last page shows rows 91..99 whole: 9 rows of 21 after the 21-pixel title.
    EXPECT_EQ(g.TopRow(), 92);
    EXPECT_EQ(g.LastFullVisibleRow(), 99);
    EXPECT_EQ(g.MaxTopLeft(), (GridCoord{6, 92}));
    g.setLeftCol(100);
    EXPECT_EQ(g.LeftCol(), 6);
    EXPECT_EQ(g.LastFullVisibleCol(), 9);
}

TEST(CellGridCore, MovingTheCurrentCellScrollsItIntoView)
{
    CellGridCore g = makeGrid();
    EXPECT_TRUE(g.MoveCurrent(7, 50));
    EXPECT_EQ(g.Col(), 7);
    EXPECT_EQ(g.Row(), 50);
    EXPECT_EQ(g.LastFullVisibleCol(), 7);
    EXPECT_EQ(g.LastFullVisibleRow(), 50);
    EXPECT_TRUE(g.MoveCurrent(2, 3));
    EXPECT_EQ(g.LeftCol(), 2);
    EXPECT_EQ(g.TopRow(), 3);
    // The current cell never enters the fixed cells.
    g.MoveCurrent(0, 0);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
}

TEST(CellGridCore, FixedColumnsStayWhileTheRestScrolls)
{
    CellGridCore g = makeGrid();
    g.setFixedCols(2);
    g.setColWidth(0, 12);
    EXPECT_EQ(g.HorzInfo().FixedBoundary, 13 + 51);
    g.setLeftCol(5);
    EXPECT_EQ(g.CellRect(0, 1).Left, 0);
    EXPECT_EQ(g.CellRect(1, 1), Rect(13, 21, 63, 41));
    EXPECT_EQ(g.CellRect(5, 1), Rect(64, 21, 114, 41));
    EXPECT_TRUE(g.CellRect(2, 1).IsEmpty());
    // A box from a fixed column continues at the first shown scrollable one.
    EXPECT_EQ(g.BoxRect(0, 1, 6, 1), Rect(0, 21, 165, 41));
    // Fixed columns cannot reach the last column.
    g.setFixedCols(50);
    EXPECT_EQ(g.FixedCols(), 9);
}

TEST(CellGridCore, HiddenColumnsTakeNoRoom)
{
    CellGridCore g = makeGrid();
    g.setColWidth(2, -1);
    EXPECT_TRUE(g.CellRect(2, 1).IsEmpty());
    EXPECT_EQ(g.CellRect(3, 1), Rect(102, 21, 152, 41));
    EXPECT_EQ(g.MouseCoord(110, 30), (GridCoord{3, 1}));
}

TEST(CellGridCore, SizingEdgesOnlyInTheTitles)
{
    CellGridCore g = makeGrid();
    g.setOptions(g.Options() | widgets::goColSizing);
    auto hit = g.SizingAt(101, 5);
    EXPECT_EQ(hit.kind, widgets::SizingHit::Column);
    EXPECT_EQ(hit.index, 1);
    EXPECT_EQ(hit.pos, 101);
    EXPECT_EQ(g.SizingAt(101, 30).kind, widgets::SizingHit::None);
    EXPECT_EQ(g.SizingAt(75, 5).kind, widgets::SizingHit::None);
    // The fixed column's edge is not offered.
    EXPECT_EQ(g.SizingAt(50, 5).kind, widgets::SizingHit::None);
}

TEST(CellGridCore, MovingAColumnCarriesItsWidthAndTheCurrentColumn)
{
    CellGridCore g = makeGrid();
    g.setColWidth(2, 80);
    g.MoveCurrent(2, 1);
    g.MoveColumn(2, 5);
    EXPECT_EQ(g.ColWidth(5), 80);
    EXPECT_EQ(g.ColWidth(2), 50);
    EXPECT_EQ(g.Col(), 5);
    g.MoveColumn(1, 7);
    EXPECT_EQ(g.Col(), 4);
}
