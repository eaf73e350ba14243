#include "platform/richtext/RichTable.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <algorithm>

namespace platform {

namespace {

// Merged cells cut apart while a row or column goes, to be joined again afterwards.
struct Rejoin
{
    int line;
    int cross;
    int lineSpan;
    int crossSpan;
};

// Moves what one cell holds into another, empty one: its paragraphs with their formats, the
// first one's format given to the empty cell's paragraph.
void moveCellContent(const QTextTableCell &from, const QTextTableCell &to)
{
    const QTextCursor start = from.firstCursorPosition();
    QTextCursor source = start;
    source.setPosition(from.lastPosition(), QTextCursor::KeepAnchor);
    QTextCursor target = to.firstCursorPosition();
    target.setBlockFormat(start.blockFormat());
    target.setBlockCharFormat(start.blockCharFormat());
    if (source.hasSelection())
        target.insertFragment(source.selection());
}

// The table seen along its rows or along its columns, so that a row operation and its column
// twin are written once: a "line" is a row (or a column), "cross" the place along it.
class TableAxis
{
public:
    TableAxis(QTextTable *table, bool columns)
        : m_table(table)
        , m_columns(columns)
    {}

    int lines() const { return m_columns ? m_table->columns() : m_table->rows(); }
    int crossCount() const { return m_columns ? m_table->rows() : m_table->columns(); }
    QTextTableCell cellAt(int line, int cross) const
    {
        return m_columns ? m_table->cellAt(cross, line) : m_table->cellAt(line, cross);
    }
    int line(const QTextTableCell &cell) const { return m_columns ? cell.column() : cell.row(); }
    int cross(const QTextTableCell &cell) const { return m_columns ? cell.row() : cell.column(); }
    int lineSpan(const QTextTableCell &cell) const
    {
        return m_columns ? cell.columnSpan() : cell.rowSpan();
    }
    int crossSpan(const QTextTableCell &cell) const
    {
        return m_columns ? cell.rowSpan() : cell.columnSpan();
    }
    int first(const TableSelection &b) const { return m_columns ? b.LeftColumn : b.TopRow; }
    int span(const TableSelection &b) const { return m_columns ? b.ColumnSpan : b.RowSpan; }

