// Input of the data-aware grid as far as the list needs it: nothing without data, clicks and
// keys move the data set's current record, and cell hints for texts that do not fit.
#include "controls/TI_CustomDBGrid.h"

#include "controls/FormattedText.h"
#include "controls/GridDataLink.h"
#include "platform/Cp1252.h"
#include "platform/DataSet.h"
#include "platform/DataSetField.h"

#include <QHelpEvent>
#include <QToolTip>

#include <optional>

namespace widgets {

using platform::Rect;

// Any button on a data cell makes that row's record current. Clicks on the title row or outside
// the columns, or while the link is closed or the grid is in another state, go to the base class.
void TI_CustomDBGrid::GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt)
{
    if (!HasData())
        return;
    const GridCoord cell = MouseCoord(pt.x(), pt.y());
    TGridDataLink &link = *m_dataLink;
    if (cell.Y >= m_titleOffset && cell.X >= 0 && link.Active() && m_state == GridState::Normal) {
        setMouseDownPoint(pt);
        BeginUpdate();
        // ActiveRecord() counts buffer rows from 0, while cell.Y also counts the title row. With a
        // title offset of 1, a click on grid row 5 while buffer row 1 is active gives (5 - 1) - 1
        // = 3 records forward; a click above the active row gives a negative distance.
        const int distance = (cell.Y - m_titleOffset) - link.ActiveRecord();
        if (distance != 0)
            DataSet()->moveBy(distance);
        // Row() is read after moveBy, so this step changes just the column. A click in a fixed
        // column picks the record and leaves the current column alone.
        if (cell.X >= FixedCols())
            core().MoveCurrent(cell.X, Row());
        EndUpdate();
        InvalidateGrid();
        return;
    }
    TI_CustomGrid::GridMouseDown(button, modifiers, pt);
}

void TI_CustomDBGrid::GridMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pt)
{
    if (!HasData()) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    TI_CustomGrid::GridMouseMove(buttons, modifiers, pt);
}

void TI_CustomDBGrid::GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt)
{
    if (!HasData())
        return;
    TI_CustomGrid::GridMouseUp(button, modifiers, pt);
}

// Up, Down and paging go through the data set rather than the grid's own row. The base class gets
// no key from here, so a key without a case does nothing.
void TI_CustomDBGrid::GridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    platform::DataSet *ds = DataSet();
    if (!HasData() || !m_dataLink->Active() || !ds)
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool rowSelect = (m_options & dgRowSelect) || m_baseRowSelect;
    switch (key) {
    case Qt::Key_Up:
        if (ctrl)
            ds->moveBy(-m_dataLink->ActiveRecord());
        else
            ds->prior();
        return;
    case Qt::Key_Down:
        // Ctrl stays within the buffered rows: with 10 records buffered and row 3 active, this
        // moves 10 - 1 - 3 = 6 down to the last of them.
        if (ctrl)
            ds->moveBy(m_dataLink->RecordCount() - 1 - m_dataLink->ActiveRecord());
        else
            ds->next();
        return;
    case Qt::Key_PageUp:
        // At least one record, so paging still moves when no row counts as visible.
        ds->moveBy(-std::max(1, VisibleRowCount()));
        return;
    case Qt::Key_PageDown:
        ds->moveBy(std::max(1, VisibleRowCount()));
        return;
    case Qt::Key_Home:
        // With whole rows selected or a single column there is no column to jump to, so Home works
        // on records even without Ctrl.
        if (ctrl || rowSelect || m_columns->Count() == 1)
            ds->first();
        else
            MoveColRow(FixedCols(), Row());
        return;
    case Qt::Key_End:
        if (ctrl || rowSelect || m_columns->Count() == 1)
            ds->last();
        else
            MoveColRow(ColCount() - 1, Row());
        return;
    case Qt::Key_Left:
        if (rowSelect)
            ds->prior();
        else
            MoveColRow(Col() - 1, Row());
        return;
    case Qt::Key_Right:
        if (rowSelect)
            ds->next();
        else
            MoveColRow(Col() + 1, Row());
        return;
    default:
        return;
    }
}

bool TI_CustomDBGrid::GridMouseWheel(int delta, Qt::KeyboardModifiers, QPoint pt)
{
    platform::DataSet *ds = DataSet();
    if (!ds || !ds->active() || !viewport()->rect().contains(pt))
        return false;
    // Just the sign of delta counts: one call moves one record, however far the wheel turned.
    if (delta < 0)
        ds->next();
    else
        ds->prior();
    return true;
}

std::optional<std::string> TI_CustomDBGrid::CellHintText(QPoint pt)
{
    if (DragState() != 0 || !m_dataLink->Active())
        return std::nullopt;
    const GridCoord cell = MouseCoord(pt.x(), pt.y());
    const int bufferRow = cell.Y - m_titleOffset;
    TColumn *column = m_columns->Items(GridToDataColumn(cell.X));
    if (cell.X < 0 || bufferRow < 0 || bufferRow >= m_dataLink->RecordCount() || !column || !column->Field())
        return std::nullopt;
    std::string text;
    try {
        std::optional<platform::DataSet::DisplayRecord> shown;
        // A row other than the active one needs its own record behind the field. The object lives
        // until the try block ends, so displayText and OnBeforeHint both have to run inside it.
        if (bufferRow != m_dataLink->ActiveRecord())
            shown.emplace(*DataSet(), m_dataLink->RecNoOfRow(bufferRow));
        text = column->Field()->displayText();
        if (OnBeforeHint)
            OnBeforeHint(column->Field(), text);
    } catch (...) {
        text = column->Field()->displayText();
    }
    const Rect rect = CellRect(cell.X, cell.Y);
    platform::Canvas canvas;
    canvas.font().Assign(column->Font());
    Rect needed(0, 0, 100000, 0);
    // DT_CALCRECT measures into needed instead of drawing. In a cell 80 wide, a text of up to 77
    // gets no hint on account of its width.
    canvas.DrawText(text, needed, platform::DT_CALCRECT | platform::DT_NOPREFIX | platform::DT_SINGLELINE);
    // Only a text that the cell cuts off is worth a hint (the cell text starts 2 pixels in).
    if (needed.Width() <= rect.Width() - 3 && needed.Height() <= rect.Height() - 3)
        return std::nullopt;
    return text;
}

bool TI_CustomDBGrid::showCellHint(QPoint pt)
{
    const std::optional<std::string> text = CellHintText(pt);
    if (!text)
        return false;
    const GridCoord cell = MouseCoord(pt.x(), pt.y());
    const Rect rect = CellRect(cell.X, cell.Y);
    // Passing the cell's rectangle makes Qt drop the hint once the mouse leaves that cell.
    QToolTip::showText(viewport()->mapToGlobal(rect.TopLeft()), platform::Cp1252::toQString(*text), viewport(),
                       rect.toQRect());
    return true;
}

bool TI_CustomDBGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (!showCellHint(help->pos()))
            QToolTip::hideText();
        return true;
    }
    return TI_CustomGrid::viewportEvent(event);
}

} // namespace widgets
