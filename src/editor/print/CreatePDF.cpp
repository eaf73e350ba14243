/*
 * Exports an editor's document to an A4 PDF. CustomFileOperation wraps Export, which paginates a
 * private copy of the document, draws it page by page into a temporary file beside the target,
 * adds the link annotations in a pass over that file and renames the result into place. Links
 * gather in m_links from two sides: AddTextLinks adds plain addresses once the pages are laid out,
 * AddHyperlink adds tagged links while pages are drawn. Both turn screen pixels into points with
 * PageLeft, PageTop and m_pixelsToPoints, so Export sets these before it formats or draws.
 */
#include "editor/print/CreatePDF.h"

#include "core/FileLinksCommands.h"
#include "core/UserMode.h"
#include "editor/commands/RVActionFiles.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/SharedFile.h"
#include "platform/richtext/Graphic.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RVReportHelper.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/TextLinks.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "ui/BusyCursor.h"

#include <QCoreApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace office {

namespace {

constexpr const char *kProductName = "Vantor-QZ";
constexpr int kMarginMM = 20;
// Lower limit in pixels for the body's width and height, so that a tall header or footer still
// leaves a positive area for the text.
constexpr int kMinimumExtent = 50;
// A4 in points.
constexpr int kA4Width = 595;
constexpr int kA4Height = 842;

// A new empty file beside the target (so the finished PDF is renamed, never copied, into
// place), by a name no other export uses.
std::string reserveTempFile(const std::string &target)
{
    std::string pattern = platform::osPath(target) + ".tmp-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so pattern must be writable and holds
    // the real path from here on.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error("no temporary file beside " + target + ": "
                                 + std::strerror(errno));
    // mkstemp's file is private; the PDF gets the bits of the file it replaces or of a new one
    // (colleagues open PDFs in shared folders).
    const int chmodded = ::fchmod(fd, platform::replacementFileMode(target));
    // close() may change errno, so the value from fchmod is kept for the message below.
    const int saved = errno;
    ::close(fd);
    if (chmodded != 0) {
        std::remove(pattern.c_str());
        throw std::runtime_error("no permissions for " + target + ": " + std::strerror(saved));
    }
    return pattern; // a file-system path
}

// Qt's PDF writer turns the link targets of text into link annotations of its own; the export
// adds its own from the tags (with the plain-text addresses), so the copy drops them.
void dropLinkTargets(QTextDocument &doc)
{
    struct Run
    {
        int position;
        int length;
        QTextCharFormat format;
    };
    // Runs are collected first and changed afterwards, because new formats can split or join
    // fragments under a running iterator. The positions stay valid, since no character is inserted
    // or removed.
    std::vector<Run> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(QTextFormat::AnchorHref))
                runs.push_back(
                    {it.fragment().position(), it.fragment().length(), it.fragment().charFormat()});
    // One edit block: the layout follows the changes once, not once per link.
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (Run &run : runs) {
        // setCharFormat replaces the whole format, so each run carries its old format minus the
        // target; merging could not take a property away.
        run.format.clearProperty(QTextFormat::AnchorHref);
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
    cursor.endEditBlock();
}

// Metafile pictures as raster images (twice their own size, for paper), so that the PDF
// carries them as JPEG images instead of vectors.
void rasterMetafiles(QTextDocument &doc)
{
    struct Run
    {
        int position;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.objectType() != platform::richprops::PictureObject)
                continue;
            const auto info
                = f.property(platform::richprops::Picture).value<platform::PictureInfo>();
            if (info.Graphic.graphic && info.Graphic.graphic->isValid()
                && info.Graphic.graphic->kind() == platform::GraphicKind::Metafile)
                runs.push_back({it.fragment().position(), f});
        }
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (Run &run : runs) {
        auto info
            = run.format.property(platform::richprops::Picture).value<platform::PictureInfo>();
        const QPicture &picture = info.Graphic.graphic->picture();
        // A metafile may start away from the origin. With a bounding box at (10, 5) sized 100 x 50
        // the image becomes 200 x 100, and the translation brings (10, 5) to the image's corner
        // before the doubling. An empty box leaves the picture as it was.
        const QRect own = picture.boundingRect();
        if (own.isEmpty())
            continue;
        QImage image(own.size() * 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.scale(2, 2);
            painter.translate(-own.topLeft());
            painter.drawPicture(0, 0, picture);
        }
        // The raster has twice the metafile's pixels, so a missing size is fixed to the original
        // one. If either value is 0 both are replaced: 120 x 0 with a 100 x 50 metafile becomes
        // 100 x 50.
        if (info.Width == 0 || info.Height == 0) {
            info.Width = own.width();
            info.Height = own.height();
        }
        info.Graphic.graphic = platform::Graphic::fromImage(image);
        run.format.setProperty(platform::richprops::Picture, QVariant::fromValue(info));
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
    cursor.endEditBlock();
}

} // namespace

