#pragma once

#include "platform/picture/Graphic.h"

#include <QImage>
#include <QTransform>

#include <cstdint>

namespace platform::picture {

// The resampling filters of a stretch draw.
enum class ResampleFilter { Nearest, Linear, Spline, Lanczos, Mitchell };

// A 32-bit bitmap (0xAARRGGBB per pixel) for the picture dialogs: sized, read and written by
// scan line, stretched and turned.
class Bitmap32
{
public:
    Bitmap32() = default;
    explicit Bitmap32(const QImage &image);

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    // Raises PictureError when the size cannot be allocated; the contents are undefined.
    void SetSize(int width, int height);
    void Clear(std::uint32_t color);
    std::uint32_t *ScanLine(int y)
    {
        return reinterpret_cast<std::uint32_t *>(m_image.scanLine(y));
    }
    const std::uint32_t *ScanLine(int y) const
    {
        return reinterpret_cast<const std::uint32_t *>(m_image.constScanLine(y));
    }
    const QImage &Image() const { return m_image; }

    // Draws the whole source over the whole of this bitmap, resampled with the filter; the
    // result is opaque.
    void StretchFrom(const Bitmap32 &source, ResampleFilter filter);
    // Clears this bitmap to `background`, then draws the source through the transformation
    // (a turn with its shift), smoothly.
    void
    DrawTransformed(const Bitmap32 &source, const QTransform &transform, std::uint32_t background);

private:
    QImage m_image;
};

// The source resampled to the size; raises PictureError when the size cannot be allocated.
QImage Stretch(const QImage &source, int width, int height, ResampleFilter filter);

} // namespace platform::picture
