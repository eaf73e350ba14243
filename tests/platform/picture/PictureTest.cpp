/*
 * Loads, converts, saves and stretches small pictures and compares the outcome with values worked
 * out independently. Fixtures go through Graphic, whose kind must follow from the content, and the
 * JPEG test reads the quantisation tables back out of the encoded bytes. The stretching tests feed
 * reproducible noise from pattern to Stretch and check it against pixel rules or a slow reference
 * in doubles. The last test carries one marked pixel through Bitmap32's scan lines, a doubling and
 * a quarter turn.
 */
#include "platform/picture/Bitmap32.h"
#include "platform/picture/Graphic.h"

#include "support/CaseNames.h"
#include "support/TempDir.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

using namespace platform::picture;
using testsupport::TempDir;

std::string fixture(const std::string &name)
{
    return std::string(TARVO_TEST_DATA_DIR) + "picture/" + name;
}

struct KindCase
{
    const char *name;
    const char *file;
    GraphicKind kind;
};

class PictureByContent : public ::testing::TestWithParam<KindCase>
{
};

// The content decides the kind: under a wrong extension and without one alike.
TEST_P(PictureByContent, LoadsUnderAnyName)
{
    TempDir dir;
    const QByteArray bytes = ReadPictureFile(fixture(GetParam().file));
    // The last name has two extensions, both wrong for some of the kinds, so a loader that trusted
    // either of them would fail.
    for (const std::string name : {"bild.txt", "bild", "bild.png.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        testsupport::writeFileBytes(path, bytes.toStdString());
        const Graphic g = Graphic::FromFile(path);
        EXPECT_EQ(g.Kind(), GetParam().kind);
        EXPECT_GE(g.Width(), 4);
        EXPECT_GE(g.Height(), 3);
        EXPECT_EQ(g.NewOfSameKind().Kind(), GetParam().kind);
        // The new object has to keep the encoded bytes exactly, which encoding the pixels again
        // would not ensure.
        EXPECT_EQ(g.NewOfSameKind().Bytes(), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds,
                         PictureByContent,
                         ::testing::Values(KindCase{"Png", "tiny.png", GraphicKind::Png},
                                           KindCase{"Jpeg", "tiny.jpg", GraphicKind::Jpeg},
                                           KindCase{"Gif", "tiny.gif", GraphicKind::Gif},
                                           KindCase{"Bmp", "tiny.bmp", GraphicKind::Bitmap},
                                           KindCase{"Icon", "tiny.ico", GraphicKind::Icon}),
                         testsupport::namedBy(&KindCase::name));

TEST(Picture, PixelsAndDrawingsRoundTrip)
{
    const Graphic png = Graphic::FromFile(fixture("tiny.png"));
    EXPECT_EQ(png.ToImage().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(png.ToImage().pixelColor(0, 0), QColor(Qt::red));

    // Qt's drawing stream stands in for metafiles.
    QPicture drawing;
    {
        // The inner scope destroys the painter before the drawing's data is read below, as the
        // recording is complete only then.
        QPainter painter(&drawing);
        painter.fillRect(QRect(0, 0, 20, 10), Qt::green);
    }
    QByteArray bytes(drawing.data(), qsizetype(drawing.size()));
    const Graphic meta = Graphic::FromBytes(bytes);
    EXPECT_EQ(meta.Kind(), GraphicKind::Metafile);
    EXPECT_EQ(meta.Width(), 20);
    EXPECT_EQ(meta.ToImage().pixelColor(5, 5), QColor(Qt::green));

    TempDir dir;
    png.SaveAsPng(dir.file("a.png"));
    png.SaveAsBmp(dir.file("a.bmp"));
    // QImage's comparison takes the format into account, so both sides are brought to RGB32 first.
    // Otherwise equal pixels could differ merely in how they are stored.
    EXPECT_EQ(Graphic::FromFile(dir.file("a.png")).ToImage().convertToFormat(QImage::Format_RGB32),
              png.ToImage().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(Graphic::FromFile(dir.file("a.bmp")).Kind(), GraphicKind::Bitmap);
}

TEST(Picture, NonPicturesFailClearly)
{
    TempDir dir;
    testsupport::writeFileBytes(dir.file("text.png"), "Dies ist keine Grafik.\r\n");
    EXPECT_THROW(Graphic::FromFile(dir.file("text.png")), PictureError);
    EXPECT_THROW(Graphic::FromBytes(QByteArray()), PictureError);
    // Begins with the signature of Qt's drawing stream, so recognising the start is not enough:
    // the damaged rest has to be noticed too.
    EXPECT_THROW(Graphic::FromBytes("QPIC kaputt"), PictureError);
    EXPECT_THROW(Graphic::FromFile(dir.file("fehlt.png")), PictureError);
    // A PNG cut after its header is no picture either.
    const QByteArray png = ReadPictureFile(fixture("tiny.png"));
    // 40 bytes hold the signature and the whole header chunk, 33 bytes, plus 7 of what follows.
    // The size can be read, but there are no pixels.
    EXPECT_THROW(Graphic::FromBytes(png.left(40)), PictureError);
}

// The luminance and chrominance tables of the JPEG standard's example, which libjpeg scales
// by quality.
constexpr int StdLuminance[64]
    = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
       14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
       18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
       49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int StdChrominance[64]
    = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
       99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
       99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The quantisation tables of a baseline JPEG, by table number, in zig-zag order.
std::map<int, std::vector<int>> quantTables(const QByteArray &jpeg)
{
    std::map<int, std::vector<int>> tables;
    // Starts behind the two-byte start marker and moves from segment to segment. The condition
    // keeps the marker and the length within the bytes.
    for (qsizetype i = 2; i + 4 < jpeg.size();) {
        if (uchar(jpeg[i]) != 0xFF)
            break;
        const int marker = uchar(jpeg[i + 1]);
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xDB) {
            // One segment may hold several tables, each of 65 bytes: one for precision and number,
            // then 64 values of one byte. The segment ends at i + 2 + length, because the length
            // counts its own two bytes but not the marker.
            for (qsizetype p = i + 4; p < i + 2 + length; p += 65) {
                std::vector<int> t;
                for (int k = 0; k < 64; ++k)
                    t.push_back(uchar(jpeg[p + 1 + k]));
                // The low four bits are the table number. The high four give the precision, which
                // is 0 for the one-byte values read here.
                tables[uchar(jpeg[p]) & 0x0F] = t;
            }
        }
        // Compressed image data follows the scan header, and it is not divided into segments with
        // lengths, so the walk has to stop.
        if (marker == 0xDA)
            break;
        i += 2 + length;
    }
    return tables;
}

// Gives the row-by-row index for each zig-zag position. Position 2 maps to 8, the first value of
// the second row, which is 12 in the luminance table.
constexpr int ZigZag[64]
    = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
       41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
       30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

TEST(Picture, JpegCarriesTheTablesOfItsQuality)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (const int quality : {80, 100, 30}) {
        SCOPED_TRACE(quality);
        const auto tables = quantTables(EncodeJpeg(image, quality));
        ASSERT_EQ(tables.size(), 2u);
        // Integer arithmetic as in libjpeg. For the first luminance value, 16, quality 80 gives
        // scale 40 and (640 + 50) / 100 = 6, and quality 30 gives scale 166 and 27. At quality 100
        // the scale is 0, so the lower limit turns every entry into 1.
        const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
        for (int k = 0; k < 64; ++k) {
            const int natural = ZigZag[k];
            EXPECT_EQ(tables.at(0)[std::size_t(k)],
                      std::clamp((StdLuminance[natural] * scale + 50) / 100, 1, 255));
            EXPECT_EQ(tables.at(1)[std::size_t(k)],
                      std::clamp((StdChrominance[natural] * scale + 50) / 100, 1, 255));
        }
    }
    TempDir dir;
    Graphic::FromFile(fixture("tiny.png")).SaveAsJpeg(dir.file("a.jpg"), 100);
    EXPECT_EQ(Graphic::FromFile(dir.file("a.jpg")).Kind(), GraphicKind::Jpeg);
}

// ---- Stretching ---------------------------------------------------------------------------

QImage pattern(int w, int h, unsigned seed)
{
    // The fixed seed makes the noise the same on every run, since the standard defines the
    // sequence of mt19937. Alpha is always 255, so the stretching tests deal with opaque pixels
    // only.
    QImage image(w, h, QImage::Format_ARGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
    return image;
}

TEST(Stretch, EveryFilterGivesItsOwnResult)
{
    const QImage source = pattern(9, 7, 1);
    std::vector<QImage> results;
    for (const auto filter : {ResampleFilter::Nearest,
                              ResampleFilter::Linear,
                              ResampleFilter::Spline,
                              ResampleFilter::Lanczos,
                              ResampleFilter::Mitchell}) {
        results.push_back(Stretch(source, 20, 15, filter));
        EXPECT_EQ(results.back().size(), QSize(20, 15));
    }
    for (std::size_t a = 0; a < results.size(); ++a)
        for (std::size_t b = a + 1; b < results.size(); ++b)
            EXPECT_NE(results[a], results[b]) << a << " " << b;
}

TEST(Stretch, NearestDoublingRepeatsPixels)
{
    const QImage source = pattern(5, 4, 2);
    const QImage twice = Stretch(source, 10, 8, ResampleFilter::Nearest);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(twice.pixel(x, y), source.pixel(x / 2, y / 2)) << x << "," << y;
}

double lanczos3(double x)
{
    // The value at 0 is the limit of the quotient and has to be given apart, as the formula would
    // divide zero by zero.
    const auto sinc = [](double v) {
        return v == 0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v);
    };
    return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0.0;
}

// A 4x Lanczos reduction computed directly in two dimensions, in doubles.
TEST(Stretch, LanczosReductionMatchesADirectReference)
{
    const int factor = 4;
    const QImage source = pattern(64, 48, 3);
    const QImage small = Stretch(source, 16, 12, ResampleFilter::Lanczos);
    // Weights of all source pixels along one axis for one output pixel, measured between pixel
    // centres. Output 0 has its centre at 0.5 * 4 = 2, so source pixel 1, centred at 1.5, lies at
    // -0.125 in the kernel. The kernel reaches 3 * 4 = 12 source pixels to each side.
    const auto weights = [&](int out, int size) {
        std::vector<double> w(static_cast<std::size_t>(size));
        const double center = (out + 0.5) * factor;
        double sum = 0;
        for (int s = 0; s < size; ++s) {
            w[std::size_t(s)] = lanczos3((s + 0.5 - center) / factor);
            sum += w[std::size_t(s)];
        }
        // Dividing by the sum keeps an even colour unchanged, also at the borders, where part of
        // the kernel falls outside the image and its weights are missing.
        for (double &v : w)
            v /= sum;
        return w;
    };
    int worst = 0;
    for (int y = 0; y < 12; ++y) {
        const std::vector<double> wy = weights(y, 48);
        for (int x = 0; x < 16; ++x) {
            const std::vector<double> wx = weights(x, 64);
            double r = 0, g = 0, b = 0;
            for (int sy = 0; sy < 48; ++sy)
                for (int sx = 0; sx < 64; ++sx) {
                    const double w = wx[std::size_t(sx)] * wy[std::size_t(sy)];
                    if (w == 0)
                        continue;
                    const QRgb p = source.pixel(sx, sy);
                    r += w * qRed(p);
                    g += w * qGreen(p);
                    b += w * qBlue(p);
                }
            const QRgb got = small.pixel(x, y);
            // Lanczos has negative weights, so a sum can fall below 0 or rise above 255 and must
            // be clamped before it is rounded.
            const auto channel
                = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
            worst = std::max({worst,
                              std::abs(qRed(got) - channel(r)),
                              std::abs(qGreen(got) - channel(g)),
                              std::abs(qBlue(got) - channel(b))});
            ASSERT_EQ(qAlpha(got), 255);
        }
    }
    // A difference of one level is allowed for rounding on the way, as the reference rounds only
    // once, at the end.
    EXPECT_LE(worst, 1);
}

TEST(Stretch, SizesThatCannotBeHadFailCleanly)
{
    const QImage source = pattern(4, 4, 4);
    EXPECT_THROW(Stretch(source, 100000, 100000, ResampleFilter::Lanczos), PictureError);
    EXPECT_THROW(Stretch(source, 0, 10, ResampleFilter::Linear), PictureError);
    Bitmap32 bitmap;
    EXPECT_THROW(bitmap.SetSize(-1, 5), PictureError);
    EXPECT_THROW(bitmap.SetSize(1 << 20, 1 << 20), PictureError);
}

TEST(Bitmap, ScanLinesStretchAndTurn)
{
    Bitmap32 source(pattern(6, 3, 5));
    // Writes through the scan line into the bitmap's own pixels. Column 2 of row 1 is the mark
    // that the steps below follow.
    source.ScanLine(1)[2] = 0xFF123456u;
    EXPECT_EQ(source.Image().pixel(2, 1), 0xFF123456u);

    Bitmap32 target;
    target.SetSize(12, 6);
    target.StretchFrom(source, ResampleFilter::Nearest);
    // Doubling spreads the mark over columns 4 and 5 of rows 2 and 3, and this reads the first of
    // those four pixels.
    EXPECT_EQ(target.ScanLine(2)[4], 0xFF123456u);

    // A quarter turn with its shift: (x, y) goes to (height - 1 - y, x).
    Bitmap32 turned;
    turned.SetSize(3, 6);
    QTransform turn;
    // Qt applies the operation added last first: the rotation takes (x, y) to (-y, x), then the
    // shift by the source height of 3 brings it back into view. The mark's centre (2.5, 1.5) goes
    // to (-1.5, 2.5) and on to (1.5, 2.5), which is pixel (1, 2). With the two calls exchanged,
    // the shift would itself be rotated.
    turn.translate(3, 0);
    turn.rotate(90);
    turned.DrawTransformed(source, turn, 0xFFFFFFFFu);
    EXPECT_EQ(turned.Image().pixel(3 - 1 - 1, 2), 0xFF123456u);
}

} // namespace
