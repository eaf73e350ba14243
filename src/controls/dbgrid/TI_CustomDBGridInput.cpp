// Mouse input of the data-aware grid: clicks move the data set and the current column and
// mark records, titles are pressed, clicked and dragged, the wheel moves one record; and cell
// hints for texts that do not fit.
#include "controls/dbgrid/TI_CustomDBGrid.h"

#include "controls/dbgrid/AbstractRubberHandler.h"
#include "controls/dbgrid/BookmarkList.h"
#include "controls/dbgrid/DBGridMouseMap.h"
#include "controls/dbgrid/DBGridUpdateScope.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/GridSearch.h"
#include "controls/paint/FormattedText.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/DataSetField.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>

#include <optional>

namespace widgets {

using platform::Rect;

// Cells that belong to no column, such as the indicator, have no TColumn and cannot be sized.
bool TI_CustomDBGrid::CanSizeColumn(int col)
{
    TColumn *column = m_columns->Items(GridToDataColumn(col));
    return column && column->Visible() && column->Resize();
}

void TI_CustomDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    if (event->button() == Qt::LeftButton && HasData()) {
        const GridCoord cell = MouseCoord(pt.x(), pt.y());
        // Only record cells raise the double click events; titles and fixed cells fall through to
        // the base class.
        if (cell.X >= FixedCols() && cell.Y >= m_titleOffset) {
            if (OnDoubleClick2)
                OnDoubleClick2(pt.x(), pt.y());
            if (OnDblClick)
                OnDblClick();
            return;
        }
    }
    // Anywhere else a double click is a click.
    TI_CustomGrid::mouseDoubleClickEvent(event);
}

