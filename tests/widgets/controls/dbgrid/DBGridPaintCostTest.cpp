// What a paint and a move cost the grid: repositionings of the data set per paint at the
// start and the end of a long table, and the area repainted after a move and a scroll.
#include "NavGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// Collects the areas the viewport is asked to paint.
class PaintRecorder final : public QObject
{
public:
    QRegion region;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            region += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        return false;
    }
};

// Processes events until the recorder has seen a paint (or 5 s have passed).
void waitForPaint(PaintRecorder &recorder)
{
    QElapsedTimer timer;
    timer.start();
    while (recorder.paints == 0 && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

} // namespace

TEST(DBGridPaintCost, OnePositioningPerVisibleRowAtTheStartAndTheEnd)
{
    gridtest::CountingTable table;
    gridtest::loadResultRows(table, 100000);
    TDataSource source(&table);
    TI_DBGrid grid;
    grid.resize(500, 300);
    grid.setOptions(gridtest::kEditOptions | dgMarker); // indicator and marker cells too
    gridtest::addResultColumns(grid);
    grid.setDataSource(&source);
    grid.show();
    QApplication::processEvents();
    for (const int recNo : {1, 99990, 50000}) {
        table.setRecNo(recNo);
        QApplication::processEvents();
        const int visible = grid.DataLink().RecordCount();
        ASSERT_GT(visible, 5);
        table.moves = 0;
        grid.renderToImage();
        EXPECT_LE(table.moves, visible) << recNo;
        EXPECT_GE(table.moves, visible - 1) << recNo;
        EXPECT_EQ(table.recNo(), recNo);
    }
}

TEST(DBGridPaintCost, AMoveRepaintsItsRowsAndAScrollTheNewRow)
{
    gridtest::NavGrid g(60, gridtest::kEditOptions & ~dgEditing);
    const int visible = g.visible();
    ASSERT_GT(visible, 6);
    PaintRecorder recorder;
    g.grid.viewport()->installEventFilter(&recorder);
    const int width = g.grid.viewport()->width();
    auto rowBand = [&](int row) {
        const platform::Rect r = g.grid.CellRect(1, row);
        return QRect(0, r.Top, width, r.Height());
    };
    auto nextPaint = [&] {
        recorder.region = QRegion();
        QElapsedTimer timer;
        timer.start();
        while (recorder.region.isEmpty() && timer.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return recorder.region;
    };
    auto paintAfter = [&](int key) {
        nextPaint(); // the whole grid, after the jump to the starting record
        g.key(key);
        return nextPaint();
    };

    // Down inside the view: the row left and the row entered.
    g.table->setRecNo(3);
    QRegion painted = paintAfter(Qt::Key_Down);
    ASSERT_EQ(g.table->recNo(), 4);
    EXPECT_TRUE(painted.intersects(rowBand(3)));
    EXPECT_TRUE(painted.intersects(rowBand(4)));
    for (int row : {1, 2, 6, visible})
        EXPECT_FALSE(painted.intersects(rowBand(row).adjusted(0, 2, 0, -2))) << row;

    // Down at the last shown row scrolls one row: the rows that stay are moved, not painted.
    g.table->setRecNo(visible);
    painted = paintAfter(Qt::Key_Down);
    ASSERT_EQ(g.table->recNo(), visible + 1);
    ASSERT_EQ(g.grid.DataLink().FirstRecNo(), 2);
    EXPECT_TRUE(painted.intersects(rowBand(visible)));
    int paintedRows = 0;
    for (int row = 1; row <= visible; ++row)
        if (painted.intersects(rowBand(row).adjusted(12, 2, 0, -2)))
            ++paintedRows;
    // The new row, and the row that was current (now one up) losing its highlight.
    EXPECT_LE(paintedRows, 2);
    EXPECT_LT(painted.boundingRect().height(), 3 * rowBand(1).height() + 4);
}

// The scroll bar follows every record, but a thumb that stays on its pixel is not painted
// again: at 100,000 records a Down key moved it by a 100,000th of its track and the bar's
// paint cost half as much as the grid's. A move that shifts the thumb still paints it.
TEST(DBGridPaintCost, TheScrollBarIsPaintedWhenItsThumbMoves)
{
    const struct
    {
        int records;
        int start;
        int key;
        Qt::KeyboardModifiers modifiers;
        int recNo; // after the key
        bool barPainted;
    } cases[] = {
        {100000, 50000, Qt::Key_Down, Qt::NoModifier, 50001, false},
        {100000, 50001, Qt::Key_Up, Qt::NoModifier, 50000, false},
        {100000, 50000, Qt::Key_Home, Qt::ControlModifier, 1, true},
        {60, 3, Qt::Key_Down, Qt::NoModifier, 4, true},
    };
    for (const auto &c : cases) {
        gridtest::NavGrid g(c.records, gridtest::kEditOptions & ~dgEditing);
        g.table->setRecNo(c.start);
        PaintRecorder view;
        PaintRecorder bar;
        g.grid.viewport()->installEventFilter(&view);
        QScrollBar *scrollBar = g.grid.verticalScrollBar();
        scrollBar->installEventFilter(&bar);
        waitForPaint(view); // the jump to the start
        ASSERT_TRUE(scrollBar->isVisible()) << c.records;
        view.paints = 0;
        bar.paints = 0;
        g.key(c.key, c.modifiers);
        // The bar's paint, when there is one, comes with the grid's in the same pass.
        waitForPaint(view);
        ASSERT_GT(view.paints, 0) << c.records << " at " << c.start;
        EXPECT_EQ(g.table->recNo(), c.recNo) << c.records << " at " << c.start;
        EXPECT_EQ(scrollBar->value(), c.recNo) << c.records << " at " << c.start;
        EXPECT_EQ(bar.paints > 0, c.barPainted) << c.records << " at " << c.start;
    }
}
