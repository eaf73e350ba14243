// Photos beyond the decoder's caps are read straight at a smaller size, and what cannot be
// read so is refused without a crash.
#include "platform/picture/ReducedDecode.h"
#include "platform/picture/PictureCheck.h"

#include "support/LargePictures.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace platform::picture;
using testsupport::Rgb16;

// The full decode Qt's reader makes under the process-wide caps.
QImage fullDecode(QByteArray bytes)
{
    InstallPictureAllocationLimit();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST(ReducedDecode, PhotosBeyondTheCapsComeOutAtTheTargetSizeInTheirColour)
{
    const QRgb blue = qRgb(0x30, 0x70, 0xA0);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QSize target;
        int tolerance; // JPEG is lossy
    };
    const Case cases[] = {
        {"8000 x 6000 JPEG", testsupport::FlatJpeg(8000, 6000, blue), {400, 300}, 3},
        {"6000 x 4000 16-bit PNG",
         testsupport::FlatPng16(6000, 4000, {0x3030, 0x7070, 0xA0A0}),
         {400, 266},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PictureExtent extent = MeasurePicture(c.bytes);
        EXPECT_FALSE(WithinDecoderCaps(extent));
        EXPECT_TRUE(fullDecode(c.bytes).isNull()); // what used to be refused as damaged
        const QImage image = DecodeReduced(c.bytes, c.target);
        ASSERT_EQ(image.size(), c.target);
        const QPoint points[] = {{0, 0},
                                 {c.target.width() / 2, c.target.height() / 2},
                                 {c.target.width() - 1, c.target.height() - 1}};
        for (const QPoint p : points)
            EXPECT_TRUE(near(image.pixel(p), blue, c.tolerance))
                << p.x() << "," << p.y() << " " << std::hex << image.pixel(p);
    }
}

TEST(ReducedDecode, SixteenBitChannelsAreScaledToEightAndAreasAveraged)
{
    // Left half black, right half white, a top row of mid grey: 8 x 4 pixels.
    const QByteArray png = testsupport::Png16(8, 4, [](int x, int y) -> Rgb16 {
        if (y == 0)
            return {0x8080, 0x8080, 0x8080};
        return x < 4 ? Rgb16{0, 0, 0} : Rgb16{0xFFFF, 0xFFFF, 0xFFFF};
    });
    const QImage own = DecodeReduced(png, {8, 4});
    ASSERT_EQ(own.size(), QSize(8, 4));
    EXPECT_EQ(own.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(own.pixel(3, 1), qRgb(0, 0, 0));
    EXPECT_EQ(own.pixel(4, 3), qRgb(255, 255, 255));

    // Two target columns of 4 x 4 source pixels each: a quarter grey, the rest black or white.
    const QImage half = DecodeReduced(png, {2, 1});
    ASSERT_EQ(half.size(), QSize(2, 1));
    EXPECT_EQ(half.pixel(0, 0), qRgb(32, 32, 32));    // (128 + 3 x 0) / 4
    EXPECT_EQ(half.pixel(1, 0), qRgb(223, 223, 223)); // (128 + 3 x 255) / 4, rounded
}

TEST(ReducedDecode, WhatCannotBeReadSmallerIsRefused)
{
    const QByteArray png = testsupport::Png16(40, 30, [](int x, int y) {
        return Rgb16{0, std::uint16_t(x), std::uint16_t(y)};
    });
    QByteArray bmp;
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
    }
    // Wider than a reduced decode reads, though small in pixels.
    const QByteArray wide = testsupport::Png16(70000, 1, [](int, int) { return Rgb16{}; });
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QSize target;
    };
    const Case cases[] = {
        {"target larger than the picture", png, {41, 30}},
        {"empty target", png, {0, 0}},
        {"target beyond the pixel cap", testsupport::FlatJpeg(64, 64, qRgb(1, 2, 3)), {8000, 6000}},
        {"a format read only whole", bmp, {20, 15}},
        {"PNG data cut off", png.left(png.size() - 30), {20, 15}},
        {"PNG wider than a reduced decode reads", wide, {20, 1}},
        {"no picture", QByteArray("kein Bild"), {20, 15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DecodeReduced(c.bytes, c.target).isNull());
    }
    // The same PNG whole is read.
    EXPECT_EQ(DecodeReduced(png, {40, 30}).pixel(39, 29), qRgb(0, 0, 0));
}
