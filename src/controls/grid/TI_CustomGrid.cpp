/*
 * Adds to the library grid a pass that fits the columns to the client width, titles of several
 * lines and two drags: a column by its title, and data out of the grid. m_dragState steers the
 * mouse and key handlers: 0 is idle, 2 a column drag and 3 a data drag, and during a drag the base
 * class gets no moves, releases or keys. Moves update the target, and both kinds of drag end
 * through EndColumnDrag, which clears the shared drag fields. Bit 0 of the grid options turns the
 * fitting on.
 */
#include "controls/grid/TI_CustomGrid.h"

#include "controls/grid/ColumnFitter.h"
#include "controls/grid/DragImageList.h"
#include "controls/paint/FormattedText.h"
#include "controls/paint/GlyphEffects.h"
#include "platform/paint/PaintPump.h"
#include "ui/Logging.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cstdint>

#include <string>
#include <vector>

namespace widgets {

using platform::Rect;

namespace {

constexpr int kTitleAreaTop = -12; // the pointer may stray this far above the titles

// Both "#/" and a line break end a line, so "A#/B" gives "A" and "B". The result holds at least
// one line: an empty text gives one empty line.
std::vector<std::string> splitTitleLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#' && i + 1 < text.size() && text[i + 1] == '/') {
            lines.push_back(current);
            current.clear();
            ++i;
        } else if (c == '\r' || c == '\n') {
            // A CR LF pair counts as one break, while two equal characters are two breaks with an
            // empty line between them.
            if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')
                && text[i + 1] != c)
                ++i;
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    lines.push_back(current);
    return lines;
}

} // namespace

TI_CustomGrid::TI_CustomGrid(QWidget *parent)
    : VclGridWidget(parent)
{
    RegisterAccessibleControls();
}

TI_CustomGrid::~TI_CustomGrid()
{
    // The grid may be destroyed in the middle of a drag, before EndColumnDrag has withdrawn the
    // note.
    NoteControlDragging(this, false);
}

int TI_CustomGrid::scrollArrowSize()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TI_CustomGrid::SetGridOptions(unsigned options)
{
    m_gridOptions = options;
    applyMinimumWidth();
}

void TI_CustomGrid::setScrollBars(ScrollStyle style)
{
    m_scrollBarsWanted = style;
    ScrollStyle given = style;
    // Fitted columns fill the client width, so the horizontal bar is left out; the style asked for
    // is kept in m_scrollBarsWanted.
    if (m_gridOptions & 1) {
        if (style == ScrollStyle::Horizontal)
            given = ScrollStyle::None;
        else if (style == ScrollStyle::Both)
            given = ScrollStyle::Vertical;
    }
    VclGridWidget::setScrollBars(given);
}

// Calls nest: fitting stays barred until as many EndAutoFit calls have come. AutoFitColumns takes
// the lock itself, so the width changes it makes cannot start another pass.
void TI_CustomGrid::BeginAutoFit()
{
    m_autoFitting = true;
    ++m_autoFitLock;
}

void TI_CustomGrid::EndAutoFit()
{
    if (m_autoFitLock > 0)
        --m_autoFitLock;
    if (m_autoFitLock == 0)
        m_autoFitting = false;
}

bool TI_CustomGrid::ClientWidthKnown() const
{
    // A hidden widget gets its resize event (and the viewport its size) only when shown.
    return !testAttribute(Qt::WA_PendingResizeEvent);
}

