/*
 * Shows and drives a grid of cells on a Qt scroll area, while m_core holds the geometry, the
 * current cell and the first visible cell. A mouse press picks a state in m_state, and moves and
 * the release act by that state. Keys, wheel, pointer and timer propose a cell to MoveColRow,
 * which limits it, asks SelectCell and repaints what changed. Changes of size, widths or first
 * visible cell end in UpdateScrollRange, which sets the scroll bars from the core. The core must
 * have the viewport's size before its boundaries are read, so resizing and painting call
 * syncCoreSize first.
 */
#include "controls/grid/VclGridWidget.h"

#include "controls/grid/GridScrollBar.h"
#include "platform/FlagScope.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace widgets {

namespace {

// Qt reports wheel turns in eighths of a degree, so 120 is one 15-degree step of a common wheel.
constexpr int kWheelNotch = 120;

} // namespace

using platform::Rect;

VclGridWidget::VclGridWidget(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the viewport before a paint event with this attribute, so Paint has to
    // cover the area itself, including the part beyond the last cells.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends moves only while a button is held, and GridMouseMove could not
    // change the cursor over a sizing edge.
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::StyledPanel);
    // The scroll area takes ownership of both bars and deletes the ones they replace, so the
    // connections below have to be made after this.
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal));
    // When actionTriggered is sent, sliderPosition already holds the wanted place while the bar's
    // value is still the old one. Actions that arrive while UpdateScrollRange writes to the bars
    // are dropped.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (!m_updatingScrollBars)
            VerticalScrollAction(action, verticalScrollBar()->sliderPosition());
    });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (!m_updatingScrollBars)
            HorizontalScrollAction(action, horizontalScrollBar()->sliderPosition());
    });
    // The library grid scrolls every 60 ms while the pointer is held beyond the cells.
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setInterval(60);
    connect(m_scrollTimer, &QTimer::timeout, this, [this] { scrollTimerTick(); });
    // The scroll range is computed from the client size, so the core gets the size first.
    syncCoreSize();
    UpdateScrollRange();
}

VclGridWidget::~VclGridWidget() = default;

// The press point is stored too, so that a tick before the first mouse move has a position to
// compare.
void VclGridWidget::BeginTimedScroll(QPoint pt)
{
    m_lastMousePoint = pt;
    m_timedScroll = true;
    m_scrollTimer->start();
}

void VclGridWidget::EndTimedScroll()
{
    m_timedScroll = false;
    m_scrollTimer->stop();
}

// Compares the last pointer position with the edges of the scrolled cells, each axis on its own,
// so a corner gives two directions at once. With FixedBoundary 40 and FullVisBoundary 300, x = 310
// scrolls right, x = 30 scrolls left, and x = 300 does nothing.
void VclGridWidget::scrollTimerTick()
{
    if (!m_timedScroll) {
        m_scrollTimer->stop();
        return;
    }
    const GridAxisInfo h = m_core.HorzInfo();
    const GridAxisInfo v = m_core.VertInfo();
    unsigned direction = 0;
    if (m_lastMousePoint.x() < h.FixedBoundary)
        direction |= sdLeft;
    else if (m_lastMousePoint.x() > h.FullVisBoundary)
        direction |= sdRight;
    if (m_lastMousePoint.y() < v.FixedBoundary)
        direction |= sdUp;
    else if (m_lastMousePoint.y() > v.FullVisBoundary)
        direction |= sdDown;
    if (direction != 0)
        TimedScroll(direction);
}

// Moves the current cell one step in each given direction and stops at the fixed cells and at the
// last row or column. The view itself scrolls only if the core shifts its first visible cell
// during MoveColRow.
void VclGridWidget::TimedScroll(unsigned direction)
{
    int col = Col();
    int row = Row();
    if ((direction & sdLeft) && col > FixedCols())
        --col;
    if ((direction & sdRight) && col < ColCount() - 1)
        ++col;
    if ((direction & sdUp) && row > FixedRows())
        --row;
    if ((direction & sdDown) && row < RowCount() - 1)
        ++row;
    if (col != Col() || row != Row())
        MoveColRow(col, row);
}

// Shared end of the setters that change the layout but have no notification of their own; width
// and height changes go through ColWidthsChanged and RowHeightsChanged instead, so that derived
// grids can react.
void VclGridWidget::layoutChangedGeometry()
{
    UpdateScrollRange();
    viewport()->update();
}

void VclGridWidget::setColCount(int count)
{
    if (count == ColCount())
        return;
    m_core.setColCount(count);
    layoutChangedGeometry();
}

void VclGridWidget::setRowCount(int count)
{
    if (count == RowCount())
        return;
    m_core.setRowCount(count);
    layoutChangedGeometry();
}

