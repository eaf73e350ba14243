/*
 * Provides a splitter whose bar is painted by hand: a background, two light lines along one edge
 * and a centred grip. The splitter holds both colours and creates its own handle class, and the
 * handles read the colours back while painting, so a setter has only to store the value and
 * schedule repaints.
 */
#include "ui/SplitterX.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace widgets {

TSplitterXHandle::TSplitterXHandle(Qt::Orientation orientation, TSplitterX *parent)
    : QSplitterHandle(orientation, parent)
{
    setAccessibleName(QStringLiteral("Trennlinie"));
}

void TSplitterXHandle::paintEvent(QPaintEvent *)
{
    // The cast holds because the constructor accepts nothing but a TSplitterX as parent.
    const auto *owner = static_cast<const TSplitterX *>(splitter());
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), owner->Color());
    // The outline of the grip keeps the last edge line's pen.
    QPen pen(QColor(248, 248, 248));
    pen.setWidth(0);
    painter.setPen(pen);
    if (orientation() == Qt::Vertical) {
        // A bar across the panes above and below it.
        painter.drawLine(0, 0, w - 1, 0);
        pen.setColor(QColor(240, 240, 240));
        painter.setPen(pen);
        painter.drawLine(0, 1, w - 1, 1);
        // Half the grip's length. A width of 400 gives 50, so the grip runs from 150 to 249; a
        // width of 100 gives 20, from 30 to 69.
        const int m = std::min(50, w / 5);
        const QRect grip(QPoint(w / 2 - m, 0), QPoint(w / 2 + m - 1, h - 1));
        painter.fillRect(grip, owner->GripColor());
        // drawRect strokes one pixel beyond the given width and height, so the rectangle shrinks
        // by one to keep the outline inside the grip.
        painter.drawRect(grip.adjusted(0, 0, -1, -1));
    } else {
        painter.drawLine(0, 0, 0, h - 1);
        pen.setColor(QColor(240, 240, 240));
        painter.setPen(pen);
        painter.drawLine(1, 0, 1, h - 1);
        const int m = std::min(50, h / 5);
        const QRect grip(QPoint(0, h / 2 - m), QPoint(w - 1, h / 2 + m - 1));
        painter.fillRect(grip, owner->GripColor());
        painter.drawRect(grip.adjusted(0, 0, -1, -1));
    }
}

TSplitterX::TSplitterX(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(5);
    // The panes follow the bar while it is dragged and stop at their minimum size.
    setOpaqueResize(true);
    setChildrenCollapsible(false);
}

void TSplitterX::setColor(const QColor &color)
{
    m_color = color;
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

void TSplitterX::setGripColor(const QColor &color)
{
    m_gripColor = color;
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

QSplitterHandle *TSplitterX::createHandle()
{
    return new TSplitterXHandle(orientation(), this);
}

} // namespace widgets
