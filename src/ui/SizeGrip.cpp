/*
 * Lays a resize grip over a bottom corner of a target widget and turns drags on it into window
 * resizes, working through an event filter on the target. attach() and detach() bracket the time
 * the filter is installed, and a change of target or enabled state goes through detach, change,
 * attach. Painting, invalidation and hit testing share one cached rectangle, which is recomputed
 * on resize and on a layout direction change. A press first offers the drag to the window system;
 * if that declines, move and release events carry the resize from the recorded start values.
 */
#include "ui/SizeGrip.h"

#include "ui/GdiPaint.h"
#include "ui/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace widgets {

TSizeGrip::TSizeGrip(QObject *owner)
    : QObject(owner)
{
    // During construction, virtual calls stop at this class, so attach() takes the base
    // GetGripRect here; an override comes into play at the next recomputation.
    if (auto *w = qobject_cast<QWidget *>(owner))
        setTargetControl(w);
}

TSizeGrip::~TSizeGrip()
{
    setTargetControl(nullptr);
}

void TSizeGrip::setTargetControl(QWidget *target)
{
    if (target == m_target)
        return;
    // Must run while m_target is still the old widget, because it removes the filter and repaints
    // the corner there.
    detach();
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    if (m_target) {
        // The target may go first; the grip then forgets it.
        connect(m_target, &QObject::destroyed, this, [this] {
            m_attached = false;
            m_gripRect = QRect();
            m_target = nullptr;
        });
    }
    attach();
}

void TSizeGrip::setEnabled(bool value)
{
    if (value == m_enabled)
        return;
    detach();
    m_enabled = value;
    // Does nothing when the new value is false, since attach() checks m_enabled.
    attach();
}

void TSizeGrip::setStyle(TSizeGripStyle style)
{
    if (style == m_style)
        return;
    // Both styles fill the same rectangle, so a repaint is enough and the geometry stays.
    m_style = style;
    invalidateGrip();
}

void TSizeGrip::attach()
{
    if (m_attached || !m_target || !m_enabled)
        return;
    m_target->installEventFilter(this);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on hovering.
    m_target->setMouseTracking(true);
    m_attached = true;
    m_gripRect = GetGripRect();
    invalidateGrip();
}

void TSizeGrip::detach()
{
    if (!m_attached)
        return;
    if (m_target) {
        m_target->removeEventFilter(this);
        if (m_cursorSet)
            m_target->unsetCursor();
    }
    m_cursorSet = false;
    m_sizing = false;
    m_attached = false;
    invalidateGrip();
    // Cleared after invalidateGrip(), which needs the old rectangle to get the grip wiped from the
    // target.
    m_gripRect = QRect();
}

void TSizeGrip::invalidateGrip()
{
    if (!m_gripRect.isEmpty() && m_target)
        m_target->update(m_gripRect);
}

bool TSizeGrip::rightToLeft() const
{
    return m_target && m_target->layoutDirection() == Qt::RightToLeft;
}

QRect TSizeGrip::GetGripRect() const
{
    if (!m_target)
        return {};
    // QRect's right() and bottom() name the last pixel, hence the + 1. A 200 by 100 target gives
    // left 185 and top 85, covering pixels 185 to 199 and 85 to 99. A target smaller than the grip
    // clips it to its own area.
    const QRect client = m_target->rect();
    const int left = rightToLeft() ? client.left() : client.right() + 1 - 15;
    return QRect(left, client.bottom() + 1 - 15, 15, 15).intersected(client);
}

TSizeGrip::HitTestResult TSizeGrip::HitTest(const QPoint &globalPos) const
{
    if (!m_attached || !m_target)
        return htNowhere;
    if (!m_gripRect.contains(m_target->mapFromGlobal(globalPos)))
        return htNowhere;
    if (m_target->window()->isMaximized())
        return htNowhere;
    return rightToLeft() ? htBottomLeft : htBottomRight;
}

