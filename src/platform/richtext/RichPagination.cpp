#include "platform/richtext/RichPagination.h"

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichLists.h"
#include "platform/richtext/RichPainter.h"
#include "platform/richtext/RtfReader.h"
#include "platform/text/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace platform {

namespace {

bool isLink(const QTextCharFormat &format)
{
    return format.isAnchor() || format.boolProperty(richprops::Hot);
}

// Marks the first paragraph of each cell of a table row moved to the next page; only the
// paginated copy carries it.
constexpr int kRowMoved = QTextFormat::UserProperty + 0x300;

// Where the first line of a block begins, or the last one ends: the engine moves a line that
// crosses a page down without moving its block.
qreal lineEdge(const QAbstractTextDocumentLayout &layout, const QTextBlock &block, bool first)
{
    const QRectF r = layout.blockBoundingRect(block);
    const QTextLayout *text = block.layout();
    if (text == nullptr || text->lineCount() == 0)
        return first ? r.top() : r.bottom();
    const QTextLine line = text->lineAt(first ? 0 : text->lineCount() - 1);
    return r.top() + (first ? line.y() : line.y() + line.height());
}

} // namespace

RichPagination::RichPagination() = default;
RichPagination::~RichPagination() = default;

QTextDocument &RichPagination::doc() const
{
    return m_copy->textDocument();
}

double RichPagination::screenPixelsPerInch()
{
    // The same resolution the text engine lays fonts out at when it has no device of its own.
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return std::round(screen->logicalDotsPerInchY());
    return 100;
}

RichPagination::BodyArea RichPagination::bodyArea(const RichDocument &source,
                                                  const QSizeF &paper,
                                                  const QRectF &printArea,
                                                  PageEdgeRoom room)
{
    // A part that reaches into the margin pushes the body away by its height and a gap, as
    // office programs grow the margin by the header's height and its spacing.
    const qreal gap = screenPixelsPerInch() / 10;
    qreal top = std::max(printArea.top(), room.top);
    qreal firstTop = top;
    qreal bottom = std::min(printArea.bottom(), paper.height() - room.bottom);
    for (const PagePart &part : readPageParts(source, room)) {
        part.document->setTextWidth(std::max<qreal>(printArea.width(), 1));
        const qreal height = part.document->documentLayout()->documentSize().height();
        if (!part.header) {
            // One bottom margin for all pages: a page's own pagination has no other.
            bottom = std::min(bottom, paper.height() - part.distance - height - gap);
            continue;
        }
        const qreal needed = part.distance + height + gap;
        if (part.pages != PagePart::Pages::First)
            top = std::max(top, needed);
        if (part.pages != PagePart::Pages::Following)
            firstTop = std::max(firstTop, needed);
    }
    return {QRectF(printArea.left(), top, printArea.width(), bottom - top),
            std::max<qreal>(firstTop - top, 0)};
}

void RichPagination::paginate(const RichDocument &source,
                              const QSizeF &pageSize,
                              const QRectF &printArea,
                              qreal firstPageDrop,
                              PageEdgeRoom room)
{
    // A print area a line cannot fit in would make a page of every line, or none.
    constexpr qreal kLeastArea = 50;
    m_printArea = QRectF(std::max<qreal>(printArea.left(), 0),
                         std::max<qreal>(printArea.top(), 0),
                         std::max(printArea.width(), kLeastArea),
                         std::max(printArea.height(), kLeastArea));
    m_pageSize = pageSize.expandedTo(
        QSizeF(m_printArea.right() + std::max<qreal>(pageSize.width() - printArea.right(), 0),
               m_printArea.bottom() + std::max<qreal>(pageSize.height() - printArea.bottom(), 0)));
    m_copy = source.copy();
    QTextDocument *document = &doc();
    // The root frame's margins repeat on every page: they are the page's margins.
    QTextFrameFormat root = document->rootFrame()->frameFormat();
    root.setLeftMargin(m_printArea.left());
    root.setTopMargin(m_printArea.top());
    root.setRightMargin(m_pageSize.width() - m_printArea.right());
    root.setBottomMargin(m_pageSize.height() - m_printArea.bottom());
    document->rootFrame()->setFrameFormat(root);
    m_offset = 0;
    if (firstPageDrop > 0)
        dropFirstPage(firstPageDrop);
    document->setPageSize(m_pageSize);
    keepRowsWhole();
    m_pageCount = std::max(1, document->pageCount());
    findPageStarts();
    findLinks();
    m_decorated = richpaint::decoratedParagraphs(*m_copy);
    m_markers = RichLists::markers(*m_copy);
    m_parts = readPageParts(source, room);
}