// Collects the column widths, lets ColumnFitter share out the room and sets what changed. While
// the client width is not known the pass is skipped, as it would fit the columns to a size that is
// about to change.
void TI_CustomGrid::AutoFitColumns(int resizedCol, bool rightSide)
{
    if (m_autoFitting || !(m_gridOptions & 1) || m_loading || !ClientWidthKnown())
        return;
    BeginAutoFit();
    std::vector<int> widths;
    std::vector<bool> resizable;
    // The user's drag of a border may make a column narrower than its texts; a pass over all
    // columns gives it back what it needs.
    std::vector<ColumnFitter::Need> needs;
    for (int i = 0; i < ColCount(); ++i) {
        // A pass over all columns starts from the base widths; one after a user's resize must
        // start from the present widths, which hold the size just chosen.
        widths.push_back(resizedCol == -1 ? FitBaseWidth(i) : GetColumnWidth(i));
        resizable.push_back(resizedCol == -1 ? IsColumnFitted(i) : IsColumnResizable(i));
        if (resizedCol == -1)
            needs.push_back(FitNeed(i));
    }
    const int lineWidth = core().hasOption(goVertLine) ? GridLineWidth() : 0;
    const ColumnFitter::Result fit = ColumnFitter::Fit(
        widths, resizable, viewport()->width(), lineWidth, resizedCol, rightSide, true, needs);
    for (int i = 0; i < ColCount(); ++i) {
        const auto u = static_cast<std::size_t>(i);
        // Comparing with the present width spares the core a change that would do nothing.
        if (fit.applied[u] && fit.widths[u] != GetColumnWidth(i))
            core().setColWidth(i, fit.widths[u]);
    }
    EndAutoFit();
    AutoFitWidthsChanged();
}

int TI_CustomGrid::AutoFitMinimumWidth() const
{
    // Summed in 64 bits: widths near the int range would wrap to a negative or small sum.
    std::int64_t width = 0;
    auto *self = const_cast<TI_CustomGrid *>(this);
    for (int i = 0; i < ColCount(); ++i) {
        // With columns of 100 and 50 that cannot be sized and two that can, the sum is 100 + 50 -
        // 1 - 1 = 148.
        if (self->IsColumnResizable(i))
            width -= 1;
        else
            width += std::max(0, ColWidths(i));
    }
    // The clamp turns the negative sum of a grid with only resizable columns into 0 and keeps the
    // cast in range.
    return static_cast<int>(std::clamp<std::int64_t>(width, 0, QWIDGETSIZE_MAX));
}

void TI_CustomGrid::applyMinimumWidth()
{
    if (m_gridOptions & 1)
        setMinimumWidth(AutoFitMinimumWidth());
    else
        setMinimumWidth(0);
}

void TI_CustomGrid::ColWidthsChanged()
{
    VclGridWidget::ColWidthsChanged();
    // The columns that cannot be sized make up the minimum width, so it is worked out anew after a
    // width change.
    if (m_gridOptions & 1)
        applyMinimumWidth();
}

// Measures each line before placing it, since the alignment needs its width. With draw off it only
// reports the extent: the width of the widest line and the sum of the heights.
void TI_CustomGrid::DrawTitleLines(platform::Canvas &canvas,
                                   const Rect &rect,
                                   std::string_view text,
                                   TAlignment alignment,
                                   bool draw,
                                   bool ellipsis,
                                   QPoint &extent)
{
    extent = QPoint(0, 0);
    const unsigned flags = platform::DT_NOPREFIX | (ellipsis ? platform::DT_END_ELLIPSIS : 0u);
    int top = rect.Top;
    for (const std::string &line : splitTitleLines(text)) {
        const QPoint size = DrawFormattedText(canvas, line, rect, false, flags);
        const int width = size.x() - rect.Left;
        const int height = size.y();
        extent.setX(std::max(extent.x(), width));
        extent.setY(extent.y() + height);
        int left
            = alignment == taCenter ? (rect.Left + rect.Right - width) / 2 : rect.Right - width;
        // A line wider than the rectangle starts at its left edge, so its beginning stays visible.
        left = std::max(left, rect.Left);
        if (draw)
            DrawFormattedText(canvas, line, Rect(left, top, rect.Right, rect.Bottom), true, flags);
        top += height;
    }
}

bool TI_CustomGrid::CanDropColumnAt(int)
{
    return true;
}

void TI_CustomGrid::DrawTitleCell(
    platform::Canvas &, int, QPoint &extent, bool, bool, bool, const Rect &, int)
{
    extent = QPoint(0, 0);
}

TControlStyle TI_CustomGrid::TitleEdgeStyle()
{
    return fcsNormal;
}

void TI_CustomGrid::GroupItemClick(Qt::KeyboardModifiers, int) {}

bool TI_CustomGrid::CreateDragImage(int, int, DragImageList &)
{
    // False refuses the data drag, so one starts only where an override supplies a picture and
    // returns true.
    return false;
}

