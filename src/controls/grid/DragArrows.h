#pragma once

#include "platform/paint/CanvasRect.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

namespace widgets {

class DragImageList;

// One red drop-marker arrow (0 up, 1 down, 2 right, 3 left): a small shaped window above the
// grid that shows where a dragged column or row will land; it never takes the focus.
class TArrowWindow final : public QWidget
{
    Q_OBJECT

public:
    TArrowWindow(QWidget *owner, std::uint8_t direction);
    std::uint8_t Direction() const { return m_direction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::uint8_t m_direction;
};

using DragArrows = std::array<TArrowWindow *, 4>;

// What the grids hand to ShowDragArrows.
struct TDragArrowInfo
{
    DragArrows Arrows{};
    DragImageList *DragImages = nullptr;
    bool HideDragImage = false;
    std::uint8_t Kind = 0; // 0 none, 1 between rows, 2 between columns
    int SourceIndex = -1;
    int TargetIndex = -1;
    bool ArrowsShown = false;
    bool AfterTarget = false;
    platform::Rect TargetRect; // in client coordinates of Control
    QWidget *Control = nullptr;
    std::function<void()> BeforeArrows;
    std::function<void()> AfterArrows;
};

// Creates the arrows that are still missing, owned by (and closed with) Owner.
void CreateDragArrows(DragArrows &arrows, QWidget *owner);
// Hides the shown arrows, or shows them at the target (see TDragArrowInfo).
void ShowDragArrows(TDragArrowInfo &info);

} // namespace widgets
