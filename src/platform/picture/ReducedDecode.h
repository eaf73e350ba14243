#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace platform::picture {

// What the header of raster picture bytes says about a full decode, read without decoding.
struct PictureExtent
{
    QSize size;              // invalid when the header names no size
    qint64 decodedBytes = 0; // what a full decode through Qt's readers allocates
};

PictureExtent MeasurePicture(const QByteArray &bytes);
// True when a full decode stays within the pixel cap and the readers' allocation limit.
bool WithinDecoderCaps(const PictureExtent &extent);

// The largest source a reduced decode reads at all: its time grows with the source, and
// JPEG's own scaling reads no less than an eighth of each side.
inline constexpr qint64 kMaxReducedSourcePixels = qint64{8} * (qint64{32} << 20);
inline constexpr int kMaxReducedSourceSide = 65535;

// JPEG or PNG bytes decoded straight to `target` (at most the picture's own size), so the
// full picture never sits in memory: JPEG through the reader's scaled decode, PNG row by row
// at eight bits a channel, averaged over the source pixels each target pixel covers (a
// 16-bit PNG of its own size comes out at eight bits). A null image for other formats,
// damaged bytes, a source beyond the limits above, or a target beyond the decoder's caps.
QImage DecodeReduced(const QByteArray &bytes, QSize target);

} // namespace platform::picture
