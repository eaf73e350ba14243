/*
 * Checks how the grid marks records, and what it does with saved view positions, a rubber handler
 * and drag pictures. Each test builds a MarkGrid, which ties an in-memory table through a data
 * source to a shown grid, then drives it with synthetic mouse and key events or direct calls.
 * Results are read back from the table, from the grid's list of marks or from pixels of a rendered
 * image. Orders are numbered from 1001, so while the first record is on top, shown row n holds
 * order 1000 + n.
 */
#include "GridFixture.h"
#include "controls/dbgrid/AbstractRubberHandler.h"
#include "controls/dbgrid/BookmarkList.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/grid/DragImageList.h"
#include "support/RecordingUi.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace widgets;

namespace {

// Members are destroyed from the bottom up, so the grid goes before the source and the table it
// shows. ui goes first of all, which is why the destructor body takes it out of the registration
// beforehand.
struct MarkGrid
{
    std::unique_ptr<platform::MemTable> table;
    TDataSource source;
    TI_DBGrid grid;
    testsupport::RecordingUi ui;

    MarkGrid(int rows, TDBGridOptions options)
        : table(gridtest::makeResultTable(rows))
    {
        // From here on the grid's questions land in ui, where a test sets the answer and reads the
        // messages.
        core::registerUiServices(&ui);
        source.setDataSet(table.get());
        grid.resize(500, 300);
        grid.setOptions(options);
        gridtest::addResultColumns(grid);
        grid.setDataSource(&source);
        testsupport::showActive(&grid);
        grid.setFocus();
    }
    ~MarkGrid() { core::registerUiServices(nullptr); }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Sent straight to the grid, so the key does not depend on the focus and is handled before
        // the call returns.
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(&grid, &e);
    }
    // Clicks the cell of a shown record row (1 = first shown row).
    void clickRow(int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Aims at the middle of the cell. Row 0 holds the titles and column 0 the indicator.
        const platform::Rect r = grid.CellRect(col, row);
        const QPoint pt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QMouseEvent press(QEvent::MouseButtonPress,
                          pt,
                          grid.viewport()->mapToGlobal(pt),
                          Qt::LeftButton,
                          Qt::LeftButton,
                          mods);
        QApplication::sendEvent(grid.viewport(), &press);
        // The left button caused the release but is no longer held, hence NoButton for the held
        // buttons.
        QMouseEvent release(QEvent::MouseButtonRelease,
                            pt,
                            grid.viewport()->mapToGlobal(pt),
                            Qt::LeftButton,
                            Qt::NoButton,
                            mods);
        QApplication::sendEvent(grid.viewport(), &release);
    }
    // Returns the marks in the order they were made, not in table order. Reading a record means
    // moving the table to it, so the position is saved first and put back at the end; otherwise
    // the next step of a test would start from the last marked record.
    std::vector<std::string> markedOrders()
    {
        std::vector<std::string> orders;
        const platform::Bookmark back = table->bookmark();
        for (int i = 0; i < grid.MarkedRows().Count(); ++i) {
            table->gotoBookmark(grid.MarkedRows().Items(i));
            orders.push_back(table->fieldByName("ID_ORDER").asString());
        }
        table->gotoBookmark(back);
        return orders;
    }
    // Index i here belongs to the same mark as index i in markedOrders.
    std::vector<std::string> markTexts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < grid.MarkedRows().Count(); ++i)
            texts.push_back(grid.MarkedRows().Texts(i));
        return texts;
    }
};

// With these options Ctrl+click toggles one mark, a plain click leaves just the clicked record
// marked, and a move by key clears the marks.
constexpr TDBGridOptions kMultiSelect = dgTitles | dgIndicator | dgColLines | dgRowLines
                                        | dgMultiSelect | dgConfirmDelete | dgAlwaysShowSelection;
// With dgMarker, cell column 1 is the marker cell. A plain click there toggles the mark of its row
// and leaves the other marks alone.
constexpr TDBGridOptions kMarker
    = dgTitles | dgIndicator | dgColLines | dgRowLines | dgMarker | dgConfirmDelete;

