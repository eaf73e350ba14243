// Pictures from other programs are checked before any decoder runs, and drawings are drawn
// to pixels within a cap.
#include "platform/picture/Graphic.h"
#include "platform/picture/MetafileRaster.h"
#include "platform/picture/PictureCheck.h"
#include "platform/richtext/Graphic.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform::picture;

// The size is passed explicitly, so zero bytes inside a fixture do not end the array early.
QByteArray fixture(const std::string &path)
{
    const std::string bytes = testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR) + path);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

QImage smallImage()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Writes the highest byte first, the order PNG uses: 60000 is 0xEA60 and becomes 00 00 EA 60. The
// four bytes must already exist, as they are overwritten in place.
void putBe32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

// Writes the lowest byte first, as GIF and BMP do, in as many bytes as the field has: 60000 in
// four bytes becomes 60 EA 00 00.
void putLe(QByteArray &b, qsizetype at, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Where the first JPEG frame header (SOF0) begins.
qsizetype jpegFrame(const QByteArray &jpeg)
{
    return jpeg.indexOf(QByteArray("\xFF\xC0", 2));
}

struct ContainerCase
{
    const char *name;
    QByteArray bytes;
    // True means only that the check does not refuse the bytes. Plain text passes too, because it
    // belongs to no format examined at this stage.
    bool accepted;
};

// Starts from small valid pictures and changes one claim in each copy, so that a refusal can be
// traced to that claim. The untouched originals come first and guard against a check that refuses
// everything.
std::vector<ContainerCase> containerCases()
{
    std::vector<ContainerCase> cases;
    const QByteArray png = encoded(smallImage(), "PNG");
    const QByteArray jpeg = encoded(smallImage(), "JPEG");
    const QByteArray gif = fixture("picture/tiny.gif");
    const QByteArray bmp = encoded(smallImage(), "BMP");
    cases.push_back({"a plain PNG", png, true});
    cases.push_back({"a plain JPEG", jpeg, true});
    cases.push_back({"a plain GIF", gif, true});
    cases.push_back({"a plain BMP", bmp, true});
    cases.push_back({"bytes of no format checked here", QByteArray("plain text"), true});
    cases.push_back(
        {"a PNG chunk claiming 909 MB", fixture("hostile/native_timeout_picture.png"), false});
    QByteArray cut = png;
    // Offset 33 is just behind the header chunk: 8 bytes of signature, then 4 for length, 4 for
    // type, 13 of data and 4 of checksum. The explicit 11 is needed because the literal begins
    // with a zero byte.
    cut.insert(33, QByteArray("\x00\x00\x10\x00tEXtabc", 11)); // a 4 KiB chunk with 3 bytes
    cases.push_back({"a PNG chunk longer than the rest of the bytes", cut, false});
    QByteArray wide = png;
    // Width and height are the first data of the header chunk, at 8 + 4 + 4 = 16 and at 20.
    // Together they claim 3.6 thousand million pixels.
    putBe32(wide, 16, 60000);
    putBe32(wide, 20, 60000);
    cases.push_back({"a PNG header beyond the pixel limit", wide, false});
    QByteArray bigJpeg = jpeg;
    const qsizetype sof = jpegFrame(bigJpeg);
    EXPECT_GT(sof, 0);
    // Behind the marker come two bytes of length and one of precision, so the height is at +5 and
    // the width at +7, high byte first. 0xEA60 is 60000 for both.
    bigJpeg[sof + 5] = char(0xEA);
    bigJpeg[sof + 6] = char(0x60);
    bigJpeg[sof + 7] = char(0xEA);
    bigJpeg[sof + 8] = char(0x60);
    cases.push_back({"a JPEG frame beyond the pixel limit", bigJpeg, false});
    QByteArray longSegment = jpeg;
    // Offset 4 follows the two-byte start marker and the segment's own marker. It is the high byte
    // of the length, which becomes at least 0x7F00, or 32512 bytes.
    longSegment[4] = char(0x7F); // the first segment's length
    cases.push_back({"a JPEG segment longer than the bytes", longSegment, false});
    QByteArray bigGif = gif;
    // The logical screen's width and height follow the six-byte signature as 16-bit values, so
    // 65535 is the largest claim possible.
    putLe(bigGif, 6, 0xFFFF, 2);
    putLe(bigGif, 8, 0xFFFF, 2);
    cases.push_back({"a GIF screen beyond the pixel limit", bigGif, false});
    cases.push_back({"a GIF cut inside a block", gif.left(gif.size() - 4), false});
    QByteArray bigBmp = bmp;
    // Width is at 18 and height at 22. A negative height marks rows stored from the top down, so
    // the check has to use its magnitude: -60000 is stored as 0xFFFF15A0, and a test for large
    // positive values would miss it.
    putLe(bigBmp, 18, 60000, 4);
    putLe(bigBmp, 22, quint32(-60000), 4);
    cases.push_back({"a top-down BMP beyond the pixel limit", bigBmp, false});
    QByteArray longHeader = bmp;
    // The information header starts behind the 14-byte file header, and its first field is its own
    // size.
    putLe(longHeader, 14, 0x7FFFFFF0, 4);
    cases.push_back({"a BMP header longer than the file", longHeader, false});
    return cases;
}

TEST(PictureContainer, LiesAreRefusedBeforeAnyDecoder)
{
    for (const ContainerCase &c : containerCases()) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(CheckPictureBytes(c.bytes, kMaxPicturePixels, &why), c.accepted) << why;
        // A reason has to be given exactly when the bytes are refused, so an accepted picture must
        // leave the string empty.
        EXPECT_EQ(why.empty(), c.accepted);
    }
}

