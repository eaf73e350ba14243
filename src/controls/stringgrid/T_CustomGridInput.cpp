// Keys, mouse, wheel and focus of the string grids.
#include "controls/stringgrid/T_CustomGrid.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace widgets {

// Takes a key press in stages, each of which can end it: a running move takes Esc, then OnKeyDown,
// then HandleGridKey for navigation, and last the typed text. What no stage takes is ignored, so
// Qt offers it to the parent widget.
void T_CustomGrid::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (m_moveKind != 0 && key == Qt::Key_Escape) {
        // Esc ends a move without it and goes no further.
        CancelMove();
        event->accept();
        return;
    }
    // A key of 0 after the handler means the press is used up. Any other value goes on to
    // HandleGridKey in place of the event's key, while the text below still comes from the event
    // itself.
    if (OnKeyDown) {
        OnKeyDown(*this, key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    bool handled = HandleGridKey(key, event->modifiers());
    // Typed characters: with editing allowed they would open the editor, which takes them.
    const QString text = event->text();
    // Text counts as typed only if navigation did not use the key and Ctrl is up. Control
    // characters such as Tab or Return (below a space) are dropped, with Backspace as the one
    // exception.
    if (!handled && !text.isEmpty() && !(event->modifiers() & Qt::ControlModifier)
        && (text.at(0) >= QChar(' ') || key == Qt::Key_Backspace)) {
        std::string typed = platform::Cp1252::fromQString(text);
        if (OnKeyPress)
            OnKeyPress(*this, typed);
        // After OnKeyPress, an empty string or a leading NUL keeps the editor closed. An editor
        // that is already active is not opened a second time.
        if (!typed.empty() && typed[0] != '\0' && m_options.contains(TGridOption::goEditing)
            && !m_editorActive)
            ShowEditorWithChar(text);
        // With goEditing the character counts as used even if no editor was opened for it, so it
        // does not travel on to the parent.
        handled = m_options.contains(TGridOption::goEditing);
    }
    if (handled)
        event->accept();
    else
        event->ignore();
}

void T_CustomGrid::keyReleaseEvent(QKeyEvent *event)
{
    int key = event->key();
    if (OnKeyUp)
        OnKeyUp(*this, key, event->modifiers());
    // A release is ignored whatever OnKeyUp did with it, so the parent gets it too.
    event->ignore();
}

void T_CustomGrid::GridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    HandleGridKey(key, modifiers);
}

