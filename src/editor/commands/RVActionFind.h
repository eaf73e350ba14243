#pragma once

#include "editor/commands/RVActions.h"
#include "platform/editorpack/TFindDialog.h"

#include <QPointer>

#include <functional>
#include <string>

namespace office {

class TrvActionFind;
class TrvActionReplace;

// The find dialog of a find command; it and its command forget each other when one goes.
class TrvaFindDialog final : public platform::TFindDialog
{
    Q_OBJECT

public:
    explicit TrvaFindDialog(QWidget *owner = nullptr)
        : platform::TFindDialog(owner)
    {}
    QPointer<TrvActionFind> Action;
};

// The replace dialog of a replace command.
class TrvaReplaceDialog final : public platform::TReplaceDialog
{
    Q_OBJECT

public:
    explicit TrvaReplaceDialog(QWidget *owner = nullptr)
        : platform::TReplaceDialog(owner)
    {}
    QPointer<TrvActionReplace> Action;
};

// Find: the non-modal find dialog over the editor; a text not found below (above) the caret
// is searched from the other end as the panel's SearchScope says.
class TrvActionFind : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionFind(QObject *owner = nullptr);
    ~TrvActionFind() override;

    QPointer<TrvActionReplace> ActionReplace;

    bool ChangesDocument() const override { return false; }
    // Enabled when the editor has an owner for the dialog.
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
    // Posts a close request to the dialog, when there is one.
    void CloseDialog();
    // The dialog's find event: searches with its text and options.
    void DoFind(platform::TFindDialog &dialog);

    TrvaFindDialog *Dialog() const { return m_dialog; }
    platform::RichEditor *SearchedEditor() const { return m_editor; }

private:
    QPointer<platform::RichEditor> m_editor;
    QPointer<TrvaFindDialog> m_dialog;
};

// Find next: searches again with the find dialog's text, or opens that dialog.
class TrvActionFindNext : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionFindNext(QObject *owner = nullptr);

    QPointer<TrvActionFind> ActionFind;

    bool ChangesDocument() const override { return false; }
    void ExecuteTarget(QObject *target) override;
};

// Replace: the non-modal replace dialog; single replacements and replace all with its
// summary and the wrap from the other end.
class TrvActionReplace : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionReplace(QObject *owner = nullptr);
    ~TrvActionReplace() override;

    bool ShowReplaceAllSummary = true;
    QPointer<TrvActionFind> ActionFind;
    std::function<void(QObject *sender, platform::RichEditor *editor, const std::string &newText)>
        OnReplacing;
    std::function<void(QObject *sender, platform::RichEditor *edit)> OnReplaceAllEnd;
    std::function<void(QObject *sender, platform::RichEditor *edit)> OnReplaceAllStart;

    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
    void CloseDialog();
    void DoFind(platform::TFindDialog &dialog);
    void DoReplace(platform::TReplaceDialog &dialog);

    TrvaReplaceDialog *Dialog() const { return m_dialog; }
    platform::RichEditor *SearchedEditor() const { return m_editor; }

private:
    bool selectionMatches(const platform::TReplaceDialog &dialog) const;
    void replaceSelection(const platform::TReplaceDialog &dialog);
    void replaceAll(platform::TReplaceDialog &dialog);

    QPointer<platform::RichEditor> m_editor;
    QPointer<TrvaReplaceDialog> m_dialog;
};

// Searches the editor from the caret with the dialog's text and options, wrapping round at
// the end (start) as the panel's SearchScope says; message 236 when nothing was found.
bool FindWithWrap(platform::RichEditor &editor, const platform::TFindDialog &dialog);
// Whether a search that ended at the end (start, upwards) may go on from the other end: not
// in a table cell being edited, and not when the caret is at the start (end) already.
bool CanWrapSearch(platform::RichEditor &editor, bool down);

} // namespace office
