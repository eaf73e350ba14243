/*
 * Paints the 16 by 16 pixel pictures of the editor commands in code and derives their disabled and
 * hovered variants from a finished picture. RVActionImage lets draw paint one glyph on a
 * transparent image, then lays a translucent white rim around it. draw picks the strokes by enum
 * value and builds them from small helpers for letters, lines, tables and pages, in coordinates of
 * the 16-pixel grid. The helpers share one painter and leave their pen, brush and antialiasing set
 * on it, so later strokes of the same picture must set what they need, and they cover earlier
 * ones.
 */
#include "editor/commands/RVActionImages.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace office {

namespace {

// Ink is the default colour of letter, hline and vline. Paper is opaque, so pages and tables hide
// what was painted beneath them and count as painted when the rim is worked out.
const QColor Ink(28, 28, 28);
const QColor Blue(0, 84, 190);
const QColor Red(205, 30, 30);
const QColor Green(20, 135, 40);
const QColor Yellow(250, 205, 0);
const QColor Paper(250, 250, 250);

// The size is in pixels, not points, so a letter fits the 16-pixel grid whatever the screen
// resolution. Antialiasing is off to keep the edges on whole pixels. Where this font is not
// installed, Qt substitutes another and the letter shapes change.
QFont glyphFont(int pixels, bool bold, bool italic)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The text is centred in the box, so callers place a letter by shifting the box, even above the
// picture: a top of -2 lifts the "A" of FontColor clear of the bar below it.
void letter(QPainter &p,
            const QString &text,
            QRect box,
            int pixels,
            bool bold,
            bool italic,
            QColor color = Ink)
{
    p.setFont(glyphFont(pixels, bold, italic));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

// Both ends are included, hence the + 1: from 3 to 12 paints ten pixels. Filling a rectangle
// leaves the painter's pen and brush as they were.
void hline(QPainter &p, int x1, int x2, int y, QColor color = Ink)
{
    p.fillRect(x1, y, x2 - x1 + 1, 1, color);
}

void vline(QPainter &p, int x, int y1, int y2, QColor color = Ink)
{
    p.fillRect(x, y1, 1, y2 - y1 + 1, color);
}

// Covers rows 13 to 15, so the letter or swatch above has to stay within rows 0 to 12.
void bar(QPainter &p, QColor color)
{
    p.fillRect(1, 13, 14, 3, color);
}

// Four text lines aligned like the paragraph command: 0 left, 1 centre, 2 right, 3 justify.
void textLines(QPainter &p, int alignment)
{
    const int widths[] = {14, 9, 12, 8};
    for (int i = 0; i < 4; ++i) {
        const int w = alignment == 3 ? 14 : widths[i];
        // Left and justified lines start at column 1; right-aligned ones end at column 14. For the
        // second line, 9 wide, x is 1, 3 or 6 for left, centre and right.
        const int x = alignment == 0 || alignment == 3 ? 1 : alignment == 1 ? (16 - w) / 2 : 15 - w;
        // The extra pixel from the third line on spreads the lines over the height: they start at
        // rows 2, 5, 9 and 12, each two rows high.
        p.fillRect(x, 2 + i * 3 + (i > 1 ? 1 : 0), w, 2, Ink);
    }
}

// A 3 by 3 table in the box; the highlighted row or column (-1: none) is blue.
void table(QPainter &p, QRect box, int row = -1, int col = -1)
{
    // Integer division sets the grid, so it need not match the box. A width of 14 gives 4-pixel
    // columns with lines at offsets 0, 4, 8 and 12; a width of 12 gives the same lines, the last
    // one pixel beyond the box.
    const int cw = box.width() / 3;
    const int rh = box.height() / 3;
    p.fillRect(box, Paper);
    // The highlight goes on before the grid lines, so they stay visible over it; the + 1 carries
    // it as far as the line that closes the row.
    if (row >= 0)
        p.fillRect(box.left(), box.top() + row * rh, box.width(), rh + 1, QColor(150, 195, 245));
    if (col >= 0)
        p.fillRect(box.left() + col * cw, box.top(), cw + 1, box.height(), QColor(150, 195, 245));
    for (int i = 0; i <= 3; ++i) {
        hline(p, box.left(), box.left() + 3 * cw, box.top() + i * rh, Blue);
        vline(p, box.left() + i * cw, box.top(), box.top() + 3 * rh, Blue);
    }
}

// Both arms are two pixels thick, growing right and down from x and y, and the whole sign fills
// columns x - 2 to x + 2 and rows y - 2 to y + 2. At (13, 3) it reaches column 15, the last one.
void plus(QPainter &p, int x, int y, QColor color = Green)
{
    p.fillRect(x - 2, y, 5, 1, color);
    p.fillRect(x, y - 2, 1, 5, color);
    p.fillRect(x - 2, y + 1, 5, 1, color);
    p.fillRect(x + 1, y - 2, 1, 5, color);
}

void cross(QPainter &p, int x, int y)
{
    QPen pen(Red, 2);
    p.setPen(pen);
    p.drawLine(x - 2, y - 2, x + 2, y + 2);
    p.drawLine(x - 2, y + 2, x + 2, y - 2);
}

// The undo arrow is the redo arrow mirrored by x to 16 - x: the curve starts at 3 or 13 and ends
// at 12 or 4. A change to one side needs the mirrored change on the other.
void arrow(QPainter &p, bool right)
{
    QPainterPath path;
    if (right) {
        path.moveTo(3, 11);
        path.cubicTo(3, 4, 9, 3, 12, 6);
    } else {
        path.moveTo(13, 11);
        path.cubicTo(13, 4, 7, 3, 4, 6);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Blue, 2));
    p.drawPath(path);
    // The arrowhead is filled without an outline, as the two-pixel pen of the curve would make it
    // bulge.
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    if (right)
        p.drawPolygon(QPolygon({{14, 2}, {14, 9}, {8, 8}}));
    else
        p.drawPolygon(QPolygon({{2, 2}, {2, 9}, {8, 8}}));
}

// With a one-pixel pen, drawRect covers one column and one row more than the box says: {1, 1, 8,
// 10} paints columns 1 to 9 and rows 1 to 11. The pen and the Paper brush stay set afterwards.
void page(QPainter &p, QRect box)
{
    p.setPen(Ink);
    p.setBrush(Paper);
    p.drawRect(box);
}

void indent(QPainter &p, bool increase)
{
    // Lines lie at rows 2, 5, 8, 11 and 14. The middle three start at column 7, which leaves
    // columns 1 to 6 free for the triangle.
    for (int i = 0; i < 5; ++i)
        hline(p, i == 0 || i == 4 ? 1 : 7, 14, 2 + i * 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    if (increase)
        p.drawPolygon(QPolygon({{1, 5}, {5, 8}, {1, 11}}));
    else
        p.drawPolygon(QPolygon({{5, 5}, {1, 8}, {5, 11}}));
}

// A side outside 0 to 4 leaves just the dotted lines, which is how BorderNone is drawn with -1.
void border(QPainter &p, int side)
{
    // Dotted cell lines, the chosen side (0 left, 1 right, 2 top, 3 bottom, 4 all) solid.
    for (int i = 1; i <= 14; i += 2) {
        p.fillRect(i, 1, 1, 1, Ink);
        p.fillRect(i, 14, 1, 1, Ink);
        p.fillRect(1, i, 1, 1, Ink);
        p.fillRect(14, i, 1, 1, Ink);
        p.fillRect(i, 7, 1, 1, Ink);
        p.fillRect(7, i, 1, 1, Ink);
    }
    if (side == 0 || side == 4)
        p.fillRect(1, 1, 2, 14, Blue);
    if (side == 1 || side == 4)
        p.fillRect(13, 1, 2, 14, Blue);
    if (side == 2 || side == 4)
        p.fillRect(1, 1, 14, 2, Blue);
    if (side == 3 || side == 4)
        p.fillRect(1, 13, 14, 2, Blue);
    // The inner lines turn solid only for "all", one pixel wide against two for the outer sides.
    if (side == 4) {
        p.fillRect(7, 1, 1, 14, Blue);
        p.fillRect(1, 7, 14, 1, Blue);
    }
}

// None, Count and a value without a case leave the image fully transparent. Calls returned from a
// case are void and simply end it.
void draw(QPainter &p, RVImage image)
{
    switch (image) {
    case RVImage::None:
    case RVImage::Count:
        return;
    case RVImage::Bold:
        return letter(p, "B", {0, 0, 16, 16}, 14, true, false);
    case RVImage::Italic:
        return letter(p, "I", {0, 0, 16, 16}, 14, true, true);
    case RVImage::Underline:
        letter(p, "U", {0, -1, 16, 15}, 13, true, false);
        return hline(p, 3, 12, 14);
    case RVImage::StrikeOut:
        letter(p, "S", {0, 0, 16, 16}, 14, true, false);
        return hline(p, 1, 14, 8, Red);
    case RVImage::FontShrinkOnePoint:
        letter(p, "A", {0, 3, 11, 13}, 10, true, false);
        hline(p, 10, 15, 3, Red);
        return hline(p, 10, 15, 4, Red);
    case RVImage::FontGrowOnePoint:
        letter(p, "A", {0, 1, 11, 15}, 14, true, false);
        return plus(p, 13, 3);
    case RVImage::FontColor:
        letter(p, "A", {0, -2, 16, 15}, 12, true, false);
        return bar(p, Red);
    case RVImage::FontBackColor:
        p.fillRect(1, 1, 14, 11, Yellow);
        letter(p, "ab", {0, -1, 16, 13}, 10, true, false);
        return bar(p, Yellow.darker(130));
    case RVImage::Font:
        letter(p, "F", {0, 0, 9, 16}, 14, true, false, Blue);
        return letter(p, "a", {7, 3, 9, 13}, 10, false, false);
    case RVImage::AlignLeft:
        return textLines(p, 0);
    case RVImage::AlignCenter:
        return textLines(p, 1);
    case RVImage::AlignRight:
        return textLines(p, 2);
    case RVImage::AlignJustify:
        return textLines(p, 3);
    case RVImage::Bullets:
        for (int i = 0; i < 3; ++i) {
            p.fillRect(1, 2 + i * 5, 3, 3, Blue);
            hline(p, 6, 14, 3 + i * 5);
        }
        return;
    case RVImage::Numbering:
        for (int i = 0; i < 3; ++i) {
            // The digit boxes start at rows 0, 5 and 10 and are six rows high, so each digit is
            // centred near its line at row 3, 8 or 13.
            letter(p, QString::number(i + 1), {0, i * 5, 5, 6}, 7, true, false, Blue);
            hline(p, 6, 14, 3 + i * 5);
        }
        return;
    case RVImage::IndentDec:
        return indent(p, false);
    case RVImage::IndentInc:
        return indent(p, true);
    case RVImage::ParaColor:
        p.fillRect(1, 1, 14, 11, QColor(150, 220, 150));
        letter(p, QStringLiteral("\u00B6"), {0, -1, 16, 14}, 11, true, false);
        return bar(p, Green);
    case RVImage::Paragraph:
        return letter(p, QStringLiteral("\u00B6"), {0, 0, 16, 16}, 14, true, false, Blue);
    case RVImage::Spell:
        letter(p, "abc", {0, -3, 16, 13}, 8, true, false);
        // Antialiasing is switched on after the letters, for the sloping strokes of the tick.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Green, 2));
        p.drawPolyline(QPolygon({{4, 11}, {7, 14}, {14, 7}}));
        return;
    case RVImage::Undo:
        return arrow(p, false);
    case RVImage::Redo:
        return arrow(p, true);
    case RVImage::Cut:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Ink, 1));
        p.drawLine(5, 1, 10, 10);
        p.drawLine(11, 1, 6, 10);
        p.setPen(QPen(Red, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(2, 10, 4, 4);
        p.drawEllipse(10, 10, 4, 4);
        return;
    case RVImage::Copy:
        page(p, {1, 1, 8, 10});
        // The second page comes last, so its opaque fill hides the corner of the first and it
        // looks laid on top.
        return page(p, {6, 4, 8, 10});
    case RVImage::Paste:
        p.setPen(Ink);
        p.setBrush(QColor(190, 140, 70));
        p.drawRect(1, 2, 10, 12);
        p.fillRect(4, 1, 4, 3, Ink);
        return page(p, {7, 6, 7, 9});
    case RVImage::Hyperlink:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Blue, 2));
        p.setBrush(Qt::NoBrush);
        // The two rings share columns 6.5 to 9.5, which makes them look like joined chain links.
        p.drawRoundedRect(QRectF(1.5, 5.5, 8, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(6.5, 5.5, 8, 5), 2.5, 2.5);
        return;
    case RVImage::Picture:
        page(p, {1, 2, 13, 11});
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawPolygon(QPolygon({{2, 13}, {6, 7}, {9, 11}, {11, 9}, {14, 13}}));
        p.setBrush(Yellow);
        p.drawEllipse(10, 4, 3, 3);
        return;
    case RVImage::Line:
        return p.fillRect(1, 7, 14, 2, Ink);
    case RVImage::Symbol:
        return letter(p, QStringLiteral("\u03A9"), {0, 0, 16, 16}, 14, true, false, Blue);
    case RVImage::QuickTable:
        table(p, {1, 3, 12, 12});
        p.setPen(Qt::NoPen);
        p.setBrush(Yellow);
        return p.drawPolygon(QPolygon({{11, 0}, {15, 0}, {13, 3}, {15, 3}, {10, 8}, {12, 4}}));
    case RVImage::InsertTable:
        return table(p, {1, 1, 14, 14}, 0);
    case RVImage::RowAbove:
        // The box starts at row 5 because the plus at (7, 2) fills rows 0 to 4. The other three
        // insert pictures make room for the sign on their own side in the same way.
        table(p, {1, 5, 14, 9}, 0);
        return plus(p, 7, 2);
    case RVImage::RowBelow:
        table(p, {1, 1, 14, 9}, 2);
        return plus(p, 7, 13);
    case RVImage::ColLeft:
        table(p, {5, 1, 9, 14}, -1, 0);
        return plus(p, 2, 7);
    case RVImage::ColRight:
        table(p, {1, 1, 9, 14}, -1, 2);
        return plus(p, 13, 7);
    case RVImage::DeleteRows:
        table(p, {1, 1, 12, 12}, 1);
        return cross(p, 12, 12);
    case RVImage::DeleteCols:
        table(p, {1, 1, 12, 12}, -1, 1);
        return cross(p, 12, 12);
    case RVImage::MergeCells:
        table(p, {1, 1, 14, 14});
        // The fill covers the vertical grid lines at columns 5 and 9 within the middle row, so its
        // three cells look like one.
        p.fillRect(2, 6, 12, 4, QColor(150, 195, 245));
        return hline(p, 4, 11, 8, Ink);
    case RVImage::SplitCells:
        table(p, {1, 1, 14, 14});
        p.fillRect(2, 6, 12, 4, QColor(150, 195, 245));
        return vline(p, 8, 5, 10, Red);
    case RVImage::BorderLeft:
        return border(p, 0);
    case RVImage::BorderRight:
        return border(p, 1);
    case RVImage::BorderTop:
        return border(p, 2);
    case RVImage::BorderBottom:
        return border(p, 3);
    case RVImage::BorderAll:
        return border(p, 4);
    case RVImage::BorderNone:
        return border(p, -1);
    case RVImage::DeleteTable:
        table(p, {1, 1, 12, 12});
        return cross(p, 12, 12);
    case RVImage::TableProperties:
        table(p, {1, 1, 12, 12});
        p.fillRect(9, 9, 6, 6, Ink);
        return p.fillRect(11, 10, 2, 4, Yellow);
    case RVImage::FillColor:
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawPolygon(QPolygon({{3, 6}, {8, 1}, {13, 6}, {8, 11}}));
        return bar(p, Blue);
    case RVImage::DocColor:
        page(p, {2, 1, 11, 11});
        // The page outline takes columns 2 to 13 and rows 1 to 12, so this fill colours exactly
        // its inside and leaves the frame.
        p.fillRect(3, 2, 10, 10, QColor(150, 195, 245));
        return bar(p, Blue);
    case RVImage::Print:
        page(p, {4, 1, 7, 5});
        p.setPen(Ink);
        p.setBrush(QColor(160, 160, 160));
        // The printer body covers the foot of the upper sheet, and the lower sheet is then drawn
        // over the body, as if coming out of it.
        p.drawRect(1, 6, 13, 6);
        return page(p, {4, 10, 7, 4});
    case RVImage::PrintPreview:
        page(p, {1, 1, 10, 13});
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Blue, 2));
        // page left the Paper brush set; without this the lens would be filled and hide the page
        // outline behind it.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(6, 6, 5, 5);
        return p.drawLine(11, 11, 14, 14);
    case RVImage::PageSetup:
        page(p, {2, 1, 11, 13});
        p.setPen(QPen(Blue, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        return p.drawRect(4, 3, 7, 9);
    case RVImage::New:
        return page(p, {3, 1, 10, 13});
    case RVImage::Open:
        p.setPen(Ink);
        p.setBrush(Yellow);
        return p.drawPolygon(QPolygon({{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}}));
    case RVImage::Save:
        p.setPen(Ink);
        p.setBrush(Blue);
        p.drawRect(1, 1, 13, 13);
        page(p, {4, 2, 7, 5});
        return p.fillRect(4, 10, 7, 4, Paper);
    case RVImage::Find:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Ink, 2));
        p.setBrush(Paper);
        p.drawEllipse(2, 2, 8, 8);
        return p.drawLine(9, 9, 14, 14);
    case RVImage::PageBreak:
        page(p, {2, 1, 11, 5});
        page(p, {2, 10, 11, 5});
        // Dashes of two pixels with a gap of one, starting at columns 1, 4, 7, 10 and 13, in the
        // space between the two pages.
        for (int x = 1; x < 15; x += 3)
            hline(p, x, x + 1, 8, Blue);
        return;
    }
}

} // namespace

