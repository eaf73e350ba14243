#pragma once

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace core {

// The user's commands on links in texts: copying the linked files out, and opening a link.

// The user-mode key that remembers the folder last chosen when a linked file was copied out.
inline constexpr const char *XCopyInitialDirKey = "XCopy_InitialDir";

// The copy command for a text with links: two or more linked files go to the clipboard; one
// file is offered for copying to a folder the user chooses (and goes to the clipboard when it
// was not copied). Mode 0 leaves the clipboard alone when there is no link; another mode puts
// the text there instead when nothing was copied. False when the text has no link.
bool ExportLinkedFiles(std::string_view text, int mode);
// The copy command of a popup menu over `control`: the linked files of an edit's text, or the
// control's own copy when it is no edit or its text has no link.
void CopyFromPopupControl(QWidget *control);

// Opens a link: a folder (ending with "/") is explored, a program (a file named ".exe" that may
// be run) started, anything else opened with `verb` ("open" when empty); a link that names
// nothing existing, or a program that does not start, is reported with the last 50
// characters of its path.
void OpenDocumentLink(std::string_view target, std::string_view verb = {});

// Seam: what opening a resolved link does: `asProgram` starts the program, otherwise the
// desktop opens the target with the verb. nullptr restores the real start and shell open.
using DocumentOpener
    = std::function<void(const std::string &verb, const std::string &target, bool asProgram)>;
void setDocumentOpenerForTests(DocumentOpener opener);

} // namespace core
