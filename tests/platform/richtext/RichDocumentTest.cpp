/*
 * Checks how a RichDocument's own records, its style sheet, items and pictures, relate to the
 * QTextDocument that shows them. Content goes in through ItemWriter, or through a plain
 * QTextCursor where typing is meant, and is read back as items(), as Qt formats or as painted
 * pixels. Items refer to styles by their number in the sheet, so a style has to be in the sheet
 * before text uses it. The picture tests draw the document into an image and measure what was
 * painted.
 */
#include "platform/richtext/RichDocument.h"

#include "richtext/RichTestSupport.h"
#include "support/CaseNames.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// A cursor reports the format of the character before it, so it is set one behind the wanted
// position: for an item at 6 it stands at 7. The position must therefore have a character after
// it.
QTextCharFormat formatAt(RichDocument &doc, int position)
{
    QTextCursor c(&doc.textDocument());
    c.setPosition(position + 1);
    return c.charFormat();
}

// What shows is derived from the style record, and follows it when the sheet changes.
TEST(RichDocumentTest, TextAndParagraphsShowTheirStyles)
{
    RichDocument doc;
    TextStyle s = doc.styles().TextStyles[0];
    s.FontName = "Tahoma";
    s.Size = 14;
    s.Style = rvfsBoldBit | rvfsStrikeOutBit;
    s.StyleEx = rvfsAllCaps;
    s.Color = clRed;
    s.BackColor = clYellow;
    // The text below uses this record as number 1, as it does the paragraph style, so a new
    // document's sheet has to start with exactly one of each.
    doc.styles().TextStyles.push_back(s);
    ParaStyle p = doc.styles().ParaStyles[0];
    p.Alignment = ParaAlignment::Right;
    p.LeftIndent = 24;
    p.SpaceAfter = 7;
    doc.styles().ParaStyles.push_back(p);
    ItemWriter w(doc, DocumentPart());
    w.addText("plain", 0, 0, true);
    // Written with true, it begins a paragraph of its own, which is why lastBlock() below is the
    // one with paragraph style 1.
    w.addText("styled", 1, 1, true);

    const std::vector<RichItem> items = doc.items();
    ASSERT_EQ(items.size(), 2u);
    QTextCharFormat f = formatAt(doc, items[1].Position);
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{"Tahoma"});
    EXPECT_EQ(f.fontPointSize(), 14);
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_TRUE(f.fontStrikeOut());
    EXPECT_FALSE(f.fontItalic());
    EXPECT_EQ(f.fontCapitalization(), QFont::AllUppercase);
    EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(f.background().color(), QColor(Qt::yellow));
    const QTextBlockFormat b = doc.textDocument().lastBlock().blockFormat();
    EXPECT_EQ(b.alignment(), Qt::AlignRight);
    EXPECT_EQ(b.leftMargin(), 24);
    EXPECT_EQ(b.bottomMargin(), 7);

    // A new sheet restyles the text; the numbers stay.
    StyleSheet changed = doc.styles();
    // This replaces all style bits, so bold and strike-out go as italic comes. The change is made
    // on a copy, and the text follows once setStyles() hands it over.
    changed.TextStyles[1].Style = rvfsItalicBit;
    changed.ParaStyles[1].Alignment = ParaAlignment::Center;
    doc.setStyles(changed);
    // The format is fetched again because the earlier one is a copy. The old position still holds,
    // since restyling changes no text.
    f = formatAt(doc, items[1].Position);
    EXPECT_TRUE(f.fontItalic());
    EXPECT_NE(f.fontWeight(), QFont::Bold);
    EXPECT_EQ(doc.textDocument().lastBlock().blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(doc.items()[1].StyleNo, 1);
    EXPECT_EQ(doc.items()[1].ParaNo, 1);
}

// The engine keeps an empty paragraph before and after a table; they are no items, and typing
// into one makes it a paragraph of its own.
TEST(RichDocumentTest, TheEnginesPlaceHoldersRoundTablesAreNoItems)
{
    RichDocument doc;
    ItemWriter w(doc, DocumentPart());
    QTextTable *first = w.addTable(1, 1, TableProperties(), 0);
    QTextTable *second = w.addTable(2, 1, TableProperties(), 0);
    // Two tables written one after the other give two items, although Qt has empty paragraphs
    // around them. Counting those would shift the number of each item behind a table.
    std::vector<RichItem> items = doc.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Table, first);
    EXPECT_EQ(items[1].Table, second);
    // A cell without items is an empty item list.
    EXPECT_TRUE(doc.items(DocumentPart{first, 0, 0}).empty());

    // Typed straight into Qt's document, past ItemWriter, as a user would. The end is the empty
    // paragraph after the second table, so the text there turns it into the third item.
    QTextCursor c(&doc.textDocument());
    c.movePosition(QTextCursor::End);
    c.insertText("getippt");
    items = doc.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].Text, "getippt");
    EXPECT_TRUE(items[2].BeginsParagraph);

    // An explicit empty paragraph is an item.
    ItemWriter more(doc, DocumentPart());
    // To Qt this paragraph is as empty as a place holder, yet it was asked for, so the count goes
    // from 3 to 4.
    more.addText("", 0, 0, true);
    EXPECT_EQ(doc.items().size(), 4u);
}

