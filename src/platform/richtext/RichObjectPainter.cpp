/*
 * Measures and paints the objects that stand in the text like characters: pictures and horizontal
 * lines. The text layout asks intrinsicSize() how much room an object needs and later hands
 * drawObject() the rectangle to fill. Both decide by the format's object type and treat everything
 * that is not a LineObject as a picture. The room added when measuring, a picture's spacing or the
 * pixels around a line, is left free again when painting, so a change to one side needs the same
 * change on the other.
 */
#include "platform/richtext/RichObjectPainter.h"

#include "platform/richtext/RichDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Width and height fall back to the graphic's own size separately, so setting only one does not
// scale the other. A 100 by 50 picture with a spacing of 3 takes 106 by 56.
QSizeF pictureSize(const PictureInfo &info, const StyleSheet &styles)
{
    // A missing or invalid graphic takes the size of the sign drawn in its place.
    QSize own = info.Graphic.graphic && info.Graphic.graphic->isValid()
                    ? info.Graphic.graphic->size()
                    : styles.InvalidPicture.size();
    const int w = info.Width > 0 ? info.Width : own.width();
    const int h = info.Height > 0 ? info.Height : own.height();
    return QSizeF(w + 2 * info.Spacing, h + 2 * info.Spacing);
}

void drawLine(QPainter &painter, const QRectF &rect, const LineInfo &line)
{
    const QColor color = toQColor(line.Color);
    // A line of width 0 is still drawn one pixel thick.
    const qreal width = std::max(1, line.Width);
    // Centred in the object's rectangle, which intrinsicSize() makes four pixels higher than the
    // line.
    const QRectF band(rect.left(), rect.center().y() - width / 2.0, rect.width(), width);
    switch (line.Style) {
    case LineStyle::Line:
        painter.fillRect(band, color);
        return;
    case LineStyle::Rectangle: {
        // An outline the line's height, so even a 1-pixel line shows as a thin box.
        const QRectF box = band.adjusted(0, -1, 0, 1);
        painter.save();
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the rectangle's edge, so half a pixel inwards keeps the 1-pixel
        // outline within the box.
        painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
        return;
    }
    case LineStyle::ThreeD: {
        // A sunken groove: the dark half above, the light half below.
        const qreal half = std::max<qreal>(1, width / 2.0);
        painter.fillRect(QRectF(band.left(), band.top(), band.width(), half), color.darker(150));
        painter.fillRect(QRectF(band.left(), band.top() + half, band.width(), half),
                         color.lighter(180));
        return;
    }
    case LineStyle::Dotted:
    case LineStyle::Dashed: {
        painter.save();
        QPen pen(color, width, line.Style == LineStyle::Dotted ? Qt::DotLine : Qt::DashLine);
        // Dash lengths count in pen widths, and Qt's default square cap would add half a width to
        // both ends of each dash and narrow the gaps.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(band.left(), band.center().y()),
                         QPointF(band.right(), band.center().y()));
        painter.restore();
        return;
    }
    }
}

} // namespace

// The style sheet is held by reference and must outlive this object.
RichObjectPainter::RichObjectPainter(const StyleSheet &styles, QObject *parent)
    : QObject(parent)
    , m_styles(styles)
{}

QSizeF RichObjectPainter::intrinsicSize(QTextDocument *document, int, const QTextFormat &format)
{
    if (format.objectType() == richprops::LineObject) {
        const auto line = format.property(richprops::Line).value<LineInfo>();
        const QTextFrameFormat root = document->rootFrame()->frameFormat();
        qreal width = document->textWidth();
        // QTextDocument reports -1 while no text width is set; the page width serves then.
        if (width <= 0)
            width = document->pageSize().width();
        // The caret after the line needs its pixel too.
        width -= root.leftMargin() + root.rightMargin() + 2 * document->documentMargin() + 1;
        // A shown paragraph mark stands after the line: room for it keeps the line from
        // pushing the text wider than the window.
        if (document->defaultTextOption().flags() & QTextOption::ShowLineAndParagraphSeparators) {
            // Measured with the object's own font and on the layout's paint device, so the room
            // matches the mark as it is laid out.
            const QFont font = format.toCharFormat().font();
            QPaintDevice *device = document->documentLayout()->paintDevice();
            const QFontMetricsF metrics
                = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
            // Rounded up, since a fraction too little would already make the line too wide.
            width -= std::ceil(metrics.horizontalAdvance(QChar(0x00B6)));
        }
        // Margins wider than the text would leave nothing or less, so the width is at least 1. The
        // four extra pixels leave two above and two below the line.
        return QSizeF(qMax<qreal>(width, 1), line.Width + 4);
    }
    return pictureSize(format.property(richprops::Picture).value<PictureInfo>(), m_styles);
}

void RichObjectPainter::drawObject(
    QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    if (format.objectType() == richprops::LineObject) {
        const auto line = format.property(richprops::Line).value<LineInfo>();
        drawLine(*painter, rect, line);
        return;
    }
    const auto info = format.property(richprops::Picture).value<PictureInfo>();
    // Takes off the spacing that pictureSize() added; what remains is the display size, and the
    // picture is stretched to it.
    const QRectF target = rect.adjusted(info.Spacing, info.Spacing, -info.Spacing, -info.Spacing);
    // The plain pointer stays valid because info holds the graphic until the function returns.
    const Graphic *g = info.Graphic.graphic.get();
    if (!g || !g->isValid()) {
        painter->drawImage(target, m_styles.InvalidPicture);
        return;
    }
    if (g->kind() == GraphicKind::Metafile) {
        // A recorded picture's bounds need not begin at 0,0, hence the second translation below.
        const QRect own = g->picture().boundingRect();
        painter->save();
        // Painter transformations apply to the drawing in reverse order: move the bounds to the
        // origin, scale, then move to the target. With bounds at (10, 20) of 200 by 100 and a
        // target at (50, 60) of 100 by 50, the corner (210, 120) goes to (200, 100), (100, 50) and
        // lastly (150, 110), the target's far corner.
        painter->translate(target.topLeft());
        painter->scale(target.width() / own.width(), target.height() / own.height());
        painter->translate(-own.topLeft());
        painter->drawPicture(0, 0, g->picture());
        painter->restore();
        return;
    }
    painter->drawImage(target, g->image());
}

} // namespace platform