void VclGridWidget::setFixedCols(int count)
{
    m_core.setFixedCols(count);
    layoutChangedGeometry();
}

void VclGridWidget::setFixedRows(int count)
{
    m_core.setFixedRows(count);
    layoutChangedGeometry();
}

void VclGridWidget::setDefaultColWidth(int width)
{
    m_core.setDefaultColWidth(width);
    ColWidthsChanged();
}

void VclGridWidget::setDefaultRowHeight(int height)
{
    m_core.setDefaultRowHeight(height);
    RowHeightsChanged();
}

// An equal width or a column out of range returns without a notification. So an override of
// ColWidthsChanged that sets widths again gets no further call for columns that already have
// theirs.
void VclGridWidget::setColWidths(int col, int width)
{
    if (m_core.ColWidth(col) == width || col < 0 || col >= ColCount())
        return;
    m_core.setColWidth(col, width);
    ColWidthsChanged();
}

void VclGridWidget::setRowHeights(int row, int height)
{
    if (m_core.RowHeight(row) == height || row < 0 || row >= RowCount())
        return;
    m_core.setRowHeight(row, height);
    RowHeightsChanged();
}

void VclGridWidget::setGridLineWidth(int width)
{
    m_core.setGridLineWidth(width);
    layoutChangedGeometry();
}

void VclGridWidget::setLibraryOptions(unsigned options)
{
    if (options == m_core.Options())
        return;
    m_core.setOptions(options);
    layoutChangedGeometry();
}

// The column is not limited here: scrollTarget can ask for one before the first or for ColCount(),
// and the value goes to the core as it is. TopLeftChanged follows only when the core returns true.
void VclGridWidget::setLeftCol(int col)
{
    if (m_core.setLeftCol(col))
        TopLeftChanged();
}

void VclGridWidget::setTopRow(int row)
{
    if (m_core.setTopRow(row))
        TopLeftChanged();
}

// Makes a cell current and returns whether the core moved. Callers may pass positions beyond the
// grid: with 1 fixed row and 10 rows, row 14 becomes 9 and row -8 becomes 1. std::clamp needs its
// lower limit not above the upper one, so each axis must have at least one cell that is not fixed.
bool VclGridWidget::MoveColRow(int col, int row)
{
    col = std::clamp(col, FixedCols(), ColCount() - 1);
    row = std::clamp(row, FixedRows(), RowCount() - 1);
    // SelectCell can refuse the move, and then nothing has changed yet. It is not asked when the
    // limited position is the current cell.
    if ((col != Col() || row != Row()) && !SelectCell(col, row))
        return false;
    // Kept before MoveCurrent overwrites them: they decide below between a full repaint and a
    // repaint of the two places concerned.
    const int oldCol = Col();
    const int oldRow = Row();
    const int oldLeft = LeftCol();
    const int oldTop = TopRow();
    const bool moved = m_core.MoveCurrent(col, row);
    // A scrolled view repaints as a whole through TopLeftChanged, so single cells need no update.
    // Otherwise the old and the new place are enough: whole rows under goRowSelect, since the
    // highlight spans the row, else two cells.
    if (oldLeft != LeftCol() || oldTop != TopRow()) {
        TopLeftChanged();
    } else if (moved) {
        if (m_core.hasOption(goRowSelect)) {
            InvalidateRow(oldRow);
            InvalidateRow(Row());
        } else {
            InvalidateCell(oldCol, oldRow);
            InvalidateCell(Col(), Row());
        }
    }
    // Also reached when the cell stayed the same, but not after a refusal by SelectCell.
    ReportAccessibleChanges(this);
    return moved;
}

// Accessible positions leave out the fixed cells and start at 0: a grid of 10 rows with 1 fixed
// row reports 9. The methods below add the fixed counts again to reach grid coordinates.
int VclGridWidget::AccessibleRowCount()
{
    return std::max(0, RowCount() - FixedRows());
}

int VclGridWidget::AccessibleColumnCount()
{
    return std::max(0, ColCount() - FixedCols());
}

// Titles are read from grid row 0. Without fixed rows that row holds data, so the title is empty.
QString VclGridWidget::AccessibleColumnTitle(int column)
{
    return FixedRows() > 0 ? AccessibleGridText(column + FixedCols(), 0) : QString();
}

QString VclGridWidget::AccessibleCellText(int row, int column)
{
    return AccessibleGridText(column + FixedCols(), row + FixedRows());
}

// A negative row stands for the title row and has a rectangle only if there are fixed rows. With 1
// fixed row and 1 fixed column, row 2 and column 0 mean grid row 3 and grid column 1.
QRect VclGridWidget::AccessibleCellScreenRect(int row, int column)
{
    if (row < 0 && FixedRows() == 0)
        return QRect();
    return ScreenRectOfCell(column + FixedCols(), row < 0 ? 0 : row + FixedRows());
}

