#include "platform/richtext/RichPainter.h"

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichItemIndex.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <vector>

namespace platform {

namespace {

// The rectangle of a paragraph's lines: its text area, without the paragraph's margins.
QRectF textArea(const QAbstractTextDocumentLayout &layout, const QTextBlock &block)
{
    const QTextLayout *lay = block.layout();
    if (!lay || lay->lineCount() == 0)
        return {};
    return lay->boundingRect().translated(layout.blockBoundingRect(block).topLeft());
}

// The lines of one side of a border, outermost last: (distance from the text area, width).
std::vector<std::pair<int, int>> borderLines(const RVBorder &b, int offset)
{
    const int w = std::max(1, b.Width);
    const int gap = std::max(0, b.InternalWidth);
    switch (b.Style) {
    case BorderStyle::None:
        return {};
    case BorderStyle::Single:
        return {{offset, w}};
    case BorderStyle::Double:
        return {{offset, w}, {offset + w + gap, w}};
    case BorderStyle::Triple:
        return {{offset, w}, {offset + w + gap, w}, {offset + 2 * (w + gap), w}};
    case BorderStyle::ThickInside:
        return {{offset, 2 * w}, {offset + 2 * w + gap, w}};
    case BorderStyle::ThickOutside:
        return {{offset, w}, {offset + w + gap, 2 * w}};
    }
    return {};
}

void paintBorder(QPainter &painter, const QRectF &text, const RVBorder &b)
{
    const QColor color = toQColor(b.Color);
    const RVRect &o = b.BorderOffsets;
    const RVBooleanRect &v = b.VisibleBorders;
    // Each line runs round the text at its distance; a side that is hidden is left out.
    const int sides = static_cast<int>(borderLines(b, 0).size());
    for (int i = 0; i < sides; ++i) {
        const auto left = borderLines(b, o.Left)[static_cast<std::size_t>(i)];
        const auto top = borderLines(b, o.Top)[static_cast<std::size_t>(i)];
        const auto right = borderLines(b, o.Right)[static_cast<std::size_t>(i)];
        const auto bottom = borderLines(b, o.Bottom)[static_cast<std::size_t>(i)];
        const QRectF outer = text.adjusted(-(left.first + left.second),
                                           -(top.first + top.second),
                                           right.first + right.second,
                                           bottom.first + bottom.second);
        if (v.Left)
            painter.fillRect(QRectF(outer.left(), outer.top(), left.second, outer.height()), color);
        if (v.Right)
            painter.fillRect(
                QRectF(outer.right() - right.second, outer.top(), right.second, outer.height()),
                color);
        if (v.Top)
            painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), top.second), color);
        if (v.Bottom)
            painter.fillRect(
                QRectF(outer.left(), outer.bottom() - bottom.second, outer.width(), bottom.second),
                color);
    }
}

