/*
 * Builds small animated GIFs byte by byte and checks how TIPicture chooses, measures, draws, saves
 * and copies them, and how it reacts to unreadable or cut input. The GIF builder serves the frame,
 * saving and truncation tests, which share one three-frame set so that expected places and colours
 * are known exactly. FrameIndex counts from 1 and is set before ReadData, so the tests load once,
 * change the index and feed the picture its own bytes again. File loads are expected to swallow
 * failures, while stream loads throw PictureError.
 */
#include "platform/picture/TIPicture.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::picture::TIPicture;

// One solid rectangle of the animation, placed in screen coordinates.
struct Frame
{
    int left, top, width, height;
    std::uint8_t colour; // index into black, white, red, green
};

// GIF stores its 16-bit numbers low byte first, so 12 becomes 0C 00.
void put16(QByteArray &out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

// A GIF89a with a four-colour table and one graphic control extension before each frame.
// The pixels are coded without compression: a clear code before every two pixels keeps the
// code size at three bits.
QByteArray animatedGif(int screenWidth, int screenHeight, const std::vector<Frame> &frames)
{
    QByteArray gif("GIF89a");
    put16(gif, screenWidth);
    put16(gif, screenHeight);
    // 0x91 announces a global colour table of 2^(1+1) = 4 entries, which must match the twelve
    // bytes appended below.
    gif += char(0x91);
    gif += char(0);
    gif += char(0);
    gif += QByteArray::fromHex("000000ffffffff000000ff00");
    for (const Frame &f : frames) {
        gif += QByteArray::fromHex("21f904000a000000");
        gif += char(0x2C);
        put16(gif, f.left);
        put16(gif, f.top);
        put16(gif, f.width);
        put16(gif, f.height);
        gif += char(0);
        gif += char(2); // minimum code size
        QByteArray packed;
        std::uint32_t bits = 0;
        int count = 0;
        // Codes are packed from the lowest bit up. Codes 4, 2, 2 give 4 + 16 + 128 = 0x94 as the
        // first byte and leave one bit over. At most 7 bits wait when a code arrives, so the
        // 32-bit store cannot overflow.
        auto code = [&](std::uint32_t c) {
            bits |= c << count;
            count += 3;
            while (count >= 8) {
                packed += char(bits & 0xFF);
                bits >>= 8;
                count -= 8;
            }
        };
        const int pixels = f.width * f.height;
        for (int i = 0; i < pixels; ++i) {
            // With a minimum code size of 2, code 4 clears the table and code 5 ends the data.
            // Without the repeated clears the decoder's table would grow until it expects four-bit
            // codes, and the fixed three-bit packing would no longer match.
            if (i % 2 == 0)
                code(4);
            code(f.colour);
        }
        code(5);
        // The last partial byte is padded with zero bits; dropping it could lose part of the end
        // code.
        if (count > 0)
            packed += char(bits & 0xFF);
        // Image data travels in blocks of at most 255 bytes, each led by its length in one byte;
        // the zero byte after the loop ends the chain.
        for (qsizetype at = 0; at < packed.size(); at += 255) {
            const QByteArray block = packed.mid(at, 255);
            gif += char(block.size());
            gif += block;
        }
        gif += char(0);
    }
    gif += char(0x3B);
    return gif;
}

// Frames two and three lie inside the first and do not overlap each other, so white left over from
// frame one would show around them.
const std::vector<Frame> kThreeFrames = {{0, 0, 12, 10, 1}, {3, 2, 4, 5, 2}, {1, 1, 2, 2, 3}};

// Blue is not in the GIF's colour table, so a pixel still blue was not painted by the picture.
QImage drawn(const TIPicture &picture)
{
    QImage canvas(12, 10, QImage::Format_RGB32);
    canvas.fill(Qt::blue);
    QPainter painter(&canvas);
    picture.Draw(painter, QRect(0, 0, picture.Width(), picture.Height()));
    return canvas;
}

} // namespace

TEST(TIPicture, TheChosenGifFrameIsDrawnAtItsPlace)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("anim.gif"),
                                animatedGif(12, 10, kThreeFrames).toStdString());
    struct Case
    {
        int frameIndex;
        QRect frame;
        QRgb colour;
    };
    const Case cases[] = {
        {1, QRect(0, 0, 12, 10), qRgb(255, 255, 255)},
        {2, QRect(3, 2, 4, 5), qRgb(255, 0, 0)},
        {3, QRect(1, 1, 2, 2), qRgb(0, 255, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frameIndex);
        TIPicture picture;
        picture.LoadFromFile(dir.file("anim.gif"));
        ASSERT_FALSE(picture.Empty());
        EXPECT_EQ(picture.FrameCount(), 3);
        EXPECT_EQ(picture.FrameIndex, 1);
        // The frame is chosen before the bytes are read.
        picture.FrameIndex = c.frameIndex;
        // Reading the bytes again applies the new index; Width and Height then follow the chosen
        // frame, not the 12 x 10 screen.
        picture.ReadData(QByteArray(picture.WriteData()));
        EXPECT_EQ(picture.FramePosition(), c.frame.topLeft());
        EXPECT_EQ(picture.FrameSize(), c.frame.size());
        EXPECT_EQ(picture.ScreenSize(), QSize(12, 10));
        EXPECT_EQ(QSize(picture.Width(), picture.Height()), c.frame.size());
        // The frame must land at its own offset although the target rectangle starts at 0,0. For
        // the second frame, x 3 to 6 and y 2 to 6 are red and the rest stays blue.
        const QImage canvas = drawn(picture);
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                ASSERT_EQ(canvas.pixel(x, y), c.frame.contains(x, y) ? c.colour : qRgb(0, 0, 255))
                    << x << "," << y;
    }
}

