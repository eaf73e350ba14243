#pragma once

#include <QTextCursor>

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class RichDocument;
class Stream;

// What a native save writes and a load reads (the editor's file options).
constexpr unsigned rvfoSavePicturesBody = 0x001;
// Our format is always binary; the option is kept so callers can pass what they pass.
constexpr unsigned rvfoSaveBinary = 0x002;
constexpr unsigned rvfoSaveTextStyles = 0x004;
// With the paragraph styles go the list styles.
constexpr unsigned rvfoSaveParaStyles = 0x008;
constexpr unsigned rvfoSaveLayout = 0x010;
constexpr unsigned rvfoLoadLayout = 0x020;
constexpr unsigned rvfoSaveDocProperties = 0x040;
constexpr unsigned rvfoLoadDocProperties = 0x080;
constexpr unsigned rvfoSaveBack = 0x100;
constexpr unsigned rvfoLoadBack = 0x200;
constexpr unsigned kAllNativeOptions = 0x3FF;

// The document's own file format (".rvf"; templates ".RVF"; also the clipboard's and the long
// texts' copies): a signature and version, then the style sheet, layout, background and
// document properties (with them the page: its setup, headers and footers) as the options
// say, then the items of the document and, nested, of its table cells (tables with their
// columns' widths). Numbers are little-endian; texts of the content are UTF-8, tags and names
// Windows-1252; pictures keep their original bytes and kind. A file is never trusted: every
// count and length is checked against the bytes that remain, nesting and table sizes are
// bounded, and nothing reaches the document until the whole file has been read.
namespace native {
inline constexpr char kSignature[8] = {'T', 'a', 'r', 'v', 'o', 'R', 'T', '\x1A'};
// Version 1 files (lines without a style), version 2 files (cells without their sides' own
// lines) and version 3 files (no page setup, headers and footers; tables without their
// columns' widths, which the cells' best widths give then) are still read.
inline constexpr int kVersion = 4;
// Tables nested deeper than this, and more table cells than this in one file, are refused.
// The engine's table layout doubles its work with each level of nesting.
inline constexpr int kMaxDepth = 8;
inline constexpr int kMaxCells = 100000;
// A table's rows and columns are bounded by the cells alone, so a long table of few columns
// is as welcome as a square one.
inline constexpr int kMaxRows = kMaxCells;
inline constexpr int kMaxColumns = kMaxCells;

// Whether a table of this size, at this nesting depth (1 for a table of the document's own
// part) and after `cellsBefore` cells of earlier tables, stays within what a file may hold.
// The writer and the reader ask the same question, so whatever is written reads back.
constexpr bool tableFits(int depth, long long cellsBefore, long long rows, long long columns)
{
    return depth <= kMaxDepth && rows >= 1 && columns >= 1 && rows <= kMaxRows
           && columns <= kMaxColumns && cellsBefore + rows * columns <= kMaxCells;
}
} // namespace native

// A table beyond the bounds above (nested too deep, or past the cells of one file) is written
// as the content of its cells, one after the other, so the file reads back with all its text.
std::string SaveNative(const RichDocument &document, unsigned options = kAllNativeOptions);
// Raises StreamError when the stream cannot take the bytes.
void SaveNative(const RichDocument &document, Stream &stream, unsigned options = kAllNativeOptions);

// Replaces the document's content (and its style sheet, when the file holds one; layout,
// background and properties as the options say). On failure the document is left empty, and
// `error` says why in a sentence for the log.
bool LoadNative(RichDocument &document,
                std::string_view bytes,
                unsigned options = kAllNativeOptions,
                std::string *error = nullptr);
bool LoadNative(RichDocument &document,
                Stream &stream,
                unsigned options = kAllNativeOptions,
                std::string *error = nullptr);

// Inserts the file's items at a cursor position of the document: the file's styles are merged
// into the document's (an equal style is reused, a missing one appended) and the items take
// the merged numbers. The first paragraph of the file continues the one at the cursor, the
// text after the cursor follows the last one. On failure nothing is inserted. `read`
// runs once the whole file has been read and before anything is inserted (to take a
// selection away only when its replacement is sure), and may move `at`.
bool InsertNative(RichDocument &document,
                  const QTextCursor &at,
                  std::string_view bytes,
                  std::string *error = nullptr,
                  const std::function<void()> &read = {});

// True when the bytes begin with the native signature.
bool IsNativeFormat(std::string_view bytes);

} // namespace platform
