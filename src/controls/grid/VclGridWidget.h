#pragma once

#include "controls/grid/CellGridCore.h"
#include "platform/paint/Canvas.h"
#include "ui/Accessibility.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

class QTimer;

namespace widgets {

// How a cell is to be drawn: fixed, selected, focused.
enum GridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using GridDrawState = unsigned;

enum class GridState { Normal, Selecting, RowSizing, ColSizing, RowMoving, ColMoving };
enum class ScrollStyle { None, Horizontal, Vertical, Both };
// Where the pointer is held beyond the cells while the grid scrolls by itself.
enum TScrollDirection : unsigned { sdLeft = 1, sdRight = 2, sdUp = 4, sdDown = 8 };

// The class library's cell grid as a Qt widget: the scroll bars, the paint loop that calls
// DrawCell for every cell in the update region (with the grid lines between them), the
// current cell, column sizing with a sizing line, column moving, and the keys and wheel that
// move the current cell. Geometry lives in CellGridCore; subclasses draw and react through the
// virtual operations, as the grids of the suite override the library grid. Screen readers see
// it as a table of its non-fixed cells (AccessibleTable).
class VclGridWidget : public QAbstractScrollArea, public AccessibleTable
{
    Q_OBJECT

public:
    explicit VclGridWidget(QWidget *parent = nullptr);
    ~VclGridWidget() override;

    CellGridCore &core() { return m_core; }
    const CellGridCore &core() const { return m_core; }

    // Counts and sizes; each change repaints and updates the scroll bars. Virtual, so a grid
    // with rules of its own (the string grids' minimum counts and height limits) keeps them
    // whoever sets the size.
    int ColCount() const { return m_core.ColCount(); }
    int RowCount() const { return m_core.RowCount(); }
    virtual void setColCount(int count);
    virtual void setRowCount(int count);
    int FixedCols() const { return m_core.FixedCols(); }
    int FixedRows() const { return m_core.FixedRows(); }
    virtual void setFixedCols(int count);
    virtual void setFixedRows(int count);
    int DefaultColWidth() const { return m_core.DefaultColWidth(); }
    virtual void setDefaultColWidth(int width);
    int DefaultRowHeight() const { return m_core.DefaultRowHeight(); }
    virtual void setDefaultRowHeight(int height);
    int ColWidths(int col) const { return m_core.ColWidth(col); }
    virtual void setColWidths(int col, int width);
    int RowHeights(int row) const { return m_core.RowHeight(row); }
    virtual void setRowHeights(int row, int height);
    int GridLineWidth() const { return m_core.GridLineWidth(); }
    void setGridLineWidth(int width);
    unsigned GridOptionsOfLibrary() const { return m_core.Options(); }
    void setLibraryOptions(unsigned options);

    int LeftCol() const { return m_core.LeftCol(); }
    int TopRow() const { return m_core.TopRow(); }
    void setLeftCol(int col);
    void setTopRow(int row);
    int Col() const { return m_core.Col(); }
    int Row() const { return m_core.Row(); }
    // Moves the current cell (SelectCell may refuse); returns whether it moved.
    bool MoveColRow(int col, int row);
    int VisibleColCount() const { return m_core.VisibleColCount(); }
    int VisibleRowCount() const { return m_core.VisibleRowCount(); }
    platform::Rect CellRect(int col, int row) const { return m_core.CellRect(col, row); }
    platform::Rect BoxRect(int left, int top, int right, int bottom) const;
    GridCoord MouseCoord(int x, int y) const { return m_core.MouseCoord(x, y); }
    GridState State() const { return m_state; }
    // Where the sizing line stands while a column or row is sized.
    int SizingPos() const { return m_sizingPos; }

    // Colours and font of the cells (the suite's names, read by the colour schemes).
    platform::TColor Color() const { return m_color; }
    void setColor(platform::TColor color);
    platform::TColor FixedColor() const { return m_fixedColor; }
    void setFixedColor(platform::TColor color);
    platform::Font &Font() { return m_font; }
    const platform::Font &Font() const { return m_font; }
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void setDefaultDrawing(bool on) { m_defaultDrawing = on; }

    // Scroll bars as asked; the library grid shows them only where there is something to scroll.
    ScrollStyle ScrollBars() const { return m_scrollBars; }
    virtual void setScrollBars(ScrollStyle style);

    // Invalidation in cell terms.
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);
    void InvalidateRect(const platform::Rect &rect);
    void InvalidateGrid();

    // ---- the table a screen reader reads: the non-fixed cells, the first fixed row as titles
    int AccessibleRowCount() override;
    int AccessibleColumnCount() override;
    QString AccessibleColumnTitle(int column) override;
    QString AccessibleCellText(int row, int column) override;
    QRect AccessibleCellScreenRect(int row, int column) override;
    QPoint AccessibleCurrentCell() override;

    // Paints the whole client area into an image (for tests, pictures of a grid and drag
    // pictures).
    QImage renderToImage();
    // Paints the whole client area onto a canvas (a picture, a recording canvas).
    void PaintTo(platform::Canvas &canvas);

protected:
    // The text a cell shows, for screen readers; the library grid draws none.
    virtual QString AccessibleGridText(int /*col*/, int /*row*/) { return QString(); }
    // A cell of the grid on the screen, as far as it is shown; empty when it is not.
    QRect ScreenRectOfCell(int col, int row) const;

