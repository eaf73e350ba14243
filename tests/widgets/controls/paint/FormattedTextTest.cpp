/*
 * Runs marked-up strings through DrawFormattedText on a recording canvas and compares the recorded
 * pieces, lines and pictures with what the codes should give. A code starts with a slash and may
 * take an argument in braces; a change of style starts a new piece. The boolean argument chooses
 * between drawing and only measuring, and both return the same extent. That extent mixes two kinds
 * of value: x is the position where the text ends, left edge included, while y is a plain height.
 */
#include "controls/paint/FormattedText.h"
#include "controls/paint/GlyphResources.h"
#include "support/CaseNames.h"
#include "support/RecordingCanvas.h"

#include <QPainter>

#include <gtest/gtest.h>

using platform::Rect;
using testsupport::RecordingCanvas;

namespace {

// DT_NOPREFIX keeps ampersands as text. DT_SINGLELINE does not stop line breaks here, since
// DrawFormattedText splits the lines itself.
constexpr unsigned kFormat = platform::DT_NOPREFIX | platform::DT_SINGLELINE;

// Fixes the starting font, because the tests expect relative sizes and the restored font in terms
// of Tahoma 10.
RecordingCanvas &setUp(RecordingCanvas &canvas)
{
    canvas.font().setName("Tahoma");
    canvas.font().setSize(10);
    return canvas;
}

} // namespace

TEST(DrawFormattedText, BoldCodesSplitPiecesAndMeasuringEqualsDrawing)
{
    RecordingCanvas canvas;
    setUp(canvas);
    const std::string text = "Summe: /bBetrag/b0 netto";
    const QPoint drawn
        = widgets::DrawFormattedText(canvas, text, Rect(10, 5, 1000, 100), true, kFormat);
    ASSERT_EQ(canvas.texts.size(), 3u);
    EXPECT_EQ(canvas.texts[0].text, "Summe: ");
    EXPECT_FALSE(canvas.texts[0].bold());
    EXPECT_EQ(canvas.texts[1].text, "Betrag");
    EXPECT_TRUE(canvas.texts[1].bold());
    EXPECT_EQ(canvas.texts[2].text, " netto");
    EXPECT_FALSE(canvas.texts[2].bold());
    // Each piece starts where the previous one ended.
    EXPECT_EQ(canvas.texts[0].rect.Left, 10);
    EXPECT_GT(canvas.texts[1].rect.Left, canvas.texts[0].rect.Left);
    EXPECT_GT(canvas.texts[2].rect.Left, canvas.texts[1].rect.Left);

    // A second canvas with the same font, so that its empty list proves that measuring records no
    // text.
    RecordingCanvas measure;
    setUp(measure);
    const QPoint measured
        = widgets::DrawFormattedText(measure, text, Rect(10, 5, 1000, 100), false, kFormat);
    EXPECT_TRUE(measure.texts.empty());
    EXPECT_EQ(measured, drawn);
    // The bold word makes the text wider than the same text without codes.
    EXPECT_GT(measured.x() - 10, measure.TextWidth("Summe: Betrag netto"));
    // The rectangle's top of 5 is not in y, whereas its left of 10 had to be taken off x above.
    EXPECT_EQ(measured.y(), measure.TextHeight("Wg"));
    // The canvas font is as before.
    EXPECT_FALSE(canvas.font().hasStyle(platform::fsBold));
    EXPECT_EQ(canvas.font().Size(), 10);
}

struct LiteralCase
{
    const char *name;
    const char *text;
    // The recorded pieces joined together, so a case does not depend on how the text was split.
    const char *shown;
};

class FormattedLiterals : public ::testing::TestWithParam<LiteralCase>
{
};

TEST_P(FormattedLiterals, PrintsCodesThatAreNoCodes)
{
    RecordingCanvas canvas;
    setUp(canvas);
    widgets::DrawFormattedText(canvas, GetParam().text, Rect(0, 0, 2000, 50), true, kFormat);
    EXPECT_EQ(canvas.joinedText(), GetParam().shown);
    for (const auto &piece : canvas.texts)
        EXPECT_FALSE(piece.bold()) << piece.text;
}

// "/{" and "/}" enclose literal text, so "/b" between them is printed and turns nothing bold. In
// the last case the argument ends at the comma: "/c{clRed" is consumed and ",x}" is left over as
// text.
INSTANTIATE_TEST_SUITE_P(Codes,
                         FormattedLiterals,
                         ::testing::Values(LiteralCase{"BracedCode", "/{/b/}", "/b"},
                                           LiteralCase{"UnknownCode", "a/xb", "a/xb"},
                                           LiteralCase{"SlashAtEnd", "abc/", "abc/"},
                                           LiteralCase{"OffsetWithoutKind", "/oxy", "/oxy"},
                                           LiteralCase{
                                               "ArgumentEndsAtComma", "/c{clRed,x}", ",x}"}),
                         testsupport::namedBy(&LiteralCase::name));