// Handles a press in a fixed order: pressed title, marker title, sizing, fixed title cells, other
// titles and at last the record cells. Each of these may return early, so a step moved down may no
// longer be reached.
void TI_CustomDBGrid::GridMouseDown(Qt::MouseButton button,
                                    Qt::KeyboardModifiers modifiers,
                                    QPoint pt)
{
    if (!HasData())
        return;
    struct RubberCall
    {
        TI_CustomDBGrid &grid;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        QPoint pt;
        // The destructor runs on every return below, so the rubber handler hears of the press in
        // each case, and after the grid has dealt with it.
        ~RubberCall()
        {
            if (grid.m_rubberHandler)
                grid.m_rubberHandler->MouseDown(grid, button, modifiers, pt.x(), pt.y());
        }
    } rubber{*this, button, modifiers, pt};

    TGridDataLink &link = *m_dataLink;
    const bool left = button == Qt::LeftButton;
    if (left)
        setMouseDownPoint(pt);
    // The outermost pixels map to row -1, which is neither a title nor a record row.
    const GridCoord cell
        = (pt.x() < 1 || pt.y() < 1) ? GridCoord{0, -1} : MouseCoord(pt.x(), pt.y());
    // Remembered as the starting point from which GridMouseMove measures a title drag.
    m_lastMouseDown = pt;
    const SizingHit hit = core().SizingAt(pt.x(), pt.y());
    // An edge counts as sizing only if the grid option allows it and, for a column, CanSizeColumn
    // agrees. Otherwise the press is treated like one inside the cell.
    const bool sizing = (hit.kind == SizingHit::Column && (GridOptionsOfLibrary() & goColSizing)
                         && CanSizeColumn(hit.index))
                        || (hit.kind == SizingHit::Row && (GridOptionsOfLibrary() & goRowSizing));
    const bool onTitles = cell.Y >= 0 && cell.Y < m_titleOffset;
    if ((m_options & dgTitleClicked) && left && !sizing && onTitles && link.Active()
        && cell.X >= m_columnLayout.IndicatorOffset()) {
        setPressedTitle(cell.X);
        m_hoverTitle = cell.X;
        InvalidateCell(cell.X, cell.Y);
    }
    if ((m_options & dgMarker) && m_headerGlyph && left && cell.X == 0 && cell.Y == 0
        && m_titleOffset > 0) {
        if (OnMarkerTitleClick)
            OnMarkerTitleClick();
        return;
    }
    if (m_clipPopupOpen && OnCloseClipPopup)
        OnCloseClipPopup();
    if (sizing) {
        // The text is stored before the editor goes, since a change of size would leave the editor
        // at the wrong place.
        UpdateData();
        HideEditor();
        TI_CustomGrid::GridMouseDown(button, modifiers, pt);
        return;
    }
    if (cell.X >= 0 && cell.X < m_columnLayout.IndicatorOffset() && onTitles) {
        TI_CustomGrid::GridMouseDown(button, modifiers, pt);
        return;
    }
    if (onTitles || cell.Y < 0) {
        if (m_options & dgColumnResize) {
            UpdateData();
            HideEditor();
        }
        // A pressed title waits for a move of more than 5 pixels before the column moves.
        if ((m_options & dgTitleClicked) && link.Active() && left
            && cell.X >= m_columnLayout.IndicatorOffset())
            return;
        if (hit.kind == SizingHit::Column && !sizing)
            return; // the edge of a column the user may not size
        TI_CustomGrid::GridMouseDown(button, modifiers, pt);
        return;
    }
    if (!link.Active() || cell.X < 0)
        return;
    {
        DBGridUpdateScope lock(*this);
        // Must come before moveBy: the edited text belongs to the record the data set is still on.
        UpdateData();
        // Taken before the move, because afterwards the clicked cell is the current one in any
        // case.
        const bool wasCurrent = cell.X == Col() && cell.Y == Row();
        HideEditor();
        // With one title row, a click on grid row 5 while buffer row 2 is active gives (5 - 1) - 2
        // = 2 records forward.
        const int distance = (cell.Y - m_titleOffset) - link.ActiveRecord();
        if (distance != 0)
            DataSet()->moveBy(distance);
        // A click on a fixed cell changes the record but keeps the current column.
        if (cell.X >= FixedCols())
            MoveCol(cell.X, 0);
        if ((m_options & dgMultiSelect) && left) {
            m_selecting = false;
            // Ctrl adds or removes the record and leaves other marks alone; a plain click makes it
            // the only marked one. Both act on the current record, so they follow moveBy.
            if (modifiers & Qt::ControlModifier) {
                m_bookmarks->setCurrentRowMarked(!m_bookmarks->CurrentRowMarked());
            } else {
                m_bookmarks->Clear();
                m_bookmarks->setCurrentRowMarked(true);
            }
        }
        // The marker is the second cell when the indicator is shown and the first one otherwise.
        if ((m_options & dgMarker) && left && cell.X == ((m_options & dgIndicator) ? 1 : 0)) {
            m_bookmarks->setCurrentRowMarked(!m_bookmarks->CurrentRowMarked());
            InvalidateCell(cell.X, Row());
        }
        // The first click on a cell only selects it and the next one opens the editor, unless
        // dgAlwaysShowEditor is on.
        if (left && (wasCurrent || (m_options & dgAlwaysShowEditor)))
            ShowEditor();
        else
            InvalidateRow(Row());
    }
    InvalidateGrid();
    // Held beyond the top or bottom edge, the mouse scrolls the records.
    if (left)
        BeginTimedScroll(pt);
    // The handlers run after the move, so they find the data set on the clicked record.
    if (OnMouseDown)
        OnMouseDown(button, modifiers, pt.x(), pt.y());
    if (button == Qt::RightButton && OnRightClickSearch)
        OnRightClickSearch();
}

void TI_CustomDBGrid::GridMouseMove(Qt::MouseButtons buttons,
                                    Qt::KeyboardModifiers modifiers,
                                    QPoint pt)
{
    if (!HasData()) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    const int pressed = PressedTitle();
    if (pressed >= 0 && m_state == GridState::Normal && DragState() == 0
        && (buttons & Qt::LeftButton)) {
        // With titles shown, the row is fixed at pixel 1, inside the first title, so a pointer
        // that slips below the titles still counts by its column.
        const GridCoord over = MouseCoord(pt.x(), m_titleOffset > 0 ? 1 : pt.y());
        if (DBGridMouseMap::startsTitleDrag(m_lastMouseDown, pt, over.X == pressed)
            && (GridOptionsOfLibrary() & goColMoving))
            StartColumnDrag(pressed, m_lastMouseDown);
    }
    TI_CustomGrid::GridMouseMove(buttons, modifiers, pt);
    if (m_rubberHandler)
        m_rubberHandler->MouseMove(*this, modifiers, pt.x(), pt.y());
    const GridCoord over = MouseCoord(pt.x(), pt.y());
    if (pressed >= 0) {
        const int hover = over.Y >= 0 && over.Y < m_titleOffset ? over.X : -1;
        // Repaints the pressed title only when the pointer changes cells, not at every move.
        if (hover != m_hoverTitle) {
            m_hoverTitle = hover;
            InvalidateCell(pressed, 0);
        }
    }
    if (over.Y >= 0 && over.Y < m_titleOffset && over.X >= m_columnLayout.IndicatorOffset()) {
        m_commentColumn = GridToDataColumn(over.X);
        // Sent at every move over a title and not just on entry, so a handler has to cope with
        // repeated calls for the same column. The same holds for the leave call below.
        ColumnComment(ccTitleEnter, m_columns->Items(m_commentColumn));
    } else {
        m_commentColumn = -1;
        ColumnComment(ccTitleLeave, nullptr);
    }
}

