/*
 * Draws gradients, frames, pictures and drag rings on a canvas, and recolours small images pixel
 * by pixel. The functions keep no state between calls. Those that recolour an image build a fresh
 * RGB32 result and assign it to dest at the end, while the two picture painters first turn one key
 * colour transparent through maskedImage and then draw the copy. Colours arrive as TColor and go
 * through ColorToRGB or toQColor before their channels are used or compared.
 */
#include "controls/paint/GlyphEffects.h"

#include "controls/paint/ImageList.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

namespace widgets {

using platform::Rect;
using platform::TColor;

void DrawGradient(platform::Canvas &canvas,
                  TColor startColor,
                  TColor endColor,
                  int steps,
                  const Rect &rect,
                  bool horizontal)
{
    // The step count divides both the length and the colour differences below, so zero or less
    // becomes one band in the start colour.
    if (steps <= 0)
        steps = 1;
    const std::uint32_t start = platform::ColorToRGB(startColor);
    const std::uint32_t end = platform::ColorToRGB(endColor);
    const int sr = platform::GetRValue(start);
    const int sg = platform::GetGValue(start);
    const int sb = platform::GetBValue(start);
    const int dr = platform::GetRValue(end) - sr;
    const int dg = platform::GetGValue(end) - sg;
    const int db = platform::GetBValue(end) - sb;
    // The band size stays fractional so that rounding errors don't add up: 10 pixels in 3 steps
    // give 3.33, and the bands start at 0, 3 and 7.
    const double step = (horizontal ? rect.Width() : rect.Height()) / static_cast<double>(steps);
    const platform::Pen savedPen = canvas.pen();
    const platform::Brush savedBrush = canvas.brush();
    canvas.pen().Style = platform::PenStyle::Solid;
    canvas.pen().Width = 1;
    canvas.pen().Mode = platform::PenMode::Copy;
    canvas.brush().Style = platform::BrushStyle::Solid;
    for (int i = 0; i < steps; ++i) {
        // The share is i / steps, so the first band has exactly the start colour and the last
        // stays one step short of the end colour. A channel going from 0 to 200 in 4 steps takes
        // 0, 50, 100 and 150.
        const TColor c
            = platform::RGBColor(sr + static_cast<int>(std::lround(i * dr / double(steps))),
                                 sg + static_cast<int>(std::lround(i * dg / double(steps))),
                                 sb + static_cast<int>(std::lround(i * db / double(steps))));
        canvas.pen().Color = c;
        canvas.brush().Color = c;
        const int from = static_cast<int>(std::lround(i * step));
        // The extra pixel lets each band reach the start of the next despite rounding. With a step
        // of 3.33 the second band starts at 3 and must reach 7, but the rounded step alone would
        // end it at 6. The overlap is painted over by the next band, and the last one is cut off
        // at the rectangle's edge.
        const int to = from + static_cast<int>(std::lround(step)) + 1;
        if (horizontal) {
            canvas.FillRect(Rect(
                rect.Left + from, rect.Top, std::min(rect.Left + to, rect.Right), rect.Bottom));
        } else if (rect.Width() <= 1) {
            // A rectangle at most one pixel wide is drawn as a line with the pen, which is why the
            // pen gets the band colour as well as the brush.
            canvas.MoveTo(rect.Left, rect.Top + from);
            canvas.LineTo(rect.Left, std::min(rect.Top + to, rect.Bottom));
        } else {
            canvas.FillRect(
                Rect(rect.Left, rect.Top + from, rect.Right, std::min(rect.Top + to, rect.Bottom)));
        }
    }
    canvas.pen() = savedPen;
    canvas.brush() = savedBrush;
}

void DrawEditFrame(
    platform::Canvas &canvas, const Rect &rect, TControlStyle style, int down, TColor color)
{
    Rect r = rect;
    switch (style) {
    case fcsNormal:
        if (down == 0) {
            canvas.DrawEdge(r, platform::BDR_RAISEDINNER, platform::BF_RECT);
        } else {
            // The pressed look takes two passes with different edges, one for the bottom and right
            // sides and one for the top and left. Resetting r in between makes both start from the
            // same rectangle.
            canvas.DrawEdge(r, platform::BDR_SUNKENINNER, platform::BF_BOTTOMRIGHT);
            r = rect;
            canvas.DrawEdge(r, platform::BDR_SUNKENOUTER, platform::BF_TOPLEFT);
        }
        break;
    case fsSingle:
        // The single style is the flat frame pulled in by one pixel, so it shares the drawing
        // below.
        r = rect.Inflated(-1, -1);
        [[fallthrough]];
    case fsFlat:
        canvas.DrawEdge(r,
                        down == 0 ? platform::BDR_RAISEDINNER : platform::BDR_SUNKENOUTER,
                        platform::BF_RECT);
        break;
    case fsNone: {
        const platform::Brush savedBrush = canvas.brush();
        const platform::Pen savedPen = canvas.pen();
        canvas.brush().Color = color;
        canvas.brush().Style = platform::BrushStyle::Solid;
        canvas.FrameRect(rect);
        // The outer line is light grey unless the frame itself has that colour; then it turns
        // darker so that the two stay distinguishable.
        canvas.pen().Color = platform::ColorToRGB(color) == 0xC0C0C0 ? 0x808080 : 0xC0C0C0;
        canvas.pen().Style = platform::PenStyle::Solid;
        canvas.pen().Mode = platform::PenMode::Copy;
        // The line lies just outside the frame and leaves the left side open. For a rectangle from
        // (0, 0) to (20, 10) it runs (0, 10), (20, 10), (20, -1), (0, -1), so the caller needs
        // room there.
        canvas.Polyline({{rect.Left, rect.Bottom},
                         {rect.Right, rect.Bottom},
                         {rect.Right, rect.Top - 1},
                         {rect.Left, rect.Top - 1}});
        canvas.brush() = savedBrush;
        canvas.pen() = savedPen;
        break;
    }
    }
}

void ApplyGlyphEffect(QImage &dest, const QImage &source, TGlyphEffect effect, TColor color)
{
    // Working on a converted copy and a separate output lets dest and source be the same image.
    // The conversion to RGB32 also means that the result carries no transparency.
    QImage src = source.convertToFormat(QImage::Format_RGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    QRgb key = platform::toQColor(color).rgb();
    // For the hatched effect white stands for "use the top-left pixel's colour". The null check
    // comes first because an empty image has no such pixel. The other effects don't use the key.
    if (effect == TGlyphEffect::Hatched && platform::ColorToRGB(color) == 0xFFFFFF && !src.isNull())
        key = src.pixel(0, 0);
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int r = qRed(in[x]);
            const int g = qGreen(in[x]);
            const int b = qBlue(in[x]);
            switch (effect) {
            case TGlyphEffect::Disabled:
                // Only the red channel decides: (200, 0, 0) is kept, while (0, 255, 255) turns
                // into the flat grey.
                o[x] = r > 174 ? in[x] : qRgb(120, 120, 120);
                break;
            case TGlyphEffect::Selected:
                // Red and green are halved, but blue changes only at its two extremes. Black
                // becomes (0, 0, 66) and white (127, 127, 189).
                o[x] = qRgb(r / 2, g / 2, b == 0 ? 66 : (b == 255 ? 189 : b));
                break;
            case TGlyphEffect::Negative:
                o[x] = qRgb(255 - r, 255 - g, 255 - b);
                break;
            case TGlyphEffect::Hatched: {
                // One channel equal to the key's is enough to keep a pixel. The others are
                // replaced only where x + y is even, which gives a checkerboard.
                const bool keep
                    = r == qRed(key) || g == qGreen(key) || b == qBlue(key) || ((x + y) % 2) == 1;
                o[x] = keep ? in[x] : qRgb(8, 36, 107);
                break;
            }
            }
        }
    }
    dest = out;
}

