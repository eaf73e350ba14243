#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextBlock>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QTextBlock;
class QTextDocument;

namespace platform {

class RichDocument;

// A link of a paginated document: a run of link text or a hot picture, with its tag.
struct RichLinkItem
{
    int Position = 0; // in the document
    int Length = 0;
    std::string Tag;
};

// One piece of a link on a page: a link that wraps has a piece per line.
struct RichLinkOnPage
{
    int Page = 0; // 1-based
    RichLinkItem Item;
    QRectF Rect; // relative to the page's top-left corner, in layout units
};

// Room kept free along the paper's top and bottom edge (layout units from the edge) for lines
// a caller prints there, outside all the document prints: the print command's page header and
// footer lines. The document's header and footer move in to leave it, and the body with them.
struct PageEdgeRoom
{
    qreal top = 0;
    qreal bottom = 0;
};

// A copy of a rich document laid out on pages of one size: every page carries the margins,
// paragraphs move to the next page line by line, table rows whole, and a paragraph that begins
// a page starts one. Pages show what the editor shows but its screen aids (grid lines, page
// break marks). Layout units are the screen's pixels, as the editor shows the document, so
// a page looks the same on screen, in a preview and on paper.
class RichPagination final
{
public:
    RichPagination();
    ~RichPagination();
    RichPagination(const RichPagination &) = delete;
    RichPagination &operator=(const RichPagination &) = delete;

    // Where the body goes on paper of the size: in the print area given where the document's
    // header and footer fit outside it, further in where they do not, so that they never
    // cover it. A first page of its own whose header needs more room than the others' begins
    // its body lower by firstPageDrop.
    struct BodyArea
    {
        QRectF area;
        qreal firstPageDrop = 0;
    };
    static BodyArea bodyArea(const RichDocument &source,
                             const QSizeF &paper,
                             const QRectF &printArea,
                             PageEdgeRoom room = {});

    // Lays a copy of the document out on pages of the size, margins inside; the document's own
    // margins give way to the page's. A print area below 50 units either way is raised to
    // 50, the page growing with it. The first page's body begins lower by firstPageDrop; the
    // document's header and footer keep out of `room` (as given to bodyArea).
    void paginate(const RichDocument &source,
                  const QSizeF &pageSize,
                  const QRectF &printArea,
                  qreal firstPageDrop = 0,
                  PageEdgeRoom room = {});
    int pageCount() const { return m_pageCount; }
    QSizeF pageSize() const { return m_pageSize; }
    QRectF printArea() const { return m_printArea; }
    // All that page pageNo prints: the print area, reaching up to the top of the document's
    // header and down to the bottom of its footer where the page shows them.
    QRectF printedArea(int pageNo) const;

    // Draws page pageNo (1-based) with its top-left corner at the painter's origin, in layout
    // units; nothing for a page that does not exist.
    void drawPage(QPainter &painter, int pageNo) const;

    // The headers and footers a load from RTF left on the document that page pageNo takes
    // (the first page's own on a first page of its own), with the page's numbers,
    // for a paper of the size around the print area (both in layout units, from the painter's
    // origin); only where the print area leaves room above or below. drawPage draws them for
    // its own page; a caller that places pages on paper itself asks for them here.
    void drawPageParts(QPainter &painter,
                       int pageNo,
                       const QSizeF &paper,
                       const QRectF &printArea) const;

    // Where each page after the first begins, as positions in the document, in page order.
    const std::vector<int> &pageStarts() const { return m_pageStarts; }
    // The links of one page, in document order.
    std::vector<RichLinkOnPage> links(int pageNo) const;
    // Where a range of the document (positions as in the source) lies on the pages: a piece
    // per line, with the page it is on; the pieces carry the range without a tag.
    std::vector<RichLinkOnPage> rangeOnPages(int position, int length) const;

    // Screen pixels per inch: the unit of the layout.
    static double screenPixelsPerInch();

private:
    QTextDocument &doc() const;
    // What the editor paints over the engine's drawing: paragraph borders, list markers.
    void paintExtras(QPainter &painter, const QRectF &clip) const;
    void dropFirstPage(qreal drop);
    void keepRowsWhole();
    void findPageStarts();
    void findLinks();
    // The pieces of the item's range inside one block, a piece per line.
    void appendRange(const QTextBlock &block,
                     const RichLinkItem &item,
                     std::vector<RichLinkOnPage> &out) const;

    // A header or footer a load from RTF left on the document, drawn with its page numbers on
    // the pages it is for; its distance from the paper's top or bottom edge.
    struct PagePart
    {
        enum class Pages { All, First, Following };
        std::unique_ptr<QTextDocument> document;
        bool header = true;
        Pages pages = Pages::All;
        qreal distance = 0;
    };
    static std::vector<PagePart> readPageParts(const RichDocument &source, PageEdgeRoom room);
    // Whether page pageNo of the paper around the print area shows the part.
    static bool
    showsPart(const PagePart &part, int pageNo, const QSizeF &paper, const QRectF &printArea);
    void drawPagePart(QPainter &painter,
                      const PagePart &part,
                      int pageNo,
                      const QSizeF &paper,
                      const QRectF &printArea) const;

    std::unique_ptr<RichDocument> m_copy;
    std::vector<PagePart> m_parts;
    QSizeF m_pageSize;
    QRectF m_printArea;
    int m_pageCount = 0;
    // Positions in the copy are the source's plus this (a paragraph added at its start).
    int m_offset = 0;
    std::vector<int> m_pageStarts;
    std::vector<RichLinkOnPage> m_links;
    // Found once per pagination: walking every paragraph for every page made a long
    // document's export grow with the square of its length.
    std::vector<QTextBlock> m_decorated;
    std::vector<std::pair<QTextBlock, QString>> m_markers;
};

} // namespace platform
