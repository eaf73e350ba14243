#pragma once

#include "editor/commands/RVActions.h"

#include <functional>

class QMimeData;
class QLineEdit;

namespace office {

// What the plain edit handler is asked: 0 handles the control, 1 has a selection, 2 can
// paste, 3 can undo, 4 copy, 5 cut, 6 paste, 7 undo.
enum TEditControlOperation {
    ecHandles = 0,
    ecHasSelection = 1,
    ecCanPaste = 2,
    ecCanUndo = 3,
    ecCopy = 4,
    ecCut = 5,
    ecPaste = 6,
    ecUndo = 7
};

using TEditControlHandler = std::function<bool(QObject *control, int operation)>;
// The process-wide plain edit handler, set at the start of the command layer.
TEditControlHandler &EditControlHandler();
// The standard handler: single-line edits and combo boxes with an edit field (their line
// edit); a drop-down list without one is no plain edit.
bool StandardEditControlHandler(QObject *control, int operation);
// A widget the handler handles.
bool IsPlainEditControl(QObject *control);

// The clipboard holds something the editor pastes itself: a file, Unicode text, text, a
// bitmap, a metafile, the own format or RTF.
bool EditorPastesClipboard(const QMimeData *data);
// HTML (not empty) without the own format.
bool PasteHTMLWanted(const QMimeData *data);

// Cut, copy, paste and undo: on the focused single-line box when the target is one, else on
// the editor.
class TrvCustomEditAction : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvCustomEditAction(QObject *owner = nullptr);
    // The resolved control is a rich-text editor or a plain edit.
    bool HandlesTarget(QObject *target) override;

protected:
    // Enabled by the plain edit operation for a plain edit target, else by the editor test.
    void updateBy(QObject *target, int plainOperation, bool (*editorTest)(platform::RichEditor &));
    // Runs the plain edit operation on a plain edit target, else the editor action.
    void executeBy(QObject *target, int plainOperation, void (*action)(platform::RichEditor &));
};

class TrvActionUndo final : public TrvCustomEditAction
{
    Q_OBJECT
public:
    explicit TrvActionUndo(QObject *owner = nullptr);
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

class TrvActionCut final : public TrvCustomEditAction
{
    Q_OBJECT
public:
    explicit TrvActionCut(QObject *owner = nullptr);
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

class TrvActionCopy final : public TrvCustomEditAction
{
    Q_OBJECT
public:
    explicit TrvActionCopy(QObject *owner = nullptr);
    bool ChangesDocument() const override { return false; }
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

class TrvActionPaste : public TrvCustomEditAction
{
    Q_OBJECT
public:
    explicit TrvActionPaste(QObject *owner = nullptr);
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

// Lets the user choose the clipboard format to paste.
class TrvActionPasteSpecial final : public TrvActionPaste
{
    Q_OBJECT
public:
    explicit TrvActionPasteSpecial(QObject *owner = nullptr);
    void ExecuteTarget(QObject *target) override;
};

class TrvActionRedo final : public TrvAction
{
    Q_OBJECT
public:
    explicit TrvActionRedo(QObject *owner = nullptr);
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

class TrvActionSelectAll final : public TrvAction
{
    Q_OBJECT
public:
    explicit TrvActionSelectAll(QObject *owner = nullptr);
    bool ChangesDocument() const override { return false; }
    void ExecuteTarget(QObject *target) override;
};

// Cycles the case of the selected text: mixed, lower, upper, capitalised words.
class TrvActionCharCase final : public TrvAction
{
    Q_OBJECT
public:
    explicit TrvActionCharCase(QObject *owner = nullptr);
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

} // namespace office
