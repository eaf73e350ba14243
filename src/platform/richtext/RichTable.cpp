#include "platform/richtext/RichTable.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace platform {

namespace {

// Merged cells cut apart while a row or column goes, to be joined again afterwards.
struct Rejoin
{
    int row;
    int column;
    int rows;
    int columns;
};

} // namespace

RichTable::RichTable(RichEditor &editor, QTextTable *table)
    : m_editor(editor)
    , m_table(table)
{}

RichTable::AtCaret RichTable::atCaret(RichEditor &editor)
{
    AtCaret at;
    RichEditorLink &caret = editor.caretEditor();
    if (!caret.part().isCell())
        return at;
    at.table = caret.part().table;
    at.holder = caret.parentEditor();
    const std::vector<RichItem> items = editor.richDocument().items(at.holder->part());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].StyleNo == rvsTable && items[i].Table == at.table)
            at.itemNo = static_cast<int>(i);
    return at;
}

RichEditorLink *RichTable::cellEditor(RichEditor &editor, QTextTable *table, int row, int column)
{
    for (RichEditorLink *link = &editor.caretEditor(); link; link = link->parentEditor()) {
        const DocumentPart p = link->part();
        if (p.table == table && p.row == row && p.column == column)
            return link;
    }
    return nullptr;
}

template<typename Body>
bool RichTable::change(Body &&body)
{
    if (!m_table || m_editor.isReadOnly())
        return false;
    QTextCursor block(&m_editor.richDocument().textDocument());
    block.beginEditBlock();
    const bool done = body();
    block.endEditBlock();
    return done;
}

bool RichTable::selectionBounds(bool includeEditedCell, TableSelection &bounds) const
{
    if (!m_table)
        return false;
    const QTextCursor cursor = m_editor.textCursor();
    int top = 0;
    int rows = 0;
    int left = 0;
    int columns = 0;
    if (cursor.hasComplexSelection() && cursor.currentTable() == m_table) {
        cursor.selectedTableCells(&top, &rows, &left, &columns);
    } else {
        if (!includeEditedCell)
            return false;
        // The cell of this table holding the caret, also through tables nested in it.
        const QTextTableCell cell = m_table->cellAt(cursor.position());
        if (!cell.isValid())
            return false;
        top = cell.row();
        left = cell.column();
        rows = cell.rowSpan();
        columns = cell.columnSpan();
    }
    if (rows <= 0 || columns <= 0)
        return false;
    // A merged cell at the edge widens the block to its whole extent.
    for (bool grown = true; grown;) {
        grown = false;
        for (int r = top; r < top + rows; ++r)
            for (int c = left; c < left + columns; ++c) {
                const QTextTableCell cell = m_table->cellAt(r, c);
                const int bottom = std::max(top + rows, cell.row() + cell.rowSpan());
                const int right = std::max(left + columns, cell.column() + cell.columnSpan());
                const int newTop = std::min(top, cell.row());
                const int newLeft = std::min(left, cell.column());
                if (newTop != top || newLeft != left || bottom != top + rows
                    || right != left + columns) {
                    top = newTop;
                    left = newLeft;
                    rows = bottom - top;
                    columns = right - left;
                    grown = true;
                }
            }
    }
    bounds = {top, left, columns, rows};
    return true;
}

void RichTable::selectRows(int first, int count)
{
    if (!m_table || first < 0 || count < 1 || first + count > m_table->rows())
        return;
    selectBlock(first, 0, first + count - 1, m_table->columns() - 1);
}

void RichTable::selectColumns(int first, int count)
{
    if (!m_table || first < 0 || count < 1 || first + count > m_table->columns())
        return;
    selectBlock(0, first, m_table->rows() - 1, first + count - 1);
}

void RichTable::selectCell(int row, int column)
{
    if (!m_table)
        return;
    const QTextTableCell cell = m_table->cellAt(row, column);
    if (!cell.isValid())
        return;
    QTextCursor c(&m_editor.richDocument().textDocument());
    c.setPosition(cell.firstPosition());
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    m_editor.setTextCursor(c);
}

QTextCursor RichTable::tableItemCursor() const
{
    QTextCursor c(&m_editor.richDocument().textDocument());
    c.setPosition(m_table->firstPosition() - 1);
    c.setPosition(m_table->lastPosition() + 1, QTextCursor::KeepAnchor);
    return c;
}