// The grid of a table where its borders do not show, in the rows that meet `area`: a long
// table is not walked whole on every paint. The engine puts the cells of a row below the row
// before and those of a column at one place, so a row's edge is found from its own cells.
void gridOfTable(QPainter &painter,
                 const RichDocument &document,
                 const QAbstractTextDocumentLayout &layout,
                 QTextTable *table,
                 const QRectF &area)
{
    const TableProperties p = document.tableProperties(table);
    const QRectF frame = layout.frameBoundingRect(table);
    const qreal inset = table->format().border() + table->format().padding();
    const QRectF inner = frame.adjusted(inset, inset, -inset, -inset);
    const int rows = table->rows();
    const int columns = table->columns();
    if (rows == 0 || columns == 0)
        return;
    // Where each row and column begins: the text of its cells less their padding, half-way
    // into the spacing; the last edges are the table's inner edges.
    const qreal before = table->format().cellPadding() + table->format().cellSpacing() / 2;
    const auto textOf = [&](const QTextTableCell &cell) {
        return layout.blockBoundingRect(cell.begin().currentBlock());
    };
    // A row's edge: above the highest text of the cells that begin in it (a row is only asked
    // for where a cell begins, or below the last).
    std::map<int, qreal> tops{{0, inner.top()}, {rows, inner.bottom()}};
    const auto top = [&](int row) {
        const auto [at, added] = tops.try_emplace(row, inner.bottom());
        if (added)
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(row, c);
                if (cell.isValid() && table->cellAt(row - 1, c) != cell)
                    at->second = std::min(at->second, textOf(cell).top() - before);
            }
        return at->second;
    };
    // The rows that meet the area: the first column's cells stand in row order.
    const auto firstBelow = [&](qreal y) {
        int low = 0;
        int high = rows;
        while (low < high) {
            const int mid = (low + high) / 2;
            if (textOf(table->cellAt(mid, 0)).top() - before <= y)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    };
    const int from = std::max(0, firstBelow(area.top()) - 1);
    const int to = std::min(rows, firstBelow(area.bottom()) + 1);

    // Each cell in those rows once, also one that begins above them; the columns' edges from
    // the cells that begin at them.
    std::vector<QTextTableCell> cells;
    std::vector<qreal> left(static_cast<std::size_t>(columns) + 1, inner.right());
    for (int r = from; r < to; ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || (c > 0 && table->cellAt(r, c - 1) == cell)
                || (r > from && table->cellAt(r - 1, c) == cell))
                continue;
            cells.push_back(cell);
            qreal &edge = left[static_cast<std::size_t>(c)];
            edge = std::min(edge, textOf(cell).left() - before);
        }
    left.front() = inner.left();
    for (std::size_t i = left.size() - 1; i-- > 0;)
        left[i] = std::min(left[i], left[i + 1]);

    if (p.BorderWidth <= 0)
        painter.drawRect(inner);
    for (const QTextTableCell &cell : cells) {
        const int r = cell.row();
        const int c = cell.column();
        const RVBooleanRect visible = document.cellProperties(table, r, c).VisibleBorders;
        const bool none = p.CellBorderWidth <= 0;
        const qreal x0 = left[static_cast<std::size_t>(c)];
        const qreal x1 = left[static_cast<std::size_t>(std::min(columns, c + cell.columnSpan()))];
        const qreal y0 = top(r);
        const qreal y1 = top(std::min(rows, r + cell.rowSpan()));
        if (none || !visible.Left)
            painter.drawLine(QPointF(x0, y0), QPointF(x0, y1));
        if (none || !visible.Right)
            painter.drawLine(QPointF(x1, y0), QPointF(x1, y1));
        if (none || !visible.Top)
            painter.drawLine(QPointF(x0, y0), QPointF(x1, y0));
        if (none || !visible.Bottom)
            painter.drawLine(QPointF(x0, y1), QPointF(x1, y1));
    }
}

} // namespace

namespace richpaint {

void collectTables(QTextFrame *frame, std::vector<QTextTable *> &out)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            out.push_back(table);
        collectTables(child, out);
    }
}

std::vector<QTextBlock>
paragraphsNear(const RichDocument &document, const QRectF &area, qreal reach)
{
    const QTextDocument &doc = document.textDocument();
    const QAbstractTextDocumentLayout &layout = *doc.documentLayout();
    QTextBlock block
        = doc.findBlock(std::max(0, layout.hitTest(QPointF(0, area.top() - reach), Qt::FuzzyHit)));
    if (!block.isValid())
        block = doc.begin();
    // The cells of a row lie side by side: a table is taken whole, from its first paragraph.
    if (const QTextTable *table = outermostTableOf(doc, block))
        block = doc.findBlock(table->firstPosition());
    if (block.previous().isValid())
        block = block.previous();
    std::vector<QTextBlock> out;
    for (; block.isValid(); block = block.next()) {
        out.push_back(block);
        // Past the area with a paragraph of the text itself: everything after lies below.
        if (layout.blockBoundingRect(block).top() > area.bottom() + reach
            && !outermostTableOf(doc, block))
            break;
    }
    return out;
}

