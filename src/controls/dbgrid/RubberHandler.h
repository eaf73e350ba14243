#pragma once

#include "controls/dbgrid/AbstractRubberHandler.h"
#include "core/TextUtils.h"
#include "platform/paint/CanvasRect.h"

namespace widgets {

// The record numbers of the marked rows of a rubber handler, in marking order, each once.
// Unlike TBookmarkList it holds record numbers, which stay valid while the owner walks the
// data set.
class TRecNoList final
{
public:
    int Count() const { return m_items.Count(); }
    int Get(int index) const { return m_items.Get(index); }
    int Add(int recNo) { return m_items.Add(recNo); }
    int IndexOf(int recNo) const { return m_items.IndexOf(recNo); }
    // Removes the value (not an index); false when it was not in the list.
    bool Remove(int recNo);
    void Clear() { m_items.Clear(); }

private:
    core::TIntegerList m_items;
};

// Marks several rows of a data-aware grid: a band drawn with the left button, Ctrl+click,
// Shift with the cursor keys and Ctrl+A. Marked rows are painted in the marking colour; the
// owner reads the record numbers or visits each marked record.
class TRubberHandler : public TAbstractRubberHandler
{
    Q_OBJECT

public:
    // Cell background of a marked record while the grid has the focus, and while it has not.
    static constexpr platform::TColor kMarkFocused = 0xCBA392;
    static constexpr platform::TColor kMarkUnfocused = 0x79E1FF;

    TRubberHandler(QObject *owner, TI_CustomDBGrid &grid, bool firstColumnsOnly);

    bool FirstColumnsOnly() const { return m_firstColumnsOnly; }
    TRecNoList &Marked() { return m_marked; }
    const TRecNoList &Marked() const { return m_marked; }
    bool BandActive() const { return m_bandActive; }
    // Whether the last mouse-down started a band.
    bool LastDownStartedBand() const { return m_lastDownStartedBand; }

    void FocusChanged() override;
    void MouseMove(TI_CustomDBGrid &grid, Qt::KeyboardModifiers shift, int x, int y) override;
    void
    MouseUp(TI_CustomDBGrid &grid, Qt::MouseButton button, Qt::KeyboardModifiers shift) override;
    void MouseDown(TI_CustomDBGrid &grid,
                   Qt::MouseButton button,
                   Qt::KeyboardModifiers shift,
                   int x,
                   int y) override;
    void KeyDown(TI_CustomDBGrid &grid, int &key, Qt::KeyboardModifiers shift) override;
    void PrepareCellColors(TI_CustomDBGrid &grid,
                           TColumn &column,
                           bool focused,
                           bool selected,
                           platform::DataSet &dataSet,
                           platform::Canvas &canvas) override;
    // Without a callback every record is marked; with one the walk stops at record RecNo
    // and calls it there. The grid's view position is kept.
    void WalkRecords(int recNo,
                     const std::function<void(platform::DataSet &, void *)> &callback,
                     void *data) override;
    void SelectAll() override;
    void ClearSelection(bool notify) override;
    bool CanStartDrag(int x, int y, int flag) override;
    bool HasSelection() override;
    void PaintOverlay(TI_CustomDBGrid &grid, platform::Canvas &canvas) override;

protected:
    // The mouse-down of the handler: true when a band started.
    bool HandleMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The record number shown in grid data row `row`, -1 for none.
    int RecordOfRow(int row) const;

private:
    bool StartBand(Qt::KeyboardModifiers shift, int x, int y);
    void EndBand();
    void Repaint();
    bool OutsideFirstColumns(int x, int y) const;

    bool m_firstColumnsOnly;
    TRecNoList m_marked;
    bool m_bandActive = false;
    bool m_bandAdditive = false;
    bool m_lastDownStartedBand = false;
    int m_startX = 0;
    int m_startY = 0;
    int m_currentX = 0;
    int m_currentY = 0;
};

} // namespace widgets