// Works on copies of the current cell and the scroll position: the switches only change col, row,
// left and top, which are then clamped and applied once at the end. False means the key is unknown
// here and keyPressEvent may treat it as text; a known key gives true even when the cell is at the
// edge and nothing moves.
bool T_CustomGrid::HandleGridKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool rowSelect = m_options.contains(TGridOption::goRowSelect);
    // Mirrors Left and Right in right-to-left grids: Left does col -= r, so with r = -1 it goes to
    // the next higher column.
    const int r = rightToLeft() ? -1 : 1;
    // At least 1, so that a page key still moves when no column or row is counted as visible.
    const int pageWidth = std::max(1, VisibleColCount());
    const int pageHeight = std::max(1, VisibleRowCount());
    int col = CurrentCol();
    int row = CurrentRow();
    int left = LeftCol();
    int top = TopRow();
    bool repaint = false;
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (ctrl) {
        switch (key) {
        case Qt::Key_Up:
            // Only the scroll position changes with Ctrl+Up and Ctrl+Down; col and row keep their
            // values, so GoToCell is not called below.
            --top;
            break;
        case Qt::Key_Down:
            ++top;
            break;
        case Qt::Key_Left:
            if (!rowSelect) {
                col -= r * pageWidth;
                left -= r * pageWidth;
            }
            break;
        case Qt::Key_Right:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!rowSelect) {
                col += r * pageWidth;
                left += r * pageWidth;
            }
            break;
        case Qt::Key_PageUp:
            // Ctrl+PageUp and Ctrl+PageDown go to the first and the last full row on screen and
            // leave top alone.
            row = TopRow();
            break;
        case Qt::Key_PageDown:
            row = core().LastFullVisibleRow();
            break;
        case Qt::Key_Home:
            col = FixedCols();
            row = FixedRows();
            repaint = r < 0;
            break;
        case Qt::Key_End:
            col = ColCount() - 1;
            row = RowCount() - 1;
            repaint = r < 0;
            break;
        default:
            return false;
        }
    } else {
        switch (key) {
        case Qt::Key_Up:
            --row;
            break;
        case Qt::Key_Down:
            ++row;
            break;
        case Qt::Key_Left:
            if (rowSelect)
                row -= r;
            else
                col -= r;
            break;
        case Qt::Key_Right:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (rowSelect)
                row += r;
            else
                col += r;
            break;
        case Qt::Key_PageUp:
            // Row and top move by the same step, so the cell keeps its place on screen until one
            // of them meets its limit. With one fixed row, a page of 10, row 5 and top 1, PageUp
            // gives -5 and -9, and the clamps bring both to 1.
            row -= pageHeight;
            top -= pageHeight;
            repaint = true;
            break;
        case Qt::Key_PageDown:
            row += pageHeight;
            top += pageHeight;
            repaint = true;
            break;
        case Qt::Key_Home:
            if (rowSelect)
                row = FixedRows();
            else
                col = FixedCols();
            break;
        case Qt::Key_End:
            if (rowSelect)
                row = RowCount() - 1;
            else
                col = ColCount() - 1;
            break;
        case Qt::Key_F2:
            setEditorActive(true);
            break;
        default:
            if (!tab || alt)
                return false;
            // Every column is a tab stop; the last cell wraps to the first and back.
            if (key == Qt::Key_Backtab || shift) {
                // With 5 columns, 1 of them fixed, and 10 rows, also 1 fixed, Tab in column 4 of
                // row 3 goes to column 1 of row 4, and in column 4 of row 9 to column 1 of row 1.
                // Shift+Tab runs the same path backwards.
                if (--col < FixedCols()) {
                    col = ColCount() - 1;
                    if (--row < FixedRows())
                        row = RowCount() - 1;
                }
            } else if (++col >= ColCount()) {
                col = FixedCols();
                if (++row >= RowCount())
                    row = FixedRows();
            }
            break;
        }
    }
    const GridCoord maxTopLeft = core().MaxTopLeft();
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires, should MaxTopLeft lie before the first scrollable cell.
    left = std::clamp(left, FixedCols(), std::max(FixedCols(), maxTopLeft.X));
    top = std::clamp(top, FixedRows(), std::max(FixedRows(), maxTopLeft.Y));
    if (left != LeftCol() || top != TopRow()) {
        // Both values are set before TopLeftChanged, so an override that reads them there finds
        // the final pair.
        core().setLeftCol(left);
        core().setTopRow(top);
        TopLeftChanged();
    }
    col = std::clamp(col, FixedCols(), ColCount() - 1);
    row = std::clamp(row, FixedRows(), RowCount() - 1);
    if (col != CurrentCol() || row != CurrentRow())
        GoToCell(m_currentLine, col, true, row);
    if (repaint)
        InvalidateGrid();
    return true;
}

// Qt asks here before it delivers a plain Tab. False means the focus did not move, so the press
// goes on to keyPressEvent and reaches the wrapping in HandleGridKey.
bool T_CustomGrid::focusNextPrevChild(bool next)
{
    // With goTabs the grid takes Tab itself (not in row selection, where it only wants arrows).
    if (m_options.contains(TGridOption::goTabs) && !m_options.contains(TGridOption::goRowSelect))
        return false;
    return VclGridWidget::focusNextPrevChild(next);
}

void T_CustomGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    // Kept for endColumnSizing, which compares it with the release point to tell widening from
    // narrowing.
    m_mouseDownX = pt.x();
    HideActiveEditor();
    setFocus(Qt::MouseFocusReason);
    if (OnMouseDown)
        OnMouseDown(*this, event->button(), event->modifiers(), pt);
    GridMouseDown(event->button(), event->modifiers(), pt);
}

