#include "output/ListPainter.h"

#include "platform/paint/CanvasColors.h"
#include "platform/richtext/RtfReader.h"
#include "platform/text/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace output {

namespace {

using platform::Cp1252;

// A list without a font in its layout lines is set in the suite's usual list font.
constexpr const char *DefaultFontName = "Arial";
constexpr double PageNumberPointSize = 8.0;
// The grid's widths are screen pixels at 96 dots per inch for its 8-point font; on paper they
// grow with the job font, so a column holds on paper what it showed on the screen.
constexpr double PointsPerGridPixel = 72.0 / 96.0;
constexpr double GridFontPoints = 8.0;
constexpr double CellPaddingPt = 2.0;

// The column edges in device pixels, scaled down together when the list is wider than the
// page.
std::vector<double> columnEdges(const ListJob &job, double pxPerPt, double textWidth)
{
    pxPerPt *= std::max(1.0, job.fontSize / GridFontPoints);
    double sum = 0;
    for (const ListColumn &c : job.columns)
        sum += c.width * PointsPerGridPixel * pxPerPt;
    const double scale = sum > textWidth ? textWidth / sum : 1.0;
    std::vector<double> edges{0.0};
    for (const ListColumn &c : job.columns)
        edges.push_back(edges.back() + c.width * PointsPerGridPixel * pxPerPt * scale);
    return edges;
}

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

// Draws a text in a cell from `left` to `right` on the baseline, cut with "..." when it does not
// fit; alignment 1 right, 2 centre, else left. The text is shaped once, for its width and its
// glyphs alike: shaping is most of a list's time.
void drawCell(QPainter &p,
              const QFontMetricsF &fm,
              std::string_view text,
              double left,
              double right,
              double baseline,
              int alignment,
              double padding)
{
    if (text.empty())
        return;
    QString s = Cp1252::toQString(text);
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const double room = right - left - 2 * padding;
    if (room <= 0)
        return;
    QTextLayout layout(s, p.font(), p.device());
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    double advance = line.naturalTextWidth();
    if (advance > room) {
        const QString cut = fm.elidedText(s, Qt::ElideRight, room);
        p.drawText(QPointF(left + padding, baseline), cut);
        return;
    }
    double x = left + padding;
    if (alignment == 1)
        x = right - padding - advance;
    else if (alignment == 2)
        x = left + (right - left - advance) / 2;
    line.draw(&p, QPointF(x, baseline - line.ascent()));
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

int ListPainter::paint(QPdfWriter &writer)
{
    const double pxPerPt = writer.resolution() / 72.0;
    const QRectF area(QPointF(0, 0),
                      writer.pageLayout().paintRectPixels(writer.resolution()).size());
    const double width = area.width();
    const double height = area.height();

    QFont body(m_job.fontName.empty() ? QString::fromLatin1(DefaultFontName)
                                      : Cp1252::toQString(m_job.fontName));
    body.setPointSizeF(m_job.fontSize);
    body.setBold(m_job.bold);
    body.setItalic(m_job.italic);
    QFont head = body;
    head.setBold(true);
    head.setItalic(false);
    QFont small(QString::fromLatin1(DefaultFontName));
    small.setPointSizeF(PageNumberPointSize);
    const QFontMetricsF bodyFm(body, &writer);
    const QFontMetricsF headFm(head, &writer);
    const QFontMetricsF smallFm(small, &writer);

    const std::vector<double> edges = columnEdges(m_job, pxPerPt, width);
    const double padding = CellPaddingPt * pxPerPt;
    const double lineHeight = bodyFm.lineSpacing();
    const double headHeight = headFm.lineSpacing() * 1.4;
    const double footHeight = smallFm.lineSpacing() * 2;
    const double bottom = height - footHeight;

    std::unique_ptr<QTextDocument> header = rtfDocument(m_job.headerRtf, &writer, width);
    std::unique_ptr<QTextDocument> footer = rtfDocument(m_job.footerRtf, &writer, width);
    // A header taller than half a page is cut there, so the list still starts on page 1.
    const double headerHeight
        = header ? std::min(header->size().height(), height / 2) + lineHeight : 0.0;
    const double footerHeight
        = footer ? std::min(footer->size().height(), bottom - headHeight) + lineHeight : 0.0;

    // Page breaks first, so every page can say how many there are.
    std::vector<std::size_t> pageStarts{0};
    double y = headerHeight + headHeight;
    for (std::size_t r = 0; r < m_job.rows.size(); ++r) {
        const double rowHeight = m_job.secondLines[r].empty() ? lineHeight : 2 * lineHeight;
        if (y + rowHeight > bottom && r > pageStarts.back()) {
            pageStarts.push_back(r);
            y = headHeight;
        }
        y += rowHeight;
    }
    const bool footerOwnPage = footer && y + footerHeight > bottom;
    const int pages = static_cast<int>(pageStarts.size()) + (footerOwnPage ? 1 : 0);

    const int firstSecond = std::clamp(m_job.leftStartSecond, 1, int(m_job.columns.size()));
    const int lastSecond = std::clamp(m_job.rightEndSecond, firstSecond, int(m_job.columns.size()));

    QPainter p(&writer);
    const QColor color = platform::toQColor(m_job.fontColor);
    const QPen textPen(color);
    const QPen rulePen(QColor(Qt::black), 0.5 * pxPerPt);
    const auto drawHeads = [&](double top) {
        p.setFont(head);
        p.setPen(QPen(Qt::black));
        const double baseline = top + (headHeight - headFm.height()) / 2 + headFm.ascent();
        for (std::size_t c = 0; c < m_job.columns.size(); ++c)
            drawCell(p,
                     headFm,
                     m_job.columns[c].head,
                     edges[c],
                     edges[c + 1],
                     baseline,
                     m_job.columns[c].headAlignment,
                     padding);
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
        p.setFont(body);
        p.setPen(textPen);
        const std::size_t end
            = page + 1 < pageStarts.size() ? pageStarts[page + 1] : m_job.rows.size();
        for (std::size_t r = pageStarts[page]; r < end; ++r) {
            const double baseline = top + bodyFm.ascent();
            const std::vector<std::string_view> cells = m_job.cells(r);
            for (std::size_t c = 0; c < m_job.columns.size() && c < cells.size(); ++c)
                drawCell(p,
                         bodyFm,
                         cells[c],
                         edges[c],
                         edges[c + 1],
                         baseline,
                         m_job.columns[c].dataAlignment,
                         padding);
            top += lineHeight;
            if (!m_job.secondLines[r].empty()) {
                drawCell(p,
                         bodyFm,
                         m_job.secondLines[r],
                         edges[firstSecond - 1],
                         edges[lastSecond],
                         top + bodyFm.ascent(),
                         0,
                         padding);
                top += lineHeight;
            }
        }
        if (page + 1 == pageStarts.size() && footer && !footerOwnPage)
            drawDocument(*footer, top + lineHeight, footerHeight - lineHeight);
        drawPageNumber(int(page) + 1);
    }
    if (footerOwnPage) {
        writer.newPage();
        drawHeads(0);
        drawDocument(*footer, headHeight + lineHeight, footerHeight - lineHeight);
        drawPageNumber(pages);
    }
    return pages;
}

} // namespace output