TCreatePDF::TCreatePDF(QObject *owner)
    : QObject(owner)
{}

// Multiplies in 64 bits, so two int factors cannot overflow, and adds half the divisor to the
// absolute product before dividing: -7 * 1 / 2 gives (7 + 1) / 2 = 4, then -4. A zero denominator
// yields -1. The quotient must fit an int, because the final cast does not check it.
int TCreatePDF::MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const long long q = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -q : q);
}

// An inch is 25.4 mm, so mm * ppi / 25.4 is written as mm * (ppi * 5) / 127 to stay in integers.
// At 96 ppi, 20 mm gives 20 * 480 / 127 = 75.6, rounded to 76.
int TCreatePDF::MMToScreenPixels(int millimetres)
{
    const int ppi = qRound(platform::RichPagination::screenPixelsPerInch());
    return MulDiv(millimetres, ppi * 5, 127);
}

// Without an editor it returns with success untouched. Standard exceptions from Export end here as
// a warning in the log, so the caller sees no exception for them. The cursor is reset before the
// file is opened.
void TCreatePDF::CustomFileOperation(QObject *,
                                     platform::RichEditor *edit,
                                     const std::string &fileName,
                                     int,
                                     int &,
                                     int &,
                                     bool &success)
{
    if (!edit)
        return;
    widgets::BusyCursorOn();
    try {
        Export(*edit, fileName);
        success = true;
    } catch (const std::exception &e) {
        qCWarning(lcOffice).noquote() << "PDF export to" << platform::Cp1252::toQString(fileName)
                                      << "failed:" << QString::fromUtf8(e.what());
    }
    m_links.clear();
    widgets::BusyCursorOff();
    // Under a temporary name of the export the file is opened once it has its own name.
    if (success)
        WhenDocumentFileInPlace(
            fileName, [](const std::string &finished) { core::OpenDocumentLink(finished); });
}

// Called back by the helper during drawing, with rect relative to the page body. Export keeps
// CurrentPage at 0 until the first page, so earlier calls add nothing. At 96 ppi with both margins
// 76, a rect at (100, 40) sized 60 x 20 moves to (176, 116) and is stored as (132, 87) sized 45 x
// 15 points, under a page index counted from 0.
void TCreatePDF::AddHyperlink(platform::TRVReportHelper &,
                              const platform::RichLinkItem &item,
                              const QRect &rect)
{
    if (item.Tag.empty() || CurrentPage < 1)
        return;
    const QRect moved = rect.translated(PageLeft, PageTop);
    m_links.push_back({CurrentPage - 1,
                       QRectF(moved.left() * m_pixelsToPoints,
                              moved.top() * m_pixelsToPoints,
                              moved.width() * m_pixelsToPoints,
                              moved.height() * m_pixelsToPoints),
                       item.Tag});
}

// Handles all pages in one pass, so it runs once after Format, when the pagination can map text
// ranges to page rectangles.
void TCreatePDF::AddTextLinks(platform::TRVReportHelper &helper)
{
    const platform::RichPagination &pages = helper.pagination();
    std::vector<platform::RichLinkOnPage> items;
    for (int p = 1; p <= pages.pageCount(); ++p)
        for (platform::RichLinkOnPage &link : pages.links(p))
            items.push_back(std::move(link));
    const QTextDocument &doc = helper.RichView().textDocument();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        for (const platform::TextLink &found : platform::FindTextLinks(text)) {
            QString address = text.mid(found.Start, found.Length);
            if (address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
                continue;
            // The scheme goes only into the stored address; from and to still use the length
            // found, so the annotation covers just the visible text.
            if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
                address.prepend(QLatin1String("http://"));
            const int from = b.position() + int(found.Start);
            const int to = from + int(found.Length);
            // Text that is a link item already has its annotation.
            const bool isItem = std::any_of(items.begin(), items.end(), [&](const auto &link) {
                // Half-open ranges: an item at 10 with length 5 does not touch an address that
                // starts at 15, but one that starts at 14 is skipped.
                return link.Item.Position < to && from < link.Item.Position + link.Item.Length;
            });
            if (isItem)
                continue;
            const std::string uri = platform::Cp1252::fromQString(address);
            // An address can yield several pieces, for instance across a page break; each gets its
            // own annotation to the same address.
            for (const platform::RichLinkOnPage &piece : pages.rangeOnPages(from, to - from)) {
                const QRectF r = piece.Rect.translated(PageLeft, PageTop);
                m_links.push_back({piece.Page - 1,
                                   QRectF(r.left() * m_pixelsToPoints,
                                          r.top() * m_pixelsToPoints,
                                          r.width() * m_pixelsToPoints,
                                          r.height() * m_pixelsToPoints),
                                   uri});
            }
        }
    }
}