TEST(DrawFormattedText, EmptyLinesAddNoHeightAndNullTextGivesZero)
{
    RecordingCanvas canvas;
    setUp(canvas);
    const int line = canvas.TextHeight("Wg");
    const QPoint extent = widgets::DrawFormattedText(
        canvas, "Eins\r\n\r\nZwei", Rect(3, 0, 500, 500), false, kFormat);
    // Three lines, of which the middle one is empty and adds nothing, hence two line heights.
    EXPECT_EQ(extent.y(), 2 * line);
    EXPECT_EQ(
        widgets::DrawFormattedText(canvas, "A/#B/#C", Rect(0, 0, 500, 500), false, kFormat).y(),
        3 * line);
    // Null text returns before the left edge counts and gives 0; empty text gives the left edge,
    // 3.
    EXPECT_EQ(widgets::DrawFormattedText(
                  canvas, static_cast<const char *>(nullptr), Rect(3, 0, 9, 9), true, kFormat),
              QPoint(0, 0));
    EXPECT_EQ(widgets::DrawFormattedText(canvas, "", Rect(3, 0, 9, 9), true, kFormat),
              QPoint(3, 0));
}

TEST(DrawFormattedText, OffsetsMoveByNumberOrByTextWidth)
{
    RecordingCanvas canvas;
    setUp(canvas);
    const QPoint plain
        = widgets::DrawFormattedText(canvas, "Text", Rect(0, 0, 1000, 50), true, kFormat);
    // The canvas keeps adding to its list, so it is emptied before the next call is checked.
    canvas.texts.clear();
    const QPoint moved
        = widgets::DrawFormattedText(canvas, "/ow{50}Text", Rect(0, 0, 1000, 50), true, kFormat);
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].rect.Left, 50);
    // The offset counts in the returned extent too, not only in where the text is placed.
    EXPECT_EQ(moved.x(), plain.x() + 50);

    canvas.texts.clear();
    widgets::DrawFormattedText(canvas, "/ow{ABC}x", Rect(0, 0, 1000, 50), true, kFormat);
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, "x");
    EXPECT_EQ(canvas.texts[0].rect.Left, canvas.TextWidth("ABC"));
}

// With braces "/s" sets the size, without them it switches strike-out. From 10, two {+2} give 12
// and then 14, {0} returns to the starting 10 and {7} is absolute. "/s0" then turns strike-out off
// for f and "/s" turns it on for g. The canvas ends at 10 although the last size was 7.
TEST(DrawFormattedText, SizeCodesAddAndRestore)
{
    RecordingCanvas canvas;
    setUp(canvas);
    widgets::DrawFormattedText(
        canvas, "a/s{+2}b/s{+2}c/s{0}d/s{7}e/s0f/sg", Rect(0, 0, 2000, 50), true, kFormat);
    ASSERT_EQ(canvas.texts.size(), 7u);
    EXPECT_EQ(canvas.texts[0].fontSize, 10);
    EXPECT_EQ(canvas.texts[1].fontSize, 12);
    EXPECT_EQ(canvas.texts[2].fontSize, 14);
    EXPECT_EQ(canvas.texts[3].fontSize, 10);
    EXPECT_EQ(canvas.texts[4].fontSize, 7);
    EXPECT_FALSE(canvas.texts[5].style & platform::fsStrikeOut);
    EXPECT_TRUE(canvas.texts[6].style & platform::fsStrikeOut);
    EXPECT_EQ(canvas.font().Size(), 10);
}

TEST(DrawFormattedText, ColourNameAndFontCodes)
{
    RecordingCanvas canvas;
    setUp(canvas);
    canvas.font().setColor(platform::clBlack);
    widgets::DrawFormattedText(canvas,
                               "/c{clRed}a/c{Unsinn}b/c{$FF6633}c/f{Arial}d/f0e/iF/i0/uG",
                               Rect(0, 0, 2000, 50),
                               true,
                               kFormat);
    ASSERT_EQ(canvas.texts.size(), 7u);
    EXPECT_EQ(canvas.texts[0].color, platform::clRed);
    // The unknown name "Unsinn" changes nothing, so b keeps the red of a.
    EXPECT_EQ(canvas.texts[1].color, platform::clRed);
    EXPECT_EQ(canvas.texts[2].color, 0xFF6633);
    EXPECT_EQ(canvas.texts[3].fontName, "Arial");
    // "/f0" goes back to the font the canvas had at the start, not to a default.
    EXPECT_EQ(canvas.texts[4].fontName, "Tahoma");
    EXPECT_TRUE(canvas.texts[5].style & platform::fsItalic);
    EXPECT_TRUE(canvas.texts[6].style & platform::fsUnderline);
    EXPECT_FALSE(canvas.texts[6].style & platform::fsItalic);
    EXPECT_EQ(canvas.font().Color(), platform::clBlack);
}

