/*
 * Keeps a list of marked record numbers and colours their rows, driven by the grid's mouse, key
 * and paint calls. A left press stores the start of a band, moves update its other corner, and the
 * release turns the rectangle into marks for the visible rows it meets; Ctrl+click and keys change
 * the list directly. Painting only reads this state, so a change shows after the next repaint.
 * Grid() can return null, and the code that goes through it tests for that first.
 */
#include "controls/dbgrid/RubberHandler.h"

#include "controls/dbgrid/DBGridColumn.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "platform/tables/DataSet.h"
#include "ui/Logging.h"

#include <QApplication>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace widgets {

// Builds a second list without the found entry, so the remaining numbers keep their marking order:
// 4, 9, 6 without 9 becomes 4, 6.
bool TRecNoList::Remove(int recNo)
{
    const int index = m_items.IndexOf(recNo);
    if (index < 0)
        return false;
    core::TIntegerList rest;
    for (int i = 0; i < m_items.Count(); ++i)
        if (i != index)
            rest.Add(m_items.Get(i));
    m_items = rest;
    return true;
}

TRubberHandler::TRubberHandler(QObject *owner, TI_CustomDBGrid &grid, bool firstColumnsOnly)
    : TAbstractRubberHandler(owner, grid, 0)
    , m_firstColumnsOnly(firstColumnsOnly)
{}

void TRubberHandler::Repaint()
{
    if (TI_CustomDBGrid *grid = Grid())
        grid->viewport()->update();
}

void TRubberHandler::FocusChanged()
{
    // The marking colour follows the focus.
    if (m_marked.Count() > 0)
        Repaint();
}

// Grid columns 0 and 1 count as first columns; the limit applies only when the handler was made
// with firstColumnsOnly.
bool TRubberHandler::OutsideFirstColumns(int x, int y) const
{
    return m_firstColumnsOnly && Grid() && Grid()->MouseCoord(x, y).X >= 2;
}

// Takes a data row counted from 0 below the title, so callers subtract the title rows first. Rows
// past the link's records give -1.
int TRubberHandler::RecordOfRow(int row) const
{
    TI_CustomDBGrid *grid = Grid();
    if (!grid || row < 0 || !grid->DataLink().Active() || grid->Row() < 0)
        return -1;
    const TGridDataLink &link = grid->DataLink();
    if (row >= link.RecordCount())
        return -1;
    return link.RecNoOfRow(row);
}

void TRubberHandler::MouseDown(
    TI_CustomDBGrid &, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    m_lastDownStartedBand = HandleMouseDown(button, shift, x, y);
}

bool TRubberHandler::HandleMouseDown(Qt::MouseButton button,
                                     Qt::KeyboardModifiers shift,
                                     int x,
                                     int y)
{
    TI_CustomDBGrid *grid = Grid();
    if (!grid)
        return false;
    // Ctrl with any button toggles one row: Remove fails for an unmarked record, and only then is
    // it added. Returning false keeps a band from starting.
    if (shift & Qt::ControlModifier) {
        const int row = grid->MouseCoord(x, y).Y - grid->TitleOffset();
        const int recNo = RecordOfRow(row);
        if (recNo >= 0 && !m_marked.Remove(recNo))
            m_marked.Add(recNo);
        Repaint();
        return false;
    }
    if (button != Qt::LeftButton)
        return false;
    return StartBand(shift, x, y);
}

bool TRubberHandler::StartBand(Qt::KeyboardModifiers shift, int x, int y)
{
    if (OutsideFirstColumns(x, y))
        return false;
    m_bandActive = true;
    m_bandAdditive = (shift & Qt::ShiftModifier) != 0;
    m_startX = m_currentX = x;
    m_startY = m_currentY = y;
    return true;
}

void TRubberHandler::MouseMove(TI_CustomDBGrid &, Qt::KeyboardModifiers, int x, int y)
{
    if (!m_bandActive)
        return;
    QToolTip::hideText();
    m_currentX = x;
    m_currentY = y;
    // The old band goes with the repaint from the kept picture, the new one is drawn over it.
    Repaint();
}

void TRubberHandler::PaintOverlay(TI_CustomDBGrid &, platform::Canvas &canvas)
{
    if (!m_bandActive)
        return;
    const platform::Pen savedPen = canvas.pen();
    const platform::Brush savedBrush = canvas.brush();
    canvas.pen().Color = 0x0000FF; // red
    canvas.pen().Mode = platform::PenMode::NotXor;
    canvas.pen().Width = 2;
    canvas.pen().Style = platform::PenStyle::Solid;
    canvas.brush().Style = platform::BrushStyle::Clear;
    // The corners are sorted because a band can be dragged up or to the left: from x 80 to x 30
    // gives Left 30 and Right 80.
    canvas.Rectangle(platform::Rect(std::min(m_startX, m_currentX),
                                    std::min(m_startY, m_currentY),
                                    std::max(m_startX, m_currentX),
                                    std::max(m_startY, m_currentY)));
    canvas.pen() = savedPen;
    canvas.brush() = savedBrush;
}

// A left release without a band, such as after a press outside the first columns, clears the
// marks. With Ctrl held they stay, or the row just toggled would be lost.
void TRubberHandler::MouseUp(TI_CustomDBGrid &, Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    if (button != Qt::LeftButton)
        return;
    if (m_bandActive)
        EndBand();
    else if (!(shift & Qt::ControlModifier))
        ClearSelection(true);
}