void RichPagination::dropFirstPage(qreal drop)
{
    // The first page's header is taller than the others': its body alone begins lower, below
    // an empty paragraph of that height at the copy's start (the engine ignores the top margin
    // of a frame's first paragraph). The first paragraph's own top margin, then no longer
    // the first's, counts towards it; a page break there stays meaningless.
    QTextCursor start(&doc());
    QTextBlockFormat first = start.blockFormat();
    const qreal margin = first.topMargin();
    first.setPageBreakPolicy(first.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
    start.setBlockFormat(first);
    start.insertBlock();
    start.movePosition(QTextCursor::Start);
    QTextBlockFormat spacer;
    spacer.setLineHeight(std::max<qreal>(drop - margin, 0.5), QTextBlockFormat::FixedHeight);
    start.setBlockFormat(spacer);
    start.setBlockCharFormat(QTextCharFormat());
    m_offset = 1;
}

std::vector<RichPagination::PagePart> RichPagination::readPageParts(const RichDocument &source,
                                                                    PageEdgeRoom room)
{
    std::vector<PagePart> parts;
    const QTextFrameFormat root = source.textDocument().rootFrame()->frameFormat();
    const QVariantList setup = root.property(kRtfPageSetup).toList();
    // Twips in layout units; without a distance of its own a part stands half an inch from
    // the paper's edge, as RTF has it.
    const double unit = screenPixelsPerInch() / 1440.0;
    const auto distance = [&](qsizetype i) {
        const int twips = i < setup.size() ? setup[i].toInt() : -1;
        return (twips >= 0 ? twips : 720) * unit;
    };
    // A first page of its own (\titlepg) takes its own parts and never the others.
    const bool titlePage = root.boolProperty(kRtfTitlePage);
    const struct
    {
        int property;
        bool header;
        PagePart::Pages pages;
    } kinds[] = {
        {kRtfHeader, true, titlePage ? PagePart::Pages::Following : PagePart::Pages::All},
        {kRtfFooter, false, titlePage ? PagePart::Pages::Following : PagePart::Pages::All},
        {kRtfFirstHeader, true, PagePart::Pages::First},
        {kRtfFirstFooter, false, PagePart::Pages::First},
    };
    for (const auto &kind : kinds) {
        const QByteArray rtf = root.property(kind.property).toByteArray();
        if (rtf.isEmpty() || (kind.pages == PagePart::Pages::First && !titlePage))
            continue;
        PagePart part;
        part.document = ReadRtfDocument(std::string_view(rtf.constData(), std::size_t(rtf.size())));
        part.document->setDocumentMargin(0);
        part.document->setDefaultFont(source.textDocument().defaultFont());
        part.header = kind.header;
        part.pages = kind.pages;
        // A part never stands in the room kept along the edge: it moves in instead.
        part.distance
            = std::max(distance(kind.header ? 6 : 7), kind.header ? room.top : room.bottom);
        parts.push_back(std::move(part));
    }
    return parts;
}

void RichPagination::drawPagePart(QPainter &painter,
                                  const PagePart &part,
                                  int pageNo,
                                  const QSizeF &paper,
                                  const QRectF &printArea) const
{
    // Each page shows its own number: the page fields' texts are set on a copy.
    const std::unique_ptr<QTextDocument> page(part.document->clone());
    struct Field
    {
        int position, length, kind;
        QTextCharFormat format;
    };
    std::vector<Field> fields;
    for (QTextBlock b = page->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (const int kind = f.intProperty(kRtfPageField); kind != 0)
                fields.push_back({it.fragment().position(), it.fragment().length(), kind, f});
        }
    QTextCursor cursor(page.get());
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        cursor.setPosition(field->position);
        cursor.setPosition(field->position + field->length, QTextCursor::KeepAnchor);
        cursor.insertText(QString::number(field->kind == 2 ? m_pageCount : pageNo), field->format);
    }
    page->setTextWidth(printArea.width());
    const qreal height = page->documentLayout()->documentSize().height();
    const qreal top = part.header ? part.distance : paper.height() - part.distance - height;
    painter.save();
    painter.translate(printArea.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    page->documentLayout()->draw(&painter, context);
    painter.restore();
}

void RichPagination::drawPage(QPainter &painter, int pageNo) const
{
    if (!m_copy || pageNo < 1 || pageNo > m_pageCount)
        return;
    const qreal top = (pageNo - 1) * m_pageSize.height();
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), m_pageSize), Qt::IntersectClip);
    painter.translate(0, -top);
    QAbstractTextDocumentLayout::PaintContext context;
    // The engine also draws what only touches its clip: the line that begins exactly where
    // this page ends (pages without margins of their own) and the one ending where it begins.
    // The painter's clip hides them, but a PDF would carry their text twice; a clip a hair
    // inside the page leaves them out.
    constexpr qreal kHair = 0.25;
    context.clip = QRectF(0, top + kHair, m_pageSize.width(), m_pageSize.height() - 2 * kHair);
    // Paper is white whatever the desktop's colours: text without a colour of its own is black.
    context.palette.setColor(QPalette::Text, Qt::black);
    doc().documentLayout()->draw(&painter, context);
    paintExtras(painter, context.clip);
    painter.restore();
    drawPageParts(painter, pageNo, m_pageSize, m_printArea);
}

