/*
 * Holds the look of a menu's banner and background and paints their colour gradients. The setters
 * of ToxBanner and ToxMenuBack store a value and end in Changed(), which calls the OnChange
 * handler; the gradient in both classes, and the banner's font, are hooked to the same method.
 * Assign raises a counter that mutes Changed() while it copies, then sends a single report.
 * TGradient fills a 128-entry colour table on the first GetColor after a colour change and paints
 * one band for each entry.
 */
#include "ui/menus/MenuLook.h"

#include <cmath>
#include <stdexcept>

namespace widgets {

using platform::Rect;
using platform::TColor;

// ---- TGradient -----------------------------------------------------------------------

void TGradient::setStartColor(TColor color)
{
    if (color == m_start)
        return;
    m_start = color;
    // The table goes before the report, so a handler that paints at once gets the new colours.
    m_table.clear();
    if (OnChange)
        OnChange();
}

void TGradient::setEndColor(TColor color)
{
    if (color == m_end)
        return;
    // The painters set the end colour each time from the menu colour: no change to report.
    m_end = color;
    m_table.clear();
}

void TGradient::Assign(const TGradient &other)
{
    // The direction has no part in the table. The colours go through the setters so that a stale
    // table is dropped; OnChange runs only when the start colour differs.
    m_direction = other.m_direction;
    setStartColor(other.m_start);
    setEndColor(other.m_end);
}

void TGradient::buildTable()
{
    const std::uint32_t start = platform::ColorToRGB(m_start);
    const std::uint32_t end = platform::ColorToRGB(m_end);
    // A step is 1/128 of the distance, so entry 0 is the start colour and the last entry stops one
    // step short of the end: from 255 to 0, entry 127 is 255 - trunc(1.992 * 127) = 2.
    const auto channel = [](int from, int to, int i) {
        return from - static_cast<int>(std::trunc((from - to) / double(kCount) * i));
    };
    m_table.resize(kCount);
    for (int i = 0; i < kCount; ++i)
        m_table[static_cast<std::size_t>(i)]
            = platform::RGBColor(channel(platform::GetRValue(start), platform::GetRValue(end), i),
                                 channel(platform::GetGValue(start), platform::GetGValue(end), i),
                                 channel(platform::GetBValue(start), platform::GetBValue(end), i));
}

TColor TGradient::GetColor(int index)
{
    // Index Count is already past the table.
    if (index < 0 || index >= kCount)
        throw std::out_of_range("Index out of range");
    if (m_table.empty())
        buildTable();
    return m_table[static_cast<std::size_t>(index)];
}

void TGradient::PaintHorizontal(platform::Canvas &canvas, const Rect &rect, const Rect &clip)
{
    const float step = static_cast<float>(rect.Right - rect.Left) / kCount;
    // Bands are wider than the step, so truncated positions leave no gap: a width of 200 gives
    // step 1.5625 and 2-pixel bands. A width of 256 gives 3-pixel bands, the last from 254 to 257,
    // and the clip cuts off the excess.
    const int band = static_cast<int>(std::trunc(step + 1));
    const platform::Brush saved = canvas.brush();
    canvas.brush().Style = platform::BrushStyle::Solid;
    for (int i = 0; i < kCount; ++i) {
        const int left = rect.Left + static_cast<int>(std::trunc(step * static_cast<float>(i)));
        const Rect bandRect = Rect(left, rect.Top, left + band, rect.Bottom).Intersected(clip);
        if (bandRect.IsEmpty())
            continue;
        canvas.brush().Color = GetColor(i);
        canvas.FillRect(bandRect);
    }
    canvas.brush() = saved;
}

void TGradient::PaintVertical(platform::Canvas &canvas, const Rect &rect)
{
    const float step = static_cast<float>(rect.Bottom - rect.Top) / kCount;
    // Below 128 pixels of height the step is under 1, so several entries fall on one row and the
    // last one drawn stays.
    const int band = static_cast<int>(std::trunc(step + 1));
    const platform::Brush saved = canvas.brush();
    canvas.brush().Style = platform::BrushStyle::Solid;
    for (int i = 0; i < kCount; ++i) {
        const int top = rect.Top + static_cast<int>(std::trunc(step * static_cast<float>(i)));
        canvas.brush().Color = GetColor(i);
        canvas.FillRect(Rect(rect.Left, top, rect.Right, top + band));
    }
    canvas.brush() = saved;
}

void TGradient::Draw(platform::Canvas &canvas, const Rect &rect)
{
    if (m_direction == Vertical)
        PaintVertical(canvas, rect);
    else
        PaintHorizontal(canvas, rect, rect);
}

// ---- ToxBanner -----------------------------------------------------------------------

ToxBanner::ToxBanner(void *owner)
    : m_owner(owner)
{
    m_font.setName("Arial");
    m_font.setSize(8);
    m_font.setColor(platform::clWhite);
    // The handlers capture this, so the banner must stay at its address while they are set.
    m_font.OnChange = [this] { Changed(); };
    m_gradient.OnChange = [this] { Changed(); };
}

void ToxBanner::Changed()
{
    if (m_assigning == 0 && OnChange)
        OnChange();
}

void ToxBanner::setStyle(ToxmBackStyle value)
{
    if (changeValue(m_style, value))
        Changed();
}

void ToxBanner::setColor(TColor value)
{
    if (changeValue(m_color, value))
        Changed();
}

void ToxBanner::setFont3D(T3DEffect value)
{
    if (changeValue(m_font3D, value))
        Changed();
}

void ToxBanner::setWidth(int value)
{
    if (changeValue(m_width, value))
        Changed();
}

void ToxBanner::setVertical(bool value)
{
    if (changeValue(m_vertical, value))
        Changed();
}

void ToxBanner::setEnabled(bool value)
{
    if (changeValue(m_enabled, value))
        Changed();
}

void ToxBanner::setAutoSize(bool value)
{
    if (changeValue(m_autoSize, value))
        Changed();
}

void ToxBanner::setCaption(const std::string &value)
{
    if (m_caption == value)
        return;
    m_caption = value;
    Changed();
}

void ToxBanner::setPicture(const QImage &picture)
{
    // Pictures are not compared: a call reports a change even with the same picture.
    m_picture = picture;
    Changed();
}

void ToxBanner::setGradient(TColor value)
{
    // No Changed() call is needed: the gradient's own OnChange leads there, and only when the
    // colour differs.
    m_gradient.setStartColor(value);
}

void ToxBanner::Assign(const ToxBanner &other)
{
    if (&other == this)
        return;
    // Font and gradient report by themselves when they change; the count holds that back until the
    // copy is complete. The final Changed() runs even when nothing differed. The owner, this
    // banner's OnChange and the gradient's end colour are not copied.
    ++m_assigning;
    m_font.Assign(other.m_font);
    m_style = other.m_style;
    m_picture = other.m_picture;
    m_color = other.m_color;
    m_gradient.setStartColor(other.m_gradient.StartColor());
    m_font3D = other.m_font3D;
    m_width = other.m_width;
    m_vertical = other.m_vertical;
    m_caption = other.m_caption;
    m_enabled = other.m_enabled;
    m_autoSize = other.m_autoSize;
    --m_assigning;
    Changed();
}

// ---- ToxMenuBack ---------------------------------------------------------------------

ToxMenuBack::ToxMenuBack()
{
    m_gradient.OnChange = [this] { Changed(); };
}

void ToxMenuBack::Changed()
{
    if (m_assigning == 0 && OnChange)
        OnChange();
}

void ToxMenuBack::setStyle(ToxmBackStyle value)
{
    if (m_style == value)
        return;
    m_style = value;
    Changed();
}

void ToxMenuBack::setPicture(const QImage &picture)
{
    m_picture = picture;
    Changed();
}

void ToxMenuBack::setGradient(int value)
{
    m_gradient.setStartColor(value);
}

void ToxMenuBack::Assign(const ToxMenuBack &other)
{
    if (&other == this)
        return;
    // Mutes the gradient's report, so a handler does not run on a half-copied background.
    ++m_assigning;
    m_style = other.m_style;
    m_picture = other.m_picture;
    m_gradient.setStartColor(other.m_gradient.StartColor());
    --m_assigning;
    Changed();
}

} // namespace widgets