// Records what the grid forwards.
class RecordingRubber final : public TAbstractRubberHandler
{
public:
    // The base constructor does the attaching: right after it the grid returns this object from
    // RubberHandler.
    RecordingRubber(TI_CustomDBGrid &grid)
        : TAbstractRubberHandler(nullptr, grid, 1)
    {}
    std::vector<std::string> calls;
    // Kept apart from calls, because the number of painted cells depends on how much is visible.
    int cells = 0;

    void FocusChanged() override { calls.push_back("focus"); }
    void MouseMove(TI_CustomDBGrid &, Qt::KeyboardModifiers, int, int) override
    {
        calls.push_back("move");
    }
    void MouseUp(TI_CustomDBGrid &, Qt::MouseButton, Qt::KeyboardModifiers) override
    {
        calls.push_back("up");
    }
    void MouseDown(TI_CustomDBGrid &, Qt::MouseButton, Qt::KeyboardModifiers, int, int) override
    {
        calls.push_back("down");
    }
    void KeyDown(TI_CustomDBGrid &, int &, Qt::KeyboardModifiers) override
    {
        calls.push_back("key");
    }
    void PrepareCellColors(TI_CustomDBGrid &,
                           TColumn &,
                           bool,
                           bool,
                           platform::DataSet &ds,
                           platform::Canvas &canvas) override
    {
        ++cells;
        // The colour follows the record the data set stands on, so it reaches the right row only
        // if the grid positions the data set on that row before asking.
        if (ds.recNo() == 2)
            canvas.brush().Color = platform::clLime;
    }
    void WalkRecords(int, const std::function<void(platform::DataSet &, void *)> &, void *) override
    {}
    void SelectAll() override {}
    void ClearSelection(bool) override {}
    bool CanStartDrag(int, int, int) override { return false; }
    bool HasSelection() override { return false; }
};

} // namespace

TEST(DBGridMarks, CtrlClicksMarkInOrderWithPairedTexts)
{
    MarkGrid g(20, kMultiSelect);
    // Reads the current record, so the expected texts also prove that the grid moves to the
    // clicked record before it asks for the text.
    g.grid.OnGetBookMarkString
        = [&](std::string &text) { text = "Beleg " + g.table->fieldByName("ID_ORDER").asString(); };
    g.clickRow(5, 2);
    g.clickRow(2, 2, Qt::ControlModifier);
    g.clickRow(7, 2, Qt::ControlModifier);
    EXPECT_EQ(g.markedOrders(), (std::vector<std::string>{"1005", "1002", "1007"}));
    g.clickRow(2, 2, Qt::ControlModifier); // unmarks the second
    EXPECT_EQ(g.markedOrders(), (std::vector<std::string>{"1005", "1007"}));
    // The text has to go together with its bookmark; if it stayed behind, the second entry would
    // still be "Beleg 1002".
    EXPECT_EQ(g.markTexts(), (std::vector<std::string>{"Beleg 1005", "Beleg 1007"}));
    // A plain click marks only the clicked record.
    g.clickRow(3, 2);
    EXPECT_EQ(g.markedOrders(), std::vector<std::string>{"1003"});
    EXPECT_EQ(g.markTexts(), std::vector<std::string>{"Beleg 1003"});
}

TEST(DBGridMarks, DefaultTextIsMerkerAndMovingWithKeysClearsMultiSelectMarks)
{
    MarkGrid g(20, kMultiSelect);
    g.clickRow(4, 1);
    EXPECT_EQ(g.markTexts(), std::vector<std::string>{"Merker"});
    // Only the key press clears the mark. Moving the table from code, as markedOrders does, leaves
    // marks in place.
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.grid.MarkedRows().Count(), 0);
}