    void insert(int at, int count) const
    {
        if (m_columns)
            m_table->insertColumns(at, count);
        else
            m_table->insertRows(at, count);
    }
    void remove(int line) const
    {
        if (m_columns)
            m_table->removeColumns(line, 1);
        else
            m_table->removeRows(line, 1);
    }
    void split(int line, int cross, int lineSpan, int crossSpan) const
    {
        if (m_columns)
            m_table->splitCell(cross, line, crossSpan, lineSpan);
        else
            m_table->splitCell(line, cross, lineSpan, crossSpan);
    }
    void merge(int line, int cross, int lineSpan, int crossSpan) const
    {
        if (m_columns)
            m_table->mergeCells(cross, line, crossSpan, lineSpan);
        else
            m_table->mergeCells(line, cross, lineSpan, crossSpan);
    }
    void moveContent(int fromLine, int fromCross, int toLine, int toCross) const
    {
        moveCellContent(cellAt(fromLine, fromCross), cellAt(toLine, toCross));
    }

private:
    QTextTable *m_table;
    bool m_columns;
};

void removeLine(const TableAxis &axis, int line)
{
    // The engine removes no row (or column) that a merged cell reaches across: such cells are
    // cut at the line first and joined again past it.
    std::vector<Rejoin> rejoin;
    for (int x = 0; x < axis.crossCount();) {
        const QTextTableCell cell = axis.cellAt(line, x);
        const int first = axis.line(cell);
        const int cross = axis.cross(cell);
        const int span = axis.lineSpan(cell);
        const int width = axis.crossSpan(cell);
        x = cross + width;
        if (span == 1)
            continue;
        const int keep = first < line ? line - first : 1;
        axis.split(first, cross, keep, width);
        // A cell that begins on the line keeps its text in the part that stays: the text goes
        // to the part after the line before the line goes.
        if (first == line)
            axis.moveContent(line, cross, line + 1, cross);
        const int rest = span - 1; // the cell's lines without this one
        const int restFirst = first < line ? first : line;
        if (rest * width > 1 && (first < line ? rest > keep : true))
            rejoin.push_back({restFirst, cross, rest, width});
    }
    axis.remove(line);
    for (const Rejoin &j : rejoin)
        axis.merge(j.line, j.cross, j.lineSpan, j.crossSpan);
}

// The cell becomes `count` cells along the axis (side by side when it runs along columns).
void splitCellAlong(const TableAxis &axis, int line, int cross, int count)
{
    const QTextTableCell cell = axis.cellAt(line, cross);
    const int width = axis.crossSpan(cell);
    const int span = axis.lineSpan(cell);
    if (span < count) {
        // Lines go in after the cell; the cells of other places that end where they go in take
        // them over, so they keep their extent (cells reaching across grow by themselves).
        const int add = count - span;
        const int at = line + span;
        std::vector<std::pair<int, int>> grow;
        for (int x = 0; x < axis.crossCount(); ++x) {
            if (x >= cross && x < cross + width)
                continue;
            const QTextTableCell before = axis.cellAt(at - 1, x);
            if (axis.cross(before) == x && axis.line(before) + axis.lineSpan(before) == at)
                grow.emplace_back(axis.line(before), axis.cross(before));
        }
        axis.insert(at, add);
        for (const auto &[l, x] : grow) {
            const QTextTableCell before = axis.cellAt(l, x);
            axis.merge(l, x, axis.lineSpan(before) + add, axis.crossSpan(before));
        }
    }
    const int lines = axis.lineSpan(axis.cellAt(line, cross));
    if (lines > 1 || width > 1)
        axis.split(line, cross, 1, width);
    // The lines the cell covered are shared out as evenly as they go.
    int start = line;
    for (int i = 0; i < count; ++i) {
        const int extent = lines / count + (i < lines % count ? 1 : 0);
        if (extent > 1 || width > 1)
            axis.merge(start, cross, extent, width);
        start += extent;
    }
}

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
    at.itemNo = editor.richDocument().tableItemNo(at.holder->part(), at.table);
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
    const RichEditor::EditStep step(m_editor);
    return body();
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
    return insertLines(Lines::Rows, false, count);
}

bool RichTable::insertRowsBelow(int count)
{
    return insertLines(Lines::Rows, true, count);
}

bool RichTable::insertColumnsLeft(int count)
{
    return insertLines(Lines::Columns, false, count);
}

bool RichTable::insertColumnsRight(int count)
{
    return insertLines(Lines::Columns, true, count);
}

bool RichTable::insertLines(Lines lines, bool after, int count)
{
    TableSelection b;
    if (count < 1 || !selectionBounds(true, b))
        return false;
    return change([&] {
        const TableAxis axis(m_table, lines == Lines::Columns);
        axis.insert(after ? axis.first(b) + axis.span(b) : axis.first(b), count);
        if (lines == Lines::Columns)
            applyColumnWidths();
        return true;
    });
}

int RichTable::removeTableItem()
{
    // The engine takes the paragraph end after the table with it, joining the paragraphs
    // around it: the one after begins again, with its own formats, where the table stood.
    QTextCursor item = tableItemCursor();
    QTextCursor after(item.document());
    after.setPosition(m_table->lastPosition() + 1);
    const QTextBlockFormat block = after.blockFormat();
    const QTextCharFormat chars = after.blockCharFormat();
    item.removeSelectedText();
    item.insertBlock(block, chars);
    return item.position();
}

bool RichTable::deleteTable()
{
    if (!m_table)
        return false;
    int at = -1;
    const bool done = change([&] {
        at = removeTableItem();
        return true;
    });
    if (done) {
        QTextCursor caret(&m_editor.richDocument().textDocument());
        caret.setPosition(at);
        m_editor.setTextCursor(caret);
    }
    return done;
}

bool RichTable::deleteSelectedRows()
{
    return deleteSelectedLines(Lines::Rows);
}

bool RichTable::deleteSelectedColumns()
{
    return deleteSelectedLines(Lines::Columns);
}

bool RichTable::deleteSelectedLines(Lines lines)
{
    TableSelection b;
    if (!selectionBounds(true, b))
        return false;
    return change([&] {
        const TableAxis axis(m_table, lines == Lines::Columns);
        if (axis.span(b) >= axis.lines()) {
            removeTableItem();
            return true;
        }
        for (int l = axis.first(b) + axis.span(b) - 1; l >= axis.first(b); --l)
            removeLine(axis, l);
        deleteEmptyRowsAndColumns();
        if (lines == Lines::Columns)
            applyColumnWidths();
        return true;
    });
}

bool RichTable::deleteEmptyRowsAndColumns()
{
    return change([&] {
        bool changed = false;
        for (const bool columns : {false, true}) {
            const TableAxis axis(m_table, columns);
            for (int l = axis.lines() - 1; l >= 0; --l) {
                bool begins = false;
                for (int x = 0; x < axis.crossCount() && !begins; ++x)
                    begins = axis.line(axis.cellAt(l, x)) == l;
                if (!begins) {
                    removeLine(axis, l);
                    changed = true;
                }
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
    // The merged cell moves up and left by the emptied rows and columns before it that go.
    int top = b.TopRow;
    int left = b.LeftColumn;
    const bool done = change([&] {
        m_table->mergeCells(b.TopRow, b.LeftColumn, b.RowSpan, b.ColumnSpan);
        for (const bool columns : {false, true}) {
            const TableAxis axis(m_table, columns);
            int &place = columns ? left : top;
            const int first = place;
            for (int l = 0; l < first; ++l) {
                bool begins = false;
                for (int x = 0; x < axis.crossCount() && !begins; ++x)
                    begins = axis.line(axis.cellAt(l, x)) == l;
                if (!begins)
                    --place;
            }
        }
        deleteEmptyRowsAndColumns();
        return true;
    });
    if (done && m_table)
        selectCell(top, left);
    return done;
}

void RichTable::selectBlock(int top, int left, int bottom, int right)
{
    // A block worked out before a change may reach past the table it left: what of it
    // exists is selected, never a cell the table no longer has.
    if (!m_table || m_table->rows() < 1 || m_table->columns() < 1)
        return;
    const auto clamp = [](int value, int last) { return std::clamp(value, 0, last); };
    top = clamp(top, m_table->rows() - 1);
    bottom = clamp(bottom, m_table->rows() - 1);
    left = clamp(left, m_table->columns() - 1);
    right = clamp(right, m_table->columns() - 1);
    const QTextTableCell first = m_table->cellAt(std::min(top, bottom), std::min(left, right));
    const QTextTableCell last = m_table->cellAt(std::max(top, bottom), std::max(left, right));
    if (!first.isValid() || !last.isValid())
        return;
    QTextCursor c(&m_editor.richDocument().textDocument());
    c.setPosition(first.firstPosition());
    c.setPosition(last.lastPosition(), QTextCursor::KeepAnchor);
    m_editor.setTextCursor(c);
}

bool RichTable::splitSelectedCellsVertically(int count)
{
    return splitSelectedCells(Lines::Columns, count);
}

bool RichTable::splitSelectedCellsHorizontally(int count)
{
    return splitSelectedCells(Lines::Rows, count);
}

bool RichTable::splitSelectedCells(Lines lines, int count)
{
    TableSelection b;
    if (count < 2 || !selectionBounds(true, b))
        return false;
    std::vector<std::pair<int, int>> cells = selectedMainCells();
    if (cells.empty())
        return false;
    const bool columns = lines == Lines::Columns;
    // Last line first: lines go in after a cell, so the cells still to do stay put.
    const auto lineFirst = [columns](const std::pair<int, int> &cell) {
        return columns ? std::pair(cell.second, cell.first) : cell;
    };
    std::sort(cells.begin(), cells.end(), [&](const auto &a, const auto &b) {
        return lineFirst(a) > lineFirst(b);
    });
    const int rowsBefore = m_table->rows();
    const int columnsBefore = m_table->columns();
    const bool done = change([&] {
        const TableAxis axis(m_table, columns);
        for (const std::pair<int, int> &cell : cells) {
            const auto [line, cross] = lineFirst(cell);
            splitCellAlong(axis, line, cross, count);
        }
        if (columns)
            applyColumnWidths();
        return true;
    });
    // The block is selected again by its place in the grid: lines only go in after a cell of
    // the block, so its corner stays and it grows by what went in. (Positions of text do not
    // tell: a new cell after an empty one takes that cell's position.)
    if (done && m_table)
        selectBlock(b.TopRow,
                    b.LeftColumn,
                    b.TopRow + b.RowSpan - 1 + m_table->rows() - rowsBefore,
                    b.LeftColumn + b.ColumnSpan - 1 + m_table->columns() - columnsBefore);
    return done;
}

void RichTable::selectSplitOffParts()
{
    TableSelection b;
    if (!selectionBounds(true, b))
        return;
    const QTextTableCell first = m_table->cellAt(b.TopRow, b.LeftColumn);
    const int bottom = b.TopRow + b.RowSpan - 1;
    const int right = b.LeftColumn + b.ColumnSpan - 1;
    if (first.rowSpan() == b.RowSpan && first.columnSpan() < b.ColumnSpan)
        selectBlock(b.TopRow, b.LeftColumn + first.columnSpan(), bottom, right);
    else if (first.columnSpan() == b.ColumnSpan && first.rowSpan() < b.RowSpan)
        selectBlock(b.TopRow + first.rowSpan(), b.LeftColumn, bottom, right);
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
    return selectionHasSpan(Lines::Rows);
}

bool RichTable::selectionHasColumnSpan() const
{
    return selectionHasSpan(Lines::Columns);
}

bool RichTable::selectionHasSpan(Lines lines) const
{
    const TableAxis axis(m_table, lines == Lines::Columns);
    for (const auto &[r, c] : selectedMainCells())
        if (axis.lineSpan(m_table->cellAt(r, c)) > 1)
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

void RichTable::applyColumnWidths(RichDocument &doc, QTextTable *table)
{
    QList<QTextLength> widths(table->columns());
    bool any = false;
    for (int c = 0; c < table->columns(); ++c)
        for (int r = 0; r < table->rows(); ++r) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                continue;
            const int best = doc.cellProperties(table, r, c).BestWidth;
            if (best == 0)
                continue;
            widths[c] = best < 0 ? QTextLength(QTextLength::PercentageLength, std::min(-best, 100))
                                 : QTextLength(QTextLength::FixedLength, best);
            any = true;
            break;
        }
    QTextTableFormat f = table->format();
    if (!any && f.columnWidthConstraints().isEmpty())
        return;
    // A table of a width of its own (100 % of the text, say) shares that width among columns of
    // fixed widths in their proportions, as the RTF writer and office programs do; the engine
    // would widen the table to their sum instead, past the paper's edge.
    const bool allFixed = std::all_of(widths.begin(), widths.end(), [](const QTextLength &w) {
        return w.type() == QTextLength::FixedLength;
    });
    if (any && allFixed && f.width().type() != QTextLength::VariableLength) {
        double sum = 0;
        for (const QTextLength &w : widths)
            sum += w.rawValue();
        for (QTextLength &w : widths)
            w = QTextLength(QTextLength::PercentageLength, w.rawValue() * 100 / sum);
    }
    f.setColumnWidthConstraints(any ? widths : QList<QTextLength>());
    table->setFormat(f);
}

} // namespace platform
