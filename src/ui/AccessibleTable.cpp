// The Qt side of AccessibleTable: a grid as a table of cells for screen readers. The cells are
// not widgets; each is an interface over the grid's own data, registered with Qt's cache so
// AT-SPI clients can keep a reference to it.
#include "ui/Accessibility.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <utility>

namespace widgets {

namespace {

class GridAccessible;

// One cell, or with row -1 the title of a column.
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CellAccessible(QWidget *grid, AccessibleTable *table, int row, int column)
        : m_grid(grid)
        , m_table(table)
        , m_row(row)
        , m_column(column)
    {}

    // The counts are asked anew on each call, so a cell that a client kept while the list shrank
    // from 10 rows to 5 turns invalid at row 7. A title passes the row test even in an empty grid,
    // since -1 < 0. The grid is tested first: once it is gone, m_table must not be touched.
    bool isValid() const override
    {
        return m_grid && m_column < m_table->AccessibleColumnCount()
               && m_row < m_table->AccessibleRowCount();
    }
    // A cell has no QObject behind it, so Qt can't find its interface by object;
    // GridAccessible::cell() registers it and keeps the id instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_grid ? QAccessible::queryAccessibleInterface(m_grid) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        // Name and Value give the same text, so a client that asks for either one reads the cell;
        // other kinds of text stay empty.
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return QString();
        if (isTitle())
            return m_table->AccessibleColumnTitle(m_column);
        return m_table->AccessibleCellText(m_row, m_column);
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        if (isTitle())
            return m_table->AccessibleCellScreenRect(-1, m_column);
        return m_table->AccessibleCellScreenRect(m_row, m_column);
    }

    QAccessible::Role role() const override
    {
        return isTitle() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    // A cell outside the viewport stays valid and readable but is marked invisible and offscreen,
    // which is told by its empty rectangle. Titles leave before the focus and selection flags, as
    // they can't be the current cell.
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (rect().isEmpty())
            s.invisible = s.offscreen = true;
        if (isTitle())
            return s;
        s.focusable = s.selectable = true;
        // Selected follows the current cell alone; focused also needs the grid to hold the
        // keyboard focus, because the cell itself can't.
        if (isSelected()) {
            s.selected = true;
            s.focused = m_grid->hasFocus();
        }
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // Titles offer no cell interface. GridAccessible::indexOfChild() depends on this to tell a
        // title from a cell.
        if (t == QAccessible::TableCellInterface && !isTitle())
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        if (!m_grid)
            return false;
        const QPoint current = m_table->AccessibleCurrentCell();
        // The title test matters because a title's row is -1, the same value the grid gives as the
        // current row when there is none.
        return !isTitle() && current.y() == m_row && current.x() == m_column;
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    bool isTitle() const { return m_row < 0; }

    // Becomes null when the widget is destroyed, while a client may still hold the cell. m_table
    // belongs to the same grid and gets no such notice, so each use of it must come after a check
    // of m_grid.
    QPointer<QWidget> m_grid;
    AccessibleTable *m_table;
    int m_row;
    int m_column;
};

// The grid: a table whose children are the column titles and the cells that are shown.
class GridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    GridAccessible(QWidget *grid, AccessibleTable *table, const AccessibleControl *control)
        : QAccessibleWidget(grid, QAccessible::Table)
        , m_table(table)
        , m_control(control)
    {}

