#pragma once

#include "controls/edits/EditTools.h"
#include "controls/grid/ColumnFitter.h"
#include "controls/grid/DragArrows.h"
#include "controls/grid/VclGridWidget.h"
#include "ui/Accessibility.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace widgets {

class DragImageList;

// Asked while data is dragged over the screen: Accept, the target control and the data may be
// changed by the handler.
using TDragOverEvent
    = std::function<void(bool &accept, QWidget *&control, std::string &data, QPoint screenPoint)>;
// Tells that a control is no longer the drop target.
using TDragOverCancelEvent = std::function<void(QWidget *&control)>;

// Base of the suite's data-aware grid on the library grid: its own column drag with a drag
// picture, red drop arrows and scrolling at the edges; data dragging to other controls; the
// auto-fit of column widths to the client width with its scroll-bar and minimum-width rules;
// and the drawing of multi-line titles. (The group-by band is never switched on in this
// system and is left out; its hooks report no band.)
class TI_CustomGrid : public VclGridWidget, public AccessibleControl
{
    Q_OBJECT

public:
    explicit TI_CustomGrid(QWidget *parent = nullptr);
    ~TI_CustomGrid() override;

    QAccessible::Role AccessibleRole() const override { return QAccessible::Table; }
    QString AccessibleName() const override { return toolTip(); }

    // Bit 0: auto-fit column widths.
    unsigned GridOptions() const { return m_gridOptions; }
    void SetGridOptions(unsigned options);
    void setScrollBars(ScrollStyle style) override;
    ScrollStyle ScrollBarsWanted() const { return m_scrollBarsWanted; }

    // The grid is being built by its form (columns added in code): nothing is laid out or
    // fitted until Loaded, which lays out once with all columns.
    void BeginLoading() { m_loading = true; }
    bool Loading() const { return m_loading; }
    virtual void Loaded() { m_loading = false; }
    // The client width is known once the grid got its size; fitting to the placeholder size of
    // a widget that was never shown would lose the assigned proportions.
    bool ClientWidthKnown() const;

    void BeginAutoFit();
    void EndAutoFit();
    bool IsAutoFitting() const { return m_autoFitting; }
    // The auto-fit pass: columns fill the client width (see ColumnFitter).
    virtual void AutoFitColumns(int resizedCol, bool rightSide);
    // The smallest width the grid accepts while auto-fit is on.
    int AutoFitMinimumWidth() const;

    // Draws (or measures) a caption of several lines ("#/", CR and LF break it).
    static void DrawTitleLines(platform::Canvas &canvas,
                               const platform::Rect &rect,
                               std::string_view text,
                               TAlignment alignment,
                               bool draw,
                               bool ellipsis,
                               QPoint &extent);

    // Drags.
    std::uint8_t DragState() const { return m_dragState; }
    int DragColumn() const { return m_dragColumn; }
    int TargetColumn() const { return m_targetColumn; }
    bool ArrowsShown() const { return m_arrowsShown; }
    int PressedTitle() const { return m_pressedTitle; }
    void setPressedTitle(int col) { m_pressedTitle = col; }
    QPoint MouseDownPoint() const { return m_mouseDownPoint; }
    void setMouseDownPoint(QPoint pt) { m_mouseDownPoint = pt; }
    // Starts the column drag of a title cell at a client point.
    void StartColumnDrag(int col, QPoint clientPt);
    void EndColumnDrag(bool drop);
    const DragArrows &Arrows() const { return m_arrows; }
    DragImageList *DragImages() const { return m_dragImages.get(); }

    bool DataDraggingEnabled = false;
    TDragOverEvent OnDragOverData;
    TDragOverEvent OnDragDropData;
    TDragOverCancelEvent OnDragOverCancel;
    std::string DragData;

    // The horizontal arrow size of the scroll bars: the right zone of the titles that scrolls.
    static int scrollArrowSize();

protected:
    // The slots of the suite's grid, in the order of the class.
    virtual bool CanDropColumnAt(int index);
    virtual void DrawTitleCell(platform::Canvas &canvas,
                               int dataColumn,
                               QPoint &extent,
                               bool draw,
                               bool fill,
                               bool pressed,
                               const platform::Rect &rect,
                               int row);
    virtual TControlStyle TitleEdgeStyle();
    virtual int GridToDataColumn(int index) const = 0;
    virtual int GroupBoxHeight() { return 0; }
    virtual bool IsFlat() { return false; }
    virtual void GroupItemClick(Qt::KeyboardModifiers shift, int column);
    virtual int GetColumnWidth(int index) { return ColWidths(index); }
    // The width a pass over all columns scales from (the grids keep the assigned widths, so
    // that repeated passes neither drift nor keep the 15-pixel floor of a narrow moment).
    virtual int FitBaseWidth(int index) { return GetColumnWidth(index); }
    // What a fitted column needs for its title and its texts to show whole; a pass over all
    // columns gives it that as far as the room goes (ColumnFitter). None by default.
    virtual ColumnFitter::Need FitNeed(int) { return {}; }
    // Makes the picture of a data drag; returns false when there is none.
    virtual bool CreateDragImage(int col, int row, DragImageList &images);
    virtual void SetColumnWidth(int index, int width) { setColWidths(index, width); }
    virtual bool IsColumnResizable(int index) { return index > FixedCols(); }
    // Whether a pass over all columns scales this one: the resizable ones.
    virtual bool IsColumnFitted(int index) { return IsColumnResizable(index); }
    virtual bool CanShowGroupBox() { return true; }
    // The library's notification after auto-fit changed widths.
    virtual void AutoFitWidthsChanged() { ColWidthsChanged(); }

    bool BeginColumnDrag(int &origin, int &destination, QPoint mousePt) override;
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt) override;
    void
    GridMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pt) override;
    void GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void ColWidthsChanged() override;

    // A drag ends for another reason (focus lost, cancel mode): drop where it stands.
    void CancelModeDrag();

private:
    void updateColumnTarget(QPoint clientPt);
    void toggleArrows(bool hideDragImage);
    void scrollOneColumn(int direction);
    void endDataDrag(QPoint screenPt);
    void applyMinimumWidth();

    unsigned m_gridOptions = 0;
    bool m_loading = false;
    ScrollStyle m_scrollBarsWanted = ScrollStyle::Both;
    bool m_autoFitting = false;
    int m_autoFitLock = 0;

    DragArrows m_arrows{};
    std::unique_ptr<DragImageList> m_dragImages;
    std::uint8_t m_dragState = 0;  // 0 none, 1 library, 2 column, 3 data
    std::uint8_t m_dragSource = 0; // 0 none, 1 title cell
    std::uint8_t m_dropTarget = 0; // 0 none, 1 between titles
    int m_pressedTitle = -1;
    int m_dragColumn = -1;
    int m_targetColumn = -1;
    bool m_arrowsShown = false;
    bool m_pastEnd = false;
    QPoint m_mouseDownPoint;
    bool m_dataAccept = false;
    bool m_dataDragStarted = false;
    QWidget *m_dragTarget = nullptr;
};

} // namespace widgets