bool TI_CustomGrid::BeginColumnDrag(int &origin, int &, QPoint mousePt)
{
    // The grid runs its own drag with a picture and arrows instead of the library's move.
    StartColumnDrag(origin, mousePt);
    return false;
}

// Paints the title into a picture and enters the column drag. The request is ignored for a column
// out of range or while another drag runs, since both kinds share the picture and the state.
void TI_CustomGrid::StartColumnDrag(int col, QPoint clientPt)
{
    if (col < 0 || col >= ColCount() || m_dragState != 0)
        return;
    setToolTip(QString());
    platform::processPaintEvents();
    // An image without width or height cannot be painted on, hence at least one pixel each way.
    const int width = std::max(1, GetColumnWidth(col));
    const int height = std::max(1, RowHeights(0));
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The enclosing block ends the painter before the picture is handed on.
        QPainter painter(&picture);
        platform::Canvas canvas(&painter);
        canvas.font().Assign(Font());
        QPoint extent;
        const Rect all(0, 0, width, height);
        DrawTitleCell(canvas, GridToDataColumn(col), extent, true, true, false, all, 0);
        DrawEditFrame(canvas, all, TitleEdgeStyle(), 0, platform::clBtnShadow);
    }
    m_dragImages = std::make_unique<DragImageList>();
    m_dragImages->setImage(picture);
    const Rect title = CellRect(col, 0);
    // The hot spot is the pointer's place within the title, so the picture first appears exactly
    // over the title and does not jump.
    m_dragImages->setHotSpot(clientPt - title.TopLeft());
    m_dragColumn = col;
    // The column is its own target at first, so a release without a move leaves the order as it
    // is.
    m_targetColumn = col;
    m_dragState = 2;
    m_dragSource = 1;
    NoteControlDragging(this, true);
    m_dragImages->BeginDrag(viewport()->mapToGlobal(clientPt));
}

// Flips the arrows between hidden and shown at the current target. Callers must hide the old
// arrows before they change m_targetColumn, because the area is worked out from it. The new state
// is copied back at the end, as info lives only for this call.
void TI_CustomGrid::toggleArrows(bool hideDragImage)
{
    CreateDragArrows(m_arrows, this);
    TDragArrowInfo info;
    info.Arrows = m_arrows;
    info.DragImages = m_dragImages.get();
    info.HideDragImage = hideDragImage;
    info.Kind = m_dropTarget == 1 ? 2 : 0;
    info.SourceIndex = m_dragColumn;
    info.TargetIndex = m_targetColumn;
    info.ArrowsShown = m_arrowsShown;
    info.AfterTarget = m_pastEnd;
    if (info.Kind == 2)
        info.TargetRect = CellRect(m_targetColumn, 0);
    info.Control = viewport();
    info.BeforeArrows = [this] {
        if (m_dragImages)
            m_dragImages->setShowing(false);
    };
    info.AfterArrows = [this] {
        if (m_dragImages)
            m_dragImages->setShowing(true);
    };
    ShowDragArrows(info);
    m_arrowsShown = info.ArrowsShown;
}

void TI_CustomGrid::scrollOneColumn(int direction)
{
    if (m_dragImages)
        m_dragImages->setShowing(false);
    setLeftCol(LeftCol() + direction);
    // repaint draws at once, so the scrolled columns are on screen before the picture comes back;
    // update would leave the drawing pending.
    viewport()->repaint();
    if (m_dragImages)
        m_dragImages->setShowing(true);
}