// Cuts the cell to the viewport, so a partly scrolled cell reports its visible part and one out of
// view an empty rectangle.
QRect VclGridWidget::ScreenRectOfCell(int col, int row) const
{
    const Rect r = CellRect(col, row);
    const QRect shown = QRect(r.Left, r.Top, r.Width(), r.Height()) & viewport()->rect();
    if (shown.isEmpty())
        return QRect();
    return QRect(viewport()->mapToGlobal(shown.topLeft()), shown.size());
}

QPoint VclGridWidget::AccessibleCurrentCell()
{
    if (Col() < FixedCols() || Row() < FixedRows())
        return QPoint(-1, -1);
    return QPoint(Col() - FixedCols(), Row() - FixedRows());
}

Rect VclGridWidget::BoxRect(int left, int top, int right, int bottom) const
{
    return m_core.BoxRect(left, top, right, bottom);
}

void VclGridWidget::setColor(platform::TColor color)
{
    m_color = color;
    viewport()->update();
}

void VclGridWidget::setFixedColor(platform::TColor color)
{
    m_fixedColor = color;
    viewport()->update();
}

void VclGridWidget::setScrollBars(ScrollStyle style)
{
    m_scrollBars = style;
    UpdateScrollRange();
}

// The rectangle grows by the line width on each side so that the grid lines around the cells are
// repainted too. Empty ones are dropped first, because growing them would produce an area to
// repaint.
void VclGridWidget::InvalidateRect(const Rect &rect)
{
    if (!rect.IsEmpty())
        viewport()->update(rect.Inflated(m_core.GridLineWidth(), m_core.GridLineWidth()).toQRect());
}

void VclGridWidget::InvalidateCell(int col, int row)
{
    InvalidateRect(CellRect(col, row));
}

void VclGridWidget::InvalidateRow(int row)
{
    // The row is stretched to the client edge so that the space behind the last column is
    // repainted as well. An empty row stays untouched, since a new right edge could make it look
    // like a real area.
    Rect r = BoxRect(0, row, ColCount() - 1, row);
    if (!r.IsEmpty())
        r.Right = m_core.ClientWidth();
    InvalidateRect(r);
}

void VclGridWidget::InvalidateCol(int col)
{
    InvalidateRect(BoxRect(col, 0, col, RowCount() - 1));
}

void VclGridWidget::InvalidateGrid()
{
    viewport()->update();
}

// Default drawing is the background alone, and of the states only gdFixed makes a difference;
// selection, focus and text are left to overrides.
void VclGridWidget::DrawCell(
    platform::Canvas &canvas, int, int, const Rect &rect, GridDrawState state)
{
    canvas.brush().Color = (state & gdFixed) ? m_fixedColor : m_color;
    canvas.brush().Style = platform::BrushStyle::Solid;
    canvas.FillRect(rect);
}

bool VclGridWidget::SelectCell(int, int)
{
    return true;
}

void VclGridWidget::ColumnMoved(int, int) {}

void VclGridWidget::ColWidthsChanged()
{
    RefreshColWidths();
}

// Does the grid's own work after a width change without calling ColWidthsChanged, so the bars and
// the picture can be refreshed without sending that notification.
void VclGridWidget::RefreshColWidths()
{
    UpdateScrollRange();
    viewport()->update();
}

void VclGridWidget::RowHeightsChanged()
{
    UpdateScrollRange();
    viewport()->update();
}

void VclGridWidget::TopLeftChanged()
{
    UpdateScrollRange();
    viewport()->update();
}

bool VclGridWidget::BeginColumnDrag(int &, int &, QPoint)
{
    return true;
}

bool VclGridWidget::CanGridAcceptKey(int, Qt::KeyboardModifiers)
{
    return true;
}

void VclGridWidget::UpdateScrollRange()
{
    // Showing or hiding a bar resizes the client area, which comes back here.
    if (m_inScrollRangeUpdate)
        return;
    // The first flag stops the nested call described above; the second makes the scroll bar
    // handlers of the constructor ignore what these writes cause.
    platform::FlagScope inUpdate(m_inScrollRangeUpdate);
    platform::FlagScope updating(m_updatingScrollBars);
    UpdateHorizontalScrollBar();
    UpdateVerticalScrollBar();
}

