/*
 * Formats its own document into pages of a given size, using the whole page as the body, and
 * paints them one at a time. Format has to run before any drawing, as the drawing functions read
 * the pagination it leaves behind.
 */
#include "platform/richtext/RVReportHelper.h"

#include <QPainter>

namespace platform {

TRVReportHelper::TRVReportHelper(QObject *owner)
    : QObject(owner)
{}

TRVReportHelper::~TRVReportHelper() = default;

int TRVReportHelper::Format(int width, int height, qreal firstPageDrop)
{
    const QSizeF page(width, height);
    m_pagination.paginate(m_document, page, QRectF(QPointF(0, 0), page), firstPageDrop);
    return m_pagination.pageCount();
}

void TRVReportHelper::DrawPage(int pageNo, QPainter &painter)
{
    if (pageNo < 1 || pageNo > PagesCount())
        return;
    m_pagination.drawPage(painter, pageNo);
    if (!OnDrawHyperlink)
        return;
    // Links are reported after the page is painted, in layout units rounded outward to whole
    // numbers.
    for (const RichLinkOnPage &link : m_pagination.links(pageNo))
        OnDrawHyperlink(*this, link.Item, link.Rect.toAlignedRect());
}

void TRVReportHelper::DrawPageParts(int pageNo,
                                    QPainter &painter,
                                    const QRect &paper,
                                    const QRect &printArea)
{
    m_pagination.drawPageParts(painter, pageNo, QSizeF(paper.size()), QRectF(printArea));
}

} // namespace platform