// Qt sends this in place of the second press, so it is passed on as a press; otherwise the second
// click would neither pick a cell nor start a sizing.
void T_CustomGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(*this);
    mousePressEvent(event);
}

// The tests run by priority: column or row border, cell, second line, move, and last the change of
// the current cell. Only the left button gets past the first test.
void T_CustomGrid::GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pt)
{
    if (button != Qt::LeftButton)
        return;
    // Tested before the cell, since a border between fixed cells would otherwise begin a move.
    if (HitTestSizing(pt.x(), pt.y()).kind != SizingHit::None) {
        // The engine starts the sizing and draws the line.
        VclGridWidget::GridMouseDown(button, Qt::NoModifier, pt);
        return;
    }
    const GridCoord cell = MouseCoord(pt.x(), pt.y());
    if (cell.X < 0 || cell.Y < 0)
        return;
    std::uint8_t line = 0;
    if (m_useSecondLine) {
        const platform::Rect rect = CellRect(cell.X, cell.Y);
        // With a default height of 20, a press 25 below the cell's top is on the second line, one
        // at exactly 20 still on the first. A row lower than 40 is then raised to 40 to make room
        // for both lines.
        m_secondLineWanted = !rect.IsEmpty() && pt.y() - rect.Top > DefaultRowHeight();
        if (m_secondLineWanted) {
            line = 1;
            if (RowHeights(cell.Y) < 2 * DefaultRowHeight())
                setRowHeights(cell.Y, 2 * DefaultRowHeight());
            m_savedCol = cell.X;
        }
    }
    // A press on a fixed cell may start a row or column move.
    if (cell.X < FixedCols() || cell.Y < FixedRows()) {
        beginMove(cell, pt);
        return;
    }
    // Without goEditing a press on a scrollable cell ends here, so the current cell stays and
    // OnClick does not fire.
    if (!m_options.contains(TGridOption::goEditing))
        return;
    // The line is compared too: a press on the other line of the current cell is also a change.
    if (cell.X != CurrentCol() || cell.Y != CurrentRow() || line != m_currentLine)
        MoveCurrentCell(line, cell.X, cell.Y, true, true);
    ShowActiveEditor();
    if (OnClick)
        OnClick(*this);
}

