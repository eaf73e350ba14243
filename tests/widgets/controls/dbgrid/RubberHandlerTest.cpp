/*
 * Draws bands and clicks over a shown grid of 40 records and reads back which record numbers the
 * handler has marked. The fixture turns row numbers into viewport points and sends Qt mouse and
 * key events directly, so a check runs after the grid has dealt with them. Rows in the helpers
 * count from 1 at the top of the view; while the grid has not scrolled they equal the record
 * numbers, which is why the tests can compare the two. The last tests compare pixels of captured
 * images.
 */
#include "controls/dbgrid/RubberHandler.h"
#include "GridFixture.h"
#include "controls/dbgrid/GridDataLink.h"
#include "platform/paint/CanvasColors.h"
#include "support/CaseNames.h"
#include "support/RecordingUi.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace widgets;

namespace {

constexpr TDBGridOptions kListOptions
    = dgTitles | dgIndicator | dgColLines | dgRowLines | dgConfirmDelete;

// A grid over an in-memory table of 40 records (about a dozen visible) with a handler on it.
struct RubberGrid
{
    std::unique_ptr<platform::MemTable> table;
    TDataSource source;
    TI_DBGrid grid;
    testsupport::RecordingUi ui;
    TRubberHandler *handler;

    explicit RubberGrid(bool firstColumnsOnly = false)
        : table(gridtest::makeResultTable(40))
    {
        core::registerUiServices(&ui);
        source.setDataSet(table.get());
        grid.resize(420, 260);
        grid.setOptions(kListOptions);
        gridtest::addResultColumns(grid);
        grid.setDataSource(&source);
        handler = new TRubberHandler(&grid, grid, firstColumnsOnly);
        testsupport::showActive(&grid);
        grid.setFocus();
    }
    // Runs before the members go. ui is declared after grid and so is destroyed before it; the
    // services must have let go of ui by then.
    ~RubberGrid() { core::registerUiServices(nullptr); }

