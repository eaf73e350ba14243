/*
 * Turns stored picture bytes into one decoded image and converts its size between pixels and
 * HIMETRIC units. The loaders, and Assign from another TIPicture, replace m_data, reset the cached
 * frame count and then run loadPicture, which cuts a GIF's bytes so that decoding starts at
 * FrameIndex. The reset has to come first, because loadPicture calls FrameCount, which would
 * otherwise answer for the earlier bytes. Sizes and drawing use the decoded image while saving
 * writes m_data, so bytes can be held with nothing to show.
 */
#include "platform/picture/TIPicture.h"

#include "platform/picture/PictureCheck.h"

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>
#include <QPainter>
#include <QRect>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform::picture {

namespace {

constexpr int kLogicalPixelsPerInch = 96;
constexpr int kHimetricPerInch = 2540;

// Round(a * b / c) with halves away from zero, as MulDiv rounds.
int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = std::int64_t(a) * b;
    // Adding half the divisor before the truncating division does the rounding, on absolute values
    // so that the sign can be put back after: 10 pixels give (25400 * 2 + 96) / (96 * 2) = 265
    // HIMETRIC units.
    const std::int64_t q = (std::llabs(p) * 2 + std::llabs(c)) / (std::int64_t(std::llabs(c)) * 2);
    return int((p < 0) != (c < 0) ? -q : q);
}

// Little-endian 16-bit value, so bytes 2C 01 give 300; the caller must make sure that at + 1 lies
// inside the data.
int word(const QByteArray &d, qsizetype at)
{
    return std::uint8_t(d[at]) | (std::uint8_t(d[at + 1]) << 8);
}

// Where a graphic control extension is directly followed by an image descriptor.
std::vector<qsizetype> framePatterns(const QByteArray &d)
{
    std::vector<qsizetype> at;
    for (qsizetype p = 0; p + 9 <= d.size(); ++p)
        if (std::uint8_t(d[p]) == 0x21 && std::uint8_t(d[p + 1]) == 0xF9 && d[p + 2] == 0x04
            && d[p + 8] == 0x2C)
            at.push_back(p);
    return at;
}

} // namespace

int HimetricToPixels(int himetric, int pixelsPerInch)
{
    return mulDiv(himetric, pixelsPerInch, kHimetricPerInch);
}

void TIPicture::LoadFromFile(std::string_view fileName)
{
    try {
        const QByteArray bytes = ReadPictureFile(fileName);
        FrameIndex = 1;
        // loadPicture sets the screen size only for a GIF with frames, so the size from earlier
        // bytes is cleared here.
        m_screenSize = {};
        m_data = bytes;
        m_frameCountKnown = false;
        m_empty = false;
        loadPicture();
        changed();
    } catch (const std::exception &) {
        // A file that is no picture simply gives no picture.
        m_picture = {};
        m_data.clear();
        m_empty = true;
        m_frameCountKnown = false;
    }
}

void TIPicture::LoadFromStream(QIODevice *stream)
{
    if (!stream)
        return;
    FrameIndex = 1;
    m_screenSize = {};
    m_data = stream->readAll();
    m_frameCountKnown = false;
    m_empty = false;
    loadPicture();
    changed();
}

// Keeps FrameIndex, unlike the two loaders above, which set it back to 1, so a frame chosen
// beforehand takes effect here. OnChange is not called.
void TIPicture::ReadData(const QByteArray &bytes)
{
    m_data = bytes;
    m_frameCountKnown = false;
    m_empty = false;
    loadPicture();
}

void TIPicture::SaveToStream(QIODevice &stream) const
{
    stream.write(m_data);
}

int TIPicture::HimetricWidth() const
{
    return m_picture.isNull() ? 0
                              : mulDiv(m_picture.width(), kHimetricPerInch, kLogicalPixelsPerInch);
}

int TIPicture::HimetricHeight() const
{
    return m_picture.isNull() ? 0
                              : mulDiv(m_picture.height(), kHimetricPerInch, kLogicalPixelsPerInch);
}

