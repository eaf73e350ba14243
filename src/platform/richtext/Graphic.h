#pragma once

#include "platform/picture/PictureCheck.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QPicture>
#include <QSize>

#include <cstdint>
#include <memory>

namespace platform {

// What a document's picture was made from; kept so that the picture is written back as the
// bytes it came as.
enum class GraphicKind : std::uint8_t {
    Bitmap = 0,   // any raster format Qt reads (PNG, JPEG, GIF, BMP, ...)
    Metafile = 1, // a QPicture, standing in for Windows metafiles
};

// A picture of a document: its original bytes and kind, and what they decode to. Immutable
// once made, so documents share it through a pointer; a graphic whose bytes cannot be decoded
// is kept (it is written back unchanged) and drawn as the invalid-picture sign. Unlike the
// picture commands' working copy (`picture::Graphic`), it never refuses bytes and decodes
// within a pixel bound, as documents come from untrusted files.
class Graphic final
{
public:
    // The largest picture decoded, in pixels; larger ones count as invalid rather than take
    // the memory a hostile header asks for.
    static constexpr qint64 kMaxPixels = picture::kMaxPicturePixels;

    // `pixelBudget`, when given, is what the caller still allows to decode (a load of many
    // pictures); the decoded pixels are taken from it, and a picture beyond it stays undecoded.
    static std::shared_ptr<const Graphic>
    fromBytes(GraphicKind kind, QByteArray bytes, qint64 *pixelBudget = nullptr);
    // Encodes the image as PNG.
    static std::shared_ptr<const Graphic> fromImage(const QImage &image);
    // Bitmap bytes together with what they decode to, from a reader that decoded them already.
    static std::shared_ptr<const Graphic> fromDecoded(QByteArray bytes, const QImage &image);
    static std::shared_ptr<const Graphic> fromPicture(const QPicture &picture);

    GraphicKind kind() const { return m_kind; }
    const QByteArray &bytes() const { return m_bytes; }
    bool isValid() const { return m_valid; }
    // The picture's own size in pixels (0 x 0 when invalid).
    QSize size() const { return m_size; }
    const QImage &image() const { return m_image; }
    const QPicture &picture() const { return m_picture; }

private:
    Graphic() = default;

    GraphicKind m_kind = GraphicKind::Bitmap;
    QByteArray m_bytes;
    bool m_valid = false;
    QSize m_size;
    QImage m_image;
    QPicture m_picture;
};

// A graphic as a value of a text format's property: equal when it is the same graphic.
struct GraphicRef
{
    std::shared_ptr<const Graphic> graphic;
    bool operator==(const GraphicRef &other) const { return graphic == other.graphic; }
};

} // namespace platform

Q_DECLARE_METATYPE(platform::GraphicRef)
