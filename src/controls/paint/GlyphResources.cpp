/*
 * Supplies small pictures by name, drawing the built-in ones with QPainter. A lookup turns the
 * name into upper case, searches the pictures registered at run time, then the table of drawing
 * functions, and ends with a null image. Registered pictures are stored, whereas a built-in one is
 * drawn afresh on each request. Both tables are created on first use and live until the program
 * ends.
 */
#include "controls/paint/GlyphResources.h"

#include "platform/text/Cp1252.h"

#include <QLine>
#include <QPainter>
#include <QPolygon>

#include <functional>
#include <map>
#include <string>

namespace widgets {

namespace {

// Pictures are drawn black on white, as the resource bitmaps were; white is their
// transparent colour.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it has to be filled before strokes go on top.
    image.fill(Qt::white);
    return image;
}

void polygon(QImage &image, std::initializer_list<QPoint> points, QColor color = Qt::black)
{
    // Pen and brush share the colour so that outline and inside form one solid shape. The painter
    // ends with this function, which leaves the caller free to open its own on the same image, as
    // multiArrow does.
    QPainter p(&image);
    p.setPen(color);
    p.setBrush(color);
    p.drawPolygon(QPolygon(QList<QPoint>(points)));
}

// A picture of straight strokes in one pen.
QImage strokes(int w, int h, const QPen &pen, std::initializer_list<QLine> lines)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    p.setPen(pen);
    for (const QLine &line : lines)
        p.drawLine(line);
    return image;
}

QImage arrowRight()
{
    QImage image = blank(10, 10);
    polygon(image, {{3, 1}, {7, 5}, {3, 9}});
    return image;
}

QImage editCursor()
{
    return strokes(10, 10, QPen(Qt::black), {{3, 1, 7, 1}, {5, 1, 5, 8}, {3, 8, 7, 8}});
}

QImage insertStar()
{
    return strokes(
        10, 10, QPen(Qt::black), {{5, 2, 5, 8}, {2, 5, 8, 5}, {3, 3, 7, 7}, {3, 7, 7, 3}});
}

QImage multiDot()
{
    QImage image = blank(10, 10);
    QPainter p(&image);
    p.fillRect(QRect(3, 3, 4, 4), Qt::black);
    return image;
}

QImage multiArrow()
{
    QImage image = blank(10, 10);
    polygon(image, {{1, 1}, {5, 5}, {1, 9}});
    QPainter p(&image);
    p.fillRect(QRect(6, 4, 3, 3), Qt::black);
    return image;
}

QImage checkMark()
{
    return strokes(10, 10, QPen(Qt::black, 2), {{1, 5, 4, 8}, {4, 8, 9, 2}});
}

QImage tableMark()
{
    QImage image = blank(10, 10);
    QPainter p(&image);
    p.setPen(Qt::black);
    // With a one-pixel pen drawRect reaches one pixel beyond the given size, so this frame covers
    // 1 to 8, and the dividing lines run over the same range.
    p.drawRect(1, 1, 7, 7);
    p.drawLine(1, 4, 8, 4);
    p.drawLine(4, 1, 4, 8);
    return image;
}

QImage indexArrow(bool up, QColor color)
{
    // The odd width gives the tip at x = 4 an exact centre between the corners at 0 and 8.
    QImage image = blank(9, 10);
    if (up)
        polygon(image, {{4, 2}, {8, 7}, {0, 7}}, color);
    else
        polygon(image, {{0, 2}, {8, 2}, {4, 7}}, color);
    return image;
}

QImage headerCheck()
{
    QImage image = blank(10, 10);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 9, 9);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(2, 5, 4, 7);
    p.drawLine(4, 7, 7, 2);
    return image;
}

QImage invalidValue()
{
    QImage image = blank(16, 16);
    QPainter p(&image);
    // Smoothing blends the disc's rim with the white ground. Masking by exact white leaves those
    // mixed pixels in place, as pale dots around the disc.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(1, 1, 14, 14);
    // The mark inside is pure white, so masking the picture by white makes it transparent along
    // with the ground.
    p.fillRect(QRect(7, 4, 2, 6), Qt::white);
    p.fillRect(QRect(7, 11, 2, 2), Qt::white);
    return image;
}

// A paper clip lying on its side: the mark of a second text line that is cut off.
QImage paperClip()
{
    return strokes(14,
                   6,
                   QPen(QColor(0, 0, 128)),
                   {{2, 0, 12, 0},
                    {13, 1, 13, 4},
                    {12, 5, 1, 5},
                    {0, 4, 0, 3},
                    {1, 2, 10, 2},
                    {11, 3, 11, 3}});
}

using Maker = std::function<QImage()>;

std::map<std::string, Maker> &builtIns()
{
    // The keys must be in upper case, because LoadGlyphResource converts the requested name before
    // it searches. The values are functions, so a picture costs nothing until someone asks for it.
    static std::map<std::string, Maker> makers = {
        {"I_DBGARROW", arrowRight},
        {"I_DBEDIT", editCursor},
        {"I_DBINSERT", insertStar},
        {"I_DBMULTIDOT", multiDot},
        {"I_DBMULTIARROW", multiArrow},
        {"I_DBCHECK", checkMark},
        {"I_DBMAIN", tableMark},
        {"I_DBINDEXASC", [] { return indexArrow(true, Qt::black); }},
        {"I_DBINDEXDESC", [] { return indexArrow(false, Qt::black); }},
        {"I_DBINDEXNONE", [] { return indexArrow(true, QColor(192, 192, 192)); }},
        {"I_HDCHECK", headerCheck},
        {"I_MV_INVALIDVALUE", invalidValue},
        {"CLIP_G", paperClip},
    };
    return makers;
}

std::map<std::string, QImage> &registered()
{
    static std::map<std::string, QImage> images;
    return images;
}

} // namespace

QImage LoadGlyphResource(std::string_view name)
{
    const std::string key = platform::Cp1252::upper(name);
    // Registered pictures are searched first, which is how one can replace a built-in picture of
    // the same name.
    if (auto it = registered().find(key); it != registered().end())
        return it->second;
    if (auto it = builtIns().find(key); it != builtIns().end())
        return it->second();
    return QImage();
}

void RegisterGlyphResource(std::string_view name, const QImage &image)
{
    // A null image registered here hides a built-in picture too, since the lookup stops at the
    // first name it finds.
    registered()[platform::Cp1252::upper(name)] = image;
}

} // namespace widgets