    // The cells are registered apart from the grid's own interface, so they have to be removed
    // here.
    ~GridAccessible() override { dropCells(); }

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget wins over the control's caption or hint; m_control may be null,
        // and then the widget's name is returned even when empty.
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            if (!own.isEmpty() || !m_control)
                return own;
            return m_control->AccessibleName();
        }
        return QAccessibleWidget::text(t);
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Children: the titles, then the shown cells row by row.
    int childCount() const override
    {
        // With 3 columns and rows 10 to 14 shown this is 3 * (1 + 5) = 18. With no row shown the
        // range is 0 to -1, which adds nothing and leaves the 3 titles.
        const auto [first, last] = shownRows();
        return columnCount() * (1 + (last - first + 1));
    }

    QAccessibleInterface *child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || columns == 0)
            return nullptr;
        const auto [first, last] = shownRows();
        // With 3 columns and row 10 the first one shown, index 7 gives 7 / 3 - 1 = 1, so row 11,
        // and 7 % 3 = 1, so column 1. Indexes 0 to 2 give -1, the titles.
        const int row = index / columns - 1;
        if (row >= 0 && first + row > last)
            return nullptr;
        return cell(row < 0 ? -1 : first + row, index % columns);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The inverse of child(): row 11, column 1 in the same grid gives (1 + 11 - 10) * 3 + 1 =
        // 7. The two must change together. The cast is needed only because tableCellInterface() is
        // not const.
        const QAccessibleTableCellInterface *cell
            = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        const int columns = columnCount();
        if (!cell) {
            // A title: its column.
            for (int c = 0; c < columns; ++c)
                if (cached(-1, c) == child)
                    return c;
            return -1;
        }
        const auto [first, last] = shownRows();
        const int row = cell->rowIndex();
        if (row < first || row > last)
            return -1;
        return (1 + row - first) * columns + cell->columnIndex();
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at(x, y);
        const int columns = columnCount();
        const auto [first, last] = shownRows();
        // The pass at first - 1 stands for the title row and is asked as row -1. With no row shown
        // the range is 0 to -1, so the titles are still tested. The point and the rectangles are
        // both in screen coordinates.
        for (int row = first - 1; row <= last; ++row) {
            const int asked = row < first ? -1 : row;
            for (int c = 0; c < columns; ++c)
                if (m_table->AccessibleCellScreenRect(asked, c).contains(at))
                    return cell(asked, c);
        }
        return nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QPoint current = m_table->AccessibleCurrentCell();
        if (!widget()->hasFocus() || current.x() < 0 || current.y() < 0)
            return nullptr;
        return cell(current.y(), current.x());
    }

    // ---- the table
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // Reaches each row of the data, shown or not, unlike child(), which counts only the shown
    // ones. Row -1 is refused, so titles can't be fetched this way.
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        return cell(row, column);
    }
    int rowCount() const override { return m_table->AccessibleRowCount(); }
    int columnCount() const override { return m_table->AccessibleColumnCount(); }
    QString columnDescription(int column) const override
    {
        return column >= 0 && column < columnCount() ? m_table->AccessibleColumnTitle(column)
                                                     : QString();
    }
    QString rowDescription(int) const override { return QString(); }

    // The selection a screen reader is told of is the current cell.
    int selectedCellCount() const override { return current() ? 1 : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        if (QAccessibleInterface *c = current())
            return {c};
        return {};
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return current() ? 1 : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        if (current())
            return {m_table->AccessibleCurrentCell().y()};
        return {};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        return current() && m_table->AccessibleCurrentCell().y() == row;
    }
    // Clients can read the selection but not change it; these four refuse by returning false.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Qt calls this when ReportAccessibleChanges() sends its model reset. After a reset a row
    // number may mean other data, so the cells are made anew on demand.
    void modelChange(QAccessibleTableModelChangeEvent *) override { dropCells(); }

    // The interface of a cell (row -1: a title), made on first need.
    QAccessibleInterface *cell(int row, int column) const
    {
        // The same row and column give the same interface while it is cached, which the pointer
        // comparison in indexOfChild() needs. The pointer lives until the next dropCells().
        if (QAccessibleInterface *known = cached(row, column))
            return known;
        // Clients that walk every row of a long list must not make the cache grow without end.
        if (m_cells.size() > kMaxCachedCells)
            dropCells();
        auto *made = new CellAccessible(widget(), m_table, row, column);
        // Registering hands the interface to Qt's cache, which owns it from then on; the map holds
        // just the id.
        m_cells[{row, column}] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

private:
    // Also the number of rows shownRows() tries from the top, so that a long list with no row
    // shown does not cost a rectangle query for each of its rows.
    static constexpr std::size_t kMaxCachedCells = 4096;

    QAccessibleInterface *cached(int row, int column) const
    {
        const auto found = m_cells.find({row, column});
        // Goes through the id rather than a stored pointer, so an interface that Qt has already
        // removed comes back as null and cell() makes a new one.
        return found == m_cells.end() ? nullptr : QAccessible::accessibleInterface(found->second);
    }

    // Goes through cellAt(), so a current cell beyond the present counts yields null and the
    // selection is reported as empty.
    QAccessibleInterface *current() const
    {
        const QPoint at = m_table->AccessibleCurrentCell();
        return at.x() >= 0 && at.y() >= 0 ? cellAt(at.y(), at.x()) : nullptr;
    }

    // The first and last row shown (last < first: none).
    std::pair<int, int> shownRows() const
    {
        const int rows = rowCount();
        const int columns = columnCount();
        // The pair 0, -1 makes last - first + 1 come to 0, so callers need no special case for an
        // empty range.
        if (rows <= 0 || columns <= 0)
            return {0, -1};
        const QPoint at = m_table->AccessibleCurrentCell();
        // A column that is shown: one whose title is, else the current one.
        int column = std::clamp(at.x(), 0, columns - 1);
        // Whether a row is shown is judged by one column. If that column were scrolled out
        // sideways, its rectangles would be empty in each row and no row would seem shown. The
        // clamp above also turns a current column of -1 into 0.
        for (int c = 0; c < columns; ++c)
            if (!m_table->AccessibleCellScreenRect(-1, c).isEmpty()) {
                column = c;
                break;
            }
        auto shown
            = [&](int row) { return !m_table->AccessibleCellScreenRect(row, column).isEmpty(); };
        // The shown rows lie around any shown one: search from the current row outwards.
        int first = -1;
        const int start = std::clamp(at.y(), 0, rows - 1);
        if (shown(start)) {
            first = start;
        } else {
            // The current row scrolled away: the shown rows are found from the top.
            for (int r = 0; r < rows && r < static_cast<int>(kMaxCachedCells); ++r)
                if (shown(r)) {
                    first = r;
                    break;
                }
        }
        if (first < 0)
            return {0, -1};
        int last = first;
        // The shown rows are taken to be one unbroken run. Starting at row 12 with rows 10 to 14
        // on screen, first steps down to 10 and last up to 14; the first empty rectangle on each
        // side ends the search.
        while (first > 0 && shown(first - 1))
            --first;
        while (last + 1 < rows && shown(last + 1))
            ++last;
        return {first, last};
    }

    // Deletes the interfaces through their ids and then forgets the ids. It is const because
    // cell(), itself const, calls it to limit the cache; the map is mutable for that reason.
    void dropCells() const
    {
        for (const auto &entry : m_cells)
            QAccessible::deleteAccessibleInterface(entry.second);
        m_cells.clear();
    }

    AccessibleTable *m_table;
    const AccessibleControl *m_control;
    // Keyed by row, then column, with row -1 for titles. The values are ids in Qt's cache, not
    // pointers.
    mutable std::map<std::pair<int, int>, QAccessible::Id> m_cells;
};

