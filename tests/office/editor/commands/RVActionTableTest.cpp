/*
 * Runs the table commands on small tables built in a live editor and checks the resulting grid,
 * selection, borders, layout and command state. A test builds its table through the shared
 * fixture, places a caret or block, lets UpdateWith work out whether the command is enabled and
 * checked, and then calls ExecuteWith. Dialogs are answered by a callback registered before
 * ExecuteWith, because they open and close inside that call. Editing tests often finish with a
 * single undoStep, which must bring back the state before the command. For this to work, the undo
 * history has to be empty once the table is built.
 */
#include "TableCommandFixture.h"

#include "editor/commands/RVActionInsertTable.h"
#include "editor/commands/RVActionTable.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TfrmInteger.h"
#include "platform/editorpack/TfrmRVSplit.h"
#include "platform/richtext/RichTable.h"

#include "support/DialogDriver.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <vector>

using namespace office;
using editortest::TableCommandTest;
using platform::DocumentPart;
using platform::ItemWriter;
using platform::RichTable;
using platform::TableProperties;
using platform::TableSelection;

namespace {

// The helpers are public because the case tables hold lambdas that call them through a
// TableEditingTest reference. Protected members could not be reached that way from the class
// TEST_F derives.
class TableEditingTest : public TableCommandTest
{
public:
    // A rows x columns table whose cells hold "r,c", after a paragraph of text.
    QTextTable *makeTable(int rows, int columns, int cellBorderWidth = 1)
    {
        // A width of 0 makes the borderless table in which the side border commands are disabled;
        // the default of 1 leaves them usable.
        TableProperties p;
        p.CellBorderWidth = cellBorderWidth;
        ItemWriter w(editor->richDocument(), DocumentPart{});
        // The paragraph before the table gives caretToStart a place outside any table, which the
        // selection test relies on.
        w.addText("Vorher", 0, 0, true);
        QTextTable *table = w.addTable(rows, columns, p, 0);
        // Each cell gets a text of its own, such as "1,0" for the second row's first cell, and is
        // written through a writer aimed at that cell.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                ItemWriter(editor->richDocument(), DocumentPart{table, r, c})
                    .addText(QStringLiteral("%1,%2").arg(r).arg(c), 0, 0, true);
        // Building the table must not count as an edit. With the history emptied, one undoStep
        // takes back just the command under test, and modified() tells whether that command
        // changed anything.
        editor->clearUndo();
        editor->setModified(false);
        return table;
    }
    void caretIn(QTextTable *table, int row, int column)
    {
        editor->setTextCursor(table->cellAt(row, column).firstCursorPosition());
    }
    // Both corners are inclusive. The cursor runs from the start of the top left cell to the end
    // of the bottom right one, and Qt treats a selection that spans cells as a rectangular block
    // of them.
    void selectBlock(QTextTable *table, int top, int left, int bottom, int right)
    {
        QTextCursor c = table->cellAt(top, left).firstCursorPosition();
        c.setPosition(table->cellAt(bottom, right).lastCursorPosition().position(),
                      QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
    }
    // The bounds read top row, left column, number of columns, number of rows. Row 1 of a 3 x 3
    // table is therefore {1, 0, 3, 1}, and its last column is {0, 2, 1, 3}.
    TableSelection selection(QTextTable *table)
    {
        TableSelection b;
        RichTable(*editor, table).selectionBounds(true, b);
        return b;
    }
    platform::CellProperties cell(QTextTable *table, int r, int c)
    {
        return editor->richDocument().cellProperties(table, r, c);
    }
};

} // namespace

// Every case starts from a fresh 2 x 2 table, so the expected sizes follow from that: entering 3
// in the last row gives 2 + 3 = 5 rows, while a caret in the first row adds one row without a
// question and gives 3.
TEST_F(TableEditingTest, RowsAndColumnsChangeAsTheSelectionSays)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<TrvActionTableCell>()> make;
        // Takes the fixture as a parameter because the lambdas capture nothing, which lets the
        // cases be plain constant data.
        std::function<void(TableEditingTest &, QTextTable *)> select;
        int askFor; // 0: no question expected; else the number entered
        int rows;   // afterwards; -1: the table is gone
        int columns;
    };
    // The two cases that delete all rows or all columns select only a strip: one column across
    // both rows, or one row across both columns. Touching each row or column is enough, the whole
    // table need not be selected.
    const Case cases[] = {
        {"the last row asks and adds three",
         [] { return std::make_unique<TrvActionTableInsertRowsBelow>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.caretIn(tb, 1, 0); },
         3,
         5,
         2},
        {"another row adds one without asking",
         [] { return std::make_unique<TrvActionTableInsertRowsBelow>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.caretIn(tb, 0, 1); },
         0,
         3,
         2},
        {"a row above",
         [] { return std::make_unique<TrvActionTableInsertRowsAbove>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.caretIn(tb, 0, 0); },
         0,
         3,
         2},
        {"a column left and right",
         [] { return std::make_unique<TrvActionTableInsertColRight>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.caretIn(tb, 0, 0); },
         0,
         2,
         3},
        {"deleting one of two rows",
         [] { return std::make_unique<TrvActionTableDeleteRows>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.caretIn(tb, 1, 1); },
         0,
         1,
         2},
        {"deleting all rows deletes the table",
         [] { return std::make_unique<TrvActionTableDeleteRows>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.selectBlock(tb, 0, 0, 1, 0); },
         0,
         -1,
         0},
        {"deleting all columns deletes the table",
         [] { return std::make_unique<TrvActionTableDeleteCols>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.selectBlock(tb, 1, 0, 1, 1); },
         0,
         -1,
         0},
        {"deleting the table",
         [] { return std::make_unique<TrvActionTableDeleteTable>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.caretIn(tb, 0, 0); },
         0,
         -1,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left behind, since its undo put a table back and the
        // checks below expect exactly one.
        editor->richDocument().clear();
        QTextTable *table = makeTable(2, 2);
        c.select(*this, table);
        auto action = c.make();
        action->UpdateWith(editor);
        ASSERT_TRUE(action->isEnabled());
        int asked = 0;
        QObject answers;
        // Registered for every case, including those where no question is expected. If a dialog
        // opens there, the counter shows it, and it is still accepted.
        testsupport::whenShown<platform::TfrmInteger>(
            [&](platform::TfrmInteger &f) {
                ++asked;
                EXPECT_EQ(f.windowTitle(), platform::RvaQText(584));
                f.findChild<QSpinBox *>(QStringLiteral("seValue"))->setValue(c.askFor);
                f.accept();
            },
            &answers);
        action->ExecuteWith(editor);
        // askFor serves twice: a value other than 0 is the number entered and also means exactly
        // one dialog, while 0 means none.
        EXPECT_EQ(asked, c.askFor ? 1 : 0);
        // When the table is gone, the columns value of the case is not looked at. Otherwise the
        // table is fetched again through tables() instead of the pointer from makeTable, which a
        // deleting command leaves without its table.
        if (c.rows < 0) {
            EXPECT_TRUE(tables().empty());
        } else {
            ASSERT_EQ(tables().size(), 1u);
            EXPECT_EQ(tables().front()->rows(), c.rows);
            EXPECT_EQ(tables().front()->columns(), c.columns);
            EXPECT_TRUE(editor->modified());
        }
        // each change is one undo step
        editor->undoStep();
        // This also holds for the cases that deleted the table: one undo brings it back with both
        // rows and both columns. The assertion keeps front() from being called on an empty list.
        ASSERT_EQ(tables().size(), 1u);
        EXPECT_EQ(tables().front()->rows(), 2);
        EXPECT_EQ(tables().front()->columns(), 2);
    }
}

