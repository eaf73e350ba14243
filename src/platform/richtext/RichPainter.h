#pragma once

#include <QRectF>
#include <QTextBlock>
#include <Qt>

#include <vector>

class QPainter;
class QTextFrame;
class QTextTable;

namespace platform {

class RichDocument;

// The drawing the text engine does not do, over the engine's own, in document coordinates:
// paragraph borders and the padding of paragraph backgrounds (the engine fills only the text
// area; the room for both is kept in the paragraph's margins), and grid lines where table and
// cell borders are invisible.
namespace richpaint {

// The paragraphs whose layout may reach into `area` (document coordinates) from up to `reach`
// pixels away, in document order: the stretch of a long text around the area, a table whole.
std::vector<QTextBlock>
paragraphsNear(const RichDocument &document, const QRectF &area, qreal reach = 0);
// Paints the decorations of the paragraphs near the area (an editor's visible stretch).
void paintParagraphDecorations(QPainter &painter, const RichDocument &document, const QRectF &area);
// The paragraphs that have a border or a background padding to paint, in document order; a
// document that is no longer edited (a print copy) finds them once for all of its pages.
std::vector<QTextBlock> decoratedParagraphs(const RichDocument &document);
void paintParagraphDecorations(QPainter &painter,
                               const RichDocument &document,
                               const std::vector<QTextBlock> &paragraphs,
                               const QRectF &area);
void paintGridLines(QPainter &painter,
                    const RichDocument &document,
                    const QRectF &area,
                    Qt::PenStyle style);

// Every table in `frame` and, depth first, in the frames below it (nested tables included),
// appended to `out` in document order.
void collectTables(QTextFrame *frame, std::vector<QTextTable *> &out);

} // namespace richpaint

} // namespace platform
