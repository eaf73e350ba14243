/*
 * Supplies what painting a menu needs: the menu font, tick and bullet pictures, German shortcut
 * texts, and helpers that draw frames, text, backgrounds and glyphs on a canvas. The pictures live
 * in one static store and are made at first use; a rebuild replaces tick and bullet together. The
 * glyph helpers share a reduction to pure black and white: DrawDisabledGlyph composes edge
 * pictures from it and has PaintDarkPixels colour them. Helpers that change the canvas's pen,
 * brush or font colour put it back before they return.
 */
#include "ui/menus/MenuPaint.h"

#include "controls/paint/GlyphEffects.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeySequence>
#include <QPainter>

#include <cmath>

namespace widgets {

using platform::Rect;
using platform::TColor;

namespace {

// The check-mark pictures, made for the current menu font.
struct CheckBitmaps
{
    QImage checkMark;
    QImage radioBullet;
    QImage checkedPattern;
};

CheckBitmaps &bitmaps()
{
    static CheckBitmaps b;
    return b;
}

// The result holds nothing but pure black and pure white, which is why callers can recognise a
// dark pixel by its red part being 0. A pixel counts as dark when its alpha is at least 128 and
// its grey value below 128.
QImage monochrome(const QImage &source)
{
    // Dark pixels (and only those) become black; transparent ones stay white.
    QImage in = source.convertToFormat(QImage::Format_ARGB32);
    QImage out(in.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int y = 0; y < in.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < in.width(); ++x)
            if (qAlpha(line[x]) >= 128 && qGray(line[x]) < 128)
                o[x] = qRgb(0, 0, 0);
    }
    return out;
}

QImage buildCheckMark(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A tick of three-pixel strokes in the middle of the box, as the system bitmap has it.
    const int cx = w / 2;
    const int cy = h / 2;
    for (int i = 0; i < 7; ++i) {
        const int x = cx - 3 + i;
        // Three columns go down and four go up. In a 13 by 13 box the strokes start at rows 5, 6,
        // 7, 6, 5, 4 and 3 in columns 3 to 9, each three pixels tall. The bounds test below keeps
        // setPixel inside a smaller box.
        const int y = i < 3 ? cy - 1 + i : cy + 1 - (i - 2);
        for (int d = 0; d < 3; ++d)
            if (x >= 0 && x < w && y + d >= 0 && y + d < h)
                image.setPixel(x, y + d, qRgb(0, 0, 0));
    }
    return image;
}

QImage buildRadioBullet(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The centre is that of the pixel grid, so the bullet is symmetrical at odd and even sizes: 13
    // gives 6.0 and a bullet 7 pixels across, 14 gives 6.5 and one 6 across.
    const double cx = (w - 1) / 2.0;
    const double cy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 3.0 * 3.0)
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

} // namespace

platform::Font SystemMenuFont()
{
    const QFont qfont = QApplication::font("QMenu");
    platform::Font font;
    font.setName(platform::Cp1252::fromQString(qfont.family()));
    const QFontInfo info(qfont);
    // pixelSize() is -1 for a font set in points; the size QFontInfo resolves then takes its
    // place. A 12-pixel font gives a height of -12, and the lower limit of 1 keeps the height from
    // becoming 0.
    font.setHeight(-std::max(1, qfont.pixelSize() > 0 ? qfont.pixelSize() : info.pixelSize()));
    unsigned style = 0;
    // The style has a single bit for weight, so every weight from Bold upwards ends up as bold.
    if (qfont.weight() >= QFont::Bold)
        style |= platform::fsBold;
    if (qfont.italic())
        style |= platform::fsItalic;
    if (qfont.underline())
        style |= platform::fsUnderline;
    if (qfont.strikeOut())
        style |= platform::fsStrikeOut;
    font.setStyle(style);
    font.setColor(platform::clMenuText);
    return font;
}

void RebuildCheckMarkBitmaps()
{
    CheckBitmaps &s = bitmaps();
    const QFontMetrics fm(QApplication::font("QMenu"));
    // Two pixels less than the font's line height, but at least 13: a height of 20 gives 18, one
    // of 12 gives 13.
    const int size = std::max(13, fm.height() - 2);
    // The pictures are replaced in place, so references handed out by the two getters show the new
    // ones. The getters build only when a picture is null, so a changed menu font needs an
    // explicit call of this function.
    s.checkMark = buildCheckMark(size, size);
    s.radioBullet = buildRadioBullet(size, size);
}

const QImage &CheckMarkBitmap()
{
    if (bitmaps().checkMark.isNull())
        RebuildCheckMarkBitmaps();
    return bitmaps().checkMark;
}

const QImage &RadioBulletBitmap()
{
    if (bitmaps().radioBullet.isNull())
        RebuildCheckMarkBitmaps();
    return bitmaps().radioBullet;
}

int CheckMarkWidth()
{
    return CheckMarkBitmap().width();
}

int CheckMarkHeight()
{
    return CheckMarkBitmap().height();
}