    // Title rows come first in the grid's numbering: with an offset of 1, data row 3 is grid row 3
    // + 1 - 1 = 3.
    QPoint cellCentre(int col, int dataRow) const
    {
        const platform::Rect r = grid.CellRect(col, dataRow + grid.TitleOffset() - 1);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void send(QEvent::Type type,
              QPoint pt,
              Qt::MouseButton button,
              Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods)
    {
        QMouseEvent e(type, pt, grid.viewport()->mapToGlobal(pt), button, buttons, mods);
        QApplication::sendEvent(grid.viewport(), &e);
    }
    // Draws a band with the left button from the centre of shown row `from` to that of `to`
    // (1 = first shown row) in grid column `col`.
    void band(int from, int to, Qt::KeyboardModifiers mods = Qt::NoModifier, int col = 1)
    {
        const QPoint a = cellCentre(col, from);
        const QPoint b = cellCentre(col, to);
        send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, mods);
        // A point on the way, so the band grows in two steps. When from equals to, all the points
        // are the same and no distance is covered.
        send(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton, mods);
        send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, mods);
        send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, mods);
    }
    void ctrlClick(int row)
    {
        const QPoint pt = cellCentre(2, row);
        send(QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
        send(QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(&grid, &e);
    }
    std::vector<int> marked() const
    {
        std::vector<int> out;
        for (int i = 0; i < handler->Marked().Count(); ++i)
            out.push_back(handler->Marked().Get(i));
        return out;
    }
    std::vector<int> markedSorted() const
    {
        std::vector<int> out = marked();
        std::sort(out.begin(), out.end());
        return out;
    }
    QColor pixelOfRow(const QImage &image, int row, int col = 2) const
    {
        const platform::Rect r = grid.CellRect(col, row + grid.TitleOffset() - 1);
        // Near the bottom right corner of the cell, to hit the background and not the text.
        return image.pixelColor(r.Right - 3, r.Bottom - 2);
    }
};

struct BandCase
{
    const char *name;
    int from;
    int to;
    std::vector<int> marked;
};

class RubberBand : public ::testing::TestWithParam<BandCase>
{
};

// A band inside one row leaves the list empty. From two rows on, both end rows are included and
// the direction does not matter: 6 to 4 gives 4, 5, 6.
TEST_P(RubberBand, MarksTheRowsItMeets)
{
    RubberGrid g;
    g.band(GetParam().from, GetParam().to);
    EXPECT_EQ(g.markedSorted(), GetParam().marked);
    EXPECT_EQ(g.handler->HasSelection(), GetParam().marked.size() > 1);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         RubberBand,
                         ::testing::Values(BandCase{"one row marks nothing", 2, 2, {}},
                                           BandCase{"three rows downwards", 2, 4, {2, 3, 4}},
                                           BandCase{"three rows upwards", 6, 4, {4, 5, 6}},
                                           BandCase{"two rows", 1, 2, {1, 2}}),
                         testsupport::namedBy(&BandCase::name));

// Shift joins the second band to the first without filling the gap, so rows 3 and 4 stay unmarked;
// the band without Shift drops all four earlier marks.
TEST(RubberHandler, ShiftBandAddsToTheEarlierBandAPlainOneReplacesIt)
{
    RubberGrid g;
    g.band(1, 2);
    g.band(5, 6, Qt::ShiftModifier);
    EXPECT_EQ(g.markedSorted(), (std::vector<int>{1, 2, 5, 6}));
    g.band(8, 9);
    EXPECT_EQ(g.markedSorted(), (std::vector<int>{8, 9}));
}

// The unsorted list is compared here: a row marked again goes to the end, so 3 comes after 7.
TEST(RubberHandler, CtrlClickTogglesOneRowAndLeavesTheOthers)
{
    RubberGrid g;
    g.band(2, 4);
    g.ctrlClick(3);
    EXPECT_EQ(g.marked(), (std::vector<int>{2, 4}));
    g.ctrlClick(7);
    EXPECT_EQ(g.marked(), (std::vector<int>{2, 4, 7}));
    g.ctrlClick(3);
    EXPECT_EQ(g.marked(), (std::vector<int>{2, 4, 7, 3}));
    EXPECT_TRUE(g.handler->HasSelection());
}

// With firstColumnsOnly set, the column of the press decides: in column 2 it starts no band and
// allows no drag, in column 1 the same rows 1 to 4 are marked. The last argument of CanStartDrag
// counts too, since 1 is refused at a point where 0 is accepted.
TEST(RubberHandler, FirstColumnsOnlyStartsNoBandFromColumnTwo)
{
    RubberGrid g(true);
    g.band(1, 4, Qt::NoModifier, 2);
    EXPECT_TRUE(g.marked().empty());
    EXPECT_FALSE(g.handler->LastDownStartedBand());
    EXPECT_FALSE(g.handler->CanStartDrag(g.cellCentre(2, 1).x(), g.cellCentre(2, 1).y(), 0));
    EXPECT_TRUE(g.handler->CanStartDrag(g.cellCentre(1, 1).x(), g.cellCentre(1, 1).y(), 0));
    EXPECT_FALSE(g.handler->CanStartDrag(g.cellCentre(1, 1).x(), g.cellCentre(1, 1).y(), 1));
    g.band(1, 4, Qt::NoModifier, 1);
    EXPECT_EQ(g.markedSorted(), (std::vector<int>{1, 2, 3, 4}));
}

TEST(RubberHandler, CtrlAMarksEveryRecordAndKeepsTheView)
{
    RubberGrid g;
    // Some records must lie outside the view, or the test would not show that Ctrl+A reaches them
    // too.
    ASSERT_LT(g.grid.VisibleRowCount(), 40);
    g.table->setRecNo(20);
    const int row = g.grid.Row();
    g.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(g.handler->Marked().Count(), 40);
    EXPECT_EQ(g.table->recNo(), 20);
    EXPECT_EQ(g.grid.Row(), row);
    // A plain key leaves only the current record.
    g.key(Qt::Key_Down);
    // Down moves from 20 to 21 and drops the other marks; Shift+Down then adds 22 to the 21
    // already there.
    EXPECT_EQ(g.marked(), std::vector<int>{21});
    g.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(g.marked(), (std::vector<int>{21, 22}));
}

TEST(RubberHandler, WalkRecordsVisitsOneRecordAndKeepsTheView)
{
    RubberGrid g;
    g.table->setRecNo(9);
    const int row = g.grid.Row();
    std::string seen;
    // Record 33 has ID_ORDER 1033, so the value shows which record the dataset stood on during the
    // callback. Afterwards both the current record and its row on the screen must be as before.
    g.handler->WalkRecords(
        33,
        [&](platform::DataSet &ds, void *) { seen = ds.fieldByName("ID_ORDER").asString(); },
        nullptr);
    EXPECT_EQ(seen, "1033");
    EXPECT_EQ(g.table->recNo(), 9);
    EXPECT_EQ(g.grid.Row(), row);
}

TEST(RubberHandler, ABandBelowTheLastRowMovesTheCursorThere)
{
    RubberGrid g;
    const int shown = g.grid.DataLink().RecordCount();
    ASSERT_GT(shown, 3);
    // Row 0 holds the titles, so the last of the shown records is at grid row shown, while
    // RecNoOfRow below counts from 0 and needs shown - 1.
    const platform::Rect last = g.grid.CellRect(1, shown);
    const QPoint a((last.Left + last.Right) / 2, (last.Top + last.Bottom) / 2);
    const QPoint b(a.x(), g.grid.viewport()->height() - 1);
    ASSERT_GT(b.y(), last.Bottom);
    // The band meets just one row, with empty space below it, so nothing is marked and the cursor
    // goes to that row.
    g.send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    g.send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    g.send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(g.marked().empty());
    EXPECT_EQ(g.table->recNo(), g.grid.DataLink().RecNoOfRow(shown - 1));
}

TEST(RubberHandler, MarkedAndCurrentRowsShowTheirColoursWithAndWithoutFocus)
{
    RubberGrid g;
    g.band(2, 3);
    g.table->setRecNo(6);
    const int col = g.grid.Col(); // the current cell is the highlighted one
    const QImage focusedImage = g.grid.renderToImage();
    EXPECT_EQ(g.pixelOfRow(focusedImage, 2), platform::toQColor(TRubberHandler::kMarkFocused));
    EXPECT_EQ(g.pixelOfRow(focusedImage, 3), platform::toQColor(TRubberHandler::kMarkFocused));
    // The current row looks like any unmarked row, not highlighted.
    EXPECT_EQ(g.pixelOfRow(focusedImage, 6, col), g.pixelOfRow(focusedImage, 8, col));

    g.grid.clearFocus();
    QApplication::processEvents();
    ASSERT_FALSE(g.grid.hasFocus());
    const QImage unfocusedImage = g.grid.renderToImage();
    EXPECT_EQ(g.pixelOfRow(unfocusedImage, 2), platform::toQColor(TRubberHandler::kMarkUnfocused));
    EXPECT_EQ(g.pixelOfRow(unfocusedImage, 6, col), g.pixelOfRow(unfocusedImage, 8, col));

    // Without marks the current row is highlighted again.
    g.grid.setFocus();
    g.handler->ClearSelection(true);
    const QImage plain = g.grid.renderToImage();
    EXPECT_NE(g.pixelOfRow(plain, 6, col), g.pixelOfRow(plain, 8, col));
}

TEST(RubberHandler, TheBandIsDrawnWhileTheButtonIsHeldAndGoneAfterwards)
{
    RubberGrid g;
    const QPoint a = g.cellCentre(1, 2);
    const QPoint b = g.cellCentre(2, 5);
    const QImage before = g.grid.viewport()->grab().toImage();
    g.send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    g.send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    const QImage during = g.grid.viewport()->grab().toImage();
    // The grabbed image is in device pixels and the points are logical ones: at a ratio of 2, x =
    // 50 is image column 100.
    const double ratio = during.devicePixelRatio();
    // The band's left edge runs down through the x of the press, since b lies in a column further
    // right; halfway between the two rows is a point on it.
    const QPoint edge(static_cast<int>(a.x() * ratio),
                      static_cast<int>((a.y() + b.y()) / 2 * ratio));
    EXPECT_NE(during.pixelColor(edge), before.pixelColor(edge));
    g.send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(g.handler->BandActive());
}

} // namespace
