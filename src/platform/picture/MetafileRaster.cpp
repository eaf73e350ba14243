/*
 * Draws a recorded picture to pixels while bounding the memory its claimed size can ask for: the
 * pixel size is settled first, then the painter maps the requested area onto an image of that
 * size. A null image means an empty area or a failed allocation.
 */
#include "platform/picture/MetafileRaster.h"

#include "platform/Logging.h"

#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>

namespace platform::picture {

QSize MetafileRasterSize(QSize own)
{
    if (own.width() <= 0 || own.height() <= 0)
        return {};
    const qint64 pixels = qint64(own.width()) * own.height();
    if (pixels <= kMaxMetafilePixels)
        return own;
    // The root spreads the reduction over both sides: 8192 x 8192 is four times the cap, so the
    // scale is 0.5 and 4096 x 4096 results.
    const double scale = std::sqrt(double(kMaxMetafilePixels) / double(pixels));
    // Rounded down, so the product never passes the cap; a sliver keeps one pixel.
    return {std::max(1, int(std::floor(own.width() * scale))),
            std::max(1, int(std::floor(own.height() * scale)))};
}

QImage RasterizeMetafile(const QPicture &picture,
                         const QRect &area,
                         QImage::Format format,
                         const QColor &fill)
{
    const QSize size = MetafileRasterSize(area.size());
    if (size.isEmpty())
        return {};
    if (size != area.size())
        qCWarning(lcPlatform) << "A drawing of" << area.size() << "is drawn to pixels at" << size;
    QImage image(size, format);
    if (image.isNull())
        return {};
    image.fill(fill);
    QPainter painter(&image);
    // QPainter applies the later transformation first, so the shift below counts in drawing units,
    // not in scaled pixels.
    painter.scale(double(size.width()) / area.width(), double(size.height()) / area.height());
    painter.translate(-area.topLeft());
    painter.drawPicture(0, 0, picture);
    return image;
}

} // namespace platform::picture