// After OnMouseMove just one activity gets the movement: the engine's sizing, then a running move,
// then hovering, which needs all buttons up.
void T_CustomGrid::GridMouseMove(Qt::MouseButtons buttons,
                                 Qt::KeyboardModifiers modifiers,
                                 QPoint pt)
{
    if (OnMouseMove)
        OnMouseMove(*this, Qt::NoButton, modifiers, pt);
    if (m_state == GridState::ColSizing || m_state == GridState::RowSizing) {
        VclGridWidget::GridMouseMove(buttons, modifiers, pt);
        return;
    }
    if (m_moveKind != 0) {
        dragMove(pt);
        return;
    }
    if (buttons == Qt::NoButton) {
        const SizingHit hit = HitTestSizing(pt.x(), pt.y());
        if (hit.kind != SizingHit::None) {
            viewport()->setCursor(hit.kind == SizingHit::Column ? Qt::SplitHCursor
                                                                : Qt::SplitVCursor);
            return;
        }
        const int hoverTime = style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
        const bool overMark = ArmLongTextHover(viewport(), pt.x(), pt.y(), hoverTime);
        viewport()->setCursor(overMark ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void T_CustomGrid::GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt)
{
    if (OnMouseUp)
        OnMouseUp(*this, button, modifiers, pt);
    if (m_moveKind != 0)
        endMove(true);
    else if (m_state == GridState::ColSizing)
        endColumnSizing(pt);
    else if (m_state == GridState::RowSizing)
        VclGridWidget::GridMouseUp(button, modifiers, pt); // clamped by setRowHeights' rule
    else
        ShowActiveEditor();
    // Reset only after the branches above, because they choose by m_state.
    m_state = GridState::Normal;
    if (m_secondLineWanted)
        InvalidateGrid();
}

void T_CustomGrid::endColumnSizing(QPoint pt)
{
    const int col = m_sizing.index;
    const platform::Rect cell = CellRect(col, 0);
    const int left = cell.IsEmpty() ? m_sizing.pos - ColWidths(col) : cell.Left;
    const int width = m_sizingPos - left;
    // Done before the checks, so the sizing ends and the view is repainted even when the new width
    // is refused.
    m_state = GridState::Normal;
    viewport()->update();
    if (width <= 1 || col < 0 || col >= ColCount())
        return;
    // Applies to widening only, and not to the last column, which has no neighbours to the right;
    // that also keeps the divisor at 1 or more. Widths of 20, 30 and 25 give a mean of 25; if the
    // rounded mean is below kMinAverageWidth, the whole widening is dropped.
    if (pt.x() > m_mouseDownX && col + 1 < ColCount()) {
        // Columns that are narrow already do not give up room to a widened neighbour.
        long long sum = 0;
        for (int i = col + 1; i < ColCount(); ++i)
            sum += ColWidths(i);
        const double mean = static_cast<double>(sum) / (ColCount() - col - 1);
        if (std::nearbyint(mean) < kMinAverageWidth)
            return;
    }
    SetColumnWidth(col, width);
    FitColumnsToWidth(col, true);
}

// Moves the current cell by one row whatever the size of delta, unless a handler reports the wheel
// as handled. At the first or last row the cell stays, but the result is still true.
bool T_CustomGrid::GridMouseWheel(int delta, Qt::KeyboardModifiers modifiers, QPoint pt)
{
    bool handled = false;
    if (delta < 0 && OnMouseWheelDown)
        OnMouseWheelDown(*this, modifiers, pt, handled);
    else if (delta > 0 && OnMouseWheelUp)
        OnMouseWheelUp(*this, modifiers, pt, handled);
    if (handled)
        return true;
    // The editor belongs to the old cell, so it is closed before the move and shown again after
    // it.
    HideActiveEditor();
    if (delta < 0 && CurrentRow() < RowCount() - 1)
        MoveCurrentCell(m_currentLine, CurrentCol(), CurrentRow() + 1, true, true);
    else if (delta > 0 && CurrentRow() > FixedRows())
        MoveCurrentCell(m_currentLine, CurrentCol(), CurrentRow() - 1, true, true);
    ShowActiveEditor();
    return true;
}

void T_CustomGrid::focusInEvent(QFocusEvent *event)
{
    VclGridWidget::focusInEvent(event);
    // The grid takes the focus back from a hidden editor: that must not show it again. A shown
    // editor gets the focus passed on (after a long-text editor closed, for one).
    if (!m_hidingEditor) {
        if (m_editorActive && m_activeEditor && m_activeEditor->isVisible())
            m_activeEditor->setFocus(Qt::OtherFocusReason);
        else if (!m_editorActive)
            ShowActiveEditor();
    }
    // Fires on each focus gain, also when the focus was just passed on to the editor.
    if (OnEnter)
        OnEnter(*this);
}

void T_CustomGrid::focusOutEvent(QFocusEvent *event)
{
    VclGridWidget::focusOutEvent(event);
    CancelMove();
    // Losing the focus ends a sizing without taking it.
    if (m_state == GridState::ColSizing || m_state == GridState::RowSizing) {
        m_state = GridState::Normal;
        viewport()->update();
    }
    // Qt has already set the new focus widget when this event arrives. Focus going to the grid's
    // own editor must not close it; a null widget counts as leaving.
    const QWidget *to = QApplication::focusWidget();
    const bool toEditor = m_activeEditor && to == m_activeEditor;
    if (!toEditor && !m_options.contains(TGridOption::goAlwaysShowEditor))
        HideActiveEditor();
    if (OnExit)
        OnExit(*this);
}

} // namespace widgets