// Goes through HIMETRIC and back: 10 pixels become 265 units, and 265 * 96 / 2540 = 10.02 rounds
// to 10 again.
int TIPicture::Width() const
{
    return m_picture.isNull() ? 0 : HimetricToPixels(HimetricWidth(), kLogicalPixelsPerInch);
}

int TIPicture::Height() const
{
    return m_picture.isNull() ? 0 : HimetricToPixels(HimetricHeight(), kLogicalPixelsPerInch);
}

// The source's FrameIndex is not copied; this object's own one picks the frame. If loading throws,
// OnChange is not called.
void TIPicture::Assign(const TIPicture *source)
{
    m_frameCountKnown = false;
    m_picture = {};
    if (!source) {
        m_data.clear();
        m_empty = true;
        changed();
        return;
    }
    m_data = source->m_data;
    m_empty = false;
    loadPicture();
    changed();
}

void TIPicture::Assign(const Graphic &source)
{
    m_frameCountKnown = false;
    m_picture = {};
    m_data = source.Bytes();
    m_empty = false;
    changed();
}

void TIPicture::Draw(QPainter &painter, const QRect &rect) const
{
    // Both tests count: after Assign from another graphic m_empty is false, yet the picture is
    // null.
    if (m_empty || m_picture.isNull())
        return;
    painter.drawImage(rect.translated(m_framePos), m_picture);
}

bool TIPicture::isGif() const
{
    return m_data.size() >= 5 && m_data.startsWith("GIF8");
}

int TIPicture::FrameCount() const
{
    // Scanned once per set of bytes, so code that replaces m_data must clear the flag. A GIF
    // without a matching pattern counts 0.
    if (!m_frameCountKnown) {
        m_frameCount = isGif() ? int(framePatterns(m_data).size()) : -1;
        m_frameCountKnown = true;
    }
    return m_frameCount;
}

void TIPicture::loadPicture()
{
    m_picture = {};
    m_framePos = {};
    m_frameSize = {};
    QByteArray bytes = m_data;
    if (isGif() && FrameCount() > 0) {
        if (m_data.size() >= 10)
            m_screenSize = QSize(word(m_data, 6), word(m_data, 8));
        // The frames before the chosen one are left out, so it is the first the reader meets.
        const std::vector<qsizetype> at = framePatterns(m_data);
        bytes = m_data.left(at.front());
        for (std::size_t k = 0; k < at.size(); ++k) {
            const int frame = int(k) + 1;
            const qsizetype p = at[k];
            // The descriptor's values only where the data holds them.
            if (frame == FrameIndex && p + 17 <= m_data.size()) {
                m_framePos = QPoint(word(m_data, p + 9), word(m_data, p + 11));
                m_frameSize = QSize(word(m_data, p + 13), word(m_data, p + 15));
            }
            // True from the chosen frame onwards: with FrameIndex 3, frames 1 and 2 are skipped
            // and frame 3 and later ones are appended to the leading bytes. FrameIndex 0 keeps
            // them all.
            if (FrameIndex < frame + 1) {
                const qsizetype end = k + 1 < at.size() ? at[k + 1] : m_data.size();
                bytes += m_data.mid(p, end - p);
            }
        }
    }
    if (bytes.isEmpty())
        throw PictureError("Could not load image");
    if (!CheckPictureBytes(bytes))
        throw PictureError("Could not load image. Invalid format");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (reader.format().isEmpty() || !reader.read(&image) || image.isNull())
        throw PictureError("Could not load image. Invalid format");
    // The GIF reader paints the frame into the whole screen; the picture is the frame alone.
    const QRect frame(m_framePos, m_frameSize);
    // Cropped only when the frame lies wholly inside the decoded image and is smaller than it.
    if (!m_frameSize.isEmpty() && image.rect().contains(frame) && frame != image.rect())
        image = image.copy(frame);
    // Set last, so a throw above leaves the picture null.
    m_picture = image;
}

void TIPicture::changed()
{
    if (OnChange)
        OnChange();
}

} // namespace platform::picture
