/*
 * Paints a list job onto a PDF writer. The layout gives fonts and column edges, from which the row
 * heights follow, and a first pass over the rows fixes the page breaks and the page count before
 * anything is drawn. The second pass draws from those breaks, so both must advance by the same
 * heights. Cell glyphs gather in one batch that takes the painter's pen when it is drawn, which
 * makes the order of pen changes matter.
 */
#include "output/ListPainter.h"

#include "output/ListCellPainter.h"
#include "output/ListLayout.h"

#include "platform/paint/CanvasColors.h"
#include "platform/richtext/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <vector>

namespace output {

namespace {

constexpr const char *PageNumberFontName = "Arial";
constexpr double PageNumberPointSize = 8.0;

// Null stands for nothing to draw, both for an empty string and for RTF that yields an empty
// document. The paint device is set so that the layout measures in the writer's resolution, and
// the width so that size() gives the wrapped height.
std::unique_ptr<QTextDocument>
rtfDocument(const std::string &rtf, QPaintDevice *device, double width)
{
    if (rtf.empty())
        return nullptr;
    std::unique_ptr<QTextDocument> doc = platform::ReadRtfDocument(rtf);
    if (doc->isEmpty())
        return nullptr;
    doc->documentLayout()->setPaintDevice(device);
    doc->setTextWidth(width);
    return doc;
}

} // namespace

QPageLayout ListPageLayout(const ListJob &job, const QPageSize &pageSize)
{
    return QPageLayout(pageSize,
                       job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(ListMarginMm, ListMarginMm, ListMarginMm, ListMarginMm),
                       QPageLayout::Millimeter);
}

ListPainter::ListPainter(const ListJob &job)
    : m_job(job)
{}

// Needs at least one column for the clamps and edges below, and a second line entry for every row;
// ReadListJob delivers both. Returns the number of pages painted.
int ListPainter::paint(QPdfWriter &writer)
{
    const double pxPerPt = writer.resolution() / 72.0;
    const QRectF area(QPointF(0, 0),
                      writer.pageLayout().paintRectPixels(writer.resolution()).size());
    const double width = area.width();
    const double height = area.height();

    const ListLayout layout = LayOutList(m_job, writer, width);
    const QFont &body = layout.body;
    const QFont &head = layout.head;
    QFont small(QString::fromLatin1(PageNumberFontName));
    small.setPointSizeF(PageNumberPointSize);
    const QFontMetricsF bodyFm(body, &writer);
    const QFontMetricsF headFm(head, &writer);
    const QFontMetricsF smallFm(small, &writer);

    const std::vector<double> &edges = layout.edges;
    const double padding = layout.padding;
    const double lineHeight = bodyFm.lineSpacing();
    const double headHeight = headFm.lineSpacing() * 1.4;
    const double footHeight = smallFm.lineSpacing() * 2;
    const double bottom = height - footHeight;

    std::unique_ptr<QTextDocument> header = rtfDocument(m_job.headerRtf, &writer, width);
    std::unique_ptr<QTextDocument> footer = rtfDocument(m_job.footerRtf, &writer, width);
    // A header taller than half a page is cut there, so the list still starts on page 1.
    const double headerHeight
        = header ? std::min(header->size().height(), height / 2) + lineHeight : 0.0;
    // The cap is the room a page has between its heads and the page number; the added line is the
    // gap above the footer.
    const double footerHeight
        = footer ? std::min(footer->size().height(), bottom - headHeight) + lineHeight : 0.0;

    // Page breaks first, so every page can say how many there are.
    std::vector<std::size_t> pageStarts{0};
    double y = headerHeight + headHeight;
    for (std::size_t r = 0; r < m_job.rows.size(); ++r) {
        const double rowHeight = m_job.secondLines[r].empty() ? lineHeight : 2 * lineHeight;
        // A row with a second line moves as a whole. The second condition keeps at least one row
        // on every page, so a row too tall for its page cannot cause an empty one.
        if (y + rowHeight > bottom && r > pageStarts.back()) {
            pageStarts.push_back(r);
            y = headHeight;
        }
        y += rowHeight;
    }
    // Here y stands below the last row, so this asks whether the footer still fits there; if not,
    // its page must be in the count before the first page number is drawn.
    const bool footerOwnPage = footer && y + footerHeight > bottom;
    const int pages = static_cast<int>(pageStarts.size()) + (footerOwnPage ? 1 : 0);

    // These columns count from 1. With 4 columns, a start of 0 and an end of 9 become 1 and 4, so
    // the second line runs from edges[0] to edges[4]; an end before the start becomes the start.
    const int firstSecond = std::clamp(m_job.leftStartSecond, 1, int(m_job.columns.size()));
    const int lastSecond = std::clamp(m_job.rightEndSecond, firstSecond, int(m_job.columns.size()));

    // One painter for each column's cells, which repeat their own texts.
    ListCellPainter headCells(head, &writer);
    ListCellPainter secondCells(body, &writer);
    std::vector<ListCellPainter> columnCells;
    columnCells.reserve(m_job.columns.size());
    for (std::size_t c = 0; c < m_job.columns.size(); ++c)
        columnCells.emplace_back(body, &writer);

    // Starting the painter opens the first page, which is why newPage is called only from the
    // second on.
    QPainter p(&writer);
    GlyphBatch glyphs;
    const QColor color = platform::toQColor(m_job.fontColor);
    const QPen textPen(color);
    const QPen rulePen(QColor(Qt::black), 0.5 * pxPerPt);
    const auto drawHeads = [&](double top) {
        p.setPen(QPen(Qt::black));
        const double baseline = top + (headHeight - headFm.height()) / 2 + headFm.ascent();
        for (std::size_t c = 0; c < m_job.columns.size(); ++c)
            headCells.draw(glyphs,
                           m_job.columns[c].head,
                           edges[c],
                           edges[c + 1],
                           baseline,
                           m_job.columns[c].headAlignment,
                           padding,
                           true);
        // The heads must leave the batch while the pen is still black; the rows gathered next take
        // the job's colour.
        glyphs.draw(p);
        p.setPen(rulePen);
        p.drawLine(QPointF(0, top + headHeight - pxPerPt),
                   QPointF(edges.back(), top + headHeight - pxPerPt));
    };
    const auto drawPageNumber = [&](int page) {
        p.setFont(small);
        p.setPen(QPen(Qt::black));
        const QString text = QStringLiteral("Seite %1 von %2").arg(page).arg(pages);
        p.drawText(QPointF(width - smallFm.horizontalAdvance(text), height - smallFm.descent()),
                   text);
    };
    // The document draws in its own coordinates, hence the shift; the rectangle cuts what goes
    // beyond maxHeight, and restore keeps both from the rows that follow.
    const auto drawDocument = [&](QTextDocument &doc, double top, double maxHeight) {
        p.save();
        p.translate(0, top);
        doc.drawContents(&p, QRectF(0, 0, width, maxHeight));
        p.restore();
    };

    for (std::size_t page = 0; page < pageStarts.size(); ++page) {
        if (page > 0)
            writer.newPage();
        double top = 0;
        if (page == 0 && header) {
            drawDocument(*header, 0, headerHeight - lineHeight);
            top = headerHeight;
        }
        drawHeads(top);
        top += headHeight;
        // drawHeads leaves the rule's pen set, so the row colour has to come after it.
        p.setPen(textPen);
        const std::size_t end
            = page + 1 < pageStarts.size() ? pageStarts[page + 1] : m_job.rows.size();
        for (std::size_t r = pageStarts[page]; r < end; ++r) {
            const double baseline = top + bodyFm.ascent();
            const std::vector<std::string_view> cells = m_job.cells(r);
            // Cells beyond the last column are ignored and missing ones stay blank; amounts are
            // passed as whole, so they are not cut.
            for (std::size_t c = 0; c < m_job.columns.size() && c < cells.size(); ++c)
                columnCells[c].draw(glyphs,
                                    cells[c],
                                    edges[c],
                                    edges[c + 1],
                                    baseline,
                                    m_job.columns[c].dataAlignment,
                                    padding,
                                    IsAmountText(cells[c]));
            top += lineHeight;
            if (!m_job.secondLines[r].empty()) {
                secondCells.draw(glyphs,
                                 m_job.secondLines[r],
                                 edges[firstSecond - 1],
                                 edges[lastSecond],
                                 top + bodyFm.ascent(),
                                 0,
                                 padding,
                                 false);
                top += lineHeight;
            }
        }
        // The page's rows in one piece of text.
        glyphs.draw(p);
        if (page + 1 == pageStarts.size() && footer && !footerOwnPage)
            drawDocument(*footer, top + lineHeight, footerHeight - lineHeight);
        drawPageNumber(int(page) + 1);
    }
    // The extra page repeats the heads above the footer, without rows, and bears the last page
    // number.
    if (footerOwnPage) {
        writer.newPage();
        drawHeads(0);
        drawDocument(*footer, headHeight + lineHeight, footerHeight - lineHeight);
        drawPageNumber(pages);
    }
    return pages;
}

} // namespace output
