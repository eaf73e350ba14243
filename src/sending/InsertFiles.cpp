/*
 * Lets the user pick files and delivers the choice either as link text in an edit found by its
 * window id or as one path per line in a string. The key ties a pick to a remembered folder, which
 * is read before the dialog opens and written after a successful pick. With Ctrl held, a
 * registered provider class takes over the choice. PickFiles builds on InsertFiles by passing an
 * empty handle, so the choice comes back as text, which it splits and merges into the caller's
 * list.
 */
#include "sending/InsertFiles.h"

#include "core/ChannelClasses.h"
#include "core/FileLinks.h"
#include "core/TextUtilsUi.h"
#include "core/UserMode.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "settings/QZHelperSetup.h"
#include "ui/FileDialogs.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace office {

using platform::Cp1252;

namespace {

constexpr std::string_view StoredFolderPrefix = "DIRS_";

std::string StoredFolderKey(std::string_view key)
{
    return std::string(StoredFolderPrefix) + std::string(key);
}

std::string JoinLines(const std::vector<std::string> &lines)
{
    // The break goes between entries and not after the last one: "a" and "b" give "a\r\nb", the
    // form SplitLines takes apart again.
    std::string text;
    for (const std::string &line : lines) {
        if (!text.empty())
            text += "\r\n";
        text += line;
    }
    return text;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "\r" and "\n" each end a line and empty stretches are dropped. In "a\r\nb" the first end is
    // 1 and gives "a"; the next search starts on the "\n", finds nothing in between and moves on
    // to "b".
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool SameFileName(std::string_view a, std::string_view b)
{
    return Cp1252::toQString(a).compare(Cp1252::toQString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

std::string GetStoredFolder(std::string_view key)
{
    return core::UserModeReadString(StoredFolderKey(key), {});
}

void SetStoredFolder(std::string_view key, std::string_view folder)
{
    core::UserModeWriteString(StoredFolderKey(key), folder);
}

bool IsCtrlDown()
{
    // By the Windows key-state convention the high bit means held down and the low bit is only a
    // toggle, hence the mask instead of a test for non-zero.
    return (core::GetKeyboardState()[core::VK_CONTROL] & 0x80) != 0;
}

void InsertLinksIntoEdit(std::string_view handleText, const std::vector<std::string> &list)
{
    bool ok = false;
    const qulonglong id = Cp1252::toQString(handleText).trimmed().toULongLong(&ok);
    // Text that is not wholly a decimal number, such as "12x", leaves ok false and counts as no
    // window, just like the id 0. QWidget::find knows only widgets of this process.
    QWidget *target = ok && id != 0 ? QWidget::find(static_cast<WId>(id)) : nullptr;
    if (!target) {
        qCWarning(lcOffice) << "insert links: no window with the id"
                            << Cp1252::toQString(handleText);
        return;
    }
    std::string text;
    core::FilesToAliasLinkText(list, core::AliasLineBreak | core::AliasLink, 0, text);
    // Qt's edits break lines at "\n"; a one-line edit gets the links side by side.
    const QString inserted
        = Cp1252::toQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // All three edits replace their selection. textCursor() returns a copy, but inserting through
    // that copy still changes the document.
    if (auto *line = qobject_cast<QLineEdit *>(target))
        line->insert(inserted.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')));
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
        plain->textCursor().insertText(inserted);
    else if (auto *rich = qobject_cast<QTextEdit *>(target))
        rich->textCursor().insertText(inserted);
    else
        qCWarning(lcOffice) << "insert links: window" << id << "is no edit";
}

void InsertFiles(std::string_view handleText,
                 std::string_view currentText,
                 std::string_view key,
                 std::string &result,
                 bool multiSelect,
                 int addressId,
                 std::string_view filter)
{
    // Emptied first, so an early return leaves no old choice behind. currentText must not be a
    // view into result, because it is read after this.
    result.clear();
    const settings::TQZHelperSetup &setup = settings::QZHelperSetup();

    if (IsCtrlDown()) {
        // Ctrl hands the choice to the document manager; without one there is nothing to pick.
        core::TChannelClassRef providerClass;
        core::FindChannelClass(DocumentProviderClass, providerClass);
        std::unique_ptr<core::TFTarvoSimpleFunction> provider
            = core::CreateSimpleFunction(providerClass);
        if (!provider)
            return;
        const std::vector<std::string> params{
            "Filter=" + std::string(filter),
            "Handle=" + std::string(handleText),
            "PDF_BackupDir=" + setup.PdfBackupDir,
            "DirektorieID=" + std::string(key),
            "Direktorie=" + GetStoredFolder(key),
            std::string("MultiSelect=") + (multiSelect ? "1" : "0"),
            "AdressID=" + std::to_string(addressId),
        };
        provider->Execute(
            setup.DatabasePath, std::string(handleText), result, std::string(currentText), params);
        // Leaves before the folder is stored, so a choice made through the provider does not
        // change the folder memory here.
        return;
    }

    std::vector<std::string> files;
    std::string fileName;
    widgets::ExecuteFileDialog("InsertFiles",
                               {},
                               filter,
                               {},
                               GetStoredFolder(key),
                               false,
                               nullptr,
                               multiSelect ? &files : nullptr,
                               {},
                               fileName);
    // The dialog gets the list only with multiSelect; a single choice arrives in fileName and is
    // moved into the list, so the code below handles one case.
    if (files.empty() && !fileName.empty())
        files.push_back(fileName);
    if (files.empty())
        return;
    // With a handle the files go only into the edit and result stays empty.
    if (!handleText.empty())
        InsertLinksIntoEdit(handleText, files);
    else
        result = JoinLines(files);
    // Without a key nothing is stored; otherwise an entry named just "DIRS_" would be written.
    if (!key.empty())
        SetStoredFolder(key, platform::ExtractFilePath(files.front()));
}

bool PickFiles(std::string_view key,
               std::string_view filter,
               std::vector<std::string> &files,
               bool asAlias)
{
    std::string result;
    InsertFiles({}, JoinLines(files), key, result, true, 0, filter);
    const std::vector<std::string> chosen = SplitLines(result);
    // files grows during the loop, so the duplicate test covers the earlier entries as well as
    // those just added.
    for (const std::string &file : chosen) {
        if (asAlias) {
            core::AddFileAsAlias(file, files, 0);
        } else if (std::none_of(files.begin(), files.end(), [&](const std::string &listed) {
                       return SameFileName(listed, file);
                   })) {
            files.push_back(file);
        }
    }
    // Tells whether something was chosen, not whether the list grew: picking only files already
    // listed still gives true.
    return !chosen.empty();
}

} // namespace office
