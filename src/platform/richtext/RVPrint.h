#pragma once

#include "platform/richtext/RichPagination.h"

#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QRect>

#include <functional>
#include <stdexcept>
#include <string>

class QPainter;
class QPrinter;

namespace platform {

class RichEditor;

// A printer that could not be opened or refused a page.
class PrinterError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The print component: formats the document of an editor for a paper size with margins in
// millimetres, draws its pages for a preview or a printer with a page-paint hook after each
// page (headers and footers), prints page ranges with copies and collation, and hands the soft
// page breaks it found back to the editor.
class TRVPrint final : public QObject
{
    Q_OBJECT

public:
    explicit TRVPrint(QObject *owner = nullptr);
    ~TRVPrint() override;

    QPageSize PageSize{QPageSize::A4};
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    double LeftMarginMM = 20;
    double TopMarginMM = 20;
    double RightMarginMM = 20;
    double BottomMarginMM = 20;
    // Room along the paper's top and bottom edge, in millimetres, that the page-paint hook
    // prints a line of its own in (a page header or footer line): the document's header and
    // footer and its body keep out of it, moving in where the margins leave less.
    double HeaderLineRoomMM = 0;
    double FooterLineRoomMM = 0;

    // Called after a page was drawn, for print and preview alike: the page number (1-based),
    // the painter, whether it is a preview, the paper and the print area in the painter's
    // device pixels. The print area is all the page prints: the body's area, reaching up to
    // the top of the document's header and down to the bottom of its footer on pages that
    // show them, so that what the hook draws outside it covers nothing.
    using PagePaintHandler = std::function<void(TRVPrint &sender,
                                                int pageNo,
                                                QPainter &painter,
                                                bool preview,
                                                const QRect &pageRect,
                                                const QRect &printAreaRect)>;
    PagePaintHandler OnPagePaint;

    // The editor whose document is printed; it may go away before the component.
    void AssignSource(RichEditor *editor);
    RichEditor *Source() const { return m_source; }
    // Formats the source's document for the page; the number of pages (0 without a source).
    int FormatPages();
    int PagesCount() const { return m_source ? m_pagination.pageCount() : 0; }
    // The source editor shows where this pagination begins its pages.
    void AssignSoftPageBreaks();

    // Draws a formatted page with the paper's top-left corner at the painter's origin, scaled
    // from the layout to the painter's device, then calls the page-paint hook.
    void DrawPage(int pageNo, QPainter &painter, bool preview);
    // Prints pages from..to (clamped to the document) on the printer as one job with the
    // title; collated copies repeat the range, uncollated ones each page. A printer that
    // cannot start or take a page raises PrinterError.
    void PrintPages(int firstPage,
                    int lastPage,
                    const std::string &title,
                    int copies,
                    bool collate,
                    QPrinter &printer);
    void Print(const std::string &title, int copies, bool collate, QPrinter &printer);

    const RichPagination &pagination() const { return m_pagination; }

private:
    QPointer<RichEditor> m_source;
    RichPagination m_pagination;
};

} // namespace platform
