#pragma once

#include <QByteArray>
#include <QImage>
#include <QPicture>

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::picture {

// Raised when bytes are no picture, a file cannot be read or written, or a picture cannot be
// made; the message is Windows-1252 text.
class PictureError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class GraphicKind { Bitmap, Jpeg, Png, Gif, Icon, Metafile };

// A picture as the editor keeps one: its kind, decided by the content and never by a file's
// extension, and the picture itself (a drawing for metafiles, pixels for the others). The
// bytes it was loaded from stay with it, so a picture is saved again unchanged.
class Graphic
{
public:
    // Raise PictureError for bytes that are no picture Qt's readers know.
    static Graphic FromBytes(const QByteArray &bytes);
    static Graphic FromFile(std::string_view fileName);

    GraphicKind Kind() const { return m_kind; }
    // The pixels; a metafile is drawn onto white at its own size.
    QImage ToImage() const;
    const QPicture &Picture() const { return m_picture; }
    // The bytes it was loaded from.
    const QByteArray &Bytes() const { return m_bytes; }
    int Width() const;
    int Height() const;

    // A new graphic of this one's kind with this one assigned.
    Graphic NewOfSameKind() const { return *this; }

    // Writes the picture as BMP, PNG or JPEG (quality 1 to 100, through libjpeg) atomically.
    void SaveAsBmp(std::string_view fileName) const;
    void SaveAsPng(std::string_view fileName) const;
    void SaveAsJpeg(std::string_view fileName, int quality) const;

private:
    GraphicKind m_kind = GraphicKind::Bitmap;
    QImage m_image;
    QPicture m_picture;
    QByteArray m_bytes;
};

// JPEG bytes of the image at exactly the given quality (1 to 100, clamped), baseline, 4:2:0,
// with the quantisation tables libjpeg scales for that quality.
QByteArray EncodeJpeg(const QImage &image, int quality);

// The file's bytes; PictureError when it cannot be read.
QByteArray ReadPictureFile(std::string_view fileName);

} // namespace platform::picture
