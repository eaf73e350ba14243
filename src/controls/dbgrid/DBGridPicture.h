#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace widgets {

// The data-aware grid's last picture, kept at the pixel ratio of the device it is shown on so
// text keeps its full resolution: painted into area by area, copied to the screen, shown again
// while the data set may not be read, and moved with the rows when they scroll by pixels.
class DBGridPicture final
{
public:
    // Whether the kept picture has this logical size and ratio.
    bool fits(QSize size, qreal ratio) const;
    // Keeps the picture when it fits, else starts a white one of that size and ratio.
    void prepare(QSize size, qreal ratio);
    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }
    // Copies an area (logical pixels) of the picture to the same place of `target`.
    void show(QPainter &target, const QRect &area) const;
    // Moves the pixels of `area` by dy logical pixels, as the screen's were moved; what
    // leaves the area is dropped, what comes in is painted afterwards.
    void scroll(const QRect &area, int dy);

private:
    QImage m_image;
};

} // namespace widgets