void RichTable::selectWhole()
{
    if (!m_table)
        return;
    m_editor.setTextCursor(tableItemCursor());
}

bool RichTable::insertRowsAbove(int count)
{
    TableSelection b;
    if (count < 1 || !selectionBounds(true, b))
        return false;
    return change([&] {
        m_table->insertRows(b.TopRow, count);
        return true;
    });
}

bool RichTable::insertRowsBelow(int count)
{
    TableSelection b;
    if (count < 1 || !selectionBounds(true, b))
        return false;
    return change([&] {
        m_table->insertRows(b.TopRow + b.RowSpan, count);
        return true;
    });
}

bool RichTable::insertColumnsLeft(int count)
{
    TableSelection b;
    if (count < 1 || !selectionBounds(true, b))
        return false;
    return change([&] {
        m_table->insertColumns(b.LeftColumn, count);
        applyColumnWidths();
        return true;
    });
}

bool RichTable::insertColumnsRight(int count)
{
    TableSelection b;
    if (count < 1 || !selectionBounds(true, b))
        return false;
    return change([&] {
        m_table->insertColumns(b.LeftColumn + b.ColumnSpan, count);
        applyColumnWidths();
        return true;
    });
}

void RichTable::removeRow(int row)
{
    // The engine removes no row that a merged cell reaches across: such cells are cut at the
    // row first and joined again below it.
    std::vector<Rejoin> rejoin;
    for (int c = 0; c < m_table->columns();) {
        const QTextTableCell cell = m_table->cellAt(row, c);
        const int top = cell.row();
        const int left = cell.column();
        const int rows = cell.rowSpan();
        const int columns = cell.columnSpan();
        c = left + columns;
        if (rows == 1)
            continue;
        const int keep = top < row ? row - top : 1;
        m_table->splitCell(top, left, keep, columns);
        const int restRows = rows - 1; // the cell's rows without this one
        const int restTop = top < row ? top : row;
        if (restRows * columns > 1 && (top < row ? restRows > keep : true))
            rejoin.push_back({restTop, left, restRows, columns});
    }
    m_table->removeRows(row, 1);
    for (const Rejoin &j : rejoin)
        m_table->mergeCells(j.row, j.column, j.rows, j.columns);
}

void RichTable::removeColumn(int column)
{
    std::vector<Rejoin> rejoin;
    for (int r = 0; r < m_table->rows();) {
        const QTextTableCell cell = m_table->cellAt(r, column);
        const int top = cell.row();
        const int left = cell.column();
        const int rows = cell.rowSpan();
        const int columns = cell.columnSpan();
        r = top + rows;
        if (columns == 1)
            continue;
        const int keep = left < column ? column - left : 1;
        m_table->splitCell(top, left, rows, keep);
        const int restColumns = columns - 1;
        const int restLeft = left < column ? left : column;
        if (restColumns * rows > 1 && (left < column ? restColumns > keep : true))
            rejoin.push_back({top, restLeft, rows, restColumns});
    }
    m_table->removeColumns(column, 1);
    for (const Rejoin &j : rejoin)
        m_table->mergeCells(j.row, j.column, j.rows, j.columns);
}

void RichTable::removeTableItem()
{
    tableItemCursor().removeSelectedText();
}

bool RichTable::deleteSelectedRows()
{
    TableSelection b;
    if (!selectionBounds(true, b))
        return false;
    return change([&] {
        if (b.RowSpan >= m_table->rows()) {
            removeTableItem();
            return true;
        }
        for (int r = b.TopRow + b.RowSpan - 1; r >= b.TopRow; --r)
            removeRow(r);
        deleteEmptyRowsAndColumns();
        return true;
    });
}

bool RichTable::deleteSelectedColumns()
{
    TableSelection b;
    if (!selectionBounds(true, b))
        return false;
    return change([&] {
        if (b.ColumnSpan >= m_table->columns()) {
            removeTableItem();
            return true;
        }
        for (int c = b.LeftColumn + b.ColumnSpan - 1; c >= b.LeftColumn; --c)
            removeColumn(c);
        deleteEmptyRowsAndColumns();
        applyColumnWidths();
        return true;
    });
}

