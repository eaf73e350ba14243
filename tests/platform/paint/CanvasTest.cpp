#include "platform/paint/Canvas.h"

#include "platform/text/Cp1252.h"
#include "support/RecordingCanvas.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using platform::Rect;

TEST(Canvas, WindowsFontsAreDrawnWithTheInstalledStandIns)
{
    // Tahoma and MS Sans Serif: the registered Tahoma of fonts-wine, else the wider DejaVu Sans.
    platform::installFontSubstitutions();
    const bool wine = QFileInfo::exists(QString::fromLatin1(platform::kWineFontFolder)
                                        + QStringLiteral("tahoma.ttf"));
    const QString tahoma = wine ? QStringLiteral("Tahoma") : QStringLiteral("DejaVu Sans");
    const std::pair<const char *, QString> cases[] = {
        {"Tahoma", tahoma},
        {"MS Sans Serif", tahoma},
        {"Verdana", QStringLiteral("DejaVu Sans")},
        {"Arial", QStringLiteral("Liberation Sans")},
    };
    platform::Font font;
    for (const auto &[name, family] : cases) {
        font.setName(name);
        EXPECT_EQ(QFontInfo(font.toQFont()).family(), family) << name;
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(name))).family(), family) << name;
    }
}

TEST(Canvas, BoldTahomaIsDrawnHeavierAndWiderThanRegular)
{
    // fonts-wine's bold file has regular-weight outlines: bold drawn with it looked regular.
    platform::installFontSubstitutions();
    struct Drawn
    {
        int ink = 0;
        int width = 0;
    };
    const auto draw = [](bool bold) {
        QImage image(240, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QString::fromLatin1(platform::DefaultFontName));
        font.setPixelSize(13);
        font.setBold(bold);
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString text = QStringLiteral("Rechnung_4711.pdf");
        painter.drawText(4, 28, text);
        painter.end();
        Drawn drawn;
        drawn.width = QFontMetrics(font).horizontalAdvance(text);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn.ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return drawn;
    };
    const Drawn regular = draw(false);
    const Drawn bold = draw(true);
    ASSERT_GT(regular.ink, 100);
    EXPECT_GT(bold.ink, regular.ink * 5 / 4);
    EXPECT_GT(bold.width, regular.width);
}

TEST(Canvas, TextInItsOwnRectangleIsNotCutByTheClip)
{
    // The line box of fonts-wine's Tahoma ends under the dots of its capital umlauts: a hint
    // drawn in the rectangle its text measured lost them ("Andern" for "Ändern").
    platform::installFontSubstitutions();
    const auto draw = [](int height, unsigned clip) {
        QImage image(200, 60, QImage::Format_RGB32);
        // The text starts at the left of its rectangle, 10, and its top at 20.
        image.fill(Qt::white);
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        canvas.font().setName(platform::DefaultFontName);
        canvas.font().setHeight(height);
        canvas.font().setColor(0);
        const std::string text = "\xC4ndern \xD6l \xDC";
        Rect rect(10, 20, 190, 20);
        canvas.DrawText(text, rect, platform::DT_CALCRECT | platform::DT_NOPREFIX);
        canvas.DrawText(text, rect, platform::DT_NOPREFIX | clip);
        painter.end();
        return image;
    };
    for (const int height : {-11, -13, -16}) {
        const QImage unclipped = draw(height, platform::DT_NOCLIP);
        int ink = 0;
        for (int y = 0; y < unclipped.height(); ++y)
            for (int x = 0; x < unclipped.width(); ++x)
                ink += qGray(unclipped.pixel(x, y)) < 160 ? 1 : 0;
        ASSERT_GT(ink, 20) << height;
        // A glyph's left bearing may reach a pixel to the left: clipped there as the system does.
        const QRect inRow(10, 0, 190, 60);
        EXPECT_EQ(draw(height, 0).copy(inRow), unclipped.copy(inRow)) << "font height " << height;
    }
}

