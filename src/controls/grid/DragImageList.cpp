/*
 * Shows the dragged picture in a translucent top-level window of its own. BeginDrag builds the
 * window at the pointer less the hot spot, DragMove shifts it and EndDrag destroys it, while the
 * image, hot spot and last position remain. The hot spot belongs before BeginDrag, as a later one
 * does not move the window until it is next placed.
 */
#include "controls/grid/DragImageList.h"

#include <QPainter>
#include <QWidget>

namespace widgets {

class DragImageList::Window final : public QWidget
{
public:
    explicit Window(const QImage &image)
        : QWidget(nullptr,
                  Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                      | Qt::WindowTransparentForInput)
        , m_image(image)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setWindowOpacity(0.75);
        // An empty image would give a window without a size, so it gets one pixel.
        setFixedSize(image.size().isEmpty() ? QSize(1, 1) : image.size());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

DragImageList::DragImageList() = default;

DragImageList::~DragImageList() = default;

void DragImageList::setImage(const QImage &image)
{
    m_image = image;
    // The window holds its own image and a size fixed to it, so a new image needs a new window,
    // which is shown only if the old one was.
    if (m_window) {
        const bool visible = m_window->isVisible();
        m_window = std::make_unique<Window>(m_image);
        if (visible) {
            m_window->move(m_pos - m_hotSpot);
            m_window->show();
        }
    }
}

void DragImageList::BeginDrag(QPoint screenPos)
{
    m_dragging = true;
    m_pos = screenPos;
    m_window = std::make_unique<Window>(m_image);
    m_window->move(m_pos - m_hotSpot);
    m_window->show();
}

void DragImageList::DragMove(QPoint screenPos)
{
    m_pos = screenPos;
    if (m_window)
        m_window->move(m_pos - m_hotSpot);
}

void DragImageList::EndDrag()
{
    m_dragging = false;
    m_window.reset();
}

void DragImageList::setShowing(bool show)
{
    if (m_window)
        m_window->setVisible(show);
}

bool DragImageList::showing() const
{
    return m_window && m_window->isVisible();
}

platform::Rect DragImageList::screenRect() const
{
    // Worked out from the stored values and not the window, so it holds while the picture is
    // hidden too.
    const QPoint topLeft = m_pos - m_hotSpot;
    return platform::Bounds(topLeft.x(), topLeft.y(), m_image.width(), m_image.height());
}

} // namespace widgets