// Finds the drop target for the pointer, scrolls by at most one column per call when the pointer
// is at an edge, and moves the arrows when the target changes.
void TI_CustomGrid::updateColumnTarget(QPoint pt)
{
    const GridAxisInfo h = core().HorzInfo();
    const GridAxisInfo v = core().VertInfo();
    // With a viewport 400 wide and a scroll bar extent of 17, the zone starts at 383.
    const int rightZone = viewport()->width() - scrollArrowSize();
    GridCoord cell = MouseCoord(pt.x(), pt.y());
    bool pastEnd = false;
    // Within this height the edge zones count as titles even when the pointer is over a data row,
    // so the drag can reach columns out of view.
    if (pt.y() > kTitleAreaTop && pt.y() < v.GridBoundary) {
        if (pt.x() >= rightZone) {
            cell = GridCoord{h.LastFullVisibleCell, 0};
            pastEnd = m_dragSource == 2;
        } else if (pt.x() > 0 && pt.x() < h.FixedBoundary) {
            cell = GridCoord{FixedCols(), 0};
        }
    }
    const bool offTitles = (cell.X >= 0 && cell.X < FixedCols() && LeftCol() == FixedCols())
                           || cell.Y != 0 || pt.y() <= kTitleAreaTop;
    if (offTitles) {
        if (m_arrowsShown)
            toggleArrows(true);
        m_targetColumn = -1;
        m_dropTarget = 0;
        return;
    }
    const bool rightOfVisible = pt.x() >= h.FullVisBoundary;
    // Beyond the fully visible columns the target may stay the same from move to move, so the last
    // condition keeps the scrolling going until the last column is the target.
    const bool changed = cell.X != m_targetColumn || m_dropTarget != 1 || pastEnd != m_pastEnd
                         || (rightOfVisible && m_targetColumn != ColCount() - 1);
    if (!changed)
        return;
    // The old arrows go before the target changes and before a scroll shifts the cells, or they
    // would be left behind at the old place.
    if (m_arrowsShown)
        toggleArrows(true);
    int target = cell.X;
    if (pt.x() < h.FixedBoundary) {
        if (LeftCol() > FixedCols())
            scrollOneColumn(-1);
        // Read after the scroll, which may have brought another column to the edge.
        target = LeftCol();
    } else if (rightOfVisible || pt.x() >= rightZone) {
        if (core().LastFullVisibleCol() < ColCount() - 1)
            scrollOneColumn(1);
        target = core().LastFullVisibleCol();
    }
    m_dropTarget = 1;
    m_targetColumn = target;
    m_pastEnd = pastEnd;
    toggleArrows(true);
}

void TI_CustomGrid::EndColumnDrag(bool drop)
{
    if (m_dragState == 0)
        return;
    const std::uint8_t state = m_dragState;
    // Cleared first, so that a nested call from the steps below, for example through a loss of
    // focus, returns at once.
    m_dragState = 0;
    NoteControlDragging(this, false);
    if (m_dragImages)
        m_dragImages->EndDrag();
    m_dragImages.reset();
    // The picture is gone by now, so the arrows need not make it step aside; the target is still
    // set, as toggleArrows needs it.
    if (m_arrowsShown)
        toggleArrows(false);
    const int from = m_dragColumn;
    const int to = m_targetColumn;
    // The order changes only after a column drag that ends on a title other than its own, and
    // CanDropColumnAt has the last word.
    if (state == 2 && drop && m_dropTarget == 1 && to != -1 && to != from && CanDropColumnAt(to)) {
        try {
            core().MoveColumn(from, to);
            ColumnMoved(from, to);
        } catch (...) {
            // A column that cannot move stays where it is; the drag is over all the same.
            qCWarning(lcWidgets) << "Moving column" << from << "to" << to << "of" << objectName()
                                 << "failed:" << platform::currentExceptionText();
        }
        viewport()->update();
    } else if (!drop) {
        m_pressedTitle = -1;
        InvalidateCell(from, 0);
    }
    m_dragColumn = -1;
    m_targetColumn = -1;
    m_dropTarget = 0;
    m_dragSource = 0;
}

void TI_CustomGrid::endDataDrag(QPoint screenPt)
{
    m_dataDragStarted = false;
    // The drag ends first, so the picture is gone and the state is idle before the drop handler
    // runs.
    EndColumnDrag(false);
    // The drop goes ahead only if the last move over the target was accepted.
    if (m_dataAccept && OnDragDropData)
        OnDragDropData(m_dataAccept, m_dragTarget, DragData, screenPt);
    m_dataDragStarted = false;
    m_dataAccept = false;
    if (OnDragOverCancel)
        OnDragOverCancel(m_dragTarget);
    viewport()->setCursor(Qt::ArrowCursor);
}

void TI_CustomGrid::CancelModeDrag()
{
    if (m_dragState == 0)
        return;
    EndColumnDrag(true);
    m_dataDragStarted = false;
    m_dataAccept = false;
}

