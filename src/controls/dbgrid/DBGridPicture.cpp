/*
 * Keeps an off-screen image at device resolution that can be copied to a painter or scrolled in
 * place. Call prepare first: until then the image is null, and scroll does nothing.
 */
#include "controls/dbgrid/DBGridPicture.h"

#include <QPainter>

namespace widgets {

namespace {

// A rectangle of logical pixels in the device pixels of a picture of that ratio.
QRectF scaledRect(const QRect &rect, qreal ratio)
{
    return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio);
}

} // namespace

bool DBGridPicture::fits(QSize size, qreal ratio) const
{
    return !m_image.isNull() && m_image.deviceIndependentSize().toSize() == size
           && m_image.devicePixelRatio() == ratio;
}

void DBGridPicture::prepare(QSize size, qreal ratio)
{
    if (fits(size, ratio))
        return;
    // A size of 100 by 50 at ratio 1.5 gives 150 by 75 pixels. The old content is lost, so the
    // caller must draw again.
    m_image = QImage(size * ratio, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(Qt::white);
}

void DBGridPicture::show(QPainter &target, const QRect &area) const
{
    target.drawImage(area, m_image, scaledRect(area, m_image.devicePixelRatio()));
}

void DBGridPicture::scroll(const QRect &area, int dy)
{
    if (m_image.isNull() || dy == 0)
        return;
    const qreal ratio = m_image.devicePixelRatio();
    // The part that stays inside the area after the move. For rows 0 to 99 and dy -20 it is rows
    // 20 to 99; rows 80 to 99 keep their old pixels until repainted.
    const QRect from = area.intersected(area.translated(0, -dy));
    if (from.isEmpty())
        return;
    const QImage moved = m_image.copy(scaledRect(from, ratio).toRect());
    QPainter painter(&m_image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(from.translated(0, dy).topLeft(), moved);
}

} // namespace widgets