TEST(PictureContainer, EveryPicturePathRefusesTheLyingPng)
{
    const QByteArray lying = fixture("hostile/native_timeout_picture.png");
    // The two Graphic classes answer differently: the one in platform::picture throws, while
    // platform::Graphic returns an object that is not valid but still holds the bytes.
    EXPECT_THROW(Graphic::FromBytes(lying), PictureError);
    const auto graphic = platform::Graphic::fromBytes(platform::GraphicKind::Bitmap, lying);
    EXPECT_FALSE(graphic->isValid());
    EXPECT_EQ(graphic->bytes(), lying); // kept, to be written back unchanged
    // Decoding an honest picture installs the process-wide allocation limit.
    EXPECT_TRUE(
        platform::Graphic::fromBytes(platform::GraphicKind::Bitmap, encoded(smallImage(), "PNG"))
            ->isValid());
    EXPECT_EQ(QImageReader::allocationLimit(), kPictureAllocationLimitMiB);
}

TEST(MetafileRaster, SizesBeyondTheCapAreScaledDownInProportion)
{
    // The expected sizes fit a cap of 4096 x 4096 = 16777216 pixels. It limits the area and not a
    // side, so 1000000 x 10 stays as it is. For 2000000 x 100 the factor is the root of 16777216 /
    // 200000000, about 0.28963, which gives 579261 x 28 rounded down. A height of 29 would exceed
    // the cap.
    const struct
    {
        QSize own;
        QSize expected;
    } cases[] = {
        {{300, 200}, {300, 200}},
        {{4096, 4096}, {4096, 4096}},
        {{60000, 60000}, {4096, 4096}},
        {{1000000, 10}, {1000000, 10}},
        {{2000000, 100}, {579261, 28}},
        {{0, 50}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.own.width() << "x" << c.own.height());
        const QSize size = MetafileRasterSize(c.own);
        // The product is taken in 64 bits, since 60000 x 60000 would already overflow an int. For
        // the empty size the expected QSize() has sides of -1.
        EXPECT_LE(qint64(size.width()) * size.height(), kMaxMetafilePixels);
        EXPECT_NEAR(size.width(), c.expected.width(), 1);
        EXPECT_NEAR(size.height(), c.expected.height(), 1);
    }
}

// A QPicture records commands and not pixels, so even a huge area costs little memory here. The
// painter must end before the picture is returned, as that completes the recording.
QPicture drawing(QRect area)
{
    QPicture picture;
    QPainter painter(&picture);
    painter.fillRect(area, Qt::red);
    painter.end();
    return picture;
}

// A drawing of 60000 x 60000 is drawn scaled down, still filling the picture; a small one at
// its own size.
TEST(MetafileRaster, HugeDrawingsAreDrawnScaledDown)
{
    const QPicture huge = drawing(QRect(0, 0, 60000, 60000));
    const QImage image
        = RasterizeMetafile(huge, huge.boundingRect(), QImage::Format_RGB32, Qt::white);
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(qint64(image.width()) * image.height(), kMaxMetafilePixels);
    EXPECT_EQ(image.width(), image.height());
    // Red near the far corner shows that the drawing was shrunk as a whole and not cut off.
    // Staying two pixels in keeps rounding at the edge out of the test.
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(Qt::red));
    // The area begins at (10, 10), so red at (0, 0) of the result shows that the origin of the
    // bounding rectangle is moved to the image's corner.
    const QPicture small = drawing(QRect(10, 10, 30, 20));
    const QImage own
        = RasterizeMetafile(small, small.boundingRect(), QImage::Format_RGB32, Qt::white);
    EXPECT_EQ(own.size(), QSize(30, 20));
    EXPECT_EQ(own.pixelColor(0, 0), QColor(Qt::red));
}

