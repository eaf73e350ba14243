/*
 * Paints lines, bevelled frames and outlined rectangles at exact pixels with QPainter, and Frame3D
 * builds each ring of its frame from four LineExclusive calls.
 */
#include "ui/GdiPaint.h"

#include <QPainter>

#include <cstdlib>

namespace widgets {

void LineExclusive(QPainter &p, int x0, int y0, int x1, int y1, const QColor &color)
{
    p.setPen(color);
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    // Bresenham's stepping: err holds the deviation from the ideal line. The test comes before the
    // drawing, so the end point is left out and two equal points draw nothing.
    while (x != x1 || y != y1) {
        p.drawPoint(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Frame3D(QPainter &p,
             int &left,
             int &top,
             int &right,
             int &bottom,
             const QColor &topColor,
             const QColor &bottomColor,
             int width)
{
    // The frame is drawn inside the rectangle; its last column and row belong to the bottom
    // colour, so the corners come out as GDI's polylines draw them.
    for (int i = 0; i < width; ++i) {
        const int r = right - 1;
        const int b = bottom - 1;
        LineExclusive(p, left, b, left, top, topColor);
        LineExclusive(p, left, top, r, top, topColor);
        LineExclusive(p, r, top, r, b, bottomColor);
        // Runs to left - 1 because the end is left out. For the rectangle 0, 0, 10, 10 it covers x
        // from 9 down to 0 and repaints the corner (0, 9) in the bottom colour.
        LineExclusive(p, r, b, left - 1, b, bottomColor);
        ++left;
        ++top;
        --right;
        --bottom;
    }
}

void GdiRectangle(
    QPainter &p, int left, int top, int right, int bottom, const QColor &pen, const QColor &brush)
{
    if (right - left <= 0 || bottom - top <= 0)
        return;
    p.fillRect(left, top, right - left, bottom - top, pen);
    // At two pixels or less in either direction there is only outline.
    if (right - left > 2 && bottom - top > 2)
        p.fillRect(left + 1, top + 1, right - left - 2, bottom - top - 2, brush);
}

} // namespace widgets