// The bar counts columns, not pixels, and starts at 0 behind the fixed ones. With MaxTopLeft().X =
// 7, 1 fixed column and LeftCol() = 3, the range is 0 to 6 and the value 2.
void VclGridWidget::UpdateHorizontalScrollBar()
{
    const bool want = m_scrollBars == ScrollStyle::Horizontal || m_scrollBars == ScrollStyle::Both;
    const int range = std::max(0, m_core.MaxTopLeft().X - FixedCols());
    // The bar is forced on or off here, without Qt's as-needed mode: it shows only if the style
    // asks for it and there is something to scroll.
    setHorizontalScrollBarPolicy(want && range > 0 ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setRange(0, range);
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    horizontalScrollBar()->setValue(LeftCol() - FixedCols());
}

// Same rules for rows: MaxTopLeft().Y = 21 with 1 fixed row gives a range of 0 to 20, and TopRow()
// = 1 sits at 0.
void VclGridWidget::UpdateVerticalScrollBar()
{
    const bool want = m_scrollBars == ScrollStyle::Vertical || m_scrollBars == ScrollStyle::Both;
    const int range = std::max(0, m_core.MaxTopLeft().Y - FixedRows());
    setVerticalScrollBarPolicy(want && range > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setRange(0, range);
    verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
    verticalScrollBar()->setValue(TopRow() - FixedRows());
}

namespace {

// Where a scroll bar action takes the first scrolled row or column: one step, one page of the
// visible cells, the first or the last one, or the slider's position behind the fixed cells.
int scrollTarget(int action, int position, int current, int visible, int fixed, int count)
{
    // Results are not limited: a step back from the first scrolled row gives a fixed one, and the
    // jump to the end gives count, one past the last index.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return current + 1;
    case QAbstractSlider::SliderSingleStepSub:
        return current - 1;
    case QAbstractSlider::SliderPageStepAdd:
        // At least one step, so that paging still moves when no whole cell fits into the view.
        return current + std::max(1, visible);
    case QAbstractSlider::SliderPageStepSub:
        return current - std::max(1, visible);
    case QAbstractSlider::SliderToMinimum:
        return fixed;
    case QAbstractSlider::SliderToMaximum:
        return count;
    // Moves of the slider end here. Its position counts from 0 behind the fixed cells, so position
    // 5 with 1 fixed row means row 6.
    default:
        return position + fixed;
    }
}

} // namespace

void VclGridWidget::VerticalScrollAction(int action, int position)
{
    setTopRow(scrollTarget(action, position, TopRow(), VisibleRowCount(), FixedRows(), RowCount()));
    // Needed even if the row did not change: setTopRow then sends no TopLeftChanged, but the
    // slider has already moved and must go back to the place of the real first row.
    UpdateScrollRange();
}

void VclGridWidget::HorizontalScrollAction(int action, int position)
{
    setLeftCol(
        scrollTarget(action, position, LeftCol(), VisibleColCount(), FixedCols(), ColCount()));
    UpdateScrollRange();
}

void VclGridWidget::syncCoreSize()
{
    m_core.setClientSize(viewport()->width(), viewport()->height());
}

// Hook for a new client size, called when the core already has it, so an override can read valid
// boundaries.
void VclGridWidget::GridResized()
{
    UpdateScrollRange();
}

void VclGridWidget::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    syncCoreSize();
    GridResized();
}

