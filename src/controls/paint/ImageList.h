#pragma once

#include "platform/paint/Canvas.h"

#include <QImage>

#include <memory>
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
    // A copy is another list: it gets its own liveness token.
    ImageList(const ImageList &other)
        : m_width(other.m_width)
        , m_height(other.m_height)
        , m_images(other.m_images)
    {}
    ImageList &operator=(const ImageList &other)
    {
        m_width = other.m_width;
        m_height = other.m_height;
        m_images = other.m_images;
        return *this;
    }
    ~ImageList() = default;

    // Expires when the list is freed: holders of a pointer to it learn that it is gone.
    std::weak_ptr<const ImageList *> Alive() const { return m_alive; }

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
    std::shared_ptr<const ImageList *> m_alive = std::make_shared<const ImageList *>(this);
};

// Makes pixels of the colour transparent (an ARGB copy).
QImage maskedImage(const QImage &image, QRgb transparent);

} // namespace widgets