void TI_CustomGrid::GridMouseDown(Qt::MouseButton button,
                                  Qt::KeyboardModifiers modifiers,
                                  QPoint pt)
{
    if (button == Qt::LeftButton) {
        // GridMouseMove measures from this point how far the pointer has gone, to tell a click
        // from a drag.
        m_mouseDownPoint = pt;
        m_dataDragStarted = false;
    }
    VclGridWidget::GridMouseDown(button, modifiers, pt);
}

void TI_CustomGrid::GridMouseMove(Qt::MouseButtons buttons,
                                  Qt::KeyboardModifiers modifiers,
                                  QPoint pt)
{
    const QPoint screen = viewport()->mapToGlobal(pt);
    if (m_dragState == 2) {
        viewport()->setCursor(cursor());
        if (m_dragImages)
            m_dragImages->DragMove(screen);
        updateColumnTarget(pt);
        return;
    }
    if (m_dragState == 3) {
        setToolTip(QString());
        if (m_dragImages)
            m_dragImages->DragMove(screen);
        if (OnDragOverData) {
            // The handler may replace the target, and then the one just left gets a cancel call. A
            // target that does not accept the data gets one too.
            QWidget *previous = m_dragTarget;
            OnDragOverData(m_dataAccept, m_dragTarget, DragData, screen);
            if (m_dragTarget != previous && OnDragOverCancel)
                OnDragOverCancel(previous);
            if (m_dataAccept) {
                viewport()->setCursor(Qt::PointingHandCursor);
            } else {
                if (OnDragOverCancel)
                    OnDragOverCancel(m_dragTarget);
                viewport()->setCursor(Qt::ArrowCursor);
            }
        } else {
            m_dataAccept = false;
        }
        return;
    }
    // More than 3 pixels along either axis start a data drag: from (100, 50) a move to (103, 53)
    // does not, one to (104, 50) does. Ctrl or a grid state other than Normal rules it out.
    if (m_dragState == 0 && !m_dataDragStarted && m_state == GridState::Normal
        && !(modifiers & Qt::ControlModifier) && (buttons & Qt::LeftButton)
        && (std::abs(pt.x() - m_mouseDownPoint.x()) > 3
            || std::abs(pt.y() - m_mouseDownPoint.y()) > 3)
        && DataDraggingEnabled) {
        m_dataDragStarted = true;
        const GridCoord cell = MouseCoord(pt.x(), pt.y());
        setToolTip(QString());
        // The picture is built in a local list, so a refusal leaves m_dragImages untouched; the
        // flag is then cleared again and the next move asks once more.
        auto images = std::make_unique<DragImageList>();
        if (CreateDragImage(cell.X, cell.Y, *images)) {
            m_dragImages = std::move(images);
            m_dragImages->setHotSpot(QPoint(2, 8));
            m_dragImages->BeginDrag(screen);
            m_dragState = 3;
            // the data leaves the grid: it no longer scrolls by itself
            EndTimedScroll();
            NoteControlDragging(this, true);
        } else {
            m_dataDragStarted = false;
        }
        return;
    }
    VclGridWidget::GridMouseMove(buttons, modifiers, pt);
}

void TI_CustomGrid::GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt)
{
    // During a drag the release goes to the drag's own ending and not to the base class, which
    // would take it for the end of a click.
    if (m_dragState == 2) {
        EndColumnDrag(true);
        return;
    }
    if (m_dragState == 3) {
        endDataDrag(viewport()->mapToGlobal(pt));
        return;
    }
    m_dataDragStarted = false;
    VclGridWidget::GridMouseUp(button, modifiers, pt);
}

void TI_CustomGrid::keyPressEvent(QKeyEvent *event)
{
    if (m_dragState != 0) {
        // While dragging every key is swallowed; Esc puts everything back.
        if (event->key() == Qt::Key_Escape) {
            // This ends a data drag too, without a call to OnDragDropData, and a dragged column
            // stays in its place.
            EndColumnDrag(false);
            m_dataDragStarted = false;
            m_dataAccept = false;
        }
        event->accept();
        return;
    }
    VclGridWidget::keyPressEvent(event);
}

void TI_CustomGrid::focusOutEvent(QFocusEvent *event)
{
    // The drag ends before the base class handles the loss of focus, so that code meets an idle
    // grid.
    CancelModeDrag();
    VclGridWidget::focusOutEvent(event);
}

} // namespace widgets