void RichPagination::drawPageParts(QPainter &painter,
                                   int pageNo,
                                   const QSizeF &paper,
                                   const QRectF &printArea) const
{
    if (pageNo < 1 || pageNo > m_pageCount)
        return;
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), paper), Qt::IntersectClip);
    for (const PagePart &part : m_parts)
        if (showsPart(part, pageNo, paper, printArea))
            drawPagePart(painter, part, pageNo, paper, printArea);
    painter.restore();
}

bool RichPagination::showsPart(const PagePart &part,
                               int pageNo,
                               const QSizeF &paper,
                               const QRectF &printArea)
{
    if (part.pages != PagePart::Pages::All
        && (part.pages == PagePart::Pages::First) != (pageNo == 1))
        return false;
    // In the margins only: a page that is all print area (a report's) has no room for them.
    return part.header ? printArea.top() > 0 : printArea.bottom() < paper.height();
}

QRectF RichPagination::printedArea(int pageNo) const
{
    QRectF area = m_printArea;
    for (const PagePart &part : m_parts) {
        if (!showsPart(part, pageNo, m_pageSize, m_printArea))
            continue;
        if (part.header)
            area.setTop(std::min(area.top(), part.distance));
        else
            area.setBottom(std::max(area.bottom(), m_pageSize.height() - part.distance));
    }
    return area;
}

void RichPagination::paintExtras(QPainter &painter, const QRectF &clip) const
{
    richpaint::paintParagraphDecorations(painter, *m_copy, m_decorated, clip);
    RichLists::paintMarkers(painter, *m_copy, m_markers, clip);
}

void RichPagination::keepRowsWhole()
{
    // The engine breaks a table row between the lines of its cells. A row is kept whole by
    // ending the cells of the row before it with a page end: that row then reaches to the end
    // of the page, and this one begins on the next, borders and all. Rows taller than a page,
    // the first row and rows of merged cells still break. Moving a row shifts the rows after
    // it: the shift is carried along, and a new layout checks what the estimate missed.
    std::vector<QTextTable *> tables;
    richpaint::collectTables(doc().rootFrame(), tables);
    if (tables.empty())
        return;
    const QAbstractTextDocumentLayout *layout = doc().documentLayout();
    const qreal pageHeight = m_pageSize.height();
    const qreal contentHeight = m_printArea.height();
    for (int round = 0; round < 16; ++round) {
        bool moved = false;
        for (QTextTable *table : tables) {
            qreal shift = 0;
            std::vector<QTextTableCell> previous;
            for (int r = 0; r < table->rows(); ++r) {
                std::vector<QTextTableCell> cells;
                bool whole = true;
                bool alreadyMoved = false;
                qreal top = std::numeric_limits<qreal>::max();
                qreal bottom = std::numeric_limits<qreal>::lowest();
                for (int c = 0; c < table->columns() && whole; ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() != r || cell.rowSpan() > 1) {
                        whole = false;
                        break;
                    }
                    if (cell.column() != c)
                        continue;
                    const QTextBlock first = doc().findBlock(cell.firstPosition());
                    const QTextBlock last = doc().findBlock(cell.lastPosition());
                    alreadyMoved = alreadyMoved || first.blockFormat().boolProperty(kRowMoved);
                    top = std::min(top, lineEdge(*layout, first, true));
                    bottom = std::max(bottom, lineEdge(*layout, last, false));
                    cells.push_back(cell);
                }
                if (!whole)
                    cells.clear();
                const std::vector<QTextTableCell> before = std::exchange(previous, cells);
                if (cells.empty() || before.empty() || alreadyMoved)
                    continue;
                top += shift;
                bottom += shift;
                const qreal topPage = std::floor(top / pageHeight);
                if (std::floor((bottom - 0.5) / pageHeight) == topPage
                    || bottom - top > contentHeight)
                    continue;
                shift += (topPage + 1) * pageHeight + m_printArea.top() - top;
                // The row before ends its cells with a page end, which stretches it to the
                // page's end and puts this row at the top of the next page.
                for (const QTextTableCell &cell : before) {
                    QTextCursor c(&doc());
                    c.setPosition(cell.lastPosition());
                    QTextBlockFormat f;
                    f.setPageBreakPolicy(c.blockFormat().pageBreakPolicy()
                                         | QTextFormat::PageBreak_AlwaysAfter);
                    c.mergeBlockFormat(f);
                }
                for (const QTextTableCell &cell : cells) {
                    QTextCursor c(&doc());
                    c.setPosition(cell.firstPosition());
                    QTextBlockFormat f;
                    f.setProperty(kRowMoved, true);
                    c.mergeBlockFormat(f);
                }
                moved = true;
            }
        }
        if (!moved)
            break;
    }
}

