#pragma once

#include "platform/richtext/RichDocument.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTextDocument;

namespace platform {

// How text read from RTF or HTML is marked: in the mixed mode a style keeps the base style's
// Unicode mark unless its text needs characters beyond Windows-1252; in the Unicode-only mode
// every style read is a Unicode style.
enum class UnicodeReadMode : std::uint8_t { Mixed = 0, UnicodeOnly = 1 };

// A link read from a file or the clipboard: the target, and the style and tag the item gets
// (on entry the link style derived from the text's look and the target itself).
using ReadHyperlinkHandler
    = std::function<void(const QString &target, int &styleNo, std::string &tag)>;
// A picture an import names: its location and the size the content asks for (0: none); the
// handler fills the graphic, or marks it invalid.
using PictureImportHandler = std::function<void(const QString &location,
                                                int width,
                                                int height,
                                                std::shared_ptr<const Graphic> &graphic,
                                                bool &invalid)>;

// A paragraph of flattened table rows ends at the first row end after this many characters:
// the engine lays a paragraph out in one piece, so the paragraphs of a table of any length
// stay short enough for the editor's layout in steps.
inline constexpr int kFlattenedParagraphLength = 4096;
// Lines the row ends of flattened tables make in one import; past them, rows run on a blank
// apart, still in paragraphs of bounded length: the engine's layout fails on a document taller
// than about eight million pixels, some 500,000 lines.
inline constexpr int kMaxFlattenedLines = 200000;

struct ImportOptions
{
    UnicodeReadMode unicodeMode = UnicodeReadMode::Mixed;
    // What a run takes where the source says nothing (font, size, colours, the mark).
    int baseTextStyle = 0;
    // In place of the base text style's look (HTML's default font), when given.
    std::optional<TextStyle> baseText;
    int baseParaStyle = 0;
    // Pictures held by the source as image resources (RTF); otherwise each picture is a
    // reference that goes through `importPicture` (HTML).
    bool picturesInSource = true;
    // Pictures held by the source pass the registered picture resizer (an editor's paste).
    bool resizePictures = false;
    // The first paragraph of the source continues the one at the writer (an insertion).
    bool continueParagraph = false;
    // A character that ends a row of a table flattened in the source's text (0: none): each
    // row ends its line, and a paragraph ends at the first row end after
    // `kFlattenedParagraphLength` characters. Past `maxRowLines` lines, rows run on a blank
    // apart.
    char16_t rowEnd = 0;
    // A character that ends a cell of such a row (0: none): a blank, or a paragraph end where
    // the paragraph has `kFlattenedParagraphLength` characters, so one long row is cut too.
    char16_t cellEnd = 0;
    int maxRowLines = kMaxFlattenedLines;
    // An RTF document whose outermost group does not close (a file cut short) is refused
    // instead of read as far as it goes: a file load must not pass half a letter for a whole.
    bool refuseIncomplete = false;
    ReadHyperlinkHandler readHyperlink;
    PictureImportHandler importPicture;
};

// Converts the content of an engine document (what the RTF reader and Qt's HTML reader make)
// into items written by `writer`: text and paragraph looks become styles of the target's
// sheet (an equal style is reused, another appended), lists become list styles, links link
// styles with the target as tag, tables tables with their merges, pictures picture items.
void ImportDocument(RichDocument &target,
                    ItemWriter &writer,
                    const QTextDocument &source,
                    const ImportOptions &options = ImportOptions());

} // namespace platform