// Merging the left 2 x 2 block of a 2 x 3 table leaves column 1 without a cell that starts in it,
// so that column is dropped. Row 1 stays, because the cell in the last column still begins there.
TEST_F(TableEditingTest, MergingABlockSelectsTheMergedCellAndRemovesEmptiedRowsAndColumns)
{
    QTextTable *table = makeTable(2, 3);
    TrvActionTableMergeCells merge;
    caretIn(table, 0, 0);
    merge.UpdateWith(editor);
    EXPECT_FALSE(merge.isEnabled()); // one cell cannot be merged
    selectBlock(table, 0, 0, 1, 1);
    merge.UpdateWith(editor);
    ASSERT_TRUE(merge.isEnabled());
    merge.ExecuteWith(editor);
    // the second column held no cell of its own any more
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    // The span is given as rows, then columns. The merged cell first covers 2 x 2 and shrinks to
    // (2, 1) when the emptied column goes.
    EXPECT_EQ(editor->richDocument().cellSpan(table, 0, 0), std::make_pair(2, 1));
    EXPECT_EQ(selection(table), (TableSelection{0, 0, 1, 2}));
    editor->undoStep();
    // Merging the cells and removing the column form one undo step, so a single undo restores both
    // the third column and the separate cells.
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(editor->richDocument().cellSpan(table, 0, 0), std::make_pair(1, 1));
}

