#pragma once

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichPagination.h"

#include <QObject>
#include <QRect>

#include <functional>

class QPainter;

namespace platform {

// The report helper: a document of its own, paginated for a print area given in screen pixels
// (no margins of its own) and drawn page by page at the painter's origin without scaling, so
// a canvas at screen resolution shows it as the editor does. Every link drawn is reported with
// its rectangle, for writers that turn links into annotations.
class TRVReportHelper final : public QObject
{
    Q_OBJECT

public:
    explicit TRVReportHelper(QObject *owner = nullptr);
    ~TRVReportHelper() override;

    // The document to paginate; the caller loads it.
    RichDocument &RichView() { return m_document; }

    // Called for each link of a page being drawn: the link and its rectangle on the page,
    // relative to the painter's origin.
    using DrawHyperlinkHandler
        = std::function<void(TRVReportHelper &sender, const RichLinkItem &item, const QRect &rect)>;
    DrawHyperlinkHandler OnDrawHyperlink;

    // Formats the document for pages of the size, the first page's body lower by
    // firstPageDrop; the number of pages.
    int Format(int width, int height, qreal firstPageDrop = 0);
    int PagesCount() const { return m_pagination.pageCount(); }
    // Draws a formatted page (1-based) with its top-left corner at the painter's origin.
    void DrawPage(int pageNo, QPainter &painter);
    // Draws the header and footer the document brought from RTF for the page, on paper of the
    // size where the page's print area lies at printArea (screen pixels, painter's origin).
    void DrawPageParts(int pageNo, QPainter &painter, const QRect &paper, const QRect &printArea);

    const RichPagination &pagination() const { return m_pagination; }

private:
    RichDocument m_document;
    RichPagination m_pagination;
};

} // namespace platform
