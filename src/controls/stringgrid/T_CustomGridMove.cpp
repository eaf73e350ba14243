// Moving rows and columns of the string grids by dragging a picture of them.
#include "controls/stringgrid/T_CustomGrid.h"

#include "platform/paint/Canvas.h"
#include "ui/Logging.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace widgets {

// Tells where an index ends up once the item at from has been taken out and put back at to. For a
// move from 2 to 5, 2 becomes 5, 3 to 5 become 2 to 4, and 6 stays; from 5 to 2, 2 to 4 become 3
// to 5.
int T_CustomGrid::followMove(int index, int from, int to)
{
    if (index == from)
        return to;
    if (from < index && to >= index)
        return index - 1;
    if (from > index && to <= index)
        return index + 1;
    return index;
}

// Indexes out of range or equal are ignored without any notification. The editor is closed first
// and shown again last, as its cell may change place in between.
void T_CustomGrid::MoveColumn(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= ColCount() || to >= ColCount())
        return;
    HideActiveEditor();
    m_anchorCol = followMove(m_anchorCol, from, to);
    // The engine moves the width and the current column with it.
    core().MoveColumn(from, to);
    // Columns outside this span keep their index, so they need no repaint here.
    for (int c = std::min(from, to); c <= std::max(from, to); ++c)
        InvalidateCol(c);
    ColumnMoved(from, to);
    if (m_colWidthsSet)
        ColWidthsChanged();
    ShowActiveEditor();
}

// Unlike in MoveColumn, the current row is carried along here: followMove works it out before the
// move and MoveCurrentCell sets it afterwards. With row 4 current, a move from 4 to 7 leaves row 7
// current.
void T_CustomGrid::MoveRow(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= RowCount() || to >= RowCount())
        return;
    HideActiveEditor();
    const int row = followMove(CurrentRow(), from, to);
    m_anchorRow = followMove(m_anchorRow, from, to);
    MoveRowExtent(from, to);
    RowMoved(from, to);
    if (m_rowHeightsSet)
        RowHeightsChanged();
    MoveCurrentCell(m_secondLineWanted ? 1 : 0, CurrentCol(), row, true, true);
    ShowActiveEditor();
    if (isVisible() && isEnabled())
        setFocus(Qt::OtherFocusReason);
}