    // What the suite's grids override.
    virtual void DrawCell(platform::Canvas &canvas,
                          int col,
                          int row,
                          const platform::Rect &rect,
                          GridDrawState state);
    // The whole paint: lines and cells of the update rectangle, then the rest of the client
    // area in the grid colour.
    virtual void Paint(platform::Canvas &canvas, const platform::Rect &update);
    virtual bool SelectCell(int col, int row);
    virtual void ColumnMoved(int from, int to);
    virtual void ColWidthsChanged();
    // This class's reaction to new widths alone (scroll range, repaint), for widths a subclass
    // takes from a model of its own: its ColWidthsChanged would take them for the user's
    // sizing and write them back.
    void RefreshColWidths();
    virtual void RowHeightsChanged();
    virtual void TopLeftChanged();
    // The user starts dragging a title; false leaves the move to the caller.
    virtual bool BeginColumnDrag(int &origin, int &destination, QPoint mousePt);
    virtual bool CanGridAcceptKey(int key, Qt::KeyboardModifiers modifiers);
    // Whether the user may size this column with the mouse.
    virtual bool CanSizeColumn(int) { return true; }
    // Vertical scroll bar actions (QAbstractSlider::SliderAction values).
    virtual void VerticalScrollAction(int action, int position);
    virtual void HorizontalScrollAction(int action, int position);
    // Recomputes the scroll ranges from the grid.
    void UpdateScrollRange();
    virtual void UpdateHorizontalScrollBar();
    virtual void UpdateVerticalScrollBar();
    // The client area changed size.
    virtual void GridResized();
    // While the mouse is held beyond the cells after a press in them, a timer calls this with
    // the directions the pointer lies in; the library grid moves the current cell one step.
    virtual void TimedScroll(unsigned direction);
    // The press that lets the grid scroll by itself, and its end (release, focus lost, hidden).
    void BeginTimedScroll(QPoint pt);
    void EndTimedScroll();
    bool TimedScrolling() const { return m_timedScroll; }
    // Called by paintEvent; subclasses may paint from a kept picture instead.
    virtual void paintViewport(const QRect &update);
    // After a scrolled row's cells: what a grid draws across them (a second text line).
    virtual void
    DrawRowOverlay(platform::Canvas &, int /*row*/, int /*top*/, const platform::Rect &)
    {}
    // The line that follows the pointer while a column (or row) is sized, over everything else.
    virtual void DrawSizingLine(platform::Canvas &canvas, bool column, int pos);

    // Mouse and key handling of the library grid (the suite's grids wrap them).
    virtual void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt);
    virtual void
    GridMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pt);
    virtual void GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt);
    virtual void GridKeyDown(int key, Qt::KeyboardModifiers modifiers);
    virtual bool GridMouseWheel(int delta, Qt::KeyboardModifiers modifiers, QPoint pt);

    // Line colours of the library grid.
    virtual platform::TColor FixedLineColor() const { return platform::clBlack; }
    virtual platform::TColor GridLineColor() const { return platform::clSilver; }
    // Draws the grid lines of one block of cells.
    void DrawLines(platform::Canvas &canvas,
                   bool horzLines,
                   bool vertLines,
                   int firstCol,
                   int firstRow,
                   const platform::Rect &area,
                   platform::TColor lineColor);
    void DrawCells(platform::Canvas &canvas,
                   int firstCol,
                   int firstRow,
                   const platform::Rect &area,
                   const platform::Rect &update,
                   bool fixed);
    // The cells of the rows below the fixed ones, row by row.
    void
    DrawRows(platform::Canvas &canvas, const platform::Rect &area, const platform::Rect &update);
    void DrawRowCells(platform::Canvas &canvas,
                      int row,
                      int y,
                      int firstCol,
                      int left,
                      int right,
                      const platform::Rect &update,
                      bool fixed);
    void syncCoreSize();
    void layoutChangedGeometry();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A scroll bar that comes or goes resizes only the viewport: the grid follows that too.
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // The bars follow the grid, which repaints what a move changed itself.
    void scrollContentsBy(int, int) override {}
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    GridState m_state = GridState::Normal;
    SizingHit m_sizing;
    int m_sizingPos = 0;
    int m_moveFrom = -1;
    int m_moveTo = -1;
    bool m_updatingScrollBars = false;
    bool m_inScrollRangeUpdate = false;

private:
    void scrollTimerTick();

    CellGridCore m_core;
    QTimer *m_scrollTimer = nullptr;
    bool m_timedScroll = false;
    // Wheel angle not yet worth a notch (high-resolution wheels and touchpads send parts).
    int m_wheelRemainder = 0;
    QPoint m_lastMousePoint;
    platform::TColor m_color = platform::clWindow;
    platform::TColor m_fixedColor = platform::clBtnFace;
    platform::Font m_font;
    bool m_defaultDrawing = true;
    ScrollStyle m_scrollBars = ScrollStyle::Both;
};

} // namespace widgets