void BlendBitmap(const QImage &source, QImage &dest, TColor color, int percent)
{
    const std::uint32_t k = platform::ColorToRGB(color);
    const int kr = platform::GetRValue(k);
    const int kg = platform::GetGValue(k);
    const int kb = platform::GetBValue(k);
    QImage src = source.convertToFormat(QImage::Format_RGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // A weighted mean in whole numbers: a channel of 100 blended toward 200 by 25 percent
            // gives (200 * 25 + 75 * 100) / 100 = 125. Percent has to lie within 0 to 100 for the
            // result to stay a valid channel value.
            auto mix = [&](int key, int c) { return (key * percent + (100 - percent) * c) / 100; };
            o[x] = qRgb(mix(kr, qRed(in[x])), mix(kg, qGreen(in[x])), mix(kb, qBlue(in[x])));
        }
    }
    dest = out;
}

void DrawBitmapAt(platform::Canvas &canvas,
                  const QImage &bitmap,
                  const Rect &rect,
                  bool stretch,
                  bool transparent)
{
    if (bitmap.isNull())
        return;
    // The corner pixel is read only after the null check above, since a null image has none.
    const QImage picture
        = transparent ? maskedImage(bitmap, bitmap.pixel(0, bitmap.height() - 1)) : bitmap;
    if (stretch)
        canvas.StretchDraw(rect, picture);
    else
        canvas.Draw(rect.Left, rect.Top, picture);
}

void DrawTransparentBitmap(platform::Canvas &canvas,
                           const QImage &bitmap,
                           const Rect &rect,
                           TColor transparentColor,
                           bool stretch)
{
    if (bitmap.isNull())
        return;
    // White works as a marker for the corner pixel's colour, so white pixels are left out only
    // when that corner is white too.
    const QRgb key = platform::ColorToRGB(transparentColor) == 0xFFFFFF
                         ? bitmap.pixel(0, bitmap.height() - 1)
                         : platform::toQColor(transparentColor).rgb();
    const QImage picture = maskedImage(bitmap, key);
    if (stretch)
        canvas.StretchDraw(rect, picture);
    else
        canvas.Draw(rect.Left, rect.Top, picture);
}

void InvertDragFrames(platform::Canvas &canvas, const Rect *newRect, const Rect *oldRect, int width)
{
    // The inner rectangle lies within the outer one, so xor leaves just the border between them,
    // width pixels thick.
    auto ring = [width](const Rect &r) {
        return QRegion(r.toQRect()).xored(QRegion(r.Inflated(-width, -width).toQRect()));
    };
    QRegion region;
    if (newRect)
        region = ring(*newRect);
    // Where the old and new rings overlap they cancel out and those pixels stay as they are. One
    // call can therefore remove the old frame and draw the new one.
    if (oldRect)
        region = newRect ? region.xored(ring(*oldRect)) : ring(*oldRect);
    QPainter *p = canvas.painter();
    if (!p || region.isEmpty())
        return;
    p->save();
    p->setClipRegion(region);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Xor with the same value twice restores a pixel: 0xFF becomes 0x66 and then 0xFF again. The
    // clip region confines the fill to the rings, and the surrounding save and restore put the
    // painter's clip and composition mode back.
    p->fillRect(region.boundingRect(), QColor(0x99, 0x99, 0x99));
    p->restore();
}

} // namespace widgets
