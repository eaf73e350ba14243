#pragma once

#include <QObject>
#include <QTextObjectInterface>

namespace platform {

class StyleSheet;

// Lays out and paints the document's own objects: pictures at their display size with their
// spacing (the invalid-picture sign for one that cannot be decoded) and horizontal lines
// across the text width.
class RichObjectPainter final : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    RichObjectPainter(const StyleSheet &styles, QObject *parent);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter,
                    const QRectF &rect,
                    QTextDocument *document,
                    int position,
                    const QTextFormat &format) override;

private:
    const StyleSheet &m_styles;
};

} // namespace platform