void TSizeGrip::PaintGrip(QPainter &p, const QRect &r)
{
    const QColor light = clBtnHighlight();
    const QColor dark = clBtnShadow();
    const QColor face = m_target->palette().color(m_target->backgroundRole());
    // Halfway between face and shadow, per channel: 240 and 160 give 200.
    const QColor middle((face.red() + dark.red()) / 2,
                        (face.green() + dark.green()) / 2,
                        (face.blue() + dark.blue()) / 2);
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    if (m_style == sgsWinXP) {
        const QPoint dots[] = {{right - 4, bottom - 12},
                               {right - 8, bottom - 8},
                               {right - 4, bottom - 8},
                               {right - 12, bottom - 4},
                               {right - 8, bottom - 4},
                               {right - 4, bottom - 4}};
        for (const QPoint &d : dots) {
            const int x = d.x();
            const int y = d.y();
            p.setPen(dark);
            p.drawPoint(x, y);
            p.drawPoint(x + 1, y);
            p.drawPoint(x, y + 1);
            p.setPen(middle);
            p.drawPoint(x + 1, y + 1);
            p.setPen(light);
            p.drawPoint(x + 2, y + 1);
            p.drawPoint(x + 1, y + 2);
            p.drawPoint(x + 2, y + 2);
        }
        return;
    }
    // Three diagonal ridges, 4 pixels apart, each built from a dark, a middle and a light stroke.
    // The distances from the corner are 2, 6 and 10 for dark, 3, 7 and 11 for middle, 4, 8 and 12
    // for light.
    const struct
    {
        int a;
        QColor color;
    } passes[] = {{2, dark}, {3, middle}, {4, light}};
    for (const auto &pass : passes) {
        const int a = pass.a;
        LineExclusive(p, right - a, bottom - 1, right, bottom - 1 - a, pass.color);
        LineExclusive(p, right - a - 4, bottom - 1, right, bottom - a - 5, pass.color);
        LineExclusive(p, right - a - 8, bottom - 1, right, bottom - a - 9, pass.color);
    }
}

bool TSizeGrip::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != m_target || !m_attached)
        return QObject::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::Resize:
    case QEvent::LayoutDirectionChange:
        // Invalidated before and after the recomputation, so that both the old and the new place
        // of the grip are repainted.
        invalidateGrip();
        m_gripRect = GetGripRect();
        invalidateGrip();
        break;
    case QEvent::Paint: {
        // The target paints first; the grip goes on top.
        static_cast<QObject *>(m_target.data())->event(e);
        QPainter p(m_target);
        PaintGrip(p, m_gripRect);
        // The target has already handled this event; passing it on would paint the target again,
        // over the grip.
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        // Screen coordinates, because the target itself can move under the mouse while its window
        // is being resized.
        const QPoint global = me->globalPosition().toPoint();
        if (me->button() != Qt::LeftButton || HitTest(global) == htNowhere)
            break;
        QWidget *form = m_target->window();
        const Qt::Edges edges = Qt::BottomEdge | (rightToLeft() ? Qt::LeftEdge : Qt::RightEdge);
        if (form->windowHandle() && form->windowHandle()->startSystemResize(edges))
            return true;
        // Without the window manager's help the grip sizes the window itself.
        m_sizing = true;
        m_sizingStart = global;
        m_sizingStartSize = form->size();
        m_sizingStartPos = form->pos();
        return true;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(e);
        const QPoint global = me->globalPosition().toPoint();
        if (m_sizing) {
            QWidget *form = m_target->window();
            const QPoint d = global - m_sizingStart;
            if (rightToLeft()) {
                // The left edge follows the mouse and the right edge stays. From x 100 and width
                // 400, a drag 30 to the left gives x 70 and width 430, so the right side remains
                // at 500.
                form->setGeometry(m_sizingStartPos.x() + d.x(),
                                  m_sizingStartPos.y(),
                                  m_sizingStartSize.width() - d.x(),
                                  m_sizingStartSize.height() + d.y());
            } else {
                form->resize(m_sizingStartSize.width() + d.x(), m_sizingStartSize.height() + d.y());
            }
            return true;
        }
        const bool over = HitTest(global) != htNowhere;
        // m_cursorSet records that the grip set the cursor, so leaving the corner resets it once
        // and not on every move.
        if (over && !m_cursorSet) {
            m_target->setCursor(rightToLeft() ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor);
            m_cursorSet = true;
        } else if (!over && m_cursorSet) {
            m_target->unsetCursor();
            m_cursorSet = false;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_sizing) {
            m_sizing = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}

TSizeGripXP::TSizeGripXP(QObject *owner)
    : TSizeGrip(owner)
{
    setStyle(sgsWinXP);
}

} // namespace widgets
