#pragma once

#include <QTextCursor>
#include <QTextFormat>

#include <memory>
#include <string>
#include <string_view>

class QTextDocument;

namespace platform {

// The limits that keep a read of untrusted bytes (files, drops, the clipboard) bounded.
struct RtfReadLimits
{
    // Deeper groups are skipped with their content.
    int maxDepth = 1000;
    // Pictures larger than this, as data or as decoded pixels, are dropped.
    std::size_t maxPictureBytes = std::size_t{64} << 20;
    // The decoded pixels of all pictures of one read; later pictures are dropped.
    std::size_t maxAllPictureBytes = std::size_t{256} << 20;
    // Table cells of one read; rows beyond them are read as plain paragraphs, as a few bytes
    // of RTF can ask for a row of 64 cells.
    int maxTableCells = 100000;
};

// The picture's bytes as the RTF held them (PNG or JPEG), kept on the image format of each
// picture read, so the picture can be kept and written back without encoding it again. The
// writer writes a picture from these bytes when they decode to its image's size.
constexpr int kRtfPictureBytes = QTextFormat::UserProperty + 0x100;
// On a table read from RTF: it has no border of its own, its cells have the borders, shading
// and widths the RTF gave them.
constexpr int kRtfTable = QTextFormat::UserProperty + 0x101;
// On the root frame of a document read from RTF (and of a rich document loaded from it), what
// the document model does not show but a save must keep: the page setup as a list of six
// numbers in twips (paper width and height, left, right, top and bottom margin; -1 where the
// RTF gave none), eight when the RTF gave the header's and the footer's distance from the
// paper's edge, and the header and the footer, each as an RTF document of its own.
constexpr int kRtfPageSetup = QTextFormat::UserProperty + 0x102;
constexpr int kRtfHeader = QTextFormat::UserProperty + 0x103;
constexpr int kRtfFooter = QTextFormat::UserProperty + 0x104;
// The first page's own header and footer (RTF documents as above), and whether the first page
// takes them instead of the others (true; then a first page without one of them has none).
constexpr int kRtfFirstHeader = QTextFormat::UserProperty + 0x106;
constexpr int kRtfFirstFooter = QTextFormat::UserProperty + 0x107;
constexpr int kRtfTitlePage = QTextFormat::UserProperty + 0x108;
// The headers and footers in the order the reader and the own format keep them.
inline constexpr int kRtfPageParts[] = {kRtfHeader, kRtfFooter, kRtfFirstHeader, kRtfFirstFooter};
// All of the document's page: what goes with its content through loads, copies and saves.
inline constexpr int kRtfPageProperties[]
    = {kRtfPageSetup, kRtfHeader, kRtfFooter, kRtfFirstHeader, kRtfFirstFooter, kRtfTitlePage};
// On a run that stands for a page-number field (PAGE, \chpgn: 1; NUMPAGES: 2), whose text is
// the number the writer last saw: printed per page and written back as a field.
constexpr int kRtfPageField = QTextFormat::UserProperty + 0x105;

// Reads RTF (Windows-1252 bytes with escapes) into a document at a cursor, replacing the
// cursor's selection, as one undo step. False when the bytes are no RTF at all (nothing is
// inserted then); damaged RTF inserts what was read up to the damage.
bool ReadRtfIntoCursor(QTextCursor &cursor,
                       std::string_view rtf,
                       const RtfReadLimits &limits = RtfReadLimits());

// A new document holding the RTF; an empty document when the bytes are no RTF. `closed`, when
// given, tells whether the outermost group closed: a document cut short (a file copied or
// written only in part) is read as far as it goes, and does not. What follows the closing
// brace (NUL bytes, blanks some programs add) is not read.
std::unique_ptr<QTextDocument> ReadRtfDocument(std::string_view rtf,
                                               const RtfReadLimits &limits = RtfReadLimits(),
                                               bool *closed = nullptr);

// The plain Windows-1252 text of an RTF text: paragraphs and lines joined with CR LF, table
// cells separated by TAB, table rows as lines, pictures dropped.
std::string RtfToPlainText(std::string_view rtf);
// The same for a document.
std::string DocumentToPlainText(const QTextDocument &document);

} // namespace platform