void TRubberHandler::EndBand()
{
    TI_CustomDBGrid *grid = Grid();
    const bool additive = m_bandAdditive;
    // Reset before the grid is tested, so that no band stays active when the grid is gone.
    m_bandActive = false;
    m_bandAdditive = false;
    if (!grid)
        return;
    if (!additive)
        ClearSelection(true);
    const platform::Rect band(std::min(m_startX, m_currentX),
                              std::min(m_startY, m_currentY),
                              std::max(m_startX, m_currentX),
                              std::max(m_startY, m_currentY));
    // RecordOfRow counts data rows while GetCellRect counts grid rows: under a title, data row 0
    // is grid row 1.
    const int offset = grid->TitleOffset() > 0 ? 1 : 0;
    const int rightEdge = grid->viewport()->width()
                          - QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int lastRecord = -1;
    int lastBottom = -1;
    for (int i = 0; i < grid->VisibleRowCount(); ++i) {
        const int recNo = RecordOfRow(i);
        if (recNo < 0)
            continue;
        platform::Rect row = grid->GetCellRect(1, i + offset);
        row.Left = 0;
        row.Right = rightEdge;
        lastRecord = recNo;
        lastBottom = row.Bottom;
        // Touching edges count as meeting.
        const bool meets = row.Left <= band.Right && band.Left <= row.Right
                           && row.Top <= band.Bottom && band.Top <= row.Bottom;
        // A band from y 40 to 70 still marks a row from 20 to 40. The IndexOf test keeps each
        // number in the list once when Shift preserved earlier marks.
        if (meets && m_marked.IndexOf(recNo) < 0)
            m_marked.Add(recNo);
    }
    if (m_marked.Count() == 1) {
        // A one-row band is no multiple selection.
        m_marked.Clear();
        platform::DataSet *ds = grid->DataSet();
        // A band that ends below the last filled row goes to that row's record: with lastRecord 12
        // and current record 9 the data set moves by 3.
        if (band.Bottom > lastBottom && lastRecord >= 0 && ds && ds->active()) {
            platform::DataSet::DisabledControls quiet(*ds);
            ds->moveBy(lastRecord - ds->recNo());
        }
    }
    Repaint();
}

// Shift adds the current record to the marks, while a plain key makes it the only one. The
// modifier keys are excluded, since a press of Ctrl or Shift alone must not replace the marks it
// is about to extend.
void TRubberHandler::KeyDown(TI_CustomDBGrid &grid, int &key, Qt::KeyboardModifiers shift)
{
    platform::DataSet *ds = grid.DataSet();
    if (!ds || !ds->active())
        return;
    const int recNo = ds->recNo();
    if ((shift & Qt::ControlModifier) && key == Qt::Key_A) {
        SelectAll();
        Repaint();
    } else if (shift & Qt::ShiftModifier) {
        if (m_marked.IndexOf(recNo) < 0)
            m_marked.Add(recNo);
    } else if (shift & Qt::ControlModifier) {
        // Other Ctrl keys leave the marks alone.
    } else if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt) {
        m_marked.Clear();
        m_marked.Add(recNo);
        Repaint();
    }
}

void TRubberHandler::PrepareCellColors(TI_CustomDBGrid &grid,
                                       TColumn &column,
                                       bool,
                                       bool selected,
                                       platform::DataSet &dataSet,
                                       platform::Canvas &canvas)
{
    // The test uses the data set's current record number, so the data set has to stand on the
    // record being drawn.
    if (m_marked.IndexOf(dataSet.recNo()) >= 0) {
        canvas.brush().Color = grid.hasFocus() ? kMarkFocused : kMarkUnfocused;
    } else if (m_marked.Count() > 0 && selected) {
        // The current row must not look marked when others are.
        canvas.font().setColor(column.Font().Color());
        canvas.brush().Color = column.Color();
    }
}

void TRubberHandler::WalkRecords(int recNo,
                                 const std::function<void(platform::DataSet &, void *)> &callback,
                                 void *data)
{
    TI_CustomDBGrid *grid = Grid();
    platform::DataSet *ds = grid ? grid->DataSet() : nullptr;
    if (!ds || !ds->active())
        return;
    grid->SaveViewPosition();
    // The view comes back however the walk ends.
    struct Restore
    {
        TI_CustomDBGrid &grid;
        ~Restore() { grid.RestoreViewPosition(); }
    } restore{*grid};
    // Declared after restore and therefore destroyed before it: the view position is put back once
    // this scope has ended.
    platform::DataSet::DisabledControls quiet(*ds);
    ds->first();
    bool first = true;
    while (!ds->eof()) {
        if (!callback) {
            // The old marks go at the first record visited, so an empty data set leaves the list
            // as it was.
            if (first)
                m_marked.Clear();
            m_marked.Add(ds->recNo());
        } else if (ds->recNo() == recNo) {
            callback(*ds, data);
            break;
        }
        first = false;
        ds->next();
    }
}

void TRubberHandler::SelectAll()
{
    WalkRecords(-1, {}, nullptr);
}

void TRubberHandler::ClearSelection(bool notify)
{
    m_marked.Clear();
    if (notify)
        Repaint();
}

bool TRubberHandler::CanStartDrag(int x, int y, int flag)
{
    if (OutsideFirstColumns(x, y))
        return false;
    return flag == 0;
}

// A single mark, as a plain key leaves behind, is just the current record and does not count; a
// band being drawn does.
bool TRubberHandler::HasSelection()
{
    return m_bandActive || m_marked.Count() > 1;
}

} // namespace widgets
