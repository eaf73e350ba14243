#include "controls/grid/GridScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace widgets {

GridScrollBar::GridScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{}

GridScrollBar::Look GridScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        value() <= minimum(),
        value() >= maximum()};
}

void GridScrollBar::sliderChange(SliderChange change)
{
    // A new value, range or page that leaves the picture as it is on the screen needs no
    // paint; a paint still pending shows the new state anyway.
    if (change != SliderOrientationChange && m_hasPainted && look() == m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void GridScrollBar::paintEvent(QPaintEvent *event)
{
    m_painted = look();
    m_hasPainted = true;
    QScrollBar::paintEvent(event);
}

} // namespace widgets
