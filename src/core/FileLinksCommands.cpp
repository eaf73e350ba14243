/*
 * Turns text with links into files for two user commands: copying the linked files out and opening
 * one link. Both load the root table and resolve alias paths with it before acting. Copying ends
 * at the clipboard or in a save dialog, depending on how many links resolve; opening ends in a
 * program start, a desktop open or a message box. The replaceable opener is the state shared
 * between calls, and a mutex guards it.
 */
#include "core/FileLinksCommands.h"

#include "core/FileAccess.h"
#include "core/FileDialogServices.h"
#include "core/FileLinks.h"
#include "core/FileLinksClipboard.h"
#include "core/Logging.h"
#include "core/ProcessStart.h"
#include "core/ProgramFolders.h"
#include "core/ShellJobs.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <exception>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// Shown length of a link that resolves to nothing.
constexpr std::size_t MissingLinkShownChars = 50;

std::mutex &seamMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Holds the replacement opener; empty means the real start and open. The reference may be used
// only while seamMutex() is held, as both users here do.
DocumentOpener &documentOpener()
{
    static DocumentOpener opener;
    return opener;
}

// False when a program could not be started.
bool openResolved(const std::string &verb, const std::string &target, bool asProgram)
{
    DocumentOpener opener;
    {
        // The opener is copied under the lock and called after it is released, so an opener may
        // call setDocumentOpenerForTests without deadlocking on the non-recursive mutex.
        const std::lock_guard lock(seamMutex());
        opener = documentOpener();
    }
    if (opener) {
        opener(verb, target, asProgram);
        return true;
    }
    // Only a program start can report failure here; a replacement opener and a desktop open count
    // as done.
    if (asProgram)
        return RunProgram(target, "", false) != 0;
    ShellOpenFile(verb, target, true);
    return true;
}

// A program is a file named ".exe" that this user may run; a document in a folder whose name
// holds ".exe" ("Kunde.Exempel/") is none.
bool isProgramFile(const std::string &path)
{
    if (IsUrlLike(path)
        || platform::Cp1252::lower(platform::ExtractFileExt(platform::ExtractFileName(path)))
               != ".exe")
        return false;
    struct stat st
    {
    };
    const std::string os = platform::osPath(path);
    // The regular-file test is needed because access() with X_OK also succeeds for a folder that
    // may be entered.
    return ::stat(os.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(os.c_str(), X_OK) == 0;
}

// One linked file: the user picks a target; true when the file was copied.
bool copyOneFileOut(const std::string &file)
{
    // The folder is remembered under its own key, so the dialog keeps none of its own.
    const std::string initialDir = UserModeReadString(XCopyInitialDirKey, "");
    const std::string target = ExecuteFileDialog(
        "CopyLinkedFile", "", "", "", initialDir, true, platform::ExtractFileName(file));
    if (target.empty())
        return false;
    // Stored before the overwrite question, so the chosen folder is remembered even when the user
    // declines to overwrite.
    UserModeWriteString(XCopyInitialDirKey, platform::ExtractFilePath(target));
    // The literal is split after \xDC because the following "be" are hex digits and would be read
    // as part of the escape.
    if (FileExists(target)
        && !ShowQuestionBox(target
                            + "<BR>existiert bereits.<B> \xDC"
                              "berschreiben?"))
        return false;
    try {
        CopyFileBusy(file, target);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcCore) << "Copying the linked file" << platform::Cp1252::toQString(file) << "to"
                          << platform::Cp1252::toQString(target)
                          << "failed:" << platform::exceptionText(e);
        // A failed copy is shown and then counts as not copied, so ExportLinkedFiles goes on to
        // its clipboard fallback.
        std::string text;
        ErrorMessagePrefix(text);
        ShowInfoBox(text + e.what());
    }
    return false;
}

} // namespace

