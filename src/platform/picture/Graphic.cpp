/*
 * Turns picture bytes into a Graphic and writes graphics back out as BMP, PNG or JPEG. Loading
 * starts with a signature test: Qt's drawing stream is loaded into a QPicture, while other bytes
 * must pass the container check before QImageReader decodes them. Saving runs the other way:
 * ToImage supplies pixels, an encoder builds the complete output in memory, and the atomic writer
 * puts it on disk, so a failed encoding leaves the target file untouched. Failures reach the
 * caller as PictureError.
 */
#include "platform/picture/Graphic.h"

#include "platform/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/SharedFile.h"
#include "platform/picture/MetafileRaster.h"
#include "platform/picture/PictureCheck.h"
#include "platform/text/Cp1252.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace platform::picture {

namespace {

// Qt's own drawing stream, the stand-in for metafiles.
bool isPictureStream(const QByteArray &bytes)
{
    return bytes.startsWith("QPIC");
}

// A format without a branch of its own, such as bmp, counts as Bitmap.
GraphicKind kindOfFormat(const QByteArray &format)
{
    if (format == "jpeg" || format == "jpg")
        return GraphicKind::Jpeg;
    if (format == "png")
        return GraphicKind::Png;
    if (format == "gif")
        return GraphicKind::Gif;
    if (format == "ico" || format == "cur")
        return GraphicKind::Icon;
    return GraphicKind::Bitmap;
}

void save(std::string_view fileName, const QByteArray &bytes)
{
    if (!writeFileAtomic(fileName, std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        throw PictureError("Die Grafik kann nicht gespeichert werden: " + std::string(fileName)
                           + " (" + osErrorText(errno) + ")");
}

QByteArray encodeWithQt(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        throw PictureError(std::string("Die Grafik kann nicht als ") + format
                           + " geschrieben werden.");
    return bytes;
}

// libjpeg gives its callbacks a pointer to the manager alone, so the manager must stay the first
// member: onJpegError casts that pointer back to the whole struct.
struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr info)
{
    auto *error = reinterpret_cast<JpegError *>(info->err);
    (*info->err->format_message)(info, error->message);
    // libjpeg does not expect error_exit to return; the jump lands at the setjmp in EncodeJpeg.
    std::longjmp(error->jump, 1);
}

} // namespace

QByteArray ReadPictureFile(std::string_view fileName)
{
    QByteArray bytes;
    QString error;
    if (ReadRegularFile(Cp1252::toQString(fileName), kMaxInputFileBytes, bytes, &error)
        != BoundedRead::Read) {
        qCWarning(lcPlatform) << "Picture file" << Cp1252::toQString(fileName)
                              << "not read:" << error;
        throw PictureError("Die Grafikdatei kann nicht gelesen werden: " + std::string(fileName));
    }
    return bytes;
}

Graphic Graphic::FromBytes(const QByteArray &bytes)
{
    Graphic g;
    g.m_bytes = bytes;
    if (isPictureStream(bytes)) {
        QBuffer buffer(&g.m_bytes);
        buffer.open(QIODevice::ReadOnly);
        if (!g.m_picture.load(&buffer))
            throw PictureError("Die Daten sind keine lesbare Grafik.");
        g.m_kind = GraphicKind::Metafile;
        return g;
    }
    // Must run before the reader below: the check also sets the allocation limit the reader
    // decodes under.
    if (std::string why; !CheckPictureBytes(bytes, kMaxPicturePixels, &why)) {
        qCWarning(lcPlatform) << "Picture bytes refused:" << why.c_str();
        throw PictureError("Die Daten sind keine lesbare Grafik.");
    }
    QBuffer buffer(&g.m_bytes);
    buffer.open(QIODevice::ReadOnly);
    // The content decides, never a name.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format.isEmpty() || !reader.read(&g.m_image))
        throw PictureError("Die Daten sind keine lesbare Grafik.");
    g.m_kind = kindOfFormat(format);
    return g;
}

Graphic Graphic::FromFile(std::string_view fileName)
{
    return FromBytes(ReadPictureFile(fileName));
}

QImage Graphic::ToImage() const
{
    if (m_kind != GraphicKind::Metafile)
        return m_image;
    // The area starts at 0,0 and not at the drawing's own corner, so a drawing that begins further
    // in keeps its left and top margin. Bounds ending at x = 199 give 200 columns; an empty
    // drawing still gets one pixel.
    const QRect bounds = m_picture.boundingRect();
    return RasterizeMetafile(
        m_picture,
        QRect(0, 0, std::max(1, bounds.right() + 1), std::max(1, bounds.bottom() + 1)),
        QImage::Format_RGB32,
        Qt::white);
}

int Graphic::Width() const
{
    // The drawing's unscaled right edge, without ToImage's minimum of one or its cap on pixels, so
    // the two widths can differ.
    return m_kind == GraphicKind::Metafile ? m_picture.boundingRect().right() + 1 : m_image.width();
}

int Graphic::Height() const
{
    return m_kind == GraphicKind::Metafile ? m_picture.boundingRect().bottom() + 1
                                           : m_image.height();
}

void Graphic::SaveAsBmp(std::string_view fileName) const
{
    save(fileName, encodeWithQt(ToImage(), "BMP"));
}

void Graphic::SaveAsPng(std::string_view fileName) const
{
    save(fileName, encodeWithQt(ToImage(), "PNG"));
}

void Graphic::SaveAsJpeg(std::string_view fileName, int quality) const
{
    save(fileName, EncodeJpeg(ToImage(), quality));
}

QByteArray EncodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        throw PictureError("Eine leere Grafik kann nicht als JPEG geschrieben werden.");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    // An error in the calls below returns here a second time, with 1. No object with a destructor
    // may be created between this line and the last libjpeg call, because the jump would skip it.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        // The library's own text is English: the log keeps it.
        qCWarning(lcPlatform) << "JPEG encoding failed:" << error.message;
        throw PictureError("Die Grafik kann nicht als JPEG geschrieben werden.");
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space already set, and resets the quantisation tables, so the quality must
    // follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // QImage pads its rows to four bytes, so each row's address is fetched anew: five RGB
        // pixels take 15 bytes in a row of 16.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer's address and size are final once jpeg_finish_compress has run. The array copies
    // the bytes, and the buffer is the caller's to free.
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

} // namespace platform::picture
