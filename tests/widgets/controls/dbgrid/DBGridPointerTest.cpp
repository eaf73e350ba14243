/*
 * Sends mouse and wheel events to a data-bound grid and checks what becomes of the current record,
 * the current column, the row heights and the callbacks. Scrolling with a held button runs on
 * timers, so those tests press inside a cell, move the pointer outside and let the event loop run
 * in pumpUntil() until the expected step arrives. pumpFor() covers the opposite, that nothing
 * moves for a while. In these grids row 0 holds the titles and column 0 the indicator, so records
 * start at cell (1, 1).
 */
#include "NavGrid.h"
#include "controls/dbgrid/GridDataLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace widgets;
using gridtest::NavGrid;

namespace {

// Clears the editing bit alone and keeps the other edit options.
constexpr TDBGridOptions kBrowseOptions = gridtest::kEditOptions & ~dgEditing;

// Lets timers run until the condition holds or the time is up.
template<typename F>
bool pumpUntil(F condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // Each call is capped at 20 ms, so the condition and the clock are looked at again soon even
    // while events keep coming.
    while (!condition() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Asked once more, so a condition met during the last round still counts.
    return condition();
}

// Has no early exit: callers note a value, wait the full time and compare, so that a timer still
// running has the chance to show itself.
void pumpFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

// The record shown in the top data row.
int topRecord(NavGrid &g)
{
    // recNo() counts from 1, ActiveRecord() from 0 within the shown rows. Record 8 in the eighth
    // row, index 7, gives 1.
    return g.table->recNo() - g.grid.DataLink().ActiveRecord();
}

} // namespace

TEST(DBGridPointer, MouseHeldBelowOrAboveTheRowsScrollsTheRecords)
{
    NavGrid g(80, kBrowseOptions);
    const int shown = g.visible();
    ASSERT_GT(shown, 3);
    // With fewer than 40 rows shown, at least 41 of the 80 records are out of view, enough for the
    // steps awaited below.
    ASSERT_LT(shown, 40);
    const int x = g.cellCentre(2, 1).x();
    const int below = g.grid.viewport()->height() + 20;

    g.mouse(QEvent::MouseButtonPress, g.cellCentre(2, 2));
    ASSERT_EQ(g.table->recNo(), 2);
    g.mouse(QEvent::MouseMove, QPoint(x, below));
    // Each step moves to the record below the shown ones: the rows scroll, the current record
    // stays in the last row.
    ASSERT_TRUE(pumpUntil([&] { return g.table->recNo() >= shown + 3; }));
    EXPECT_EQ(g.grid.DataLink().ActiveRecord(), g.grid.DataLink().RecordCount() - 1);
    EXPECT_EQ(g.grid.Row(), g.grid.DataLink().ActiveRecord() + 1);
    EXPECT_GT(topRecord(g), 1);

    // Back inside the rows nothing scrolls.
    g.mouse(QEvent::MouseMove, g.cellCentre(2, 3));
    int settled = g.table->recNo();
    pumpFor(200);
    EXPECT_EQ(g.table->recNo(), settled);

    // Above the rows (over the titles and beyond the window) it scrolls back up.
    const int top = topRecord(g);
    g.mouse(QEvent::MouseMove, QPoint(x, -15));
    // Two records above the old top can be reached only if the rows scroll, not by moving within
    // the shown ones.
    ASSERT_TRUE(pumpUntil([&] { return g.table->recNo() <= top - 2; }));
    EXPECT_EQ(g.grid.DataLink().ActiveRecord(), 0);
    EXPECT_EQ(g.table->recNo(), topRecord(g));

    // Releasing the button ends it, wherever the pointer is.
    g.mouse(QEvent::MouseButtonRelease, QPoint(x, -15));
    settled = g.table->recNo();
    pumpFor(200);
    EXPECT_EQ(g.table->recNo(), settled);
}

TEST(DBGridPointer, ScrollingStopsAtTheEndsOfTheData)
{
    NavGrid g(12, kBrowseOptions);
    // Starting on the last record, the pointer below the rows must have no effect; the climb that
    // follows has to stop at record 1 in the same way.
    g.table->setRecNo(12);
    const int x = g.cellCentre(2, 1).x();
    g.mouse(QEvent::MouseButtonPress, g.cellCentre(2, g.grid.Row()));
    g.mouse(QEvent::MouseMove, QPoint(x, g.grid.viewport()->height() + 20));
    pumpFor(200);
    EXPECT_EQ(g.table->recNo(), 12);
    g.mouse(QEvent::MouseMove, QPoint(x, -15));
    ASSERT_TRUE(pumpUntil([&] { return g.table->recNo() == 1; }));
    pumpFor(150);
    EXPECT_EQ(g.table->recNo(), 1);
    g.mouse(QEvent::MouseButtonRelease, QPoint(x, -15));
}

TEST(DBGridPointer, HeldBesideTheColumnsTheCurrentColumnMoves)
{
    NavGrid g(30, kBrowseOptions);
    g.table->setRecNo(3);
    const QPoint start = g.cellCentre(2, g.grid.Row());
    g.mouse(QEvent::MouseButtonPress, start);
    ASSERT_EQ(g.grid.Col(), 2);
    // Right of the last column, then over the indicator: one column per step, the record stays.
    g.mouse(QEvent::MouseMove, QPoint(g.grid.viewport()->width() - 3, start.y()));
    // The data columns run from 1 to 4. The waits therefore end at 4 on the right and at 1 on the
    // left, next to the indicator in column 0.
    ASSERT_TRUE(pumpUntil([&] { return g.grid.Col() == 4; }));
    g.mouse(QEvent::MouseMove, QPoint(3, start.y()));
    ASSERT_TRUE(pumpUntil([&] { return g.grid.Col() == 1; }));
    EXPECT_EQ(g.table->recNo(), 3);
    g.mouse(QEvent::MouseButtonRelease, QPoint(3, start.y()));
}

TEST(DBGridPointer, LosingTheFocusEndsTheScrolling)
{
    NavGrid g(60, kBrowseOptions);
    // Declared after g so that it is destroyed before the grid, its parent; the other way round
    // the grid would delete a local object. It must be visible to take the focus.
    QLineEdit other(&g.grid);
    other.setGeometry(0, 0, 1, 1);
    other.show();
    g.mouse(QEvent::MouseButtonPress, g.cellCentre(2, 2));
    g.mouse(QEvent::MouseMove, QPoint(g.cellCentre(2, 1).x(), g.grid.viewport()->height() + 20));
    ASSERT_TRUE(pumpUntil([&] { return g.table->recNo() > g.visible(); }));
    other.setFocus();
    // No button release is sent, so the focus change alone has to stop the scrolling.
    QApplication::processEvents();
    const int settled = g.table->recNo();
    pumpFor(200);
    EXPECT_EQ(g.table->recNo(), settled);
}

TEST(DBGridPointer, SizingARecordRowSizesThemAll)
{
    for (const bool rowSizing : {true, false}) {
        SCOPED_TRACE(rowSizing ? "with row sizing" : "without");
        NavGrid g(40, kBrowseOptions | (rowSizing ? dgRowSizing : 0u));
        const int title = g.grid.RowHeights(0);
        const int before = g.grid.DefaultRowHeight();
        const int buffered = g.visible();
        // The lower edge of the second record row, in the indicator column.
        const platform::Rect cell = g.grid.CellRect(0, 2);
        // Bottom is the grid line under the row, where a drag sizes it; x lies five pixels into
        // the indicator column.
        const QPoint edge(cell.Left + 5, cell.Bottom);
        g.mouse(QEvent::MouseButtonPress, edge);
        g.mouse(QEvent::MouseMove, edge + QPoint(0, 12));
        g.mouse(QEvent::MouseButtonRelease, edge + QPoint(0, 12));
        if (rowSizing) {
            // Dragging one row by 12 pixels changes the default height, so the other record rows
            // follow while the title row keeps its own. Fewer rows then fit, and RowCount has to
            // equal the visible records plus the title.
            EXPECT_EQ(g.grid.DefaultRowHeight(), before + 12);
            for (int r = 1; r < g.grid.RowCount(); ++r)
                EXPECT_EQ(g.grid.RowHeights(r), before + 12) << "row " << r;
            EXPECT_EQ(g.grid.RowHeights(0), title);
            EXPECT_LT(g.visible(), buffered);
            EXPECT_EQ(g.grid.RowCount(), g.visible() + 1);
            // Laying out again keeps the height the user gave.
            g.grid.LayoutChanged();
            EXPECT_EQ(g.grid.DefaultRowHeight(), before + 12);
        } else {
            EXPECT_EQ(g.grid.DefaultRowHeight(), before);
            EXPECT_EQ(g.grid.RowHeights(2), before);
            EXPECT_EQ(g.visible(), buffered);
        }
    }
}

TEST(DBGridPointer, WheelEventsMayTakeTheTurn)
{
    struct Case
    {
        const char *name;
        int delta;
        bool handleDown;
        bool handleUp;
        int expectedRec;
        const char *fired;
    };
    // From record 5, one notch of 120 moves one record unless the matching handler sets handled.
    // In the last case only the handler for the other direction would claim the event, and that
    // must not hold back the move.
    const Case cases[] = {
        {"down, not handled", -120, false, false, 6, "down"},
        {"down, handled", -120, true, false, 5, "down"},
        {"up, not handled", 120, false, false, 4, "up"},
        {"up, handled", 120, false, true, 5, "up"},
        {"up, only the down event handles", 120, true, false, 4, "up"},
    };
    for (const Case &c : cases) {
        NavGrid g(20);
        g.table->setRecNo(5);
        std::string fired;
        QPoint where;
        g.grid.OnMouseWheelDown = [&](Qt::KeyboardModifiers, QPoint pos, bool &handled) {
            // Appending rather than assigning exposes a second call, which would read "downdown".
            fired += "down";
            where = pos;
            handled = c.handleDown;
        };
        g.grid.OnMouseWheelUp = [&](Qt::KeyboardModifiers, QPoint pos, bool &handled) {
            fired += "up";
            where = pos;
            handled = c.handleUp;
        };
        g.wheel(c.delta);
        EXPECT_EQ(g.table->recNo(), c.expectedRec) << c.name;
        EXPECT_EQ(fired, c.fired) << c.name;
        EXPECT_EQ(where, g.grid.viewport()->mapToGlobal(g.cellCentre(2, 2))) << c.name;
    }
}

TEST(DBGridPointer, ColumnCommentFollowsTheTitles)
{
    NavGrid g(10, kBrowseOptions);
    struct Note
    {
        int mode;
        std::string field;
    };
    std::vector<Note> notes;
    g.grid.OnColumnComment = [&](TI_CustomDBGrid &grid, int mode, TColumn *column) {
        EXPECT_EQ(&grid, &g.grid);
        // The column is null when a title is left; the dash stands for that.
        notes.push_back({mode, column ? column->FieldName() : std::string("-")});
    };
    auto last = [&] { return notes.empty() ? Note{0, "none"} : notes.back(); };

    struct Step
    {
        const char *name;
        QPoint pt;
        int mode;
        const char *field;
        int commentColumn;
    };
    // Each step is judged by the latest note, so the order matters. CommentColumn() is one less
    // than the grid column because of the indicator: grid column 4 gives 3. Away from the column
    // titles it is -1.
    const Step steps[] = {
        {"over the second title",
         g.cellCentre(2, 0),
         TI_CustomDBGrid::ccTitleEnter,
         "ADRESSFIRMA",
         1},
        {"over the fourth title",
         g.cellCentre(4, 0),
         TI_CustomDBGrid::ccTitleEnter,
         "ADRESSORT",
         3},
        {"over a record", g.cellCentre(2, 3), TI_CustomDBGrid::ccTitleLeave, "-", -1},
        {"over the indicator title", g.cellCentre(0, 0), TI_CustomDBGrid::ccTitleLeave, "-", -1},
        {"over the first title", g.cellCentre(1, 0), TI_CustomDBGrid::ccTitleEnter, "ID_ORDER", 0},
    };
    for (const Step &s : steps) {
        g.mouse(QEvent::MouseMove, s.pt);
        EXPECT_EQ(last().mode, s.mode) << s.name;
        EXPECT_EQ(last().field, s.field) << s.name;
        EXPECT_EQ(g.grid.CommentColumn(), s.commentColumn) << s.name;
    }

    // Leaving the grid with the mouse, and the focus leaving it, both end the comment.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(g.grid.viewport(), &leave);
    EXPECT_EQ(last().mode, TI_CustomDBGrid::ccTitleLeave);
    EXPECT_EQ(g.grid.CommentColumn(), -1);

    // A title has to be entered again first, or the focus change would have no comment to end.
    g.mouse(QEvent::MouseMove, g.cellCentre(3, 0));
    ASSERT_EQ(last().mode, TI_CustomDBGrid::ccTitleEnter);
    QLineEdit other(&g.grid);
    other.show();
    other.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(last().mode, TI_CustomDBGrid::ccTitleLeave);
    EXPECT_EQ(last().field, "-");
    EXPECT_EQ(g.grid.CommentColumn(), -1);
}

TEST(DBGridPointer, NoCommentsWithoutData)
{
    TI_DBGrid grid;
    grid.resize(400, 200);
    gridtest::addResultColumns(grid);
    grid.show();
    int calls = 0;
    grid.OnColumnComment = [&](TI_CustomDBGrid &, int, TColumn *) { ++calls; };
    testsupport::mouseEvent(grid.viewport(), QEvent::MouseMove, QPoint(40, 5));
    testsupport::mouseEvent(grid.viewport(), QEvent::MouseMove, QPoint(40, 50));
    EXPECT_EQ(calls, 0);
}