bool VclGridWidget::viewportEvent(QEvent *event)
{
    // Showing or hiding a bar resizes the viewport while the grid itself keeps its size. The
    // comparison skips a size the core already has.
    if (event->type() == QEvent::Resize
        && QSize(m_core.ClientWidth(), m_core.ClientHeight()) != viewport()->size()) {
        syncCoreSize();
        GridResized();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Draws one line behind each column and row, walking from the area's left and top edge and cutting
// lines at its end. Widths 50 and 60 with a 1-pixel line, starting at 0, put lines at x = 50 and x
// = 111.
void VclGridWidget::DrawLines(platform::Canvas &canvas,
                              bool horzLines,
                              bool vertLines,
                              int firstCol,
                              int firstRow,
                              const Rect &area,
                              platform::TColor lineColor)
{
    const int lw = m_core.GridLineWidth();
    if (lw <= 0 || (!horzLines && !vertLines))
        return;
    canvas.brush().Style = platform::BrushStyle::Solid;
    canvas.brush().Color = lineColor;
    if (vertLines) {
        int x = area.Left;
        for (int c = firstCol; c < ColCount() && x < area.Right; ++c) {
            x += m_core.ColWidth(c);
            // A column of width -1 with a 1-pixel line adds up to nothing: x returns to where it
            // was and no line is drawn, so the column takes no room.
            if (x >= area.Left && m_core.ColWidth(c) + lw > 0)
                canvas.FillRect(Rect(x, area.Top, std::min(x + lw, area.Right), area.Bottom));
            x += lw;
        }
    }
    if (horzLines) {
        int y = area.Top;
        for (int r = firstRow; r < RowCount() && y < area.Bottom; ++r) {
            y += m_core.RowHeight(r);
            canvas.FillRect(Rect(area.Left, y, area.Right, std::min(y + lw, area.Bottom)));
            y += lw;
        }
    }
}

// Draws a block of cells row by row; Paint uses it for the fixed blocks at the top. x and y
// advance for skipped cells as well, so the following ones keep their places.
void VclGridWidget::DrawCells(platform::Canvas &canvas,
                              int firstCol,
                              int firstRow,
                              const Rect &area,
                              const Rect &update,
                              bool fixed)
{
    const GridAxisInfo h = m_core.HorzInfo();
    const GridAxisInfo v = m_core.VertInfo();
    const bool rowSelect = m_core.hasOption(goRowSelect);
    int y = area.Top;
    for (int row = firstRow; row < RowCount() && y < area.Bottom; ++row) {
        const int height = m_core.RowHeight(row);
        int x = area.Left;
        for (int col = firstCol; col < ColCount() && x < area.Right; ++col) {
            const int width = m_core.ColWidth(col);
            const Rect where(x, y, x + width, y + height);
            // Cells without a visible size or outside the update area get no DrawCell call, which
            // saves the work of overrides.
            if (width > 0 && height > 0 && !where.Intersected(update).IsEmpty()) {
                GridDrawState state = 0;
                // Fixed cells get no focus or selection state, not even in the current row.
                if (fixed || col < FixedCols() || row < FixedRows()) {
                    state |= gdFixed;
                } else {
                    const bool current = col == Col() && row == Row();
                    // Focus is shown only while the widget has it; the selected state stays
                    // without it. Under goRowSelect each scrolled cell of the current row counts
                    // as selected.
                    if (current && hasFocus())
                        state |= gdFocused;
                    if (current || (rowSelect && row == Row()))
                        state |= gdSelected;
                }
                DrawCell(canvas, col, row, where, state);
            }
            x += width + h.EffectiveLineWidth;
        }
        y += height + v.EffectiveLineWidth;
    }
}

// Draws the cells of a single row between two x positions, with the same state rules as DrawCells.
// DrawRows calls it twice per row, for the fixed and for the scrolled cells.
void VclGridWidget::DrawRowCells(platform::Canvas &canvas,
                                 int row,
                                 int y,
                                 int firstCol,
                                 int left,
                                 int right,
                                 const Rect &update,
                                 bool fixed)
{
    const int lineWidth = m_core.HorzInfo().EffectiveLineWidth;
    const bool rowSelect = m_core.hasOption(goRowSelect);
    const int height = m_core.RowHeight(row);
    int x = left;
    for (int col = firstCol; col < ColCount() && x < right; ++col) {
        const int width = m_core.ColWidth(col);
        const Rect where(x, y, x + width, y + height);
        if (width > 0 && height > 0 && !where.Intersected(update).IsEmpty()) {
            GridDrawState state = 0;
            if (fixed || col < FixedCols() || row < FixedRows()) {
                state |= gdFixed;
            } else {
                const bool current = col == Col() && row == Row();
                if (current && hasFocus())
                    state |= gdFocused;
                if (current || (rowSelect && row == Row()))
                    state |= gdSelected;
            }
            DrawCell(canvas, col, row, where, state);
        }
        x += width + lineWidth;
    }
}

void VclGridWidget::DrawRows(platform::Canvas &canvas, const Rect &area, const Rect &update)
{
    const GridAxisInfo h = m_core.HorzInfo();
    const GridAxisInfo v = m_core.VertInfo();
    // Each row whole (fixed and scrolled cells), the current row first: a grid that shows
    // records positions its data set once per row and starts on the current one.
    std::vector<std::pair<int, int>> rows; // row, top
    int y = area.Top;
    for (int row = TopRow(); row < RowCount() && y < area.Bottom; ++row) {
        const int height = m_core.RowHeight(row);
        // Rows outside the update area are left out, so a grid that positions its data per row
        // does not visit them. y still advances past them.
        if (height > 0 && y < update.Bottom && y + height > update.Top)
            rows.emplace_back(row, y);
        y += height + v.EffectiveLineWidth;
    }
    // Puts the current row in front and keeps the others from top to bottom: rows 3, 4, 5, 6 with
    // row 5 current are drawn as 5, 3, 4, 6. Each row carries its own top, so the order does not
    // affect the place.
    std::stable_partition(
        rows.begin(), rows.end(), [this](const auto &r) { return r.first == Row(); });
    for (const auto &[row, top] : rows) {
        DrawRowCells(canvas, row, top, 0, 0, h.FixedBoundary, update, true);
        DrawRowCells(canvas, row, top, LeftCol(), h.FixedBoundary, area.Right, update, false);
        // Comes after both parts of the row, so the overlay lies on top of fixed and scrolled
        // cells alike.
        DrawRowOverlay(canvas, row, top, update);
    }
}

// Paints in layers, each over the last: lines, title cells, rows, focus rectangle, the space
// beyond the cells, and the sizing line on top of all.
void VclGridWidget::Paint(platform::Canvas &canvas, const Rect &update)
{
    const GridAxisInfo h = m_core.HorzInfo();
    const GridAxisInfo v = m_core.VertInfo();
    const unsigned o = m_core.Options();
    const bool fixedH = o & goFixedHorzLine;
    const bool fixedV = o & goFixedVertLine;
    // Lines first (cells cover the rest), then the four blocks of cells.
    DrawLines(canvas,
              fixedH,
              fixedV,
              0,
              0,
              Rect(0, 0, h.FixedBoundary, v.FixedBoundary),
              FixedLineColor());
    DrawLines(canvas,
              fixedH,
              fixedV,
              LeftCol(),
              0,
              Rect(h.FixedBoundary, 0, h.GridBoundary, v.FixedBoundary),
              FixedLineColor());
    DrawLines(canvas,
              fixedH,
              fixedV,
              0,
              TopRow(),
              Rect(0, v.FixedBoundary, h.FixedBoundary, v.GridBoundary),
              FixedLineColor());
    DrawLines(canvas,
              o & goHorzLine,
              o & goVertLine,
              LeftCol(),
              TopRow(),
              Rect(h.FixedBoundary, v.FixedBoundary, h.GridBoundary, v.GridBoundary),
              GridLineColor());

    DrawCells(canvas, 0, 0, Rect(0, 0, h.FixedBoundary, v.FixedBoundary), update, true);
    DrawCells(canvas,
              LeftCol(),
              0,
              Rect(h.FixedBoundary, 0, h.GridBoundary, v.FixedBoundary),
              update,
              true);
    DrawRows(canvas, Rect(0, v.FixedBoundary, h.GridBoundary, v.GridBoundary), update);

    if (m_defaultDrawing && hasFocus() && !m_core.hasOption(goRowSelect))
        canvas.DrawFocusRect(CellRect(Col(), Row()));

    // The client area beyond the cells.
    canvas.brush().Style = platform::BrushStyle::Solid;
    // This space has to be filled because the viewport is not cleared. With cells ending at x =
    // 400 in a client 640 wide, the first fill covers 400 to 640 beside the cells, the second
    // everything below them over the full width.
    canvas.brush().Color = m_color;
    if (h.GridBoundary < h.GridExtent)
        canvas.FillRect(Rect(h.GridBoundary, 0, h.GridExtent, v.GridBoundary));
    if (v.GridBoundary < v.GridExtent)
        canvas.FillRect(Rect(0, v.GridBoundary, h.GridExtent, v.GridExtent));

    // The sizing line follows the pointer while a column is sized.
    if (m_state == GridState::ColSizing || m_state == GridState::RowSizing)
        DrawSizingLine(canvas, m_state == GridState::ColSizing, m_sizingPos);
}

void VclGridWidget::DrawSizingLine(platform::Canvas &canvas, bool column, int pos)
{
    const GridAxisInfo h = m_core.HorzInfo();
    const GridAxisInfo v = m_core.VertInfo();
    canvas.brush().Style = platform::BrushStyle::Solid;
    canvas.brush().Color = platform::clBlack;
    if (column)
        canvas.FillRect(Rect(pos, 0, pos + 1, v.GridExtent));
    else
        canvas.FillRect(Rect(0, pos, h.GridExtent, pos + 1));
}

// The canvas is new for each paint event, so it gets the grid's font each time.
void VclGridWidget::paintViewport(const QRect &update)
{
    QPainter painter(viewport());
    platform::Canvas canvas(&painter);
    canvas.font().Assign(m_font);
    Paint(canvas, Rect::fromQRect(update));
}

void VclGridWidget::paintEvent(QPaintEvent *event)
{
    syncCoreSize();
    paintViewport(event->rect());
}

// Paints the visible part of the grid into an image without a paint event; cells scrolled out of
// view are not in it.
QImage VclGridWidget::renderToImage()
{
    syncCoreSize();
    QImage image(viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    platform::Canvas canvas(&painter);
    PaintTo(canvas);
    return image;
}

void VclGridWidget::PaintTo(platform::Canvas &canvas)
{
    syncCoreSize();
    canvas.font().Assign(m_font);
    Paint(canvas, Rect(0, 0, viewport()->width(), viewport()->height()));
}

// The sizing edge is tested first because it lies over the title cells, where the same press could
// start a column drag. After that a title may start a drag, and a scrolled cell becomes current.
void VclGridWidget::GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pt)
{
    if (button != Qt::LeftButton)
        return;
    const SizingHit hit = m_core.SizingAt(pt.x(), pt.y());
    if (hit.kind == SizingHit::Column && CanSizeColumn(hit.index)) {
        m_state = GridState::ColSizing;
        m_sizing = hit;
        m_sizingPos = hit.pos;
        viewport()->update();
        return;
    }
    if (hit.kind == SizingHit::Row) {
        m_state = GridState::RowSizing;
        m_sizing = hit;
        m_sizingPos = hit.pos;
        viewport()->update();
        return;
    }
    const GridCoord cell = MouseCoord(pt.x(), pt.y());
    if (cell.X < 0)
        return;
    // BeginColumnDrag can change both columns or refuse by returning false; then no move starts
    // here. Either way the press ends at this point and selects no cell.
    if (cell.Y < FixedRows() && m_core.hasOption(goColMoving) && cell.X >= FixedCols()) {
        int origin = cell.X;
        int destination = cell.X;
        if (BeginColumnDrag(origin, destination, pt)) {
            m_state = GridState::ColMoving;
            m_moveFrom = origin;
            m_moveTo = destination;
        }
        return;
    }
    if (cell.X >= FixedCols() && cell.Y >= FixedRows()) {
        MoveColRow(cell.X, cell.Y);
        // Selecting starts even if MoveColRow refused or had nothing to move, so dragging on from
        // here can still reach another cell.
        m_state = GridState::Selecting;
        BeginTimedScroll(pt);
    }
}

void VclGridWidget::GridMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint pt)
{
    if (m_state == GridState::ColSizing) {
        const Rect cell = CellRect(m_sizing.index, 0);
        // A column whose cell has no rectangle gets its left edge from the press: line at 200 and
        // width 80 give 120.
        const int left = cell.IsEmpty() ? m_sizing.pos - ColWidths(m_sizing.index) : cell.Left;
        // The offset from the press is added to the pointer, so the line does not jump to it, and
        // the line stays at least 1 pixel right of the column's left edge. With left 120 and
        // offset 2, x = 150 puts it at 152 and x = 100 at 121.
        m_sizingPos = std::max(left + 1, pt.x() + m_sizing.offset);
        viewport()->update();
    } else if (m_state == GridState::RowSizing) {
        const Rect cell = CellRect(0, m_sizing.index);
        const int top = cell.IsEmpty() ? m_sizing.pos - RowHeights(m_sizing.index) : cell.Top;
        m_sizingPos = std::max(top + 1, pt.y() + m_sizing.offset);
        viewport()->update();
    } else if (m_state == GridState::ColMoving) {
        // Asked at y = 0, so only the horizontal position counts and the pointer may leave the
        // title row. Off the scrolled columns the last target is kept.
        const GridCoord cell = MouseCoord(pt.x(), 0);
        if (cell.X >= FixedCols())
            m_moveTo = cell.X;
    } else if (m_state == GridState::Selecting) {
        // Covers the pointer over scrolled cells; beyond them the timer started by the press goes
        // on moving the current cell.
        const GridCoord cell = MouseCoord(pt.x(), pt.y());
        if (cell.X >= FixedCols() && cell.Y >= FixedRows())
            MoveColRow(cell.X, cell.Y);
    } else {
        const SizingHit hit = m_core.SizingAt(pt.x(), pt.y());
        if (hit.kind == SizingHit::Column && CanSizeColumn(hit.index))
            viewport()->setCursor(Qt::SplitHCursor);
        else if (hit.kind == SizingHit::Row)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->setCursor(Qt::ArrowCursor);
    }
}

void VclGridWidget::GridMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    if (m_state == GridState::ColSizing) {
        const Rect cell = CellRect(m_sizing.index, 0);
        const int left = cell.IsEmpty() ? m_sizing.pos - ColWidths(m_sizing.index) : cell.Left;
        // The line can come as near as 1 pixel to the left edge, but a width of 1 is not accepted
        // below: dragging a column shut leaves its old width.
        const int width = m_sizingPos - left;
        // The state is reset before the notification, so code called from ColWidthsChanged finds
        // the sizing finished and the next paint draws no line.
        m_state = GridState::Normal;
        if (width > 1 && width != ColWidths(m_sizing.index)) {
            m_core.setColWidth(m_sizing.index, width);
            ColWidthsChanged();
        }
        viewport()->update();
    } else if (m_state == GridState::RowSizing) {
        const Rect cell = CellRect(0, m_sizing.index);
        const int top = cell.IsEmpty() ? m_sizing.pos - RowHeights(m_sizing.index) : cell.Top;
        const int height = m_sizingPos - top;
        m_state = GridState::Normal;
        if (height > 1 && height != RowHeights(m_sizing.index)) {
            m_core.setRowHeight(m_sizing.index, height);
            RowHeightsChanged();
        }
        viewport()->update();
    } else if (m_state == GridState::ColMoving) {
        m_state = GridState::Normal;
        if (m_moveTo != m_moveFrom && m_moveTo >= FixedCols()) {
            // The core moves first, so ColumnMoved runs with the new order in place.
            m_core.MoveColumn(m_moveFrom, m_moveTo);
            ColumnMoved(m_moveFrom, m_moveTo);
            viewport()->update();
        }
    }
    m_state = GridState::Normal;
}