bool RichTable::deleteEmptyRowsAndColumns()
{
    return change([&] {
        bool changed = false;
        for (int r = m_table->rows() - 1; r >= 0; --r) {
            bool begins = false;
            for (int c = 0; c < m_table->columns() && !begins; ++c)
                begins = m_table->cellAt(r, c).row() == r;
            if (!begins) {
                removeRow(r);
                changed = true;
            }
        }
        for (int c = m_table->columns() - 1; c >= 0; --c) {
            bool begins = false;
            for (int r = 0; r < m_table->rows() && !begins; ++r)
                begins = m_table->cellAt(r, c).column() == c;
            if (!begins) {
                removeColumn(c);
                changed = true;
            }
        }
        if (m_table->rows() == 0 || m_table->columns() == 0) {
            removeTableItem();
            return true;
        }
        return changed;
    });
}

std::vector<std::pair<int, int>> RichTable::selectedMainCells() const
{
    std::vector<std::pair<int, int>> cells;
    TableSelection b;
    if (!selectionBounds(true, b))
        return cells;
    for (int r = b.TopRow; r < b.TopRow + b.RowSpan; ++r)
        for (int c = b.LeftColumn; c < b.LeftColumn + b.ColumnSpan; ++c) {
            const QTextTableCell cell = m_table->cellAt(r, c);
            if (cell.row() == r && cell.column() == c)
                cells.emplace_back(r, c);
        }
    return cells;
}

bool RichTable::canMergeSelectedCells(bool allowRowsColumns) const
{
    TableSelection b;
    if (!selectionBounds(false, b))
        return false;
    if (selectedMainCells().size() < 2)
        return false;
    if (!allowRowsColumns
        && ((b.ColumnSpan == m_table->columns() && b.RowSpan > 1)
            || (b.RowSpan == m_table->rows() && b.ColumnSpan > 1)))
        return false;
    return true;
}

bool RichTable::mergeSelectedCells(bool allowRowsColumns)
{
    TableSelection b;
    if (!canMergeSelectedCells(allowRowsColumns) || !selectionBounds(false, b))
        return false;
    const bool done = change([&] {
        m_table->mergeCells(b.TopRow, b.LeftColumn, b.RowSpan, b.ColumnSpan);
        deleteEmptyRowsAndColumns();
        return true;
    });
    if (done && m_table)
        selectCell(b.TopRow, b.LeftColumn);
    return done;
}

void RichTable::splitCellColumns(int row, int column, int count)
{
    QTextTableCell cell = m_table->cellAt(row, column);
    const int rowSpan = cell.rowSpan();
    const int span = cell.columnSpan();
    if (span < count) {
        // Columns go in after the cell; the cells of other rows that end where they go in
        // take them over, so they keep their extent (cells reaching across grow by themselves).
        const int add = count - span;
        const int at = column + span;
        std::vector<std::pair<int, int>> grow;
        for (int r = 0; r < m_table->rows(); ++r) {
            if (r >= row && r < row + rowSpan)
                continue;
            const QTextTableCell left = m_table->cellAt(r, at - 1);
            if (left.row() == r && left.column() + left.columnSpan() == at)
                grow.emplace_back(left.row(), left.column());
        }
        m_table->insertColumns(at, add);
        for (const auto &[r, c] : grow) {
            const QTextTableCell left = m_table->cellAt(r, c);
            m_table->mergeCells(r, c, left.rowSpan(), left.columnSpan() + add);
        }
    }
    const int columns = m_table->cellAt(row, column).columnSpan();
    if (columns > 1 || rowSpan > 1)
        m_table->splitCell(row, column, rowSpan, 1);
    // The columns the cell covered are shared out as evenly as they go.
    int start = column;
    for (int i = 0; i < count; ++i) {
        const int width = columns / count + (i < columns % count ? 1 : 0);
        if (width > 1 || rowSpan > 1)
            m_table->mergeCells(row, start, rowSpan, width);
        start += width;
    }
}

