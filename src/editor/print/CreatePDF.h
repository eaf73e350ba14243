#pragma once

#include "platform/pdf/PdfPostPass.h"
#include "platform/richtext/RichPagination.h"

#include <QObject>
#include <QRect>

#include <string>
#include <vector>

namespace platform {
class RichEditor;
class TRVReportHelper;
} // namespace platform

namespace office {

// The user-mode keys of the PDF export.
inline constexpr const char *PdfHighQualityKey = "PDF.HighQuality";
inline constexpr const char *PdfJpegQualityKey = "PDF.JPEGQuality";

// Writes the document of a rich-text editor as a PDF file: A4 pages with 20 mm margins (grown
// where the letter's header or footer needs more room) laid out at screen resolution as the editor
// shows them, links (link items and plain-text addresses) as link annotations, the suite's document
// information; the finished file is opened in the viewer. The file appears under its name only when
// it is complete.
class TCreatePDF final : public QObject
{
    Q_OBJECT

public:
    explicit TCreatePDF(QObject *owner = nullptr);

    // Margins of the export running, in screen pixels, and the page being drawn (1-based).
    int PageLeft = 0;
    int PageTop = 0;
    int CurrentPage = 0;

    // The control panel's custom file operation: writes Edit's document to FileName whatever
    // the operation; Success becomes true when the file is complete, and stays as the caller
    // set it on any failure.
    void CustomFileOperation(QObject *sender,
                             platform::RichEditor *edit,
                             const std::string &fileName,
                             int operation,
                             int &saveFormat,
                             int &customFilterIndex,
                             bool &success);
    // The report helper's draw-hyperlink event: a link with a tag becomes an annotation of the
    // current page, shifted by the margins.
    void AddHyperlink(platform::TRVReportHelper &sender,
                      const platform::RichLinkItem &item,
                      const QRect &rect);

    // Millimetres in screen pixels, rounded as one multiply-and-divide.
    static int MMToScreenPixels(int millimetres);
    // The multiply-and-divide with rounding half away from zero.
    static int MulDiv(int number, int numerator, int denominator);

private:
    void Export(platform::RichEditor &edit, const std::string &fileName);
    // The plain-text addresses of the current page that are not link items already.
    void AddTextLinks(platform::TRVReportHelper &helper);

    std::vector<platform::pdf::PdfLink> m_links;
    double m_pixelsToPoints = 1.0;
};

} // namespace office