// Works out a wanted cell and leaves the limits to MoveColRow: PageUp from row 2 with 10 visible
// rows asks for -8 and lands on the first scrolled row. CanGridAcceptKey can stop a key before it
// has an effect.
void VclGridWidget::GridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!CanGridAcceptKey(key, modifiers))
        return;
    const bool rowSelect = m_core.hasOption(goRowSelect);
    int col = Col();
    int row = Row();
    switch (key) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Left:
        // With row selection the left and right keys scroll the view by a column and leave the
        // current column as it is.
        if (rowSelect)
            setLeftCol(LeftCol() - 1);
        else
            --col;
        break;
    case Qt::Key_Right:
        if (rowSelect)
            setLeftCol(LeftCol() + 1);
        else
            ++col;
        break;
    case Qt::Key_PageUp:
        row -= std::max(1, VisibleRowCount());
        break;
    case Qt::Key_PageDown:
        row += std::max(1, VisibleRowCount());
        break;
    case Qt::Key_Home:
        if (modifiers & Qt::ControlModifier)
            row = FixedRows();
        else
            col = FixedCols();
        break;
    case Qt::Key_End:
        if (modifiers & Qt::ControlModifier)
            row = RowCount() - 1;
        else
            col = ColCount() - 1;
        break;
    default:
        return;
    }
    MoveColRow(col, row);
}

