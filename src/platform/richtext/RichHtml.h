#pragma once

#include "platform/richtext/RichImport.h"

#include <QString>

#include <string>
#include <string_view>

namespace platform {

class RichEditor;

// HTML as the clipboard carries it: the document and, when the block has the offsets header
// ("Version:", "StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:"), the part of it
// that was copied. Offsets count bytes of the UTF-8 block.
struct ClipboardHtml
{
    QString html;
    // Character positions of the fragment in `html`; -1 when the block names none.
    qsizetype fragmentStart = -1;
    qsizetype fragmentEnd = -1;
    QString sourceUrl;
};

// Reads a clipboard HTML block. A block without the header is HTML as it is (as other
// programs here put it on the clipboard); offsets beyond the block are taken as its end.
// False, with `error` saying why, when the header is there but unusable.
bool ParseClipboardHtml(std::string_view block, ClipboardHtml &out, std::string *error = nullptr);

// Where the copied fragment landed in an import view: its first and last item of the
// document's own part (a table counts as one item).
struct HtmlFragment
{
    bool found = false;
    int firstItem = -1;
    int lastItem = -1;
    // The fragment's bounds as document positions of the view.
    int start = 0;
    int end = 0;
};

// The temporary document of an HTML import, prepared like the editor's: a copy of its style
// sheet, with its picture-import and read-hyperlink handling passed along in the options.
void PrepareImportView(const RichDocument &editor, RichDocument &view);

// Replaces the view's content with the HTML, read by Qt's HTML reader and converted into
// items and styles; the default font is Tahoma 10. Every picture goes through
// `options.importPicture` with its location (a relative one resolved against `basePath`, a
// folder) and the width and height the HTML asks for. The view is left without a page size,
// so it is not laid out: it is there to be saved in the own format; give it a page size to lay
// it out.
HtmlFragment ImportHtml(RichDocument &view,
                        const ClipboardHtml &html,
                        const QString &basePath,
                        ImportOptions options = ImportOptions());

// Marks every text style of the view Unicode (the text itself is Unicode already).
void ConvertToUnicode(RichDocument &view);

// Inserts clipboard HTML at the editor's caret as one undoable step: imported into a view
// prepared like the editor, cut to the copied fragment (or all of it), inserted in the
// native format. False and the editor unchanged when nothing could be read.
bool PasteHtml(RichEditor &editor,
               std::string_view block,
               const QString &basePath = {},
               const ImportOptions &options = ImportOptions());

} // namespace platform