// Defined down here because it needs the complete GridAccessible. The cast relies on the factory
// giving this grid's widget that very type.
QList<QAccessibleInterface *> CellAccessible::columnHeaderCells() const
{
    if (!m_grid)
        return {};
    auto *grid = static_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(m_grid));
    return {grid->cell(-1, m_column)};
}

} // namespace

QAccessibleInterface *
CreateTableAccessible(QWidget *grid, AccessibleTable *table, const AccessibleControl *control)
{
    return new GridAccessible(grid, table, control);
}

void AccessibleTable::ReportAccessibleChanges(QWidget *grid)
{
    if (!QAccessible::isActive() || !grid)
        return;
    const int rows = AccessibleRowCount();
    const int columns = AccessibleColumnCount();
    // The reported counts start at -1, so the first call with a listener sends a reset. The reset
    // must come before the focus report: it drops the cached cells, and would otherwise delete the
    // cell just announced.
    if (rows != m_reportedRows || columns != m_reportedColumns) {
        m_reportedRows = rows;
        m_reportedColumns = columns;
        QAccessibleTableModelChangeEvent reset(grid, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
    const QPoint current = AccessibleCurrentCell();
    if (current == m_reportedCurrent)
        return;
    // Remembered even without the focus, when nothing is announced; ReportAccessibleFocus() reads
    // the current cell again once the grid gets the focus.
    m_reportedCurrent = current;
    if (grid->hasFocus())
        ReportAccessibleFocus(grid);
}

// Announces the current cell even if it was reported before, since the focus has just arrived.
// Storing it keeps the next ReportAccessibleChanges() from announcing the same cell twice.
void AccessibleTable::ReportAccessibleFocus(QWidget *grid)
{
    if (!QAccessible::isActive() || !grid)
        return;
    const QPoint current = AccessibleCurrentCell();
    m_reportedCurrent = current;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grid);
    QAccessibleTableInterface *table = iface ? iface->tableInterface() : nullptr;
    QAccessibleInterface *cell = table && current.x() >= 0 && current.y() >= 0
                                     ? table->cellAt(current.y(), current.x())
                                     : nullptr;
    // No current cell, or one outside the counts: nothing is announced.
    if (!cell)
        return;
    // The event names the cell, not the grid, so that the cell's text is read. It refers to the
    // cell by its id, which works because cell() has registered it.
    QAccessibleEvent focus(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

// Looks only at the direct parent and its direct children. A buddy label wins over the group box
// title, even if its text is empty; a null or parentless edit gives an empty name.
QString EditAccessibleName(const QWidget *edit)
{
    const QWidget *parent = edit ? edit->parentWidget() : nullptr;
    if (!parent)
        return QString();
    for (const QObject *child : parent->children()) {
        const auto *label = qobject_cast<const QLabel *>(child);
        if (label && label->buddy() == edit)
            return AccessibleCaption(label->text());
    }
    if (const auto *group = qobject_cast<const QGroupBox *>(parent))
        return AccessibleCaption(group->title());
    return QString();
}

} // namespace widgets
