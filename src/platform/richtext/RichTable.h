#pragma once

#include "platform/richtext/RichEditor.h"

#include <QPointer>
#include <QTextCursor>

#include <functional>
#include <vector>

class QTextTable;

namespace platform {

// A block of table cells: the first row and column and how many of each.
struct TableSelection
{
    int TopRow = 0;
    int LeftColumn = 0;
    int ColumnSpan = 0;
    int RowSpan = 0;
    bool operator==(const TableSelection &) const = default;
};

// The table operations of an editor on one table of its document: selecting rows, columns and
// cells, inserting and deleting rows and columns, merging, splitting and unmerging cells, cell
// and table attributes. Each change is one undo step (or part of the editor's open undo group)
// and is refused by a read-only editor.
class RichTable final
{
public:
    RichTable(RichEditor &editor, QTextTable *table);

    // The innermost table holding the caret, the link of the editor holding that table and the
    // table's item number there; no table when the caret is in none.
    struct AtCaret
    {
        QTextTable *table = nullptr;
        RichEditorLink *holder = nullptr;
        int itemNo = -1;
    };
    static AtCaret atCaret(RichEditor &editor);
    // The in-place editor of a cell while the caret is in it (descending from the editor).
    static RichEditorLink *cellEditor(RichEditor &editor, QTextTable *table, int row, int column);

    QTextTable *table() const { return m_table; }
    RichEditor &editor() const { return m_editor; }
    bool isValid() const { return !m_table.isNull(); }

    // The selected cells, or the cell being edited when asked to count it; false when neither
    // is in this table. Merged cells widen the block to their whole extent.
    bool selectionBounds(bool includeEditedCell, TableSelection &bounds) const;
    void selectRows(int first, int count);
    void selectColumns(int first, int count);
    void selectCell(int row, int column);
    // The whole table as an item of its part.
    void selectWhole();

    bool insertRowsAbove(int count);
    bool insertRowsBelow(int count);
    bool insertColumnsLeft(int count);
    bool insertColumnsRight(int count);
    // Removes the whole table item; the paragraphs before and after it stay apart, and the caret
    // goes to the start of the one after.
    bool deleteTable();
    // Deleting every row (or column) deletes the table item.
    bool deleteSelectedRows();
    bool deleteSelectedColumns();
    // Removes rows and columns in which no cell begins (all taken by merged neighbours).
    bool deleteEmptyRowsAndColumns();

    // The selection is a block of more than one cell that cuts no merged cell; without
    // allowRowsColumns a merge must not leave whole rows or columns without cells.
    bool canMergeSelectedCells(bool allowRowsColumns) const;
    bool mergeSelectedCells(bool allowRowsColumns);
    // Each selected cell becomes `count` cells side by side (or one above the other); columns
    // and rows are added where needed, and every other cell keeps its extent and content.
    bool splitSelectedCellsVertically(int count);
    bool splitSelectedCellsHorizontally(int count);
    // Merged cells of the selection go back into the rows and/or columns they cover.
    bool unmergeSelectedCells(bool rows, bool columns);
    // After one cell was split and the parts are selected: selects the parts the split made
    // beside the first, which keeps the cell's text (a cell split both ways stays selected).
    void selectSplitOffParts();
    bool selectionHasRowSpan() const;
    bool selectionHasColumnSpan() const;

    // Attributes.
    bool changeCell(int row, int column, const std::function<void(CellProperties &)> &change);
    bool setTableProperties(const TableProperties &properties);
    // < 0: percent of the available width, 0: automatic, > 0: pixels.
    bool setBestWidth(int width);
    bool setCellBestWidth(int row, int column, int width);
    // The best width of every main cell, row by row (one width per grid place), as one
    // change; false when the count does not fit the grid.
    bool setCellBestWidths(const std::vector<int> &widths);

    // The columns' widths as the cells' best widths give them: a column takes the best width
    // of its first single-column cell that has one; without any, the layout shares the width.
    // A table of a width of its own shares it among columns of fixed widths in their
    // proportions.
    static void applyColumnWidths(RichDocument &document, QTextTable *table);

private:
    // Each row operation has its twin on columns: one code seen along either direction.
    enum class Lines { Rows, Columns };
    bool insertLines(Lines lines, bool after, int count);
    bool deleteSelectedLines(Lines lines);
    bool splitSelectedCells(Lines lines, int count);
    bool selectionHasSpan(Lines lines) const;

    template<typename Body>
    bool change(Body &&body);
    // Every main cell overlapping the selection, bottom-right first.
    std::vector<std::pair<int, int>> selectedMainCells() const;
    // The table as an item of its part, selected.
    QTextCursor tableItemCursor() const;
    // Removes the table item, the paragraphs around it kept apart; where the one after begins.
    int removeTableItem();
    void selectBlock(int top, int left, int bottom, int right);
    void applyColumnWidths() { applyColumnWidths(m_editor.richDocument(), m_table); }

    RichEditor &m_editor;
    QPointer<QTextTable> m_table;
};

} // namespace platform
