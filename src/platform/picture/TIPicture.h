#pragma once

#include "platform/picture/Graphic.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <functional>
#include <string_view>

class QIODevice;
class QPainter;
class QRect;

namespace platform::picture {

// Pixels of a HIMETRIC length (1/100 mm) at a resolution, rounded half away from zero.
int HimetricToPixels(int himetric, int pixelsPerInch);

// A picture kept as the bytes it was read from and shown through the content-detecting
// picture readers, so any format Qt reads is usable; of an animated GIF one chosen frame is
// shown, at its place in the GIF's screen. The bytes are written back unchanged.
class TIPicture final
{
public:
    // Loads the file; a file that cannot be read or is no picture leaves the graphic empty
    // without an error.
    void LoadFromFile(std::string_view fileName);
    // As LoadFromFile from the stream's remaining bytes (nothing for no stream); a failure
    // raises PictureError.
    void LoadFromStream(QIODevice *stream);
    // The raw bytes in, then loaded; a failure raises PictureError.
    void ReadData(const QByteArray &bytes);
    void SaveToStream(QIODevice &stream) const;
    const QByteArray &WriteData() const { return m_data; }

    bool Empty() const { return m_empty; }
    // The picture's size at 96 pixels per inch; 0 without a picture.
    int Width() const;
    int Height() const;
    // The loaded picture's own size in HIMETRIC units.
    int HimetricWidth() const;
    int HimetricHeight() const;
    // The size follows the picture.
    void SetWidth(int) {}
    void SetHeight(int) {}

    // Nothing given: cleared. Another TIPicture: its bytes, loaded. Another graphic: its bytes
    // kept (not loaded, as they are that graphic's and not shown through this one).
    void Assign(const TIPicture *source);
    void Assign(const Graphic &source);

    // Draws the chosen frame into the rectangle moved by the frame's place.
    void Draw(QPainter &painter, const QRect &rect) const;

    // The GIF frame shown, from 1 (0 before anything was loaded); set it before loading.
    int FrameIndex = 0;
    // The number of frames of a GIF (graphic control extension directly before an image
    // descriptor); -1 for bytes that are no GIF.
    int FrameCount() const;
    QPoint FramePosition() const { return m_framePos; }
    QSize FrameSize() const { return m_frameSize; }
    QSize ScreenSize() const { return m_screenSize; }
    // The picture as loaded (the chosen frame's pixels).
    const QImage &Picture() const { return m_picture; }

    // Fired after every change of the bytes.
    std::function<void()> OnChange;

private:
    bool isGif() const;
    void loadPicture();
    void changed();

    QImage m_picture; // null: nothing loaded
    QByteArray m_data;
    bool m_empty = true;
    mutable int m_frameCount = -1;
    mutable bool m_frameCountKnown = false;
    QPoint m_framePos;
    QSize m_frameSize;
    QSize m_screenSize;
};

} // namespace platform::picture
