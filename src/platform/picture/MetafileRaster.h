#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

class QPicture;

namespace platform::picture {

// A metafile names its own size, and a file from another program may name any; drawn to
// pixels it gets at most this many, scaled down keeping its proportions beyond. 16 Mi pixels
// are 64 MiB at four bytes a pixel, so a save that draws one and encodes it as PNG stays well
// within the memory an import of untrusted content may take.
inline constexpr qint64 kMaxMetafilePixels = qint64{16} << 20;

// The pixel size a drawing of `own` size is rasterized at: its own size, or scaled down to
// kMaxMetafilePixels; empty for an empty drawing.
QSize MetafileRasterSize(QSize own);

// The part `area` of the drawing, drawn onto `fill` in the given format at the size
// MetafileRasterSize gives. Every writer and converter that turns a metafile into pixels
// draws it here, so none asks for the memory a hostile bounding box names.
QImage RasterizeMetafile(const QPicture &picture,
                         const QRect &area,
                         QImage::Format format,
                         const QColor &fill);

} // namespace platform::picture