TEST(Canvas, FontSizeAndHeightFollowThePixelsPerInch)
{
    platform::Font font;
    int changes = 0;
    font.OnChange = [&] { ++changes; };
    font.setSize(8);
    EXPECT_EQ(font.Height(), -11);
    font.setSize(9);
    EXPECT_EQ(font.Height(), -12);
    EXPECT_EQ(font.Size(), 9);
    font.setSize(13);
    EXPECT_EQ(font.Height(), -17);
    EXPECT_EQ(changes, 2); // size 8 was the default already
    font.setSize(13);
    EXPECT_EQ(changes, 2);

    platform::Font copy = font;
    EXPECT_FALSE(copy.OnChange);
    EXPECT_TRUE(copy.sameAs(font));
    copy.setStyle(platform::fsBold);
    EXPECT_FALSE(copy.sameAs(font));
}

TEST(Canvas, ColourNamesAndNumbers)
{
    EXPECT_EQ(platform::StringToColor("clRed"), platform::clRed);
    EXPECT_EQ(platform::StringToColor("CLBTNFACE"), platform::clBtnFace);
    EXPECT_EQ(platform::StringToColor("$CBA392"), 0xCBA392);
    EXPECT_EQ(platform::StringToColor("16744576"), 16744576);
    EXPECT_FALSE(platform::StringToColor("Rot").has_value());
    EXPECT_EQ(platform::ColorToString(platform::clWindow), "clWindow");
    EXPECT_EQ(platform::ColorToString(0xCBA392), "$00CBA392");
    // $BBGGRR: $CBA392 is red 0x92, green 0xA3, blue 0xCB.
    EXPECT_EQ(platform::toQColor(0xCBA392), QColor(0x92, 0xA3, 0xCB));
    EXPECT_EQ(platform::ColorToRGB(platform::clWindow), 0xFFFFFFu);
}

TEST(Canvas, DrawTextBreaksWordsAndMeasures)
{
    testsupport::RecordingCanvas canvas;
    const int line = canvas.TextHeight("Wg");
    const int width = canvas.TextWidth("Alpha Beta");
    Rect box(0, 0, width + 2, 0);
    const int height
        = canvas.DrawText("Alpha Beta Gamma", box, platform::DT_CALCRECT | platform::DT_WORDBREAK);
    EXPECT_EQ(height, 2 * line);
    EXPECT_EQ(box.Bottom, 2 * line);
    EXPECT_EQ(box.Right, width);

    Rect single(5, 5, 6, 6);
    canvas.DrawText("Alpha Beta Gamma", single, platform::DT_CALCRECT | platform::DT_SINGLELINE);
    EXPECT_EQ(single.Width(), canvas.TextWidth("Alpha Beta Gamma"));
    EXPECT_EQ(single.Height(), line);

    Rect lines(0, 0, 500, 0);
    EXPECT_EQ(canvas.DrawText("a\r\nb\nc", lines, platform::DT_CALCRECT), 3 * line);
    Rect prefixed(0, 0, 500, 0);
    canvas.DrawText("&Datei", prefixed, platform::DT_CALCRECT);
    EXPECT_EQ(prefixed.Width(), canvas.TextWidth("Datei"));
}