TEST(DBGridMarks, MarkedRowsAreHighlightedAndTheIndicatorShowsThem)
{
    MarkGrid g(20, kMultiSelect);
    g.clickRow(3, 2);
    g.clickRow(5, 2, Qt::ControlModifier);
    // Takes the current record away from the marked rows, so that their colour comes from the mark
    // and not from the highlight of the current row.
    g.table->setRecNo(8);
    const QImage image = g.grid.renderToImage();
    auto cellPixel = [&](int col, int row) {
        const platform::Rect r = g.grid.CellRect(col, row);
        return image.pixel(r.Right - 3, r.Bottom - 2);
    };
    EXPECT_EQ(cellPixel(2, 3), cellPixel(2, 5));
    EXPECT_NE(cellPixel(2, 3), cellPixel(2, 4));
    // The indicator draws a glyph for marked rows only.
    auto indicatorInk = [&](int row) {
        // Column 0 is the indicator. Pixels with a grey value below 100 count as ink, so a cell
        // without a glyph gives 0.
        const platform::Rect r = g.grid.CellRect(0, row);
        int dark = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(indicatorInk(3), 0);
    EXPECT_EQ(indicatorInk(4), 0);
}

TEST(DBGridMarks, MarkerMarksSurviveScrolling)
{
    MarkGrid g(200, kMarker);
    // Rows 2 and 3 go on, row 2 goes off, row 4 goes on: 1003 and 1004 are left.
    g.clickRow(2, 1);
    g.clickRow(3, 1);
    g.clickRow(2, 1); // toggled off again
    g.clickRow(4, 1);
    ASSERT_EQ(g.markedOrders(), (std::vector<std::string>{"1003", "1004"}));
    g.key(Qt::Key_PageDown);
    g.key(Qt::Key_PageDown);
    g.key(Qt::Key_End, Qt::ControlModifier);
    g.grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    // Brings the first record back to the top, so rows 3 and 4 show the marked records again when
    // the image is examined below.
    g.key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(g.markedOrders(), (std::vector<std::string>{"1003", "1004"}));
    const QImage image = g.grid.renderToImage();
    auto markerInk = [&](int row) {
        const platform::Rect r = g.grid.CellRect(1, row);
        int dark = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(markerInk(3), 0);
    EXPECT_GT(markerInk(4), 0);
    EXPECT_EQ(markerInk(2), 0);
}

TEST(DBGridMarks, CtrlDeleteRemovesAllMarkedRecordsAfterAsking)
{
    MarkGrid g(10, kMultiSelect);
    // Agrees to the question; it is asked once for all three records, not once for each.
    g.ui.answer = true;
    g.clickRow(2, 1);
    g.clickRow(4, 1, Qt::ControlModifier);
    g.clickRow(6, 1, Qt::ControlModifier);
    g.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g.ui.messages, std::vector<std::string>{"Alle markierten Datens\xE4tze l\xF6schen?"});
    EXPECT_EQ(g.table->recordCount(), 7);
    EXPECT_EQ(g.grid.MarkedRows().Count(), 0);
    std::vector<std::string> left;
    for (g.table->first(); !g.table->eof(); g.table->next())
        left.push_back(g.table->fieldByName("ID_ORDER").asString());
    // 1002, 1004 and 1006 are gone, the rest keeps its order.
    EXPECT_EQ(left,
              (std::vector<std::string>{"1001", "1003", "1005", "1007", "1008", "1009", "1010"}));
}

TEST(DBGridMarks, ClosedDataSetHasNoCurrentRow)
{
    MarkGrid g(3, kMultiSelect);
    // Without an open data set there is no record to return, so CurrentRow throws instead of
    // giving an empty bookmark.
    g.table->close();
    EXPECT_THROW(g.grid.MarkedRows().CurrentRow(), EInvalidGridOperation);
}

TEST(DBGridMarks, ViewPositionComesBackAfterTheDataSetIsReopened)
{
    MarkGrid g(100, gridtest::kListOptions);
    const int visible = g.grid.DataLink().BufferCount();
    ASSERT_GT(visible, 4);
    // With 10 visible rows the window would be 41 to 50, and moving by -7 gives record 43 on row
    // 3.
    g.table->setRecNo(50);           // shown on the last row
    g.table->moveBy(-(visible - 3)); // now on row 3, the window unchanged
    ASSERT_EQ(g.grid.Row(), 3);
    const int recNo = g.table->recNo();
    g.grid.SaveViewPosition();
    g.table->close();
    g.table->open();
    // Reopening starts at the first record, so both the record and its row have to come from the
    // saved position.
    ASSERT_EQ(g.table->recNo(), 1);
    g.grid.RestoreViewPosition();
    EXPECT_EQ(g.table->recNo(), recNo);
    EXPECT_EQ(g.grid.Row(), 3);
    // Row 3 has two records above it, so the window must begin two records earlier.
    EXPECT_EQ(g.grid.DataLink().FirstRecNo(), recNo - 2);
}

TEST(DBGridMarks, ViewPositionFallsBackToTheRecordAboveThenToTheFirst)
{
    MarkGrid g(100, gridtest::kListOptions);
    g.table->setRecNo(40);
    g.table->moveBy(-2);
    const int row = g.grid.Row();
    g.grid.SaveViewPosition();
    g.table->deleteRecord(); // the saved current record (1038) goes
    // Moves away first, so that ending on 1037 can only be the work of RestoreViewPosition.
    g.table->first();
    g.grid.RestoreViewPosition();
    EXPECT_EQ(g.table->fieldByName("ID_ORDER").asString(), "1037");
    EXPECT_EQ(g.grid.Row(), row);

    g.table->setRecNo(20);
    g.grid.SaveViewPosition();
    g.table->deleteRecord(); // 1020
    g.table->setRecNo(19);
    g.table->deleteRecord(); // 1019, the one above
    // Again moves away, this time to the far end, so record 1 cannot be a leftover position.
    g.table->last();
    g.grid.RestoreViewPosition();
    EXPECT_EQ(g.table->recNo(), 1);
}

TEST(DBGridMarks, RubberHandlerHearsTheGridAndLeavesWhenFreed)
{
    MarkGrid g(10, gridtest::kListOptions);
    {
        // The inner block ends the handler's life while the grid lives on.
        RecordingRubber rubber(g.grid);
        EXPECT_EQ(g.grid.RubberHandler(), &rubber);
        g.clickRow(2, 1);
        g.key(Qt::Key_Down);
        g.grid.renderToImage();
        // One click gives a press and a release, without a move between them. Painting goes
        // through PrepareCellColors, which adds nothing to this list.
        EXPECT_EQ(rubber.calls, (std::vector<std::string>{"down", "up", "key"}));
        EXPECT_GT(rubber.cells, 0);
        // The handler's colours reach the cells of the second record.
        const QImage image = g.grid.renderToImage();
        const platform::Rect r = g.grid.CellRect(2, 2);
        // clLime and Qt::green are the same full green. The current record is on row 3 by now, so
        // row 2 has no current-row highlight.
        EXPECT_EQ(QColor(image.pixel(r.Right - 3, r.Bottom - 2)), QColor(Qt::green));
    }
    EXPECT_EQ(g.grid.RubberHandler(), nullptr);
    g.clickRow(3, 1); // no call into a freed handler
}

TEST(DBGridMarks, DragPictureIsAtMost200PixelsWide)
{
    MarkGrid g(5, gridtest::kListOptions);
    DragImageList shortImages;
    ASSERT_TRUE(g.grid.CreateDragImage(1, 1, shortImages));
    EXPECT_LT(shortImages.image().width(), 200);
    EXPECT_GE(shortImages.image().height(), 22);
    // 120 wide letters would need far more than 200 pixels, so the width must stop exactly at the
    // limit, while the default text above stays under it.
    g.grid.OnGetDragText = [](std::string &text) { text = std::string(120, 'W'); };
    DragImageList longImages;
    ASSERT_TRUE(g.grid.CreateDragImage(1, 1, longImages));
    EXPECT_EQ(longImages.image().width(), 200);
}