void TI_CustomDBGrid::ColumnComment(int mode, TColumn *column)
{
    if (OnColumnComment)
        OnColumnComment(*this, mode, column);
}

void TI_CustomDBGrid::GridMouseUp(Qt::MouseButton button,
                                  Qt::KeyboardModifiers modifiers,
                                  QPoint pt)
{
    if (!HasData())
        return;
    // The state is read before the base class handles the release, because that ends the operation
    // and resets it.
    const bool wasSizing = m_state == GridState::ColSizing || m_state == GridState::RowSizing;
    const bool wasMoving = m_state == GridState::ColMoving || DragState() != 0;
    const bool wasSelecting = m_state == GridState::Selecting;
    TI_CustomGrid::GridMouseUp(button, modifiers, pt);
    if (m_rubberHandler)
        m_rubberHandler->MouseUp(*this, button, modifiers);
    const int pressed = PressedTitle();
    if (pressed >= 0) {
        // Cleared before the release is evaluated; the local copy still tells the mouse map which
        // title was pressed.
        setPressedTitle(-1);
        InvalidateCell(pressed, 0);
    }
    m_hoverTitle = -1;
    // Letting go of a column or row edge is not a click and raises no click event or popup.
    if (wasSizing)
        return;
    const GridCoord cell = MouseCoord(pt.x(), pt.y());
    TColumn *column = m_columns->Items(GridToDataColumn(cell.X));
    DBGridMouseMap::Context context;
    context.titleRows = m_titleOffset;
    context.firstDataCell = m_columnLayout.IndicatorOffset();
    context.pressedTitle = pressed;
    context.wasMoving = wasMoving;
    context.wasSelecting = wasSelecting;
    context.customizeFromTitle = UseCustomizeDialog;
    context.hasTitlePopup = !PopupTitle.isNull();
    context.columnHasPopup = column && column->PopupMenu();
    switch (DBGridMouseMap::release(button, QPoint(cell.X, cell.Y), context)) {
    case DBGridMouseMap::Release::None:
        break;
    case DBGridMouseMap::Release::TitleClick:
        GroupItemClick(modifiers, GridToDataColumn(cell.X));
        break;
    case DBGridMouseMap::Release::CellClick:
        // Reports the selected column, which need not be the one under the pointer.
        if (TColumn *selected = m_columns->Items(SelectedIndex()))
            CellClick(*selected);
        break;
    case DBGridMouseMap::Release::Customize:
        if (OnCustomize)
            OnCustomize();
        break;
    case DBGridMouseMap::Release::TitlePopup:
        PopupTitle->popup(viewport()->mapToGlobal(pt));
        break;
    case DBGridMouseMap::Release::ColumnPopup:
        // Relies on the mouse map choosing this case only when columnHasPopup is set, as column
        // may be null otherwise.
        column->PopupMenu()->popup(viewport()->mapToGlobal(pt));
        break;
    }
}

void TI_CustomDBGrid::GroupItemClick(Qt::KeyboardModifiers shift, int column)
{
    // The index change comes first, so OnTitleClick handlers run after it.
    TDBGridSearch::Of(*this).IndexTitleClick(shift, column);
    if (TColumn *c = m_columns->Items(column))
        TitleClick(*c);
}

void TI_CustomDBGrid::CellClick(TColumn &column)
{
    if (OnCellClick)
        OnCellClick(column);
}

void TI_CustomDBGrid::TitleClick(TColumn &column)
{
    if (OnTitleClick)
        OnTitleClick(column);
}

