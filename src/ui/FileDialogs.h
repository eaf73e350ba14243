#pragma once

#include "core/FileDialogServices.h"

#include <QFileDialog>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

// Where a file dialog opens. With an owner or main form the dialog also keeps its size per
// purpose.
enum class TDlgPosition { dlgpoDefault, dlgpoOwnerFormCenter, dlgpoMainFormCenter };

// The keys of the dialogs' memory in the user-mode settings ("UserMode.INI" of the program
// folder). The height key is spelled as the suite has always stored it.
inline constexpr const char *FileDialogKeyPrefix = "OSOpenSaveFile.";
std::string FileDialogWidthKey(std::string_view sizeKey);  // "Default" for an empty key
std::string FileDialogHeightKey(std::string_view sizeKey); // "Default" for an empty key
std::string FileDialogFilterIndexKey(std::string_view name);
std::string FileDialogFolderKey(std::string_view folderKey);

// The suite's open and save dialog on Qt's own file dialog (not the desktop's), so the
// details view, the remembered size and the picture panel are under the suite's control.
// Texts are Windows-1252.
class TDDFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    TDDFileDialog(QWidget *owner, AcceptMode mode);
    ~TDDFileDialog() override;

    // Switches the file list to the details view when shown.
    bool ShowDetails = false;
    TDlgPosition DlgPosition = TDlgPosition::dlgpoDefault;
    // The purpose whose size is kept ("Default" when empty).
    std::string SizeKey;
    // Called whenever the user picks another file type.
    std::function<void()> OnTypeChange;

    // The owner given at creation when it is a form, else none.
    QWidget *OwnerForm() const { return m_ownerForm; }

    // "description|mask|..." (see platform/files/FileFilters.h).
    void SetFilter(std::string_view filter);
    const std::string &Filter() const { return m_filter; }
    // 1-based; an index outside the list shows the first type.
    void SetFilterIndex(int index);
    int FilterIndex() const;
    void SetDefaultExt(std::string_view extension);
    // The folder the dialog opens in; empty keeps Qt's choice.
    void SetInitialDir(std::string_view folder);
    void SetFileName(std::string_view name);
    void SetMultiSelect(bool on);
    void SetOverwritePrompt(bool on);

    // Runs the dialog modally; true when the user confirmed a choice.
    bool Execute();
    // The chosen files, valid after a confirmed Execute. A name that Windows-1252 cannot spell
    // is left out and the user told so: the suite's texts could only name it with a "?".
    std::vector<std::string> Files() const;

    // Whether the dialog keeps its size: an owner form with dlgpoOwnerFormCenter, or a main
    // form with dlgpoMainFormCenter.
    bool KeepsSize() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QWidget *m_ownerForm = nullptr;
    std::string m_filter;
    QStringList m_nameFilters;
    bool m_sizeApplied = false;
};

class TDDOpenDialog final : public TDDFileDialog
{
    Q_OBJECT
public:
    explicit TDDOpenDialog(QWidget *owner)
        : TDDFileDialog(owner, AcceptOpen)
    {}
};

class TDDSaveDialog final : public TDDFileDialog
{
    Q_OBJECT
public:
    explicit TDDSaveDialog(QWidget *owner)
        : TDDFileDialog(owner, AcceptSave)
    {}
};

// Asks for a file to open (or, with `save`, a file to write). `name` keys the size and the
// file type, `folderKey` the last folder; `defaultFolder` is used when nothing is stored.
// A save dialog creates its folder when it is missing. With `files` several files may be
// chosen; all of them land there. `topWindow` is raised afterwards (also after a failure).
// `fileName` receives the choice, empty when cancelled.
void ExecuteFileDialog(std::string_view name,
                       std::string_view folderKey,
                       std::string_view filter,
                       std::string_view defaultExt,
                       std::string_view defaultFolder,
                       bool save,
                       QWidget *topWindow,
                       std::vector<std::string> *files,
                       std::string_view initialFile,
                       std::string &fileName);

// The core's file dialogs on ExecuteFileDialog, raising the active window afterwards; the app
// registers one instance at start.
class ToolkitFileDialogs final : public core::FileDialogServices
{
public:
    std::string ExecuteFileDialog(std::string_view name,
                                  std::string_view folderKey,
                                  std::string_view filter,
                                  std::string_view defaultExt,
                                  std::string_view defaultFolder,
                                  bool save,
                                  std::string_view initialFile) override;
};

} // namespace widgets