void RichTable::splitCellRows(int row, int column, int count)
{
    QTextTableCell cell = m_table->cellAt(row, column);
    const int columnSpan = cell.columnSpan();
    const int span = cell.rowSpan();
    if (span < count) {
        const int add = count - span;
        const int at = row + span;
        std::vector<std::pair<int, int>> grow;
        for (int c = 0; c < m_table->columns(); ++c) {
            if (c >= column && c < column + columnSpan)
                continue;
            const QTextTableCell above = m_table->cellAt(at - 1, c);
            if (above.column() == c && above.row() + above.rowSpan() == at)
                grow.emplace_back(above.row(), above.column());
        }
        m_table->insertRows(at, add);
        for (const auto &[r, c] : grow) {
            const QTextTableCell above = m_table->cellAt(r, c);
            m_table->mergeCells(r, c, above.rowSpan() + add, above.columnSpan());
        }
    }
    const int rows = m_table->cellAt(row, column).rowSpan();
    if (rows > 1 || columnSpan > 1)
        m_table->splitCell(row, column, 1, columnSpan);
    int start = row;
    for (int i = 0; i < count; ++i) {
        const int height = rows / count + (i < rows % count ? 1 : 0);
        if (height > 1 || columnSpan > 1)
            m_table->mergeCells(start, column, height, columnSpan);
        start += height;
    }
}

void RichTable::selectBlock(int top, int left, int bottom, int right)
{
    QTextCursor c(&m_editor.richDocument().textDocument());
    c.setPosition(m_table->cellAt(top, left).firstPosition());
    c.setPosition(m_table->cellAt(bottom, right).lastPosition(), QTextCursor::KeepAnchor);
    m_editor.setTextCursor(c);
}

bool RichTable::splitSelectedCellsVertically(int count)
{
    if (count < 2)
        return false;
    std::vector<std::pair<int, int>> cells = selectedMainCells();
    if (cells.empty())
        return false;
    // The block is selected again afterwards, found by the text of its corner cells.
    QTextCursor first(&m_editor.richDocument().textDocument());
    first.setPosition(m_table->cellAt(cells.front().first, cells.front().second).firstPosition());
    const QTextTableCell lastCell = m_table->cellAt(cells.back().first, cells.back().second);
    QTextCursor last(first);
    last.setPosition(lastCell.firstPosition());
    const int lastRows = lastCell.rowSpan();
    const int lastWidth = std::max(lastCell.columnSpan(), count);
    // Right to left: columns go in to the right of a cell, so the cells still to do stay put.
    std::sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first > b.first;
    });
    const bool done = change([&] {
        for (const auto &[r, c] : cells)
            splitCellColumns(r, c, count);
        applyColumnWidths();
        return true;
    });
    if (done) {
        const QTextTableCell topLeft = m_table->cellAt(first.position());
        const QTextTableCell bottomRight = m_table->cellAt(last.position());
        selectBlock(topLeft.row(),
                    topLeft.column(),
                    bottomRight.row() + lastRows - 1,
                    bottomRight.column() + lastWidth - 1);
    }
    return done;
}

bool RichTable::splitSelectedCellsHorizontally(int count)
{
    if (count < 2)
        return false;
    std::vector<std::pair<int, int>> cells = selectedMainCells();
    if (cells.empty())
        return false;
    QTextCursor first(&m_editor.richDocument().textDocument());
    first.setPosition(m_table->cellAt(cells.front().first, cells.front().second).firstPosition());
    const QTextTableCell lastCell = m_table->cellAt(cells.back().first, cells.back().second);
    QTextCursor last(first);
    last.setPosition(lastCell.firstPosition());
    const int lastHeight = std::max(lastCell.rowSpan(), count);
    const int lastColumns = lastCell.columnSpan();
    std::sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    const bool done = change([&] {
        for (const auto &[r, c] : cells)
            splitCellRows(r, c, count);
        return true;
    });
    if (done) {
        const QTextTableCell topLeft = m_table->cellAt(first.position());
        const QTextTableCell bottomRight = m_table->cellAt(last.position());
        selectBlock(topLeft.row(),
                    topLeft.column(),
                    bottomRight.row() + lastHeight - 1,
                    bottomRight.column() + lastColumns - 1);
    }
    return done;
}