namespace {

// Where the engine put each block of a document (cells' paragraphs too), in document
// coordinates.
std::vector<QRectF> blockRects(QTextDocument &doc)
{
    // Rectangles are collected in document order, so two lists can be compared entry by entry; a
    // different number of blocks also makes them unequal.
    std::vector<QRectF> rects;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        rects.push_back(doc.documentLayout()->blockBoundingRect(b));
    return rects;
}

// The same content laid out from scratch at the same width.
std::vector<QRectF> freshLayout(const QTextDocument &doc)
{
    // clone() hands ownership to the caller. The copy has no earlier layout to build on, so its
    // rectangles come from a complete pass over the content.
    std::unique_ptr<QTextDocument> fresh(doc.clone());
    // Margin, font, text option, metrics and page size all influence where lines break and blocks
    // land. They are set to the editor's values so that a difference can only come from how the
    // layout was reached.
    fresh->setDocumentMargin(doc.documentMargin());
    fresh->setDefaultFont(doc.defaultFont());
    fresh->setDefaultTextOption(doc.defaultTextOption());
    fresh->setUseDesignMetrics(doc.useDesignMetrics());
    fresh->setPageSize(doc.pageSize());
    return blockRects(*fresh);
}

} // namespace

// A table command leaves the layout as a full layout of the result would be: the engine lays
// out what each change touched, so the command need not lay out the whole table again.
TEST_F(TableEditingTest, TableCommandsLeaveTheLayoutAsAFullLayoutWould)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<TrvActionTableCell>()> make;
        std::function<void(TableEditingTest &, QTextTable *)> select;
    };
    // The cases work on a 3 x 3 table and mostly act away from its edges, so that there are
    // untouched cells around the change whose positions must still come out right.
    const Case cases[] = {
        {"deleting a row",
         [] { return std::make_unique<TrvActionTableDeleteRows>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.caretIn(tb, 1, 1); }},
        {"deleting a column",
         [] { return std::make_unique<TrvActionTableDeleteCols>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.caretIn(tb, 1, 0); }},
        {"merging a block",
         [] { return std::make_unique<TrvActionTableMergeCells>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.selectBlock(tb, 1, 0, 2, 1); }},
        {"a row above",
         [] { return std::make_unique<TrvActionTableInsertRowsAbove>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.caretIn(tb, 1, 2); }},
        {"a column right",
         [] { return std::make_unique<TrvActionTableInsertColRight>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.caretIn(tb, 2, 0); }},
        {"cells aligned to the bottom",
         [] { return std::make_unique<TrvActionTableCellVAlignBottom>(); },
         [](TableEditingTest &t, QTextTable *tb) { t.selectBlock(tb, 0, 1, 0, 2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor->richDocument().clear();
        // A cell of three lines, so that aligning the others to the bottom moves their text.
        QTextTable *table = makeTable(3, 3);
        ItemWriter cellText(editor->richDocument(), DocumentPart{table, 0, 0});
        cellText.addText("zweite Zeile", 0, 0, true);
        cellText.addText("dritte Zeile", 0, 0, true);
        // The two extra lines were added after makeTable had reset the editor, so the reset is
        // repeated; otherwise modified() below would already be true without the command.
        editor->clearUndo();
        editor->setModified(false);
        QTextDocument &doc = editor->richDocument().textDocument();
        // Must come before the command. Asking for the rectangles makes the engine lay out the
        // document, so the command then changes an existing layout and does not meet an
        // unprocessed document.
        const std::vector<QRectF> before = blockRects(doc);
        c.select(*this, table);
        auto action = c.make();
        action->UpdateWith(editor);
        ASSERT_TRUE(action->isEnabled());
        action->ExecuteWith(editor);
        ASSERT_TRUE(editor->modified());
        const std::vector<QRectF> after = blockRects(doc);
        // Guards the comparison that follows: a command that moved nothing would match the fresh
        // layout trivially.
        EXPECT_NE(after, before); // the change moved text
        EXPECT_EQ(after, freshLayout(doc));
    }
}

// Merges the top left 2 x 2 block of a 3 x 3 table. No row or column vanishes here, since row 1
// still has its own cell in column 2 and column 1 has its own cell in row 2.
TEST_F(TableEditingTest, SplitOffersUnmergingOnlyForSpannedCellsAndUnmergesWithoutTheNumbers)
{
    QTextTable *table = makeTable(3, 3);
    RichTable(*editor, table).changeCell(0, 0, [](platform::CellProperties &) {});
    selectBlock(table, 0, 0, 1, 1);
    ASSERT_TRUE(RichTable(*editor, table).mergeSelectedCells(true));
    editor->clearUndo();
    editor->setModified(false);

    // Holds the state of the dialog's controls as it opened, so that it can be checked after
    // ExecuteWith has returned.
    struct Seen
    {
        bool rowsEnabled = false, rowsChecked = false, colsEnabled = false, unmergeEnabled = false;
    };
    TrvActionTableSplitCells split;
    // a plain cell: nothing to unmerge; cancelled, nothing changes
    caretIn(table, 2, 2);
    split.UpdateWith(editor);
    ASSERT_TRUE(split.isEnabled());
    Seen plain;
    QObject answers;
    testsupport::whenShown<platform::TfrmRVSplit>(
        [&](platform::TfrmRVSplit &f) {
            plain = {f.cbUnmergeRows->isEnabled(),
                     f.cbUnmergeRows->isChecked(),
                     f.cbUnmergeCols->isEnabled(),
                     f.rbUnmerge->isEnabled()};
            f.reject();
        },
        &answers);
    split.ExecuteWith(editor);
    EXPECT_FALSE(plain.rowsEnabled);
    EXPECT_FALSE(plain.unmergeEnabled);
    EXPECT_FALSE(editor->modified());

    // the merged 2 x 2 cell: unmerge into rows only, the numbers are not used
    caretIn(table, 0, 0);
    Seen merged;
    testsupport::whenShown<platform::TfrmRVSplit>(
        [&](platform::TfrmRVSplit &f) {
            // Read before any control is changed, so these are the dialog's own starting values
            // for a merged cell.
            merged = {f.cbUnmergeRows->isEnabled(),
                      f.cbUnmergeRows->isChecked(),
                      f.cbUnmergeCols->isEnabled(),
                      f.rbUnmerge->isEnabled()};
            // Row unmerging stays checked as the dialog offered it, and only the columns are
            // switched off. The 2 x 2 cell should thus fall into two cells, one above the other,
            // each two columns wide.
            f.cbUnmergeCols->setChecked(false);
            f.rbUnmerge->setChecked(true);
            // Numbers that would show if they were used: splitting into 4 x 4 could not leave the
            // table at 3 x 3.
            f.seRows->setValue(4);
            f.seColumns->setValue(4);
            f.accept();
        },
        &answers);
    split.ExecuteWith(editor);
    EXPECT_TRUE(merged.rowsEnabled);
    EXPECT_TRUE(merged.rowsChecked);
    EXPECT_TRUE(merged.colsEnabled);
    EXPECT_TRUE(merged.unmergeEnabled);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(editor->richDocument().cellSpan(table, 0, 0), std::make_pair(1, 2));
    // The lower half begins at row 1, column 0, a place the merged cell covered before.
    EXPECT_TRUE(editor->richDocument().isMainCell(table, 1, 0));
    editor->undoStep();
    EXPECT_EQ(editor->richDocument().cellSpan(table, 0, 0), std::make_pair(2, 2));
}

TEST_F(TableEditingTest, BorderCommandsToggleAndAreDisabledInABorderlessTable)
{
    TrvActionTableCellLeftBorder left;
    TrvActionTableCellRightBorder right;
    TrvActionTableCellTopBorder top;
    TrvActionTableCellBottomBorder bottom;
    TrvActionTableCellAllBorders all;
    TrvActionTableCellNoBorders none;
    // The command that removes all borders is left out of this list, because it stays enabled even
    // in a table without borders.
    TrvActionTableCell *sides[] = {&left, &right, &top, &bottom, &all};

    QTextTable *borderless = makeTable(2, 2, 0);
    selectBlock(borderless, 0, 0, 1, 1);
    for (TrvActionTableCell *a : sides) {
        // Checked beforehand, so that the unchecked state afterwards proves UpdateWith cleared it
        // and is not just the initial value.
        a->setChecked(true);
        a->UpdateWith(editor);
        EXPECT_FALSE(a->isEnabled()) << a->Caption();
        EXPECT_FALSE(a->isChecked()) << a->Caption();
    }
    none.UpdateWith(editor);
    EXPECT_TRUE(none.isEnabled());

    editor->richDocument().clear();
    QTextTable *table = makeTable(2, 2);
    // every cell has its left border: checked, and executing removes it from all
    selectBlock(table, 0, 0, 1, 1);
    left.UpdateWith(editor);
    ASSERT_TRUE(left.isEnabled());
    EXPECT_TRUE(left.isChecked());
    left.ExecuteWith(editor);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            // Only the left side may change; the top border stands for the sides the command must
            // leave alone.
            EXPECT_FALSE(cell(table, r, c).VisibleBorders.Left);
            EXPECT_TRUE(cell(table, r, c).VisibleBorders.Top);
        }
    // one cell gets it back: only some have it, so executing adds it to all
    caretIn(table, 1, 1);
    // Runs without an UpdateWith for the new caret position. The border is added because this cell
    // lacks it, although the last update had found the command checked for the whole block.
    left.ExecuteWith(editor);
    EXPECT_TRUE(cell(table, 1, 1).VisibleBorders.Left);
    selectBlock(table, 0, 0, 1, 1);
    left.UpdateWith(editor);
    EXPECT_FALSE(left.isChecked());
    left.ExecuteWith(editor);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(cell(table, r, c).VisibleBorders.Left);
    // one undo step per change
    editor->undoStep();
    // Undo returns to the mixed state, where only the cell at 1,1 has its left border, and not to
    // the state with no left borders at all.
    EXPECT_FALSE(cell(table, 0, 0).VisibleBorders.Left);
    EXPECT_TRUE(cell(table, 1, 1).VisibleBorders.Left);

    // The block is selected again so that the command reaches all four cells whatever selection
    // the undo left.
    selectBlock(table, 0, 0, 1, 1);
    none.ExecuteWith(editor);
    EXPECT_EQ(cell(table, 1, 0).VisibleBorders,
              (platform::RVBooleanRect{false, false, false, false}));
    EXPECT_EQ(cell(table, 0, 1).VisibleBorders,
              (platform::RVBooleanRect{false, false, false, false}));
    // With no border left on the selected cells the command is unchecked, so executing it adds
    // them.
    all.UpdateWith(editor);
    EXPECT_FALSE(all.isChecked());
    all.ExecuteWith(editor);
    EXPECT_EQ(cell(table, 0, 1).VisibleBorders, platform::RVBooleanRect{});
}

TEST_F(TableEditingTest, VerticalAlignmentIsCheckedWhenEverySelectedCellHasIt)
{
    QTextTable *table = makeTable(2, 2);
    TrvActionTableCellVAlignBottom bottom;
    TrvActionTableCellVAlignDefault byDefault;
    selectBlock(table, 0, 0, 0, 1);
    bottom.UpdateWith(editor);
    byDefault.UpdateWith(editor);
    EXPECT_FALSE(bottom.isChecked());
    EXPECT_TRUE(byDefault.isChecked());
    bottom.ExecuteWith(editor);
    EXPECT_EQ(cell(table, 0, 1).VAlign, platform::CellVAlign::Bottom);
    // The cell below the selected row keeps its default alignment, which shows that the command
    // stays within the selection.
    EXPECT_EQ(cell(table, 1, 1).VAlign, platform::CellVAlign::Default);
    // The checked state is refreshed by UpdateWith, so it is called again after the change and
    // after each new selection.
    bottom.UpdateWith(editor);
    EXPECT_TRUE(bottom.isChecked());
    selectBlock(table, 0, 0, 1, 0); // one of them bottom, one not
    bottom.UpdateWith(editor);
    EXPECT_FALSE(bottom.isChecked());
}

TEST_F(TableEditingTest, SelectionCommandsSelectAndReportNoChange)
{
    QTextTable *table = makeTable(3, 3);
    TrvActionTableSelectTable all;
    TrvActionTableSelectRows rows;
    TrvActionTableSelectCols cols;
    TrvActionTableSelectCell one;
    caretIn(table, 1, 2);
    rows.ExecuteWith(editor);
    EXPECT_EQ(selection(table), (TableSelection{1, 0, 3, 1}));
    // The rows command left a block selected, so the caret is put back into a single cell before
    // the next command.
    caretIn(table, 1, 2);
    cols.ExecuteWith(editor);
    EXPECT_EQ(selection(table), (TableSelection{0, 2, 1, 3}));
    one.UpdateWith(editor);
    EXPECT_FALSE(one.isEnabled()); // a block is selected, no cell is being edited
    caretIn(table, 2, 0);
    one.UpdateWith(editor);
    EXPECT_TRUE(one.isEnabled());
    all.ExecuteWith(editor);
    EXPECT_EQ(selection(table), (TableSelection{0, 0, 3, 3}));
    // Selecting is not an edit: after three selection commands the document still counts as
    // unmodified.
    EXPECT_FALSE(editor->modified());
    // outside a table every table command is disabled
    editor->caretToStart();
    all.UpdateWith(editor);
    EXPECT_FALSE(all.isEnabled());
}

TEST_F(TableEditingTest, GridLinesAreHiddenAndShownInEveryOpenEditor)
{
    QWidget other;
    // Owned by its parent widget, which is destroyed at the end of the test. Showing the parent
    // matters, because a hidden editor would receive no paint events.
    auto *second = new platform::RichEditor(&other);
    other.resize(200, 100);
    testsupport::showActive(&other);
    // Fixes the starting style. The line style is read through a static function, so it belongs to
    // all editors together and not to one of them.
    panel.setTableGridStyle(psDot);
    TrvActionTableGrid grid;
    grid.UpdateWith(editor);
    EXPECT_TRUE(grid.isEnabled());
    EXPECT_TRUE(grid.isChecked());

    // counts the paints of both editors
    struct Painted : QObject
    {
        int count = 0;
        // Returns false so that the event still reaches the viewport and the editor paints as
        // usual. The filter sits on the viewport because that is the widget a scroll area paints
        // its content on.
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } first, next;
    editor->viewport()->installEventFilter(&first);
    second->viewport()->installEventFilter(&next);
    // Handles the paints still pending from showing the editors. With the counters then set to
    // zero, later paints can be put down to the command.
    QApplication::processEvents();
    first.count = next.count = 0;

    grid.ExecuteWith(editor);
    EXPECT_EQ(platform::RichEditor::gridLineStyle(), Qt::NoPen);
    // Repaints arrive through the event loop, so the test waits until both editors have painted or
    // the time is up. The two checks after it tell which editor was missed.
    testsupport::waitFor([&] { return first.count > 0 && next.count > 0; }, 2000);
    EXPECT_GT(first.count, 0);
    EXPECT_GT(next.count, 0);
    grid.UpdateWith(editor);
    EXPECT_FALSE(grid.isChecked());
    grid.Disabled = true;
    grid.UpdateWith(editor);
    EXPECT_FALSE(grid.isEnabled());
    grid.Disabled = false;
    panel.setActionsEnabled(false); // not consulted
    grid.UpdateWith(editor);
    EXPECT_TRUE(grid.isEnabled());
    panel.setActionsEnabled(true);
    // Executing again brings back the dotted style chosen at the start, so the shared setting is
    // not left on hidden lines.
    grid.ExecuteWith(editor);
    EXPECT_EQ(platform::RichEditor::gridLineStyle(), Qt::DotLine);
}

TEST_F(TableEditingTest, CaptionsAndHintsComeFromTheMessageTable)
{
    struct Case
    {
        // Returns the common base class, so that the command that inserts a table can stand in the
        // same list as those that work inside one.
        std::function<std::unique_ptr<TrvCustomAction>()> make;
        // The number of the caption; the hint is the next one. Inserting rows above, for example,
        // uses 112 for its caption and 113 for its hint.
        int message;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TrvActionTableInsertRowsAbove>(); }, 112},
        {[] { return std::make_unique<TrvActionTableInsertRowsBelow>(); }, 114},
        {[] { return std::make_unique<TrvActionTableInsertColLeft>(); }, 116},
        {[] { return std::make_unique<TrvActionTableInsertColRight>(); }, 118},
        {[] { return std::make_unique<TrvActionTableDeleteRows>(); }, 120},
        {[] { return std::make_unique<TrvActionTableDeleteCols>(); }, 122},
        {[] { return std::make_unique<TrvActionTableDeleteTable>(); }, 124},
        {[] { return std::make_unique<TrvActionTableMergeCells>(); }, 126},
        {[] { return std::make_unique<TrvActionTableSplitCells>(); }, 128},
        {[] { return std::make_unique<TrvActionTableSelectTable>(); }, 130},
        {[] { return std::make_unique<TrvActionTableSelectRows>(); }, 132},
        {[] { return std::make_unique<TrvActionTableSelectCols>(); }, 134},
        {[] { return std::make_unique<TrvActionTableSelectCell>(); }, 136},
        {[] { return std::make_unique<TrvActionTableCellVAlignTop>(); }, 138},
        {[] { return std::make_unique<TrvActionTableCellVAlignMiddle>(); }, 140},
        {[] { return std::make_unique<TrvActionTableCellVAlignBottom>(); }, 142},
        {[] { return std::make_unique<TrvActionTableCellVAlignDefault>(); }, 144},
        {[] { return std::make_unique<TrvActionTableProperties>(); }, 146},
        {[] { return std::make_unique<TrvActionTableGrid>(); }, 148},
        {[] { return std::make_unique<TrvActionTableCellLeftBorder>(); }, 150},
        {[] { return std::make_unique<TrvActionTableCellRightBorder>(); }, 152},
        {[] { return std::make_unique<TrvActionTableCellTopBorder>(); }, 154},
        {[] { return std::make_unique<TrvActionTableCellBottomBorder>(); }, 156},
        {[] { return std::make_unique<TrvActionTableCellAllBorders>(); }, 158},
        {[] { return std::make_unique<TrvActionTableCellNoBorders>(); }, 160},
        {[] { return std::make_unique<TrvActionInsertTable>(); }, 110},
    };
    for (const Case &c : cases) {
        const auto action = c.make();
        SCOPED_TRACE(c.message);
        EXPECT_EQ(action->MessageNumber, c.message);
        EXPECT_EQ(action->Caption(), platform::RvaText(c.message));
        // Without this, two empty texts would pass the comparison above.
        EXPECT_FALSE(action->Caption().empty());
        EXPECT_EQ(action->Hint(), platform::RvaText(c.message + 1));
    }
    // The loop only compares the commands with the message table. One text is spelled out here to
    // check the table's content too, including the ampersand that marks the access key.
    EXPECT_EQ(platform::RvaText(148), "&Gitternetzlinien anzeigen");
}
