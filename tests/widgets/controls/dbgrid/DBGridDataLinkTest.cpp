/*
 * Checks the link between a data set and the grid that shows a window of its records. Moves of the
 * data set shift the current row or scroll the window, and clicks and keys in the grid move the
 * data set in turn. Further tests cover painting, which visits the shown records and must put the
 * cursor back, and the times when the data set is disabled, missing or already freed. Record
 * numbers start at 1, and grid row 0 holds the titles.
 */
#include "GridFixture.h"
#include "controls/dbgrid/GridDataLink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// The grid is sized, given its columns and shown, because the number of records in the window
// follows from the height. The members are destroyed from the bottom up: grid, source, table.
struct BoundGrid
{
    std::unique_ptr<platform::MemTable> table;
    TDataSource source;
    TI_DBGrid grid;

    explicit BoundGrid(int rows)
        : table(gridtest::makeResultTable(rows))
    {
        source.setDataSet(table.get());
        grid.resize(500, 300);
        grid.setOptions(gridtest::kListOptions);
        gridtest::addResultColumns(grid);
        grid.setDataSource(&source);
        grid.show();
    }
};

} // namespace

TEST(DBGridDataLink, CurrentRowFollowsTheDataSet)
{
    BoundGrid g(200);
    TGridDataLink &link = g.grid.DataLink();
    const int visible = link.BufferCount();
    // The next step expects record 3 to be reached without scrolling, which needs a window of more
    // than three rows.
    ASSERT_GT(visible, 3);
    EXPECT_EQ(g.grid.RowCount(), visible + 1);
    EXPECT_EQ(g.grid.Row(), 1);

    g.table->setRecNo(3);
    EXPECT_EQ(g.grid.Row(), 3);
    EXPECT_EQ(link.FirstRecNo(), 1);

    g.table->setRecNo(100);
    EXPECT_EQ(g.grid.Row(), visible); // the current record is the last shown row
    EXPECT_EQ(link.RecNoOfRow(link.ActiveRecord()), 100);

    // Record 99 is already in the window, so only the current row goes up by one and the first
    // shown record stays. With 10 visible rows that would be record 91.
    g.table->prior();
    EXPECT_EQ(g.grid.Row(), visible - 1);
    EXPECT_EQ(link.FirstRecNo(), 100 - visible + 1);

    g.table->last();
    EXPECT_EQ(link.FirstRecNo(), 200 - visible + 1);
    EXPECT_EQ(g.grid.Row(), visible);
    g.table->first();
    EXPECT_EQ(link.FirstRecNo(), 1);
    EXPECT_EQ(g.grid.Row(), 1);
}

TEST(DBGridDataLink, WindowStaysFilledWhenRecordsGo)
{
    BoundGrid g(50);
    TGridDataLink &link = g.grid.DataLink();
    g.table->last();
    const int visible = link.BufferCount();
    // Deleting at the end leaves 45 records. The window has to move up to stay full, so with 10
    // rows it would start at record 36 instead of showing five empty rows.
    for (int i = 0; i < 5; ++i)
        g.table->deleteRecord();
    EXPECT_EQ(link.FirstRecNo(), 45 - visible + 1);
    EXPECT_EQ(link.RecordCount(), visible);
    EXPECT_EQ(g.table->recNo(), 45);
    EXPECT_EQ(link.RecNoOfRow(link.ActiveRecord()), 45);
}

TEST(DBGridDataLink, ClickAndKeysMoveTheDataSet)
{
    BoundGrid g(40);
    // Column 2, row 3. The title is row 0 and the window starts at record 1, so row 3 shows record
    // 3. The point lies three pixels inside the cell to stay off its edges.
    const platform::Rect third = g.grid.CellRect(2, 3);
    QPoint at(third.Left + 3, third.Top + 3);
    QMouseEvent press(QEvent::MouseButtonPress,
                      at,
                      g.grid.viewport()->mapToGlobal(at),
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    // Mouse events go to the viewport, whose coordinates CellRect uses, while key events go to the
    // grid itself.
    QApplication::sendEvent(g.grid.viewport(), &press);
    EXPECT_EQ(g.table->recNo(), 3);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&g.grid, &down);
    EXPECT_EQ(g.table->recNo(), 4);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&g.grid, &end);
    EXPECT_EQ(g.table->recNo(), 40);
}

TEST(DBGridDataLink, DisabledControlsStopRepaints)
{
    BoundGrid g(30);
    const QImage before = g.grid.viewport()->grab().toImage();
    g.table->disableControls();
    // A move, an edit and another move all happen while controls are disabled. The picture must
    // stay equal to the last pixel until enableControls, which then brings the grid to record 10
    // in one go.
    g.table->setRecNo(2);
    g.table->edit();
    g.table->fieldByName("ADRESSFIRMA").setAsString("Neuer Name");
    g.table->post();
    g.table->setRecNo(10);
    const QImage during = g.grid.viewport()->grab().toImage();
    EXPECT_EQ(during, before);
    EXPECT_EQ(g.table->recNo(), 10); // painting did not move the data set
    g.table->enableControls();
    const QImage after = g.grid.viewport()->grab().toImage();
    EXPECT_NE(after, before);
    EXPECT_EQ(g.grid.Row(), 10);
}

TEST(DBGridDataLink, OnlyShownRecordsAreDrawnInABigTable)
{
    BoundGrid g(100000);
    int cells = 0;
    // Starts above any record number in the table, so the first drawn cell replaces it.
    int lowestRecNo = 1 << 30;
    // Runs once per drawn data cell, with the data set standing on the record of that row. Four
    // columns make visible * 4 calls, however large the table is.
    g.grid.OnDrawColumn = [&](platform::DataSet &ds, platform::Canvas &, TColumn &) {
        ++cells;
        lowestRecNo = std::min(lowestRecNo, ds.recNo());
    };
    g.table->last();
    const int visible = g.grid.DataLink().BufferCount();
    g.grid.renderToImage();
    EXPECT_EQ(cells, visible * 4);
    EXPECT_EQ(lowestRecNo, 100000 - visible + 1);
    EXPECT_EQ(g.table->recNo(), 100000); // drawing put the cursor back
    EXPECT_EQ(g.grid.RowCount(), visible + 1);
}

TEST(DBGridDataLink, WithoutADataSetThereIsNoDataAndInputIsIgnored)
{
    TDataSource empty;
    TI_DBGrid grid;
    grid.resize(300, 200);
    gridtest::addResultColumns(grid);
    EXPECT_FALSE(grid.HasData());
    // A source without a data set must count as no data, just like having no source at all.
    grid.setDataSource(&empty);
    EXPECT_FALSE(grid.HasData());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&grid, &down);
    // The row stays on the first one below the titles.
    EXPECT_EQ(grid.Row(), 1);
}

TEST(DBGridDataLink, GridOutlivesItsTable)
{
    BoundGrid g(20);
    g.table.reset(); // the form frees its result table before the grid
    // The source and the grid's link both drop their pointers when the table is destroyed, so the
    // same source can take another table afterwards.
    EXPECT_EQ(g.source.DataSet(), nullptr);
    EXPECT_EQ(g.grid.DataLink().DataSet(), nullptr);
    QPixmap picture(g.grid.size());
    g.grid.render(&picture); // paints "no data" instead of reading a freed table
    auto other = gridtest::makeResultTable(5);
    g.source.setDataSet(other.get());
    EXPECT_EQ(g.grid.DataLink().RecordCount(), 5);
    // The second table is declared after g and is destroyed before it, so the source lets go of it
    // first.
    g.source.setDataSet(nullptr);
}