bool RichTable::unmergeSelectedCells(bool rows, bool columns)
{
    if (!rows && !columns)
        return false;
    const std::vector<std::pair<int, int>> cells = selectedMainCells();
    return change([&] {
        bool changed = false;
        for (const auto &[r, c] : cells) {
            const QTextTableCell cell = m_table->cellAt(r, c);
            const int newRows = rows ? 1 : cell.rowSpan();
            const int newColumns = columns ? 1 : cell.columnSpan();
            if (newRows == cell.rowSpan() && newColumns == cell.columnSpan())
                continue;
            m_table->splitCell(r, c, newRows, newColumns);
            changed = true;
        }
        return changed;
    });
}

bool RichTable::selectionHasRowSpan() const
{
    for (const auto &[r, c] : selectedMainCells())
        if (m_table->cellAt(r, c).rowSpan() > 1)
            return true;
    return false;
}

bool RichTable::selectionHasColumnSpan() const
{
    for (const auto &[r, c] : selectedMainCells())
        if (m_table->cellAt(r, c).columnSpan() > 1)
            return true;
    return false;
}

bool RichTable::changeCell(int row,
                           int column,
                           const std::function<void(CellProperties &)> &changeProperties)
{
    if (!m_table || !m_editor.richDocument().isMainCell(m_table, row, column))
        return false;
    return change([&] {
        RichDocument &doc = m_editor.richDocument();
        CellProperties p = doc.cellProperties(m_table, row, column);
        const int bestWidth = p.BestWidth;
        changeProperties(p);
        doc.setCellProperties(m_table, row, column, p);
        // Only best widths make the columns' widths; looks and borders of many cells leave
        // them alone, so changing those costs what the cells cost, not the whole table each.
        if (p.BestWidth != bestWidth)
            applyColumnWidths();
        return true;
    });
}

bool RichTable::setCellBestWidths(const std::vector<int> &widths)
{
    if (!m_table || widths.size() != static_cast<std::size_t>(m_table->rows() * m_table->columns()))
        return false;
    return change([&] {
        RichDocument &doc = m_editor.richDocument();
        const int columns = m_table->columns();
        for (int r = 0; r < m_table->rows(); ++r)
            for (int c = 0; c < columns; ++c) {
                if (!doc.isMainCell(m_table, r, c))
                    continue;
                CellProperties p = doc.cellProperties(m_table, r, c);
                p.BestWidth = widths[static_cast<std::size_t>(r * columns + c)];
                doc.setCellProperties(m_table, r, c, p);
            }
        applyColumnWidths();
        return true;
    });
}

bool RichTable::setTableProperties(const TableProperties &properties)
{
    return change([&] {
        RichDocument &doc = m_editor.richDocument();
        doc.setTableProperties(m_table, properties);
        // The cell borders' width is the table's: the cells take it again.
        for (int r = 0; r < m_table->rows(); ++r)
            for (int c = 0; c < m_table->columns(); ++c)
                if (doc.isMainCell(m_table, r, c))
                    doc.setCellProperties(m_table, r, c, doc.cellProperties(m_table, r, c));
        applyColumnWidths();
        return true;
    });
}

bool RichTable::setBestWidth(int width)
{
    if (!m_table)
        return false;
    TableProperties p = m_editor.richDocument().tableProperties(m_table);
    p.BestWidth = width;
    return setTableProperties(p);
}

bool RichTable::setCellBestWidth(int row, int column, int width)
{
    return changeCell(row, column, [&](CellProperties &p) { p.BestWidth = width; });
}

void RichTable::applyColumnWidths()
{
    // A column takes the best width of its first single-column cell that has one.
    RichDocument &doc = m_editor.richDocument();
    QList<QTextLength> widths(m_table->columns());
    bool any = false;
    for (int c = 0; c < m_table->columns(); ++c)
        for (int r = 0; r < m_table->rows(); ++r) {
            const QTextTableCell cell = m_table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                continue;
            const int best = doc.cellProperties(m_table, r, c).BestWidth;
            if (best == 0)
                continue;
            widths[c] = best < 0 ? QTextLength(QTextLength::PercentageLength, std::min(-best, 100))
                                 : QTextLength(QTextLength::FixedLength, best);
            any = true;
            break;
        }
    QTextTableFormat f = m_table->format();
    if (!any && f.columnWidthConstraints().isEmpty())
        return;
    f.setColumnWidthConstraints(any ? widths : QList<QTextLength>());
    m_table->setFormat(f);
}

} // namespace platform
