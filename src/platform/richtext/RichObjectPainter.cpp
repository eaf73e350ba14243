#include "platform/richtext/RichObjectPainter.h"

#include "platform/richtext/RichDocument.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>

namespace platform {

namespace {

QSizeF pictureSize(const PictureInfo &info, const StyleSheet &styles)
{
    QSize own = info.Graphic.graphic && info.Graphic.graphic->isValid()
                    ? info.Graphic.graphic->size()
                    : styles.InvalidPicture.size();
    const int w = info.Width > 0 ? info.Width : own.width();
    const int h = info.Height > 0 ? info.Height : own.height();
    return QSizeF(w + 2 * info.Spacing, h + 2 * info.Spacing);
}

} // namespace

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
        if (width <= 0)
            width = document->pageSize().width();
        width -= root.leftMargin() + root.rightMargin() + 2 * document->documentMargin();
        return QSizeF(qMax<qreal>(width, 1), line.Width + 4);
    }
    return pictureSize(format.property(richprops::Picture).value<PictureInfo>(), m_styles);
}

void RichObjectPainter::drawObject(
    QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    if (format.objectType() == richprops::LineObject) {
        const auto line = format.property(richprops::Line).value<LineInfo>();
        painter->fillRect(
            QRectF(rect.left(), rect.center().y() - line.Width / 2.0, rect.width(), line.Width),
            toQColor(line.Color));
        return;
    }
    const auto info = format.property(richprops::Picture).value<PictureInfo>();
    const QRectF target = rect.adjusted(info.Spacing, info.Spacing, -info.Spacing, -info.Spacing);
    const Graphic *g = info.Graphic.graphic.get();
    if (!g || !g->isValid()) {
        painter->drawImage(target, m_styles.InvalidPicture);
        return;
    }
    if (g->kind() == GraphicKind::Metafile) {
        const QRect own = g->picture().boundingRect();
        painter->save();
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
