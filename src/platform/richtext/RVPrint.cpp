/*
 * Lays out an editor's document in screen pixels and paints the resulting pages, for a preview or
 * a print job. FormatPages fills the pagination that the page count, the soft page breaks and the
 * drawing all read, so it has to run first, and again after a change of paper, margins or
 * document; printing does not format by itself. PrintPages paints through DrawPage, so both uses
 * share one layout and differ only in the scale of the device.
 */
#include "platform/richtext/RVPrint.h"

#include "platform/Logging.h"
#include "platform/richtext/RichEditor.h"
#include "platform/text/Cp1252.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace platform {

namespace {

constexpr double kMillimetresPerInch = 25.4;

QRect scaled(const QRectF &r, double factor)
{
    return QRectF(r.left() * factor, r.top() * factor, r.width() * factor, r.height() * factor)
        .toAlignedRect();
}

} // namespace

TRVPrint::TRVPrint(QObject *owner)
    : QObject(owner)
{}

TRVPrint::~TRVPrint() = default;

// Only the pointer changes here; the pages of an earlier source stay in the pagination until
// FormatPages runs again.
void TRVPrint::AssignSource(RichEditor *editor)
{
    m_source = editor;
}

int TRVPrint::FormatPages()
{
    if (!m_source)
        return 0;
    const double ppi = RichPagination::screenPixelsPerInch();
    // The layout gets no margins of its own, as they are taken off by hand below; it serves to
    // turn the paper for the orientation.
    const QPageLayout page(PageSize, Orientation, QMarginsF());
    const QSizeF paper = page.fullRect(QPageLayout::Inch).size() * ppi;
    // At 96 pixels per inch, a margin of 20 mm becomes 20 * 96 / 25.4, about 75.6 pixels.
    const double toPixels = ppi / kMillimetresPerInch;
    const QRectF area(LeftMarginMM * toPixels,
                      TopMarginMM * toPixels,
                      paper.width() - (LeftMarginMM + RightMarginMM) * toPixels,
                      paper.height() - (TopMarginMM + BottomMarginMM) * toPixels);
    // The document's header and footer keep the body away from them where they need more
    // room than the margins.
    const PageEdgeRoom room{std::max(HeaderLineRoomMM, 0.0) * toPixels,
                            std::max(FooterLineRoomMM, 0.0) * toPixels};
    const RichPagination::BodyArea body
        = RichPagination::bodyArea(m_source->richDocument(), paper, area, room);
    // Takes the same paper and room as bodyArea did, so the pages are laid out on the terms the
    // body's area was worked out for.
    m_pagination.paginate(m_source->richDocument(), paper, body.area, body.firstPageDrop, room);
    return m_pagination.pageCount();
}

void TRVPrint::AssignSoftPageBreaks()
{
    if (m_source)
        m_source->setSoftPageBreaks(m_pagination.pageStarts());
}

void TRVPrint::DrawPage(int pageNo, QPainter &painter, bool preview)
{
    // Without a source PagesCount is 0, so each page number ends here and the hook is not called
    // either.
    if (pageNo < 1 || pageNo > PagesCount())
        return;
    const QPaintDevice *device = painter.device();
    // A printer of 600 dpi with a layout at 96 gives 6.25; a painter without a device draws at 1.
    const double factor = (device ? device->logicalDpiY() : RichPagination::screenPixelsPerInch())
                          / RichPagination::screenPixelsPerInch();
    painter.save();
    painter.scale(factor, factor);
    m_pagination.drawPage(painter, pageNo);
    // The scale is undone before the hook runs, which is why the hook's rectangles are multiplied
    // by the factor themselves.
    painter.restore();
    if (OnPagePaint) {
        const QRect pageRect = scaled(QRectF(QPointF(0, 0), m_pagination.pageSize()), factor);
        const QRect printArea = scaled(m_pagination.printedArea(pageNo), factor);
        OnPagePaint(*this, pageNo, painter, preview, pageRect, printArea);
    }
}

void TRVPrint::PrintPages(int firstPage,
                          int lastPage,
                          const std::string &title,
                          int copies,
                          bool collate,
                          QPrinter &printer)
{
    firstPage = std::max(firstPage, 1);
    lastPage = std::min(lastPage, PagesCount());
    // An empty document or a reversed range returns before the printer is touched, so no empty job
    // is started.
    if (firstPage > lastPage)
        return;
    copies = std::max(copies, 1);
    // Pages 1 to 2 in two copies give 1, 2, 1, 2 when collated and 1, 1, 2, 2 when not.
    std::vector<int> sequence;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p = firstPage; p <= lastPage; ++p)
                sequence.push_back(p);
    } else {
        for (int p = firstPage; p <= lastPage; ++p)
            sequence.insert(sequence.end(), static_cast<std::size_t>(copies), p);
    }
    // The copies are drawn here, so the printing system must not multiply them again.
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    // Puts the painter's origin at the paper's corner, where the layout, which already holds the
    // margins, starts counting.
    printer.setFullPage(true);
    printer.setDocName(Cp1252::toQString(title));
    // Has to come before the painter begins, so that the first page has this paper. A refusal is
    // only logged, and the job goes on.
    if (!printer.setPageLayout(QPageLayout(PageSize, Orientation, QMarginsF())))
        qCWarning(lcPlatform) << "printer" << printer.printerName()
                              << "keeps its own paper instead of" << PageSize.name();
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrinterError("Der Drucker \"" + Cp1252::fromQString(printer.printerName())
                           + "\" kann nicht drucken.");
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        // Beginning the painter has already opened the first page, so a new one is asked for only
        // from the second on.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            throw PrinterError("Der Drucker \"" + Cp1252::fromQString(printer.printerName())
                               + "\" nimmt keine weitere Seite an.");
        }
        DrawPage(sequence[i], painter, false);
    }
    if (!painter.end())
        throw PrinterError("Der Druckauftrag \"" + title + "\" konnte nicht beendet werden.");
}

void TRVPrint::Print(const std::string &title, int copies, bool collate, QPrinter &printer)
{
    PrintPages(1, PagesCount(), title, copies, collate, printer);
}

} // namespace platform
