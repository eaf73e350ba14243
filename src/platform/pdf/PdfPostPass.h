#pragma once

#include <QRectF>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::pdf {

// Raised when the post-pass cannot read or write the PDF; the target is then unchanged.
class PdfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A link area on a page: the page from 0, the rectangle in points from the page's top-left
// corner (as the page was laid out), and the address it opens.
struct PdfLink
{
    int page = 0;
    QRectF rect;
    std::string uri; // Windows-1252
};

// The document information fields Qt's writer cannot set (Windows-1252 texts; empty fields
// are left out).
struct PdfInfo
{
    std::string author;
    std::string title;
    std::string creator;
    std::string subject;
    std::string keywords;
};

// How a viewer shows the file when it opens it; unset parts are left to the viewer.
struct PdfViewerSettings
{
    bool fitWindow = false; // the window is sized to the first page
    std::string pageMode;   // the catalog's page mode without the slash ("UseNone"); empty: none
};

// Adds the links as link annotations with URI actions and sets the information fields of a
// finished PDF; with a JPEG quality (1..100) every RGB JPEG image is encoded again at that
// quality (0 leaves them); the viewer settings go into the catalog. The result goes to a new file
// beside the target that is renamed over it, so a failure leaves the target as it was.
void AddLinksAndInfo(std::string_view fileName,
                     const std::vector<PdfLink> &links,
                     const PdfInfo &info,
                     int jpegQuality = 0,
                     const PdfViewerSettings &viewer = {});

} // namespace platform::pdf