// Rows are taken by their fixed columns and columns by their fixed rows; the corner where both are
// fixed starts nothing. Returns false if no move begins, with the state untouched.
bool T_CustomGrid::beginMove(GridCoord cell, QPoint pt)
{
    const bool rowMove = m_options.contains(TGridOption::goRowMoving) && cell.X < FixedCols()
                         && cell.Y >= FixedRows();
    const bool colMove = m_options.contains(TGridOption::goColMoving) && cell.Y < FixedRows()
                         && cell.X >= FixedCols();
    if (!rowMove && !colMove)
        return false;
    // The dragged row becomes the current one before CellRect and the picture, since both depend
    // on the state this leaves.
    if (rowMove && cell.Y != CurrentRow())
        MoveCurrentCell(m_currentLine, CurrentCol(), cell.Y, true, true);
    // Pending paints first, so the picture shows the grid as it is now.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const platform::Rect rect = CellRect(cell.X, cell.Y);
    // A row is shown as a strip of fixed width and default height, a column by its title cell
    // alone. The minimum of 1 avoids an empty image, which QPainter cannot paint on.
    const QSize size = rowMove ? QSize(250, DefaultRowHeight())
                               : QSize(std::max(1, ColWidths(cell.X)), std::max(1, RowHeights(0)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is handed to the drag list.
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        const platform::Rect area(0, 0, size.width(), size.height());
        if (rowMove)
            DrawRowDragImage(canvas, cell.Y, area);
        else
            DrawColumnDragImage(canvas, cell.X, area);
    }
    m_dragImages = std::make_unique<DragImageList>();
    m_dragImages->setImage(image);
    // A column keeps the point where it was gripped: a press at 130 in a cell starting at 100
    // gives 30. A row is held at half its height.
    m_dragImages->setHotSpot(rowMove ? QPoint(pt.x(), DefaultRowHeight() / 2)
                                     : QPoint(pt.x() - rect.Left, pt.y() - rect.Top));
    m_dragImages->BeginDrag(viewport()->mapToGlobal(pt));
    // 1 is a row move, 2 a column move and 0 none; from here on mouse moves go to dragMove and a
    // release to endMove.
    m_moveKind = rowMove ? 1 : 2;
    m_moveOrigin = rowMove ? cell.Y : cell.X;
    // Target equal to origin means a plain click on a fixed cell moves nothing.
    m_moveTarget = m_moveOrigin;
    CreateDragArrows(m_arrowInfo.Arrows, this);
    return true;
}

// Moves the picture, scrolls by at most one step per call, then works out the target and places
// the arrows.
void T_CustomGrid::dragMove(QPoint pt)
{
    if (m_dragImages)
        m_dragImages->DragMove(viewport()->mapToGlobal(pt));
    const bool rowMove = m_moveKind == 1;
    GridCoord cell = MouseCoord(pt.x(), pt.y());
    bool scrolled = false;
    // At the far edge the grid scrolls on one row or column; before the first scrollable one
    // it scrolls back.
    if (rowMove) {
        if (pt.y() >= viewport()->height() && TopRow() < core().MaxTopLeft().Y) {
            setTopRow(TopRow() + 1);
            scrolled = true;
            // The pointer is outside the view here, so the target is the row that is now last in
            // full view.
            cell.Y = core().LastFullVisibleRow();
        } else if (pt.y() >= 0 && cell.Y >= 0 && cell.Y < FixedRows() && TopRow() > FixedRows()) {
            setTopRow(TopRow() - 1);
            scrolled = true;
            cell.Y = TopRow();
        }
        // Lets a pointer that hits no cell, as after scrolling at the bottom, still pass the
        // column test below.
        if (cell.X < 0 && pt.x() >= 0)
            cell.X = 0;
    } else {
        if (pt.x() >= viewport()->width() && LeftCol() < core().MaxTopLeft().X) {
            setLeftCol(LeftCol() + 1);
            scrolled = true;
            cell.X = core().LastFullVisibleCol();
        } else if (pt.x() >= 0 && cell.X >= 0 && cell.X < FixedCols() && LeftCol() > FixedCols()) {
            setLeftCol(LeftCol() - 1);
            scrolled = true;
            cell.X = LeftCol();
        }
        // Up to 11 pixels above the view still count as the title row: -11 does, -12 does not.
        if (pt.y() >= -11 && pt.y() < 0)
            cell.Y = 0;
    }
    // The target must be a scrollable row beside the row codes, or a scrollable column in the
    // titles.
    const bool valid = rowMove
                           ? (cell.X == 0 || cell.X == 1) && cell.Y >= FixedRows() && pt.x() >= 0
                           : cell.Y == 0 && cell.X >= FixedCols() && pt.y() >= -11;
    if (!valid) {
        // With -1 as target, endMove drops the move if the button is released here.
        m_moveTarget = -1;
        m_arrowInfo.Kind = 0;
        ShowDragArrows(m_arrowInfo);
        return;
    }
    const int candidate = rowMove ? cell.Y : cell.X;
    // After a scroll the arrows are placed again even for the same index, as its cell may lie
    // elsewhere on screen.
    if (candidate == m_moveTarget && m_arrowInfo.ArrowsShown && !scrolled)
        return;
    m_moveTarget = candidate;
    m_arrowInfo.DragImages = m_dragImages.get();
    m_arrowInfo.HideDragImage = true;
    m_arrowInfo.Kind = rowMove ? 1 : 2;
    m_arrowInfo.SourceIndex = m_moveOrigin;
    m_arrowInfo.TargetIndex = m_moveTarget;
    // The item takes over the target's index: from 3 to 6 it lands behind row or column 6, from 6
    // to 3 in front of 3.
    m_arrowInfo.AfterTarget = m_moveTarget > m_moveOrigin;
    m_arrowInfo.TargetRect = rowMove ? CellRect(0, m_moveTarget) : CellRect(m_moveTarget, 0);
    m_arrowInfo.Control = viewport();
    ShowDragArrows(m_arrowInfo);
}

// Copies the move's state and clears it before moving anything. MoveRow and MoveColumn can shift
// the focus, and a CancelMove from focusOutEvent then finds no move to end.
void T_CustomGrid::endMove(bool perform)
{
    const int kind = m_moveKind;
    const int origin = m_moveOrigin;
    const int target = m_moveTarget;
    if (m_dragImages)
        m_dragImages->EndDrag();
    m_dragImages.reset();
    m_arrowInfo.Kind = 0;
    ShowDragArrows(m_arrowInfo);
    m_moveKind = 0;
    m_moveOrigin = -1;
    m_moveTarget = -1;
    if (!perform) {
        if (origin >= 0) {
            if (kind == 1)
                InvalidateRow(origin);
            else
                InvalidateCol(origin);
        }
        return;
    }
    if (target < 0 || target == origin)
        return;
    // An exception, for instance from a moved handler, is logged here and does not travel on
    // through Qt's event loop. Steps already done are not undone.
    try {
        if (kind == 1)
            MoveRow(origin, target);
        else
            MoveColumn(origin, target);
    } catch (...) {
        qCWarning(lcWidgets) << "Moving" << (kind == 1 ? "row" : "column") << origin << "to"
                             << target << "failed:" << platform::currentExceptionText();
    }
}

// Does nothing when no move is running, so focusOutEvent can call it without a check.
void T_CustomGrid::CancelMove()
{
    if (m_moveKind != 0)
        endMove(false);
}

} // namespace widgets