void RichPagination::findPageStarts()
{
    m_pageStarts.clear();
    const QAbstractTextDocumentLayout *layout = doc().documentLayout();
    const qreal pageHeight = m_pageSize.height();
    int lastPage = 1;
    // Blocks come in document order, table cells row by row, so pages only grow along it.
    for (QTextBlock b = doc().begin(); b.isValid(); b = b.next()) {
        const QTextLayout *text = b.layout();
        if (text == nullptr || text->lineCount() == 0)
            continue;
        const QRectF r = layout->blockBoundingRect(b);
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const int page
                = static_cast<int>(std::floor((r.top() + line.y() + 0.5) / pageHeight)) + 1;
            for (; lastPage < page && lastPage < m_pageCount; ++lastPage)
                m_pageStarts.push_back(b.position() + line.textStart() - m_offset);
        }
    }
}

void RichPagination::findLinks()
{
    m_links.clear();
    for (QTextBlock b = doc().begin(); b.isValid(); b = b.next()) {
        const QTextLayout *text = b.layout();
        if (text == nullptr)
            continue;
        // Neighbouring runs of one link (formats differ only in spelling checks, say) are one.
        std::vector<RichLinkItem> items;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            if (!isLink(cf))
                continue;
            std::string tag = Cp1252::fromQString(cf.stringProperty(richprops::Tag));
            if (!items.empty() && items.back().Position + items.back().Length == f.position()
                && items.back().Tag == tag) {
                items.back().Length += f.length();
                continue;
            }
            items.push_back({f.position() - m_offset, f.length(), std::move(tag)});
        }
        for (const RichLinkItem &item : items)
            appendRange(b, item, m_links);
    }
}

void RichPagination::appendRange(const QTextBlock &b,
                                 const RichLinkItem &item,
                                 std::vector<RichLinkOnPage> &out) const
{
    const QTextLayout *text = b.layout();
    if (text == nullptr)
        return;
    const QRectF r = doc().documentLayout()->blockBoundingRect(b);
    const qreal pageHeight = m_pageSize.height();
    // The item's range is in the source's positions.
    const int start = item.Position + m_offset;
    const int from = std::max(start, b.position()) - b.position();
    const int to = std::min(start + item.Length, b.position() + b.length()) - b.position();
    for (int i = 0; i < text->lineCount(); ++i) {
        const QTextLine line = text->lineAt(i);
        const int lineFrom = std::max(from, line.textStart());
        const int lineTo = std::min(to, line.textStart() + line.textLength());
        if (lineFrom >= lineTo)
            continue;
        const qreal x1 = line.cursorToX(lineFrom);
        const qreal x2 = line.cursorToX(lineTo);
        const qreal top = r.top() + line.y();
        const int page = static_cast<int>(std::floor((top + 0.5) / pageHeight)) + 1;
        out.push_back({page,
                       item,
                       QRectF(r.left() + std::min(x1, x2),
                              top - (page - 1) * pageHeight,
                              std::abs(x2 - x1),
                              line.height())});
    }
}

std::vector<RichLinkOnPage> RichPagination::rangeOnPages(int position, int length) const
{
    std::vector<RichLinkOnPage> out;
    if (!m_copy || length <= 0)
        return out;
    const RichLinkItem range{position, length, {}};
    const int start = position + m_offset;
    for (QTextBlock b = doc().findBlock(start); b.isValid() && b.position() < start + length;
         b = b.next())
        appendRange(b, range, out);
    return out;
}

std::vector<RichLinkOnPage> RichPagination::links(int pageNo) const
{
    std::vector<RichLinkOnPage> out;
    std::copy_if(m_links.begin(),
                 m_links.end(),
                 std::back_inserter(out),
                 [pageNo](const RichLinkOnPage &l) { return l.Page == pageNo; });
    return out;
}

} // namespace platform