// One row of the painting suite. Width, height and spacing go into the document; painted and
// colour say what has to show up in the image.
struct PictureCase
{
    const char *name;
    QByteArray bytes;
    GraphicKind kind;
    int width;
    int height;
    int spacing;
    QSize painted; // the box of non-white pixels
    QRgb colour;   // a colour inside it
};

class PicturePaintTest : public testing::TestWithParam<PictureCase>
{
};

// Pictures are drawn at their display size (0: their own), inside their spacing; one that
// cannot be decoded shows the invalid-picture sign.
TEST_P(PicturePaintTest, PicturesArePaintedAtTheirDisplaySize)
{
    const PictureCase &c = GetParam();
    RichDocument doc;
    ItemWriter w(doc, DocumentPart());
    w.addPicture({GraphicRef{Graphic::fromBytes(c.kind, c.bytes)},
                  c.width,
                  c.height,
                  PictureVAlign::Baseline,
                  c.spacing},
                 0,
                 true);
    // Everything that is not white counts as picture below, so the ground must be pure white and
    // the document must hold nothing but the picture.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // the pixels are read.
        QPainter painter(&image);
        doc.textDocument().drawContents(&painter);
    }
    QRect box;
    bool found = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            // An empty QRect joined with another gives the other, so the first coloured pixel
            // starts the box and each later one widens it.
            if (px != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
            // The colour has to match exactly, which works because the test pictures have flat
            // colours that scaling leaves alone inside.
            found = found || px == c.colour;
        }
    EXPECT_EQ(box.size(), c.painted);
    // The picture's place depends on margins as well, so only its least distance from the left is
    // checked: 5 pixels for the row with spacing 5.
    EXPECT_GE(box.left(), c.spacing);
    EXPECT_TRUE(found);
}

// One flat colour keeps its exact value however far the picture is enlarged, which the colour
// check relies on.
QByteArray redPng()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The painted box leaves the spacing out: 40 by 30 with a spacing of 5 stays 40 by 30 and does not
// become 50 by 40. Bytes that are no picture give a sign of 20 by 20 pixels with red in it.
INSTANTIATE_TEST_SUITE_P(Cases,
                         PicturePaintTest,
                         testing::Values(PictureCase{"bitmap at its own size",
                                                     redPng(),
                                                     GraphicKind::Bitmap,
                                                     0,
                                                     0,
                                                     0,
                                                     {4, 3},
                                                     qRgb(255, 0, 0)},
                                         PictureCase{"bitmap at a display size with spacing",
                                                     redPng(),
                                                     GraphicKind::Bitmap,
                                                     40,
                                                     30,
                                                     5,
                                                     {40, 30},
                                                     qRgb(255, 0, 0)},
                                         PictureCase{"metafile at a display size",
                                                     richtest::smallPicture(),
                                                     GraphicKind::Metafile,
                                                     60,
                                                     40,
                                                     0,
                                                     {60, 40},
                                                     qRgb(0, 0, 255)},
                                         PictureCase{"bytes that are no picture",
                                                     QByteArray("kein Bild"),
                                                     GraphicKind::Bitmap,
                                                     0,
                                                     0,
                                                     0,
                                                     {20, 20},
                                                     qRgb(255, 0, 0)}),
                         testsupport::namedBy(&PictureCase::name));

TEST(RichDocumentTest, AHugePictureHeaderIsNotDecoded)
{
    // A PNG header that claims 100,000 x 100,000 pixels.
    QByteArray png = redPng();
    // In a PNG, bytes 16 to 19 hold the width and 20 to 23 the height, high byte first. 00 01 86
    // A0 is 65536 + 34304 + 160 = 100,000. At four bytes a pixel such an image would need 40 GB,
    // so it has to be turned down without being decoded.
    png[16] = 0;
    png[17] = 1;
    png[18] = char(0x86);
    png[19] = char(0xA0);
    png[20] = 0;
    png[21] = 1;
    png[22] = char(0x86);
    png[23] = char(0xA0);
    const auto g = Graphic::fromBytes(GraphicKind::Bitmap, png);
    // An object comes back even for a refused picture. It is marked invalid but still holds its
    // bytes.
    EXPECT_FALSE(g->isValid());
    EXPECT_EQ(g->bytes(), png); // kept to be written back as it came
}

} // namespace
