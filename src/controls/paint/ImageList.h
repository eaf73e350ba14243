#pragma once

#include "platform/Canvas.h"

#include <QImage>

#include <string_view>
#include <vector>

namespace widgets {

// A list of equally sized small pictures drawn by index (glyphs of the grids, title pictures).
class ImageList final
{
public:
    ImageList() = default;
    ImageList(int width, int height)
        : m_width(width)
        , m_height(height)
    {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return static_cast<int>(m_images.size()); }
    // Adds a picture (scaled to the list's size when it differs); returns its index. Pixels
    // of maskColor become transparent unless it is clNone.
    int Add(const QImage &image, platform::TColor maskColor = platform::clNone);
    // The named picture of the glyph resources; a missing one adds an empty picture.
    int AddResource(std::string_view name, platform::TColor maskColor = platform::clNone);
    const QImage &Image(int index) const;
    void Clear() { m_images.clear(); }
    void Draw(platform::Canvas &canvas, int x, int y, int index) const;

private:
    int m_width = 16;
    int m_height = 16;
    std::vector<QImage> m_images;
};

// Makes pixels of the colour transparent (an ARGB copy).
QImage maskedImage(const QImage &image, QRgb transparent);

} // namespace widgets