TEST(TIPicture, WhatIsNoPictureLoadsAsEmptyWithoutAnError)
{
    testsupport::TempDir dir;
    // The explicit length of 16 keeps the embedded zero bytes: eight of signature, four of chunk
    // length and four of chunk type, with the header's contents cut off.
    const std::pair<const char *, std::string> files[] = {
        {"text.gif", "Das ist kein Bild."},
        {"cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"empty.bmp", ""},
    };
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        testsupport::writeFileBytes(dir.file(name), bytes);
        TIPicture picture;
        int changes = 0;
        // The picture is empty before and after the failed load, so no change may be reported.
        picture.OnChange = [&] { ++changes; };
        EXPECT_NO_THROW(picture.LoadFromFile(dir.file(name)));
        EXPECT_TRUE(picture.Empty());
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_EQ(changes, 0);
    }
    TIPicture missing;
    EXPECT_NO_THROW(missing.LoadFromFile(dir.file("fehlt.png")));
    EXPECT_TRUE(missing.Empty());
    // The stream load passes the failure on.
    QByteArray text("kein Bild");
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    TIPicture streamed;
    EXPECT_THROW(streamed.LoadFromStream(&buffer), platform::picture::PictureError);
}

TEST(TIPicture, HimetricSizesBecomePixelsAtNinetySixPerInch)
{
    // An inch has 2540 HIMETRIC units, and the result is rounded to the nearest pixel: 13 x 96 /
    // 2540 is 0.49 and gives 0, 14 gives 0.53 and so 1.
    const std::pair<int, int> cases[] = {{2540, 96}, {1270, 48}, {0, 0}, {13, 0}, {14, 1}};
    for (const auto &[himetric, pixels] : cases)
        EXPECT_EQ(platform::picture::HimetricToPixels(himetric, 96), pixels) << himetric;

    QImage image(96, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    TIPicture picture;
    picture.ReadData(png);
    EXPECT_EQ(picture.HimetricWidth(), 2540);
    EXPECT_EQ(picture.HimetricHeight(), 1270);
    EXPECT_EQ(picture.Width(), 96);
    EXPECT_EQ(picture.Height(), 48);
}

TEST(TIPicture, SavingGivesTheBytesAsReadAlsoForAFilteredFrame)
{
    testsupport::TempDir dir;
    const QByteArray gif = animatedGif(12, 10, kThreeFrames);
    testsupport::writeFileBytes(dir.file("anim.gif"), gif.toStdString());
    TIPicture picture;
    picture.LoadFromFile(dir.file("anim.gif"));
    // Choosing a frame only affects what is shown; the saved bytes must still hold all three
    // frames.
    picture.FrameIndex = 3;
    picture.ReadData(QByteArray(picture.WriteData()));
    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly);
    picture.SaveToStream(out);
    EXPECT_EQ(saved, gif);

    TIPicture copy;
    copy.Assign(&picture);
    EXPECT_EQ(copy.WriteData(), gif);
    EXPECT_FALSE(copy.Empty());
    // Assigning null empties a picture that held data, its bytes included.
    copy.Assign(static_cast<const TIPicture *>(nullptr));
    EXPECT_TRUE(copy.Empty());
    EXPECT_TRUE(copy.WriteData().isEmpty());
}

// Every prefix of a GIF: the reader never reads past the bytes, and a frame descriptor cut
// before its four values leaves the frame's place at 0.
TEST(TIPicture, TruncatedGifsAreSafe)
{
    const QByteArray gif = animatedGif(12, 10, kThreeFrames);
    // The header takes 13 bytes and the colour table 12, so the first frame's extension starts at
    // 25. Searching from 26 skips it and finds the second frame's.
    const qsizetype second = gif.indexOf(QByteArray::fromHex("21f904"), 13 + 12 + 1);
    ASSERT_GT(second, 0);
    for (qsizetype cut = 0; cut <= gif.size(); ++cut) {
        SCOPED_TRACE(cut);
        TIPicture picture;
        picture.FrameIndex = 2;
        try {
            picture.ReadData(gif.left(cut));
        } catch (const platform::picture::PictureError &) {
            // A cut picture may well be unreadable; it must only not be read beyond its end.
        }
        // The extension takes 8 bytes and the separator one, so the four values fill second + 9 to
        // second + 16. A cut at second + 11 already holds the left value 3, yet the position must
        // stay 0,0; from second + 17 on, the descriptor's values are complete. Both checks also
        // run when ReadData threw, so the place must be set before any later failure.
        if (cut >= second + 9 && cut < second + 17) {
            EXPECT_EQ(picture.FramePosition(), QPoint(0, 0));
        } else if (cut >= second + 17) {
            EXPECT_EQ(picture.FramePosition(), QPoint(3, 2));
        }
    }
}