bool VclGridWidget::GridMouseWheel(int delta, Qt::KeyboardModifiers, QPoint)
{
    // A negative turn moves the current row down by one, a positive one up; MoveColRow stops it at
    // the ends.
    MoveColRow(Col(), Row() + (delta < 0 ? 1 : -1));
    return true;
}

void VclGridWidget::mousePressEvent(QMouseEvent *event)
{
    // Focus is taken first, so another control that had it gets its focus-out before the current
    // cell moves.
    setFocus(Qt::MouseFocusReason);
    GridMouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void VclGridWidget::mouseMoveEvent(QMouseEvent *event)
{
    // A pointer held still beyond the cells sends no moves, so the timer ticks work from this
    // stored position.
    m_lastMousePoint = event->position().toPoint();
    GridMouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}

void VclGridWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        EndTimedScroll();
    GridMouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void VclGridWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a double click in place of the second press, so it is handled as a press; otherwise
    // every second quick click would be lost.
    GridMouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void VclGridWidget::keyPressEvent(QKeyEvent *event)
{
    GridKeyDown(event->key(), event->modifiers());
}

void VclGridWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal turn is not used here and is passed on to the parent.
    if (delta == 0) {
        event->ignore();
        return;
    }
    // One step per notch of 120, as the platform's wheel; a turn back starts afresh.
    if ((delta < 0) != (m_wheelRemainder < 0))
        m_wheelRemainder = 0;
    // Fine wheels and touchpads send parts of a notch, which are added up: three turns of 50 make
    // 150, which gives one step and leaves 30 for the next event.
    m_wheelRemainder += delta;
    // Starts as true so that a turn too small for a step is still accepted and does not scroll a
    // parent meanwhile. With several notches the last call decides.
    bool handled = true;
    while (std::abs(m_wheelRemainder) >= kWheelNotch) {
        const int notch = m_wheelRemainder < 0 ? -kWheelNotch : kWheelNotch;
        m_wheelRemainder -= notch;
        handled = GridMouseWheel(notch, event->modifiers(), event->position().toPoint());
    }
    if (handled)
        event->accept();
    else
        event->ignore();
}

void VclGridWidget::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The focused state goes into DrawCell, so the current row has to be drawn again when focus
    // comes, and likewise when it goes.
    InvalidateRow(Row());
    ReportAccessibleFocus(this);
}

void VclGridWidget::focusOutEvent(QFocusEvent *event)
{
    // The mouse button may still be held when focus leaves; without this the timer would keep
    // moving the current cell.
    EndTimedScroll();
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateRow(Row());
}

void VclGridWidget::hideEvent(QHideEvent *event)
{
    // Hiding stops the timer for the same reason: a grid out of sight must not go on changing its
    // current cell.
    EndTimedScroll();
    QAbstractScrollArea::hideEvent(event);
}

} // namespace widgets