bool TI_CustomDBGrid::GridMouseWheel(int delta, Qt::KeyboardModifiers modifiers, QPoint pt)
{
    bool handled = false;
    // A delta of 0 counts as up, here and in the movement below.
    const auto &wheelEvent = delta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
    if (wheelEvent)
        wheelEvent(modifiers, viewport()->mapToGlobal(pt), handled);
    if (handled)
        return true;
    platform::DataSet *ds = DataSet();
    // While the editor is shown the wheel does not move the data set, as that would take the
    // record away from the text being edited.
    if (!ds || !ds->active() || EditorMode() || !viewport()->rect().contains(pt))
        return false;
    // One call moves one record, however large delta is.
    if (delta < 0)
        NextRow(true);
    else
        PriorRow(true);
    return true;
}

// Gives no text when there is nothing to hint at: during a drag, outside the record cells, or when
// the cell shows its text in full.
std::optional<std::string> TI_CustomDBGrid::CellHintText(QPoint pt)
{
    if (DragState() != 0 || !m_dataLink->Active())
        return std::nullopt;
    const GridCoord cell = MouseCoord(pt.x(), pt.y());
    const int bufferRow = cell.Y - m_titleOffset;
    TColumn *column = m_columns->Items(GridToDataColumn(cell.X));
    if (cell.X < 0 || bufferRow < 0 || bufferRow >= m_dataLink->RecordCount() || !column
        || !column->Field())
        return std::nullopt;
    std::string text;
    try {
        std::optional<platform::DataSet::DisplayRecord> shown;
        ShowRecordOfRow(bufferRow, shown);
        text = column->Field()->displayText();
        // A handler may change the text, and it is the changed one that is measured and shown.
        if (OnBeforeHint)
            OnBeforeHint(column->Field(), text);
    } catch (...) {
        qCWarning(lcWidgets) << "The hint of field"
                             << platform::Cp1252::toQString(column->FieldName()) << "in grid"
                             << objectName() << "failed, it shows the current record:"
                             << platform::currentExceptionText();
        text = column->Field()->displayText();
    }
    const Rect rect = CellRect(cell.X, cell.Y);
    platform::Canvas canvas;
    canvas.font().Assign(column->Font());
    // The width is far beyond any cell so that the text is measured unbroken; DT_CALCRECT shrinks
    // the rectangle to the size needed without drawing.
    Rect needed(0, 0, 100000, 0);
    canvas.DrawText(
        text, needed, platform::DT_CALCRECT | platform::DT_NOPREFIX | platform::DT_SINGLELINE);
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
    // The hint lies at the cell's corner, over the text it completes. Passing the cell's rectangle
    // makes Qt hide it once the pointer leaves the cell.
    QToolTip::showText(viewport()->mapToGlobal(rect.TopLeft()),
                       platform::Cp1252::toQString(*text),
                       viewport(),
                       rect.toQRect());
    return true;
}

bool TI_CustomDBGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Hides a hint left over from another cell. The event counts as handled either way.
        if (!showCellHint(help->pos()))
            QToolTip::hideText();
        return true;
    }
    // Leaving the viewport sends no further mouse move, so the title comment is ended here; the
    // event still goes on to the base class.
    if (event->type() == QEvent::Leave) {
        m_commentColumn = -1;
        ColumnComment(ccTitleLeave, nullptr);
    }
    return TI_CustomGrid::viewportEvent(event);
}

void TI_CustomDBGrid::TimedScroll(unsigned direction)
{
    TGridDataLink &link = *m_dataLink;
    if (!link.Active())
        return;
    // Up goes to the record above the shown ones, down to the one below them: the rows
    // scroll by one and the current record stays at the edge.
    if (direction & sdUp) {
        // With buffer row 3 active this moves by -4, which is one record above row 0.
        DataSet()->moveBy(-(link.ActiveRecord() + 1));
        direction &= ~unsigned(sdUp);
    }
    if (direction & sdDown) {
        // With 10 records in the buffer and row 3 active this moves by 7, to the record just after
        // row 9.
        DataSet()->moveBy(link.RecordCount() - link.ActiveRecord());
        direction &= ~unsigned(sdDown);
    }
    // The vertical bits are cleared above, so the base class gets only the remaining directions
    // and does not scroll the rows a second time.
    if (direction != 0)
        TI_CustomGrid::TimedScroll(direction);
}

} // namespace widgets
