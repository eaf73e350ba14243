/*
 * Integer rectangle arithmetic for painting, with the far edges outside, so that sizes are plain
 * differences and neighbours sharing an edge do not overlap. Operations return new rectangles.
 * Nothing forces Left <= Right: an inverted rectangle can exist and counts as empty.
 */
#pragma once

#include <QPoint>
#include <QRect>

#include <algorithm>

namespace platform {

// A rectangle as the drawing code of the suite uses it: Right and Bottom lie just outside
// (width = Right - Left), unlike QRect, whose right() is the last pixel inside.
struct Rect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int left, int top, int right, int bottom)
        : Left(left)
        , Top(top)
        , Right(right)
        , Bottom(bottom)
    {}

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(int x, int y) const
    {
        return x >= Left && x < Right && y >= Top && y < Bottom;
    }
    constexpr bool Contains(QPoint p) const { return Contains(p.x(), p.y()); }
    constexpr QPoint TopLeft() const { return QPoint(Left, Top); }
    constexpr QPoint BottomRight() const { return QPoint(Right, Bottom); }

    // Negative amounts shrink; shrinking by more than half the size inverts the edges, which
    // IsEmpty() reports.
    constexpr Rect Inflated(int dx, int dy) const
    {
        return Rect(Left - dx, Top - dy, Right + dx, Bottom + dy);
    }
    constexpr Rect Offset(int dx, int dy) const
    {
        return Rect(Left + dx, Top + dy, Right + dx, Bottom + dy);
    }
    constexpr Rect Intersected(const Rect &o) const
    {
        Rect r(std::max(Left, o.Left),
               std::max(Top, o.Top),
               std::min(Right, o.Right),
               std::min(Bottom, o.Bottom));
        // Inputs that are apart or merely touch give the all-zero rectangle, not an inverted one:
        // 0..10 and 10..20 meet in Left 10, Right 10.
        return r.IsEmpty() ? Rect() : r;
    }

    QRect toQRect() const { return QRect(Left, Top, Width(), Height()); }
    static Rect fromQRect(const QRect &r)
    {
        // Adds the width because right() is one short: left 5 and width 10 give right() 14, but
        // Right must be 15.
        return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }

    friend constexpr bool operator==(const Rect &, const Rect &) = default;
};

constexpr Rect Bounds(int left, int top, int width, int height)
{
    return Rect(left, top, left + width, top + height);
}

} // namespace platform
