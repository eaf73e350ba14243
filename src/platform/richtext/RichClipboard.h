#pragma once

#include "platform/richtext/RichImport.h"

#include <QByteArray>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QMimeData;

namespace platform {

class RichEditor;

// The formats a rich-text editor pastes, numbered as the paste-special list numbers them.
enum class ClipFormat : std::uint8_t {
    Native = 1, // "RichView Format"
    Rtf = 2,
    Text = 3,
    UnicodeText = 4,
    Bitmap = 5,
    Metafile = 6,
    Html = 7,
    Files = 8,
};

// The MIME type a format travels under, from the suite's table of clipboard format names.
QString ClipMimeType(ClipFormat format);

// The own format's block: the length as a 32-bit little-endian number, then the bytes.
QByteArray PackNativeBlock(std::string_view native);
// The bytes of a block. A block from another program is not trusted: shorter than 4 bytes
// gives nothing, a negative length counts as 0 and a length beyond the block is cut to the
// bytes there.
std::string UnpackNativeBlock(const QByteArray &block);

// The clipboard data of the editor's selection: the formats its automatic-copy options ask
// for (text gives Windows-1252 and Unicode text; the own format; the picture, when the
// selection is one picture; RTF). Without any of those options text is offered.
std::unique_ptr<QMimeData>
CopySelection(const RichDocument &document, const QTextCursor &selection, unsigned options);

// How content read into the editor (a file, the clipboard, a drop) becomes its items: its read
// mode, the read-hyperlink event for every link (`docFormat` as the event reports it), the
// picture resizer and import event, and the current styles as the base.
ImportOptions EditorImportOptions(RichEditor &editor, int docFormat);

// Runs an insertion at the caret as one undo step, the selection replaced; false in a
// read-only editor or when `insert` says so.
bool InsertAtCaret(RichEditor &editor, const std::function<bool(QTextCursor &)> &insert);

bool CanPaste(const QMimeData &data, ClipFormat format);
// Pastes one format at the caret as one undoable step; false when the data does not hold it
// or it cannot be read (the editor is unchanged then).
bool PasteFormat(RichEditor &editor, const QMimeData &data, ClipFormat format);
// The richest format the data holds: the own format, RTF, Unicode text, text, a picture,
// a metafile, files, and HTML last (the order the long-text editor prefers).
bool PasteRichest(RichEditor &editor, const QMimeData &data);
bool CanPasteAny(const QMimeData &data);

} // namespace platform