void TCreatePDF::Export(platform::RichEditor &edit, const std::string &fileName)
{
    m_links.clear();
    CurrentPage = 0;
    const int ppi = qRound(platform::RichPagination::screenPixelsPerInch());
    // At 96 ppi a pixel is 0.75 points, and the paper below becomes 793 x 1123 pixels.
    m_pixelsToPoints = 72.0 / ppi;
    const int margin = MMToScreenPixels(kMarginMM);
    const QSize paper(MulDiv(kA4Width, ppi, 72), MulDiv(kA4Height, ppi, 72));
    const bool highQuality = core::UserModeReadBool(PdfHighQualityKey, true, {}, true);
    const int jpegQuality
        = std::clamp(core::UserModeReadInteger(PdfJpegQualityKey, 80, {}, true), 1, 100);

    // The copy is made in memory: no shared working file another export could overwrite.
    platform::TRVReportHelper helper;
    std::string error;
    if (!platform::LoadNative(helper.RichView(),
                              platform::SaveNative(edit.richDocument()),
                              platform::kAllNativeOptions,
                              &error))
        throw std::runtime_error("the document cannot be copied: " + error);
    // Both changes must come before Format, as they alter what it lays out. They touch only the
    // copy, not the editor's document.
    dropLinkTargets(helper.RichView().textDocument());
    if (!highQuality)
        rasterMetafiles(helper.RichView().textDocument());
    helper.OnDrawHyperlink = [this](platform::TRVReportHelper &sender,
                                    const platform::RichLinkItem &item,
                                    const QRect &rect) { AddHyperlink(sender, item, rect); };

    // The margins, grown where the letter's header or footer needs more room: the body never
    // runs under them.
    const platform::RichPagination::BodyArea body = platform::RichPagination::bodyArea(
        helper.RichView(),
        QSizeF(paper),
        QRectF(margin, margin, paper.width() - 2 * margin, paper.height() - 2 * margin));
    PageLeft = margin;
    // Rounding goes inwards at the top and bottom, so the whole-pixel body stays inside the
    // computed area: a lower edge at 1046.6 is floored to 1046, leaving 1123 - 1046 = 77 below it.
    PageTop = qCeil(body.area.top());
    const int right = margin;
    const int bottom = paper.height() - qFloor(body.area.bottom());
    const int width = std::max(kMinimumExtent, paper.width() - PageLeft - right);
    const int height = std::max(kMinimumExtent, paper.height() - PageTop - bottom);
    const int pages = helper.Format(width, height, body.firstPageDrop);
    AddTextLinks(helper);

    const std::string temp = reserveTempFile(fileName);
    try {
        {
            QPdfWriter writer(QString::fromUtf8(temp.c_str()));
            writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
            // With the writer at screen resolution one painter unit equals one layout pixel, so
            // pages are drawn unscaled. The page layout has zero margins because PageLeft and
            // PageTop already supply them.
            writer.setResolution(ppi);
            writer.setTitle(platform::Cp1252::toQString(kProductName));
            writer.setCreator(platform::Cp1252::toQString(kProductName));
            writer.setPageLayout(QPageLayout(
                QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            QPainter painter;
            if (!painter.begin(&writer))
                throw std::runtime_error("the PDF writer cannot start");
            for (int i = 1; i <= pages; ++i) {
                QCoreApplication::processEvents();
                // begin() has already opened the first page.
                if (i > 1 && !writer.newPage())
                    throw std::runtime_error("the PDF writer takes no further page");
                // Set before DrawPage, because AddHyperlink files its links under this page.
                CurrentPage = i;
                painter.save();
                painter.translate(PageLeft, PageTop);
                helper.DrawPage(i, painter);
                // The shift is for the body only. DrawPageParts gets rectangles in paper
                // coordinates: at 96 ppi with plain margins, a body of 641 x 971 at (76, 76).
                painter.restore();
                helper.DrawPageParts(
                    i,
                    painter,
                    QRect(0, 0, PageLeft + width + right, PageTop + height + bottom),
                    QRect(PageLeft, PageTop, width, height));
            }
            QCoreApplication::processEvents();
            if (!painter.end())
                throw std::runtime_error("the PDF file cannot be finished");
        }
        // The block above has closed the painter and the writer, so the PDF is fully written
        // before this pass works on it.
        platform::pdf::AddLinksAndInfo(
            platform::Cp1252::fromUtf8(temp),
            m_links,
            {"Windows User", kProductName, kProductName, kProductName, kProductName},
            jpegQuality,
            {true, "UseNone"});
        const platform::FileError renamed
            = platform::renameFile(platform::Cp1252::fromUtf8(temp), fileName, true);
        if (renamed != platform::FileError::None)
            throw std::runtime_error("the PDF file cannot replace " + fileName + ": "
                                     + platform::fileErrorText(renamed, 0));
    } catch (...) {
        // Any exception, of whatever type, removes the temporary file before it travels on to the
        // caller.
        std::remove(temp.c_str());
        throw;
    }
}

} // namespace office
