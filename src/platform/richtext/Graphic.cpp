/*
 * Builds shared, read-only graphics from raw bytes, a QImage or a QPicture. The factories fill a
 * private, still mutable object and return it as a pointer to const, so nothing changes it
 * afterwards. fromBytes is the path that decodes, and fromPicture passes through it, while
 * fromImage and fromDecoded take an image that already exists. Failure to decode does not give a
 * null pointer: the bytes stay and isValid() is false.
 */
#include "platform/richtext/Graphic.h"

#include "platform/Logging.h"
#include "platform/picture/PictureCheck.h"

#include <QBuffer>
#include <QImageReader>

namespace platform {

std::shared_ptr<const Graphic>
Graphic::fromBytes(GraphicKind kind, QByteArray bytes, qint64 *pixelBudget)
{
    std::shared_ptr<Graphic> g(new Graphic);
    g->m_kind = kind;
    g->m_bytes = std::move(bytes);
    if (kind == GraphicKind::Metafile) {
        // QPicture checks its own signature and checksum before it takes the data.
        QPicture picture;
        if (!g->m_bytes.isEmpty())
            picture.setData(g->m_bytes.constData(), static_cast<uint>(g->m_bytes.size()));
        // A picture that draws nothing has an empty bounding rectangle and counts as invalid. The
        // pixel budget is not touched for metafiles.
        if (!picture.isNull() && !picture.boundingRect().isEmpty()) {
            g->m_picture = picture;
            g->m_size = picture.boundingRect().size();
            g->m_valid = true;
        }
    } else if (std::string why; !picture::CheckPictureBytes(g->m_bytes, kMaxPixels, &why)) {
        qCWarning(lcPlatform) << "A picture was not decoded:" << why.c_str();
    } else {
        QBuffer buffer(&g->m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // A format that cannot tell its size up front is still bounded by the reader's own
        // allocation limit.
        const QSize size = reader.size();
        // Multiplied as qint64, since 100000 x 100000 would overflow an int. An unknown size
        // counts as 0 and passes here, so the decoded image is measured again below.
        const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
        const qint64 allowed = pixelBudget ? qMin(*pixelBudget, kMaxPixels) : kMaxPixels;
        if (pixels <= allowed) {
            QImage image;
            if (reader.read(&image) && !image.isNull()
                && qint64(image.width()) * image.height() <= allowed) {
                // Only a successful decode is charged: a budget of 1000000 falls to 520000 after
                // an 800 x 600 picture, and a 1000 x 1000 one is then left undecoded.
                if (pixelBudget)
                    *pixelBudget -= qint64(image.width()) * image.height();
                g->m_image = image;
                g->m_size = image.size();
                g->m_valid = true;
            }
        }
    }
    if (!g->m_valid && !g->m_bytes.isEmpty())
        qCWarning(lcPlatform) << "A picture of" << g->m_bytes.size()
                              << "bytes could not be decoded and is shown as invalid";
    return g;
}

std::shared_ptr<const Graphic> Graphic::fromImage(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    std::shared_ptr<Graphic> g(new Graphic);
    g->m_kind = GraphicKind::Bitmap;
    g->m_bytes = std::move(png);
    g->m_image = image;
    g->m_size = image.size();
    g->m_valid = !image.isNull();
    return g;
}

// The bytes are not compared with the image, so the caller must pass a matching pair; a null image
// gives an invalid graphic that still holds its bytes.
std::shared_ptr<const Graphic> Graphic::fromDecoded(QByteArray bytes, const QImage &image)
{
    std::shared_ptr<Graphic> g(new Graphic);
    g->m_kind = GraphicKind::Bitmap;
    g->m_bytes = std::move(bytes);
    g->m_image = image;
    g->m_size = image.size();
    g->m_valid = !image.isNull();
    return g;
}

std::shared_ptr<const Graphic> Graphic::fromPicture(const QPicture &picture)
{
    // A deep copy, so the graphic does not depend on the caller's picture staying alive.
    const QByteArray bytes(picture.data(), static_cast<qsizetype>(picture.size()));
    return fromBytes(GraphicKind::Metafile, bytes);
}

} // namespace platform
