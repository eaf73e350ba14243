#pragma once

#include "platform/richtext/RichImport.h"

#include <QTextCursor>

#include <string>
#include <string_view>

namespace platform {

// How plain text is stored: Windows-1252 bytes, or UTF-16 little-endian (written with a
// byte-order mark, read with or without one).
enum class TextEncoding : std::uint8_t { Ansi = 0, Unicode = 1 };

// True when the bytes are UTF-16 text: a little-endian byte-order mark, or the shape of
// UTF-16 text without one (an even length, most high bytes zero, few low bytes zero).
bool IsUnicodeText(std::string_view bytes);

// Replaces the document's content with the text, every line (ended by CR LF, LF or CR) a
// paragraph of `paraNo` in `styleNo`; TABs stay, other control characters are dropped, a
// Unicode text's byte-order mark is skipped. A last line break makes no empty paragraph.
void LoadText(
    RichDocument &document, std::string_view bytes, TextEncoding encoding, int styleNo, int paraNo);
// The same at a cursor: the first line continues the paragraph there, the text after the
// cursor follows the last line.
void InsertText(RichDocument &document,
                const QTextCursor &at,
                std::string_view bytes,
                TextEncoding encoding,
                int styleNo,
                int paraNo);
// The text of the document: paragraphs joined with CR LF, a line item as `lineWidth` "-",
// table cells separated by TAB and rows by CR LF, pictures left out. Unicode text begins with
// the byte-order mark; characters Windows-1252 lacks become "?" in ANSI text.
std::string SaveText(const RichDocument &document, TextEncoding encoding, int lineWidth = 80);

// Replaces the document's content with the RTF; false (the document left empty, `error`
// saying why) when the bytes are no RTF, or are cut short and the options refuse that. Styles
// are reused or added as ImportDocument says.
bool LoadRtf(RichDocument &document,
             std::string_view rtf,
             const ImportOptions &options = ImportOptions(),
             std::string *error = nullptr);
// Inserts RTF at a cursor, the first paragraph continuing the one there; false and nothing
// inserted when the bytes are no RTF.
bool InsertRtf(RichDocument &document,
               const QTextCursor &at,
               std::string_view rtf,
               const ImportOptions &options = ImportOptions(),
               std::string *error = nullptr);
std::string SaveRtf(const RichDocument &document);

enum class LoadedFormat : std::uint8_t { Failed = 0, Native = 1, Rtf = 2, Text = 3 };

// The format-detecting load: the native format, else RTF, else plain text (UTF-16 when
// IsUnicodeText says so) in the given styles.
LoadedFormat LoadAnyFormat(RichDocument &document,
                           std::string_view bytes,
                           int styleNo,
                           int paraNo,
                           const ImportOptions &options = ImportOptions(),
                           std::string *error = nullptr);

} // namespace platform
