#pragma once

#include <QColor>

class QPainter;

namespace widgets {

// Pixel-exact stand-ins for the few GDI drawing calls the painted controls rely on: lines that
// leave out their end point and the three-dimensional frame. Rectangles are given as Windows
// rectangles (right and bottom exclusive).

// Draws a one-pixel line from (x0, y0) towards (x1, y1), leaving out the end point.
void LineExclusive(QPainter &p, int x0, int y0, int x1, int y1, const QColor &color);

// Frame of Width pixels: top and left edge in Top, bottom and right edge in Bottom. The rectangle
// is shrunk by Width on each side afterwards.
void Frame3D(QPainter &p,
             int &left,
             int &top,
             int &right,
             int &bottom,
             const QColor &topColor,
             const QColor &bottomColor,
             int width);

// Outline in Pen colour and inside filled with Brush, as the GDI Rectangle call draws it.
void GdiRectangle(
    QPainter &p, int left, int top, int right, int bottom, const QColor &pen, const QColor &brush);

} // namespace widgets