// Works on two images: the glyph alone, which is tested for painted pixels, and the result, which
// gets the rim first and the glyph over it. Writing the rim into the glyph itself would make rim
// pixels count as strokes and let it spread.
QImage RVActionImage(RVImage image)
{
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixels are read below.
        QPainter p(&glyph);
        draw(p, image);
    }
    // A light rim round the strokes keeps them readable on a dark button face.
    QImage out(16, 16, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Pixels the glyph touches get no rim, even faint antialiased ones, so those keep
            // their own transparency in the result.
            if (qAlpha(glyph.pixel(x, y)) != 0)
                continue;
            bool rim = false;
            for (int dy = -1; dy <= 1 && !rim; ++dy)
                for (int dx = -1; dx <= 1 && !rim; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // One of the eight neighbours being painted is enough. Positions outside the
                    // picture are skipped, so a stroke at column 0 has no rim on its left.
                    rim = nx >= 0 && ny >= 0 && nx < 16 && ny < 16
                          && qAlpha(glyph.pixel(nx, ny)) > 0;
                }
            if (rim)
                out.setPixel(x, y, qRgba(255, 255, 255, 150));
        }
    QPainter p(&out);
    p.drawImage(0, 0, glyph);
    return out;
}

// Works on a converted copy, so the normal picture is unchanged. In ARGB32 the colour is not
// multiplied by alpha, which lets the two be changed separately.
QImage DisabledImage(const QImage &normal)
{
    QImage out = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            // Squeezes brightness into 128 to 213: ink at 28 becomes 137 and white 213. The halved
            // alpha fades the picture further, and clear pixels stay clear.
            const int grey = 128 + qGray(c) / 3;
            out.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(c) / 2));
        }
    return out;
}

QImage HotImage(const QImage &normal)
{
    QImage out = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QColor c = QColor::fromRgba(out.pixel(x, y));
            // A factor of 125 raises the brightness by a quarter, so ink goes from 28 to 35, while
            // white cannot get lighter. The old alpha is then set again to keep rim and soft edges
            // as they were.
            QColor lighter = c.lighter(125);
            lighter.setAlpha(c.alpha());
            out.setPixel(x, y, lighter.rgba());
        }
    return out;
}

} // namespace office
