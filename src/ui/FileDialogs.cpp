/*
 * Runs Qt's own file dialog with a memory kept in the user-mode settings: size, file type and last
 * folder, each under a key built from the caller's names. ExecuteFileDialog prepares a
 * TDDFileDialog from the stored values, runs it, and writes folder and file type back only after a
 * confirmed choice. The size follows a separate path inside the dialog: showEvent restores it and
 * done stores it, linked by m_sizeApplied. ToolkitFileDialogs offers the same run through the
 * core's interface, for a single file.
 */
#include "ui/FileDialogs.h"
#include "core/FileAccess.h"
#include "core/FileLinksClipboard.h"
#include "core/UserMode.h"
#include "platform/files/FileFilters.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"
#include "ui/Monitors.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>

namespace widgets {

using platform::Cp1252;

namespace {

std::string SizeName(std::string_view sizeKey)
{
    return sizeKey.empty() ? std::string("Default") : std::string(sizeKey);
}

// A missing entry reads as 0, which showEvent takes as no stored size; an entry of 1500 is cut to
// 1000.
int ReadClampedSize(const std::string &key)
{
    return std::clamp(core::UserModeReadInteger(key, 0), 0, 1000);
}

// The form a dialog belongs to: the active one, else the main form.
QWidget *DialogOwner()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return MainForm();
}

// Raises a window when the dialog run ends, however it ends.
class RaiseOnExit final
{
public:
    // The QPointer lets the window be destroyed during the dialog run; the destructor then does
    // nothing.
    explicit RaiseOnExit(QWidget *window)
        : m_window(window)
    {}
    ~RaiseOnExit()
    {
        if (m_window) {
            m_window->raise();
            m_window->activateWindow();
        }
    }
    RaiseOnExit(const RaiseOnExit &) = delete;
    RaiseOnExit &operator=(const RaiseOnExit &) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace

// For the size key "Import" this gives "OSOpenSaveFile.Import.SWidth".
std::string FileDialogWidthKey(std::string_view sizeKey)
{
    return FileDialogKeyPrefix + SizeName(sizeKey) + ".SWidth";
}

std::string FileDialogHeightKey(std::string_view sizeKey)
{
    return FileDialogKeyPrefix + SizeName(sizeKey) + ".SHeigth";
}

// Unlike the size keys, an empty name gets no "Default" here; ExecuteFileDialog skips reading and
// writing the entry instead.
std::string FileDialogFilterIndexKey(std::string_view name)
{
    return FileDialogKeyPrefix + std::string(name) + ".FI";
}

std::string FileDialogFolderKey(std::string_view folderKey)
{
    return FileDialogKeyPrefix + std::string(folderKey);
}

// The dialog's parent is the window around the owner, but m_ownerForm is set only when the owner
// is itself a window. With an inner control as owner, dlgpoOwnerFormCenter therefore keeps no
// size.
TDDFileDialog::TDDFileDialog(QWidget *owner, AcceptMode mode)
    : QFileDialog(owner ? owner->window() : nullptr)
    , m_ownerForm(owner && owner->isWindow() ? owner : nullptr)
{
    setOption(DontUseNativeDialog, true);
    // The suite's descriptions name their masks themselves.
    setOption(HideNameFilterDetails, true);
    // Overwriting goes unasked until SetOverwritePrompt(true) is called.
    setOption(DontConfirmOverwrite, true);
    setAcceptMode(mode);
    setFileMode(mode == AcceptSave ? AnyFile : ExistingFile);
    connect(this, &QFileDialog::filterSelected, this, [this] {
        if (OnTypeChange)
            OnTypeChange();
    });
}

TDDFileDialog::~TDDFileDialog() = default;

void TDDFileDialog::SetFilter(std::string_view filter)
{
    m_filter = std::string(filter);
    m_nameFilters = platform::ToQtNameFilters(filter);
    setNameFilters(m_nameFilters);
}

void TDDFileDialog::SetFilterIndex(int index)
{
    if (!m_nameFilters.isEmpty())
        selectNameFilter(platform::NameFilterAt(m_nameFilters, index));
}

int TDDFileDialog::FilterIndex() const
{
    if (m_nameFilters.isEmpty())
        return 1;
    // Results below 1 become 1, so the stored index stays 1-based.
    return std::max(1, platform::FilterIndexOf(m_nameFilters, selectedNameFilter()));
}

void TDDFileDialog::SetDefaultExt(std::string_view extension)
{
    // Leading dots are dropped, so ".txt" and "txt" both set the suffix "txt".
    while (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    setDefaultSuffix(Cp1252::toQString(extension));
}

void TDDFileDialog::SetInitialDir(std::string_view folder)
{
    if (!folder.empty())
        setDirectory(Cp1252::toQString(folder));
}

void TDDFileDialog::SetFileName(std::string_view name)
{
    selectFile(Cp1252::toQString(name));
}

void TDDFileDialog::SetMultiSelect(bool on)
{
    // A save dialog ignores the request and stays in AnyFile mode, which it needs to accept names
    // that do not exist yet.
    if (acceptMode() == AcceptOpen)
        setFileMode(on ? ExistingFiles : ExistingFile);
}

void TDDFileDialog::SetOverwritePrompt(bool on)
{
    setOption(DontConfirmOverwrite, !on);
}

bool TDDFileDialog::KeepsSize() const
{
    switch (DlgPosition) {
    case TDlgPosition::dlgpoOwnerFormCenter:
        return m_ownerForm != nullptr;
    case TDlgPosition::dlgpoMainFormCenter:
        return MainForm() != nullptr;
    case TDlgPosition::dlgpoDefault:
        break;
    }
    return false;
}

void TDDFileDialog::showEvent(QShowEvent *event)
{
    QFileDialog::showEvent(event);
    // Set before the stored size is read, so a first run without one still saves its size when
    // confirmed.
    m_sizeApplied = KeepsSize();
    if (!m_sizeApplied)
        return;
    const int width = ReadClampedSize(FileDialogWidthKey(SizeKey));
    const int height = ReadClampedSize(FileDialogHeightKey(SizeKey));
    if (width <= 0 || height <= 0)
        return;
    // Qt sizes the dialog while showing it; the stored size comes after, centred on the
    // same form again.
    const QRect centredOn = parentWidget() ? parentWidget()->window()->frameGeometry() : QRect();
    resize(width, height);
    if (centredOn.isValid())
        move(centredOn.center() - QPoint(width / 2, height / 2));
}

bool TDDFileDialog::Execute()
{
    setViewMode(ShowDetails ? Detail : List);
    // The window flags are passed along because setParent with a parent alone would clear them and
    // turn the dialog into an embedded child.
    if (DlgPosition == TDlgPosition::dlgpoMainFormCenter && MainForm()
        && parentWidget() != MainForm())
        setParent(MainForm(), windowFlags());
    return exec() == Accepted;
}

void TDDFileDialog::done(int result)
{
    // A cancelled dialog leaves the settings as they were.
    if (m_sizeApplied && result == Accepted) {
        core::UserModeWriteInteger(FileDialogWidthKey(SizeKey), width());
        core::UserModeWriteInteger(FileDialogHeightKey(SizeKey), height());
    }
    // Cleared for both results, so the next showing decides afresh whether the size is kept.
    m_sizeApplied = false;
    QFileDialog::done(result);
}

std::vector<std::string> TDDFileDialog::Files() const
{
    return core::SpelledFileNames(selectedFiles());
}

void ExecuteFileDialog(std::string_view name,
                       std::string_view folderKey,
                       std::string_view filter,
                       std::string_view defaultExt,
                       std::string_view defaultFolder,
                       bool save,
                       QWidget *topWindow,
                       std::vector<std::string> *files,
                       std::string_view initialFile,
                       std::string &fileName)
{
    fileName.clear();
    // Declared before the dialog and therefore destroyed after it: the window is raised once the
    // dialog is gone, on the early returns as well.
    const RaiseOnExit raise(topWindow);

    QWidget *owner = DialogOwner();
    std::unique_ptr<TDDFileDialog> dialog;
    if (save)
        dialog = std::make_unique<TDDSaveDialog>(owner);
    else
        dialog = std::make_unique<TDDOpenDialog>(owner);
    // The same name keys the size and the file type; when it is empty the size falls under
    // "Default" and the type is not remembered.
    dialog->SizeKey = std::string(name);
    dialog->ShowDetails = true;
    dialog->DlgPosition = TDlgPosition::dlgpoOwnerFormCenter;
    dialog->SetOverwritePrompt(true);
    if (files) {
        dialog->SetMultiSelect(true);
        files->clear();
    }
    dialog->SetFilter(filter);
    dialog->SetDefaultExt(defaultExt);

    std::string folder
        = folderKey.empty()
              ? std::string(defaultFolder)
              : core::UserModeReadString(FileDialogFolderKey(folderKey), defaultFolder);
    if (!folder.empty()) {
        folder = platform::AddTrailingBackslash(folder);
        // Only saving creates the folder. A failure is logged, and the dialog still opens with
        // that folder requested.
        if (save && !core::ForceFolder(folder))
            qCWarning(lcWidgets) << "file dialog: cannot create the folder"
                                 << Cp1252::toQString(folder);
        dialog->SetInitialDir(folder);
    }
    if (!initialFile.empty())
        dialog->SetFileName(initialFile);

    int filterIndex
        = name.empty() ? 1 : core::UserModeReadInteger(FileDialogFilterIndexKey(name), 1);
    // The filter list may be shorter than when the index was stored: index 5 with three types
    // falls back to the first.
    if (filterIndex > platform::FileFilterCount(filter))
        filterIndex = 1;
    dialog->SetFilterIndex(filterIndex);

    if (!dialog->Execute())
        return;
    std::vector<std::string> chosen = dialog->Files();
    // A confirmed run can still yield no names, since Files leaves out those it cannot spell. It
    // then ends like a cancelled one, with nothing stored.
    if (chosen.empty())
        return;
    // Copied before the list is moved away below; with several files the first one also decides
    // the remembered folder.
    fileName = chosen.front();
    if (files)
        *files = std::move(chosen);
    if (!folderKey.empty())
        core::UserModeWriteString(FileDialogFolderKey(folderKey),
                                  platform::ExtractFilePath(fileName));
    if (!name.empty())
        core::UserModeWriteInteger(FileDialogFilterIndexKey(name), dialog->FilterIndex());
}

std::string ToolkitFileDialogs::ExecuteFileDialog(std::string_view name,
                                                  std::string_view folderKey,
                                                  std::string_view filter,
                                                  std::string_view defaultExt,
                                                  std::string_view defaultFolder,
                                                  bool save,
                                                  std::string_view initialFile)
{
    std::string fileName;
    // The qualification is needed because the member function of the same name hides the free one.
    // The active window is taken before the dialog opens, so it is the caller's window that gets
    // raised.
    widgets::ExecuteFileDialog(name,
                               folderKey,
                               filter,
                               defaultExt,
                               defaultFolder,
                               save,
                               QApplication::activeWindow(),
                               nullptr,
                               initialFile,
                               fileName);
    return fileName;
}

} // namespace widgets
