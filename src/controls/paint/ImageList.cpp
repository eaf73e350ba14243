/*
 * Keeps pictures of one common size and draws them by index, with a colour key turned into real
 * transparency when a picture is added. Indexes outside the list are harmless: Image returns a
 * null picture and Draw does nothing.
 */
#include "controls/paint/ImageList.h"

#include "controls/paint/GlyphResources.h"

namespace widgets {

QImage maskedImage(const QImage &image, QRgb transparent)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The key is compared without alpha, and only fully opaque pixels can match, so partly
            // transparent ones keep their value.
            if ((line[x] & 0xFFFFFF) == key && qAlpha(line[x]) == 255)
                line[x] = 0;
        }
    }
    return out;
}

int ImageList::Add(const QImage &image, platform::TColor maskColor)
{
    QImage picture = image;
    if (!picture.isNull() && (picture.width() != m_width || picture.height() != m_height))
        picture = picture.scaled(m_width, m_height);
    // A null picture still takes a place as a transparent one, so the indexes of pictures added
    // later don't shift.
    if (picture.isNull()) {
        picture = QImage(m_width, m_height, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    }
    if (maskColor != platform::clNone)
        picture = maskedImage(picture, platform::toQColor(maskColor).rgb());
    m_images.push_back(picture);
    return Count() - 1;
}

int ImageList::AddResource(std::string_view name, platform::TColor maskColor)
{
    return Add(LoadGlyphResource(name), maskColor);
}

const QImage &ImageList::Image(int index) const
{
    // Image returns a reference, so the null picture has to outlive the call.
    static const QImage none;
    if (index < 0 || index >= Count())
        return none;
    return m_images[static_cast<std::size_t>(index)];
}

void ImageList::Draw(platform::Canvas &canvas, int x, int y, int index) const
{
    if (index >= 0 && index < Count())
        canvas.Draw(x, y, m_images[static_cast<std::size_t>(index)]);
}

} // namespace widgets