// The picture commands' converter draws through the same cap.
TEST(MetafileRaster, PictureConverterIsCapped)
{
    const QByteArray oom = fixture("hostile/picture_qpic_oom.bin");
    const Graphic graphic = Graphic::FromBytes(oom);
    ASSERT_EQ(graphic.Kind(), GraphicKind::Metafile);
    // Width and Height report the drawing's own size, still above the cap. Only the conversion to
    // pixels reduces it.
    EXPECT_GT(qint64(graphic.Width()) * graphic.Height(), kMaxMetafilePixels);
    const QImage image = graphic.ToImage();
    EXPECT_LE(qint64(image.width()) * image.height(), kMaxMetafilePixels);
}

} // namespace

#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichHtmlWriter.h"
#include "platform/richtext/RtfWriter.h"

namespace {

// A 370-byte native file holding a 60000 x 60000 drawing is saved as RTF and as HTML with the
// drawing as pixels within the cap.
TEST(MetafileRaster, WritersDrawHugeDrawingsWithinTheCap)
{
    const std::string file = testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR)
                                                        + "hostile/native_qpic_60000.rvf");
    platform::RichDocument doc;
    std::string error;
    ASSERT_TRUE(platform::LoadNative(doc, file, platform::kAllNativeOptions, &error)) << error;

    const std::string rtf = platform::WriteRtf(doc.textDocument());
    const std::size_t blip = rtf.find("\\pngblip");
    ASSERT_NE(blip, std::string::npos);
    // The PNG's header follows as hex: its width and height are within the cap.
    const std::size_t hex = rtf.find("89504e47", blip);
    ASSERT_NE(hex, std::string::npos);
    // 48 hex digits are 24 bytes, just enough for the signature, the header chunk's length and
    // type, the width at 16 and the height at 20.
    const QByteArray header = QByteArray::fromHex(QByteArray::fromStdString(rtf.substr(hex, 48)));
    // Each char goes through quint8 first. Where char is signed, a byte of 0x80 or more would
    // otherwise be sign-extended and spoil the higher bits.
    const auto be32 = [&](int at) {
        return (quint32(quint8(header[at])) << 24) | (quint32(quint8(header[at + 1])) << 16)
               | (quint32(quint8(header[at + 2])) << 8) | quint32(quint8(header[at + 3]));
    };
    EXPECT_GT(be32(16), 0u);
    EXPECT_LE(qint64(be32(16)) * be32(20), kMaxMetafilePixels);

    testsupport::TempDir dir;
    platform::RichHtmlWriter writer(doc, platform::HtmlFlavour::StyleSheet);
    std::string html;
    ASSERT_TRUE(writer.write("t", dir.path() + "/", dir.path() + "/img", html, &error)) << error;
    ASSERT_EQ(writer.pictureFiles().size(), 1u);
    // The size is asked of the reader without decoding the whole image. A file it cannot read
    // gives an invalid size, which the check for a positive width catches.
    QImageReader reader(QString::fromStdString(writer.pictureFiles()[0]));
    const QSize size = reader.size();
    EXPECT_GT(size.width(), 0);
    EXPECT_LE(qint64(size.width()) * size.height(), kMaxMetafilePixels);
}

} // namespace

#include "platform/richtext/RtfReader.h"

#include <QTextBlock>

namespace {

// The lying PNG inside the own format and inside RTF: the native picture stays undecoded,
// the RTF picture is dropped with the text around it kept.
TEST(PictureContainer, LyingPngInsideDocumentsIsNotDecoded)
{
    const std::string native = testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR)
                                                          + "hostile/native_png_chunk.rvf");
    platform::RichDocument doc;
    std::string error;
    // Refusing the whole file is an accepted outcome as well. Only if it loads do its pictures
    // have to be invalid.
    if (platform::LoadNative(doc, native, platform::kAllNativeOptions, &error)) {
        for (const platform::RichItem &item : doc.items()) {
            if (item.isPicture() && item.Picture.Graphic.graphic) {
                EXPECT_FALSE(item.Picture.Graphic.graphic->isValid());
            }
        }
    }

    const std::string rtf = testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR)
                                                       + "hostile/rtf_png_textchunk.rtf");
    const auto read = platform::ReadRtfDocument(rtf);
    ASSERT_TRUE(read);
    bool image = false;
    // Pictures in a QTextDocument are fragments with an image format, so walking the fragments of
    // each block finds one wherever it stands in the text.
    for (QTextBlock b = read->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            image = image || it.fragment().charFormat().isImageFormat();
    EXPECT_FALSE(image);
}

} // namespace
