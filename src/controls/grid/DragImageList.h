#pragma once

#include "platform/paint/CanvasRect.h"

#include <QImage>
#include <QPoint>

#include <memory>

class QWidget;

namespace widgets {

// The picture that follows the pointer during a drag: a frameless window above everything
// that shows the image with its hot spot at the pointer and takes no input or focus.
class DragImageList final
{
public:
    DragImageList();
    ~DragImageList();
    DragImageList(const DragImageList &) = delete;
    DragImageList &operator=(const DragImageList &) = delete;

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    void setHotSpot(QPoint hotSpot) { m_hotSpot = hotSpot; }
    QPoint hotSpot() const { return m_hotSpot; }

    // Shows the picture at a screen point and keeps it there until moved or ended.
    void BeginDrag(QPoint screenPos);
    void DragMove(QPoint screenPos);
    void EndDrag();
    // Hides or shows the picture while dragging continues (for repaints beneath it).
    void setShowing(bool show);
    bool dragging() const { return m_dragging; }
    bool showing() const;
    // The picture's screen rectangle: its position minus the hot spot, its size.
    platform::Rect screenRect() const;

private:
    class Window;
    QImage m_image;
    QPoint m_hotSpot;
    QPoint m_pos;
    bool m_dragging = false;
    std::unique_ptr<QWidget> m_window;
};

} // namespace widgets