TEST(DrawFormattedText, PiecesPastTheRightEdgeAreNeitherDrawnNorCounted)
{
    RecordingCanvas canvas;
    setUp(canvas);
    // "Eins" fills the rectangle exactly, so the next piece would start on the right edge and is
    // dropped, with its width.
    const int right = canvas.TextWidth("Eins");
    const QPoint extent = widgets::DrawFormattedText(
        canvas, "Eins/bZwei/b0Drei", Rect(0, 0, right, 50), true, kFormat);
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, "Eins");
    EXPECT_EQ(extent.x(), right);
}

TEST(DrawFormattedText, PicturesAdvanceAndDimByLevel)
{
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    widgets::RegisterGlyphResource("TEST_PICTURE", picture);

    RecordingCanvas canvas;
    setUp(canvas);
    canvas.brush().Color = platform::clWhite;
    const QPoint extent = widgets::DrawFormattedText(
        canvas, "/im{TEST_PICTURE}x", Rect(0, 0, 500, 50), true, kFormat);
    ASSERT_EQ(canvas.pictures.size(), 1u);
    EXPECT_EQ(canvas.pictures[0].size, QSize(6, 4));
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].rect.Left, 6);
    EXPECT_EQ(extent.x(), 6 + canvas.TextWidth("x"));

    widgets::DrawFormattedText(canvas, "/id{TEST_PICTURE,30}", Rect(0, 0, 500, 50), false, kFormat);
    // Pixel (2, 2) was black, so its value comes from the dimming level alone: 255 * 30 / 100 =
    // 76, and 127 at the default level of 50. The picture is loaded into the shared GlyphBitmap()
    // even when only measuring.
    EXPECT_EQ(qRed(widgets::GlyphBitmap().pixel(2, 2)), 255 * 30 / 100);
    widgets::DrawFormattedText(canvas, "/id{TEST_PICTURE}", Rect(0, 0, 500, 50), false, kFormat);
    EXPECT_EQ(qRed(widgets::GlyphBitmap().pixel(2, 2)), 255 * 50 / 100);

    canvas.texts.clear();
    widgets::DrawFormattedText(canvas, "/id", Rect(0, 0, 500, 50), true, kFormat);
    ASSERT_EQ(canvas.texts.size(), 1u);
    // Without braces this is no picture code: "/i" turns italic on and d is text.
    EXPECT_EQ(canvas.texts[0].text, "d");
    EXPECT_TRUE(canvas.texts[0].style & platform::fsItalic);

    // A picture that cannot be loaded keeps the last size as a block of the brush colour.
    const QPoint missing = widgets::DrawFormattedText(
        canvas, "/im{NO_SUCH_PICTURE}", Rect(0, 0, 500, 50), false, kFormat);
    // The 6 is the width of TEST_PICTURE, left from the calls above; this check depends on their
    // order.
    EXPECT_EQ(missing.x(), 6);
}

// The line runs from the top left corner to the right edge at the same height. The pen keeps the
// new colour afterwards, unlike the font, which is restored.
TEST(DrawFormattedText, LineCodeDrawsInPenColourEvenWhenMeasuring)
{
    RecordingCanvas canvas;
    setUp(canvas);
    widgets::DrawFormattedText(canvas, "/l{clBlue}", Rect(4, 7, 90, 50), false, kFormat);
    ASSERT_EQ(canvas.lines.size(), 1u);
    EXPECT_EQ(canvas.lines[0].from, QPoint(4, 7));
    EXPECT_EQ(canvas.lines[0].to, QPoint(90, 7));
    EXPECT_EQ(canvas.pen().Color, platform::clBlue);
    widgets::DrawFormattedText(canvas, "/l{kein}", Rect(4, 7, 90, 50), false, kFormat);
    // An unknown colour name draws no line, so the count stays at 1.
    EXPECT_EQ(canvas.lines.size(), 1u);
}

TEST(DrawFormattedText, RendersBoldTextIntoAnImage)
{
    QImage image(200, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels of the image are read.
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        canvas.font().setName("Tahoma");
        canvas.font().setSize(10);
        canvas.font().setColor(platform::clBlack);
        widgets::DrawFormattedText(canvas, "/c{clRed}/bRot", Rect(0, 0, 200, 30), true, kFormat);
    }
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts only clearly red pixels; the pale ones that smoothing leaves at the edges of
            // a letter fail the green and blue limits.
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                ++red;
        }
    EXPECT_GT(red, 20);
}