std::string ShortCutText(const QKeySequence &shortcut)
{
    if (shortcut.isEmpty())
        return {};
    // Only the first key combination of a sequence is shown. The modifiers come in a fixed order,
    // so Ctrl+Shift+Del reads "Umsch+Strg+Entf".
    const QKeyCombination combination = shortcut[0];
    std::string text;
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    if (mods & Qt::ShiftModifier)
        text += "Umsch+";
    if (mods & Qt::ControlModifier)
        text += "Strg+";
    if (mods & Qt::AltModifier)
        text += "Alt+";
    switch (combination.key()) {
    case Qt::Key_Delete:
        return text + "Entf";
    case Qt::Key_Insert:
        return text + "Einfg";
    case Qt::Key_Backspace:
        // The c is written as \x63 because a hex escape takes in every hex digit that follows, and
        // a plain c would be read as part of \xFC.
        return text + "R\xFC\x63k"; // Windows-1252, as every program text
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return text + "Eingabe";
    case Qt::Key_Escape:
        return text + "Esc";
    default:
        break;
    }
    // Only the bare key goes to QKeySequence, since the modifiers are already in the text: Ctrl+S
    // becomes "Strg+" and "S".
    return text
           + platform::Cp1252::fromQString(
               QKeySequence(combination.key()).toString(QKeySequence::PortableText));
}

// ---- painting helpers ----------------------------------------------------------------