// The result tells whether a link resolved, not whether something was copied: one file whose
// dialog was cancelled still gives true. In that case mode 0 puts the file on the clipboard,
// another mode the untrimmed text.
bool ExportLinkedFiles(std::string_view text, int mode)
{
    std::vector<std::string> links;
    ExtractFileLinks(TrimView(text), links, "");
    TInternalRootClass roots;
    if (!links.empty())
        roots.Load();
    std::vector<std::string> files;
    for (const std::string &link : links) {
        std::string path;
        ResolveAliasPath(roots, link, true, path);
        // Links that resolve to nothing are dropped, so three links with one dead still take the
        // two-file path below.
        if (!path.empty())
            files.push_back(std::move(path));
    }
    if (files.size() >= 2) {
        CopyFilesToClipboard(files);
        return true;
    }
    if (files.size() == 1 && copyOneFileOut(files.front()))
        return true;
    if (mode != 0)
        QGuiApplication::clipboard()->setText(platform::Cp1252::toQString(text));
    else if (files.size() == 1)
        CopyFilesToClipboard(files);
    return !files.empty();
}

void CopyFromPopupControl(QWidget *control)
{
    if (control == nullptr)
        return;
    QString text;
    bool isEdit = true;
    if (const auto *line = qobject_cast<QLineEdit *>(control))
        text = line->text();
    else if (const auto *plain = qobject_cast<QPlainTextEdit *>(control))
        text = plain->toPlainText();
    else if (const auto *rich = qobject_cast<QTextEdit *>(control))
        text = rich->toPlainText();
    else
        isEdit = false;
    // The whole text of the edit is searched, not just its selection. True ends the command even
    // after a cancelled dialog.
    if (isEdit && ExportLinkedFiles(platform::Cp1252::fromQString(text), 0))
        return;
    // Called by name because QWidget itself has no copy(); the control's class must offer it as a
    // slot or invokable method.
    QMetaObject::invokeMethod(control, "copy");
}

void OpenDocumentLink(std::string_view target, std::string_view verb)
{
    std::string_view trimmed = TrimView(target);
    if (trimmed.empty())
        return;
    // A typed web address without a scheme is no path: the desktop's opener takes it only
    // with one (the stored link keeps what the user typed).
    std::string web;
    if (trimmed.size() > 4 && platform::Cp1252::lower(trimmed.substr(0, 4)) == "www.") {
        // target becomes a view into web, so web is declared outside this block to outlive it.
        web = "http://" + std::string(trimmed);
        target = web;
    }
    TInternalRootClass roots;
    roots.Load();
    std::string resolved;
    std::string useVerb = verb.empty() ? std::string("open") : std::string(verb);
    // back() needs at least one character, which the check for blank text above guarantees. For a
    // folder the caller's verb is replaced by "explore".
    if (!IsUrlLike(target) && target.back() == '/') {
        ResolveAliasFolder(roots, target, resolved);
        useVerb = "explore";
    } else {
        ResolveAliasPath(roots, target, false, resolved);
    }
    if (!resolved.empty() && openResolved(useVerb, resolved, isProgramFile(resolved)))
        return;
    if (!resolved.empty())
        qCWarning(lcCore) << "Linked program" << platform::Cp1252::toQString(resolved)
                          << "could not be started";
    // Reached for an unresolved link and for a program that did not start. The message shows the
    // link as given, not the resolved path.
    std::string shown(target);
    ReplaceAllText(shown, FileLinkPrefix, "");
    for (char &c : shown) {
        if (c == '*')
            c = ' ';
    }
    // Cuts from the front, since the end holds the file name: of 60 characters the first 10 go.
    if (shown.size() > MissingLinkShownChars)
        shown.erase(0, shown.size() - MissingLinkShownChars);
    ShowInfoBox("\".." + shown + "\"<BR><B>nicht vorhanden.</B>");
}

void setDocumentOpenerForTests(DocumentOpener opener)
{
    const std::lock_guard lock(seamMutex());
    documentOpener() = std::move(opener);
}

} // namespace core
