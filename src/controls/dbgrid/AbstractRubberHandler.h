#pragma once

#include "platform/paint/Canvas.h"

#include <QObject>
#include <QPoint>

#include <functional>

namespace platform {
class DataSet;
}

namespace widgets {

class TColumn;
class TI_CustomDBGrid;

// What a form attaches to a data-aware grid to select rows with a rubber band: the grid
// forwards its focus, mouse, key and cell-colour events to it. Creating a handler registers it
// with the grid (replacing an earlier one); its owner frees it, and it leaves the grid then.
class TAbstractRubberHandler : public QObject
{
    Q_OBJECT

public:
    TAbstractRubberHandler(QObject *owner, TI_CustomDBGrid &grid, int mode);
    ~TAbstractRubberHandler() override;

    TI_CustomDBGrid *Grid() const { return m_grid; }

    // Called by the grid.
    virtual void FocusChanged() = 0;
    virtual void MouseMove(TI_CustomDBGrid &grid, Qt::KeyboardModifiers shift, int x, int y) = 0;
    virtual void MouseUp(TI_CustomDBGrid &grid, Qt::MouseButton button, Qt::KeyboardModifiers shift)
        = 0;
    virtual void MouseDown(
        TI_CustomDBGrid &grid, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
        = 0;
    virtual void KeyDown(TI_CustomDBGrid &grid, int &key, Qt::KeyboardModifiers shift) = 0;
    virtual void PrepareCellColors(TI_CustomDBGrid &grid,
                                   TColumn &column,
                                   bool focused,
                                   bool selected,
                                   platform::DataSet &dataSet,
                                   platform::Canvas &canvas)
        = 0;
    // Used by the handler's owner, never by the grid.
    virtual void WalkRecords(int recNo,
                             const std::function<void(platform::DataSet &, void *)> &callback,
                             void *data)
        = 0;
    virtual void SelectAll() = 0;
    virtual void ClearSelection(bool notify) = 0;
    virtual bool CanStartDrag(int x, int y, int flag) = 0;
    virtual bool HasSelection() = 0;
    // Called by the grid after each repaint of its picture, to draw over it (the band).
    virtual void PaintOverlay(TI_CustomDBGrid &, platform::Canvas &) {}

private:
    friend class TI_CustomDBGrid;
    TI_CustomDBGrid *m_grid;
};

} // namespace widgets