void DrawFrame3D(
    platform::Canvas &canvas, Rect &rect, TColor topColor, TColor bottomColor, int width)
{
    const Rect before = rect;
    const platform::Pen saved = canvas.pen();
    canvas.pen().Width = 1;
    canvas.pen().Style = platform::PenStyle::Solid;
    canvas.pen().Mode = platform::PenMode::Copy;
    // The corners are inclusive here, hence the -1, which the last line takes back. A rect of 0,
    // 0, 10, 10 with width 2 comes back as 2, 2, 8, 8.
    Rect r(rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1);
    for (int n = std::abs(width); n > 0; --n) {
        if (topColor != platform::clNone) {
            canvas.pen().Color = topColor;
            canvas.Polyline({{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right + 1, r.Top}});
        }
        // Drawn second, so the bottom colour wins the two corner pixels that both lines touch.
        // clNone leaves a side undrawn, but the rect still shrinks.
        if (bottomColor != platform::clNone) {
            canvas.pen().Color = bottomColor;
            canvas.Polyline({{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left - 1, r.Bottom}});
        }
        r = r.Inflated(-1, -1);
    }
    canvas.pen() = saved;
    // A negative width draws the same frame as its positive value but hands the rect back
    // unchanged.
    rect = width < 0 ? before : Rect(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
}

void DrawText3D(platform::Canvas &canvas,
                const Rect &rect,
                std::string text,
                T3DEffect effect,
                unsigned format,
                int maxWidth)
{
    // A limit of 0 or less means none. The text loses one byte at a time, which is one whole
    // character in Windows-1252.
    if (maxWidth > 0 && canvas.TextWidth(text) > maxWidth) {
        // Ends at the empty text: even "..." alone may be too wide.
        while (!text.empty() && canvas.TextWidth(text + "...") > maxWidth)
            text.pop_back();
        text += "...";
    }
    const TColor c = canvas.font().Color();
    // Draws one copy of the text, moved by d pixels both right and down. Later copies cover
    // earlier ones, so the text's own colour comes last where an effect uses it.
    const auto pass = [&](TColor colour, int d) {
        canvas.font().setColor(colour);
        Rect moved = rect.Offset(d, d);
        canvas.DrawText(text, moved, format);
    };
    const TColor hi = platform::clBtnHighlight;
    const TColor sh = platform::clBtnShadow;
    switch (effect) {
    case ox3Normal:
        pass(c, 0);
        break;
    case ox3Flat:
        pass(sh, 0);
        break;
    case ox3Raised:
        // On text in the highlight colour a highlight edge would not show, so the shadow colour is
        // drawn on the opposite side instead.
        if (c == hi)
            pass(sh, 1);
        else
            pass(hi, -1);
        pass(c, 0);
        break;
    case ox3Inset:
        if (c == hi)
            pass(sh, -1);
        else
            pass(hi, 1);
        pass(c, 0);
        break;
    case ox3Ridged:
        pass(sh, 1);
        pass(hi, -1);
        pass(c, 0);
        break;
    case ox3Grooved:
        pass(hi, 1);
        pass(sh, -1);
        pass(c, 0);
        break;
    case ox3Shadow:
        pass(sh, 2);
        pass(c, 0);
        break;
    case ox3None:
        break;
    case ox3Disabled:
        pass(hi, 1);
        pass(sh, 0);
        break;
    }
    // The passes changed the font's colour, so the caller's is put back.
    canvas.font().setColor(c);
}

void PaintBackground(platform::Canvas &canvas,
                     const Rect &rect,
                     ToxmBackStyle style,
                     TGradient &gradient,
                     const QImage &picture,
                     TColor colour)
{
    const platform::Brush saved = canvas.brush();
    canvas.brush().Color = colour;
    canvas.brush().Style = platform::BrushStyle::Solid;
    switch (style) {
    case oxmSolid:
        canvas.FillRect(rect);
        break;
    case oxmPictureClip:
    case oxmPictureStretch:
    case oxmPicturePattern:
        // The colour goes down first, so it shows wherever the picture does not reach, and alone
        // when there is no picture.
        canvas.FillRect(rect);
        if (picture.isNull())
            break;
        if (style == oxmPictureClip) {
            // Centres the picture: 40 pixels in a width of 100 start 30 from the left. A larger
            // picture gets a negative offset and reaches equally far beyond both sides.
            const Rect at = platform::Bounds(rect.Left + (rect.Width() - picture.width()) / 2,
                                             rect.Top + (rect.Height() - picture.height()) / 2,
                                             picture.width(),
                                             picture.height());
            DrawBitmapAt(canvas, picture, at, false, true);
        } else if (style == oxmPictureStretch) {
            canvas.StretchDraw(rect, picture);
        } else {
            // Tiles start at the top left corner; a width of 100 with 32-pixel tiles has columns
            // at 0, 32, 64 and 96. The null test above matters here too, since a picture of size 0
            // would never advance the loops.
            for (int y = rect.Top; y < rect.Bottom; y += picture.height())
                for (int x = rect.Left; x < rect.Right; x += picture.width())
                    canvas.Draw(x, y, picture);
        }
        break;
    case oxmHorzGradient:
        // This changes the caller's gradient, and the new end colour stays set after the call.
        gradient.setEndColor(colour);
        gradient.Draw(canvas, rect);
        break;
    case oxmVertGradient:
        gradient.setEndColor(colour);
        gradient.PaintVertical(canvas, rect);
        break;
    }
    canvas.brush() = saved;
}

void PaintDarkPixels(platform::Canvas &canvas, int x, int y, const QImage &picture, TColor colour)
{
    QPainter *painter = canvas.painter();
    if (!painter || picture.isNull())
        return;
    const QImage mono = monochrome(picture);
    // Only dark pixels are set, with full opacity; the rest of the layer stays transparent, so the
    // canvas shows through.
    QImage layer(mono.size(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    const QRgb rgb = platform::toQColor(colour).rgb();
    for (int py = 0; py < mono.height(); ++py)
        for (int px = 0; px < mono.width(); ++px)
            if (qRed(mono.pixel(px, py)) == 0)
                layer.setPixel(px, py, rgb);
    painter->drawImage(QPoint(x, y), layer);
}

void DrawDisabledGlyph(platform::Canvas &canvas, int x, int y, const QImage &glyph, bool embossed)
{
    const QImage mono = monochrome(glyph);
    // Draws the glyph in black at one offset, then whitens it at the other, which leaves only an
    // edge to be coloured. The whitening needs its own loop after all the black is down, or later
    // black pixels would cover it again. The work image is one pixel larger each way to hold the
    // shifted copy.
    const auto pass = [&](QPoint black, QPoint white, TColor colour) {
        QImage work(mono.width() + 1, mono.height() + 1, QImage::Format_RGB32);
        work.fill(Qt::white);
        for (int py = 0; py < mono.height(); ++py)
            for (int px = 0; px < mono.width(); ++px)
                if (qRed(mono.pixel(px, py)) == 0)
                    work.setPixel(px + black.x(), py + black.y(), qRgb(0, 0, 0));
        for (int py = 0; py < mono.height(); ++py)
            for (int px = 0; px < mono.width(); ++px)
                if (qRed(mono.pixel(px, py)) == 0)
                    work.setPixel(px + white.x(), py + white.y(), qRgb(255, 255, 255));
        PaintDarkPixels(canvas, x, y, work, colour);
    };
    // For a solid 3 by 3 square this leaves the top row and left column in the shadow colour; the
    // second pass leaves the edge just outside the bottom and right in the highlight colour.
    pass({0, 0}, {1, 1}, platform::clBtnShadow);
    if (embossed)
        pass({1, 1}, {0, 0}, platform::clBtnHighlight);
}

void DrawCheckedPattern(platform::Canvas &canvas, const Rect &rect)
{
    QPainter *painter = canvas.painter();
    if (!painter || rect.IsEmpty())
        return;
    QImage &pattern = bitmaps().checkedPattern;
    if (pattern.isNull()) {
        pattern = QImage(8, 8, QImage::Format_RGB32);
        const QRgb face = platform::toQColor(platform::clBtnFace).rgb();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pattern.setPixel(x, y, (x % 2) == (y % 2) ? qRgb(255, 255, 255) : face);
    }
    // PATINVERT then DSTINVERT: each pixel becomes NOT(dest XOR pattern).
    painter->save();
    // White pattern pixels leave the canvas as it was, while face pixels turn a white background
    // into the face colour. A white area thus becomes the checker itself, and painting the same
    // rect a second time would restore it.
    painter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter->fillRect(rect.toQRect(), QBrush(pattern));
    painter->restore();
}

} // namespace widgets