TEST(Canvas, EllipsisEndsTheLastVisibleLine)
{
    QImage image(200, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    testsupport::RecordingCanvas canvas(&painter);
    const int line = canvas.TextHeight("Wg");
    // One line of room: the rest of the text ends the line with three dots.
    Rect cell(0, 0, canvas.TextWidth("Musterstr"), line + 2);
    canvas.DrawText("Musterstrasse 12",
                    cell,
                    platform::DT_WORDBREAK | platform::DT_END_ELLIPSIS | platform::DT_EDITCONTROL
                        | platform::DT_NOPREFIX);
    ASSERT_EQ(canvas.painted.size(), 1u);
    EXPECT_EQ(canvas.painted[0].right(3), QStringLiteral("..."));
    EXPECT_LE(canvas.TextWidth(platform::Cp1252::fromQString(canvas.painted[0])), cell.Width());
    EXPECT_TRUE(canvas.painted[0].startsWith(QStringLiteral("Must")));

    canvas.painted.clear();
    Rect wide(0, 0, 500, 40);
    canvas.DrawText("kurz", wide, platform::DT_SINGLELINE | platform::DT_END_ELLIPSIS);
    ASSERT_EQ(canvas.painted.size(), 1u);
    EXPECT_EQ(canvas.painted[0], QStringLiteral("kurz"));

    // Centred and right-aligned lines end where the box says.
    canvas.painted.clear();
    canvas.paintedAt.clear();
    Rect right(0, 0, 100, 40);
    canvas.DrawText("ab", right, platform::DT_RIGHT | platform::DT_SINGLELINE);
    ASSERT_EQ(canvas.paintedAt.size(), 1u);
    EXPECT_EQ(canvas.paintedAt[0].x(), 100 - canvas.TextWidth("ab"));
    painter.end();
}

// Lines are measured from the widths of their words, each shaped once per font; a line must
// still be as wide as the font measures it whole, so that every word wraps where measuring
// each growing line would wrap it. Texts with umlauts, ligature pairs, the euro sign, double
// blanks, a no-break space and a soft hyphen, in each font the grids use, at every box width.
TEST(Canvas, WrappedLinesAreThoseThatMeasuringEachWholeLineGives)
{
    QImage image(400, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    testsupport::RecordingCanvas canvas(&painter);
    const std::vector<std::string> texts = {
        "Langtext der Position 17 mit einer zweiten Zeile",
        "M\xFCller & S\xF6hne \"Filiale 12\" Hauptstra\xDF"
        "e 7",
        "Pfiffige Waffeln, flache Schiffe: 1.234,56 \x80 und 99,5 %",
        "zwei  Leerzeichen   und\xA0gesch\xFCtztes Leerzeichen, Trenn\xADstrich",
        "WWWWW iiiii WiWiWi .,;:!? (\xC4\xD6\xDC\xE4\xF6\xFC)",
    };
    const struct
    {
        const char *name;
        unsigned style;
    } fonts[] = {
        {"Tahoma", 0},
        {"Tahoma", platform::fsBold},
        {"Arial", platform::fsItalic},
        {"Verdana", 0},
    };
    for (const auto &f : fonts) {
        canvas.font().setName(f.name);
        canvas.font().setStyle(f.style);
        const QFontMetrics &fm = canvas.metrics();
        for (const std::string &text : texts) {
            const QString whole = platform::Cp1252::toQString(text);
            Rect single(0, 0, 1, 1);
            canvas.DrawText(text,
                            single,
                            platform::DT_CALCRECT | platform::DT_SINGLELINE
                                | platform::DT_NOPREFIX);
            EXPECT_EQ(single.Width(), fm.horizontalAdvance(whole)) << f.name << ": " << text;
            for (int width = 10; width <= fm.horizontalAdvance(whole) + 1; width += 3) {
                // Greedy wrapping that measures every line it tries as a whole.
                std::vector<QString> expected;
                QString current;
                bool started = false;
                for (const QString &word : whole.split(QLatin1Char(' '))) {
                    const QString candidate = current + QLatin1Char(' ') + word;
                    if (!started) {
                        current = word;
                        started = true;
                    } else if (fm.horizontalAdvance(candidate) <= width) {
                        current = candidate;
                    } else {
                        expected.push_back(current);
                        current = word;
                    }
                }
                expected.push_back(current);
                canvas.painted.clear();
                Rect box(0, 0, width, 1000);
                canvas.DrawText(text, box, platform::DT_WORDBREAK | platform::DT_NOPREFIX);
                EXPECT_EQ(canvas.painted, expected) << f.name << ": " << text << " in " << width;
            }
        }
    }
    painter.end();
}

// A box of one or two lines, as a grid cell is, shows the first lines of the whole wrapped text
// and, with an ellipsis, the longest head of the rest (joined by blanks) that fits with the
// dots; without one, nothing of the rest. The wrapped lines come from a box tall enough for
// all of them, the head from measuring every head.
TEST(Canvas, AShortBoxShowsTheHeadOfTheWholeWrappedText)
{
    QImage image(300, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    testsupport::RecordingCanvas canvas(&painter);
    const int line = canvas.TextHeight("Wg");
    const unsigned wrap = platform::DT_WORDBREAK | platform::DT_EDITCONTROL | platform::DT_NOPREFIX;
    const struct
    {
        const char *text;
        const char *fits; // the box is as wide as this text
        int lines;        // the box shows this many lines
        bool ellipsis;
    } cases[] = {
        // The head reaches into the word that went to the next line.
        {"Firma 123456", "Firma 12...", 1, true},
        {"Musterstrasse 12 Hinterhaus links", "Musterstr", 1, true},
        {"Musterstrasse 12 Hinterhaus links", "Musterstr", 2, true},
        {"kunde12345@example.org", "kunde12", 1, true},
        {"Lager 5\r\nRampe Ost\r\nTor 3", "Lager 5", 2, true},
        {"Firma 123456", "Firma 12...", 1, false},
        {"Musterstrasse 12 Hinterhaus links", "Musterstr", 2, false},
        {"kurz", "kurz und gut", 1, true},
    };
    for (const auto &c : cases) {
        const int width = canvas.TextWidth(c.fits);
        const unsigned format = wrap | (c.ellipsis ? platform::DT_END_ELLIPSIS : 0u);
        canvas.painted.clear();
        Rect tall(0, 0, width, 40 * line);
        canvas.DrawText(c.text, tall, format);
        const std::vector<QString> all = canvas.painted;
        ASSERT_FALSE(all.empty()) << c.text;

        std::vector<QString> expected(all.begin(),
                                      all.begin() + std::min<std::size_t>(all.size(), c.lines));
        if (c.ellipsis && all.size() > static_cast<std::size_t>(c.lines)) {
            QString rest = all[static_cast<std::size_t>(c.lines) - 1];
            for (std::size_t i = static_cast<std::size_t>(c.lines); i < all.size(); ++i)
                rest += QLatin1Char(' ') + all[i];
            QString head;
            for (qsizetype n = 0; n <= rest.size(); ++n) {
                const QString candidate = rest.left(n) + QStringLiteral("...");
                if (canvas.TextWidth(platform::Cp1252::fromQString(candidate)) <= width)
                    head = candidate;
            }
            expected.back() = head;
        }

        canvas.painted.clear();
        Rect box(0, 0, width, c.lines * line);
        canvas.DrawText(c.text, box, format);
        const auto texts = [](const std::vector<QString> &lines) {
            std::vector<std::string> out;
            for (const QString &l : lines)
                out.push_back(platform::Cp1252::fromQString(l));
            return out;
        };
        EXPECT_EQ(texts(canvas.painted), texts(expected))
            << c.text << " in " << c.lines << " line(s)";
    }
    painter.end();
}

TEST(Canvas, DrawEdgePaintsTheSystemEdgeColours)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        Rect r(2, 2, 12, 12);
        canvas.DrawEdge(r, platform::EDGE_RAISED, platform::BF_RECT | platform::BF_ADJUST);
        EXPECT_EQ(r, Rect(4, 4, 10, 10));
    }
    EXPECT_EQ(image.pixelColor(2, 2), platform::toQColor(platform::cl3DLight));
    EXPECT_EQ(image.pixelColor(11, 11), platform::toQColor(platform::cl3DDkShadow));
    EXPECT_EQ(image.pixelColor(3, 3), platform::toQColor(platform::clBtnHighlight));
    EXPECT_EQ(image.pixelColor(10, 10), platform::toQColor(platform::clBtnShadow));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
}

TEST(Canvas, FillAndLinesLeaveTheEndPixelOut)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        canvas.brush().Color = platform::clRed;
        canvas.FillRect(Rect(0, 0, 3, 3));
        canvas.pen().Color = platform::clBlue;
        canvas.MoveTo(0, 5);
        canvas.LineTo(5, 5);
        canvas.brush().Style = platform::BrushStyle::Clear;
        canvas.FillRect(Rect(5, 0, 9, 3));
    }
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(4, 5), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(6, 1), QColor(Qt::white));
}