namespace {

bool isDecorated(const StyleSheet &styles, const QTextBlock &block)
{
    const int paraNo = block.blockFormat().intProperty(richprops::ParaNo);
    if (paraNo < 0 || paraNo >= static_cast<int>(styles.ParaStyles.size()))
        return false;
    const ParaStyle &s = styles.ParaStyles[static_cast<std::size_t>(paraNo)];
    return s.Background.Color != clNone || s.Border.Style != BorderStyle::None;
}

// How far beyond its text area a paragraph's decoration may reach, with the margin the painting
// allows besides.
qreal decorationReach(const StyleSheet &styles)
{
    int reach = 0;
    for (const ParaStyle &s : styles.ParaStyles) {
        const RVRect &b = s.Border.BorderOffsets;
        const RVRect &g = s.Background.BorderOffsets;
        reach = std::max({reach,
                          b.Top + s.Border.TotalWidth(),
                          b.Bottom + s.Border.TotalWidth(),
                          g.Top,
                          g.Bottom});
    }
    return 50 + reach;
}

} // namespace

std::vector<QTextBlock> decoratedParagraphs(const RichDocument &document)
{
    std::vector<QTextBlock> out;
    const StyleSheet &styles = document.styles();
    for (QTextBlock b = document.textDocument().begin(); b.isValid(); b = b.next())
        if (isDecorated(styles, b))
            out.push_back(b);
    return out;
}

void paintParagraphDecorations(QPainter &painter, const RichDocument &document, const QRectF &area)
{
    const StyleSheet &styles = document.styles();
    std::vector<QTextBlock> decorated;
    for (const QTextBlock &b : paragraphsNear(document, area, decorationReach(styles)))
        if (isDecorated(styles, b))
            decorated.push_back(b);
    paintParagraphDecorations(painter, document, decorated, area);
}

void paintParagraphDecorations(QPainter &painter,
                               const RichDocument &document,
                               const std::vector<QTextBlock> &paragraphs,
                               const QRectF &area)
{
    const QAbstractTextDocumentLayout &layout = *document.textDocument().documentLayout();
    const StyleSheet &styles = document.styles();
    for (const QTextBlock &b : paragraphs) {
        const int paraNo = b.blockFormat().intProperty(richprops::ParaNo);
        if (paraNo < 0 || paraNo >= static_cast<int>(styles.ParaStyles.size()))
            continue;
        const ParaStyle &s = styles.ParaStyles[static_cast<std::size_t>(paraNo)];
        const bool background = s.Background.Color != clNone;
        const QRectF text = textArea(layout, b);
        if (text.isEmpty())
            continue;
        const RVRect &o = s.Background.BorderOffsets;
        const QRectF padded = text.adjusted(-o.Left, -o.Top, o.Right, o.Bottom);
        if (!padded.adjusted(-50, -50, 50, 50).intersects(area))
            continue;
        if (background) {
            // The engine filled the text area; the padding round it lies in the margins.
            const QRegion padding = QRegion(padded.toAlignedRect()) - QRegion(text.toRect());
            painter.save();
            painter.setClipRegion(padding, Qt::IntersectClip);
            painter.fillRect(padded, toQColor(s.Background.Color));
            painter.restore();
        }
        paintBorder(painter, text, s.Border);
    }
}

void paintGridLines(QPainter &painter,
                    const RichDocument &document,
                    const QRectF &area,
                    Qt::PenStyle style)
{
    if (style == Qt::NoPen)
        return;
    const QTextDocument &doc = document.textDocument();
    std::vector<QTextTable *> tables;
    collectTables(doc.rootFrame(), tables);
    painter.save();
    QPen pen(QColor(128, 128, 128), 0, style);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (QTextTable *table : tables) {
        if (!doc.documentLayout()->frameBoundingRect(table).intersects(area))
            continue;
        gridOfTable(painter, document, *doc.documentLayout(), table, area);
    }
    painter.restore();
}

} // namespace richpaint

} // namespace platform
