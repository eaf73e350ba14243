#pragma once

#include "controls/edits/EditMask.h"
#include "controls/edits/EditMessages.h"
#include "controls/edits/EditTools.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <string>

namespace widgets {

class TI_MessageWindow;

// Error codes of the edit family's validation.
constexpr int ecEmptyText = 60673;
constexpr int ecInvalidInteger = 60680;
constexpr int ecInvalidCurrency = 60681;
constexpr int ecInvalidNumber = 60688;
constexpr int ecMaskMismatch = 60693;

// The program's string table, by id; this program holds none of the edits' strings, so every
// default error hint is empty but the format message below.
std::string LoadStr(int id);
// What a mask mismatch and a number the edit cannot read tell the user.
inline constexpr const char *FormatErrorHint
    = "Die Eingabe entspricht nicht dem vorgegebenen Format.";

// The single-line edit of the family: validation when the focus leaves (the focus stays on an
// error, with an error bubble below the edit), keyboard selection on entry, Escape as undo and
// nested change notification. Text is Windows-1252.
class TI_CustomEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TI_CustomEdit(QWidget *parent = nullptr);
    ~TI_CustomEdit() override;

    std::string Text() const;
    void SetText(const std::string &text);

    virtual bool CanModify() const { return !isReadOnly(); }
    virtual void GetErrorHint();
    virtual void UpdateEditRect() {}
    virtual void ShowError(TI_MessageWindow *bubble);
    virtual int ErrorDisplayTime() const { return 2500; }
    virtual void CloseUp(bool accept, bool immediate);
    virtual void BeginChange(bool notify);
    virtual void EndChange();
    virtual void ValidateEdit(bool &error);

    // The caret at the end of the text, nothing selected.
    void CaretToEnd();
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);

    bool CanEmpty = true;
    std::string ErrorHint;
    bool ErrorShown = false;
    int ErrorCode = 0;
    bool MouseActivated = false;
    int ChangeLock = 0;
    bool Changed = false;
    bool NotifyOnUnlock = false;

    std::function<void(TI_CustomEdit *, bool &stayOnControl)> OnKillFocus;
    std::function<void(TI_MessageWindow *)> OnShowError;
    std::function<void(TI_CustomEdit *, int errorCode, std::string &hint)> OnGetErrorHint;
    std::function<void(TI_CustomEdit *)> OnChange;
    std::function<void(TI_CustomEdit *)> OnExit;
    // Runs before the edit's own key handling; setting key to 0 consumes it.
    std::function<void(TI_CustomEdit *, int &key, Qt::KeyboardModifiers)> OnKeyDown;

    // The bubble of the process (at most one), and the edit that shows it.
    static TI_MessageWindow *ErrorBubble();
    static TI_CustomEdit *ErrorEdit();
    void HideError();
    // This edit shows the error bubble and a form put buttons on it.
    bool ErrorBubbleHasButtons() const;
    // An accelerator character (Alt held): the bubble's button that it marks is clicked;
    // true when one was.
    bool DialogChar(char c);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    // The handling of a focus loss that leaves the control (not a window deactivation):
    // validation; false when the focus was kept.
    virtual bool DoExit();
    // Escape undoes the last change.
    virtual void UndoLastChange();
    virtual void HandleEditError(bool show, int code);
    void DoChange();
    bool TakeFocus();

private:
    // The accessible name, when the form gave none: from a buddy label (or the group box),
    // without "&" and trailing blanks; a name the form gave is cleaned the same way.
    void SyncAccessibleName();

    TAlignment m_alignment = taLeftJustify;
    bool m_hasFocus = false;
    QString m_derivedAccessibleName;
};

// The family's masked edit: typing, deleting, cutting and pasting under an edit mask.
class TI_CustomMaskEdit : public TI_CustomEdit
{
    Q_OBJECT
public:
    explicit TI_CustomMaskEdit(QWidget *parent = nullptr);

    virtual bool IsMasked() const { return m_mask.Count() > 0; }
    virtual void Clear();
    const std::string &EditMask() const { return m_editMask; }
    void SetEditMask(const std::string &mask);
    const TCompiledMask &CompiledMask() const { return m_mask; }

    void ValidateEdit(bool &error) override;
    void GetErrorHint() override;
    int ErrorDisplayTime() const override { return ErrorCode == ecMaskMismatch ? 4000 : 2500; }

    // Cut copies the selection to the clipboard, then deletes it as Delete does.
    void MaskedCut();
    // Pasting by key or menu; a derived edit may replace the whole text instead.
    virtual void MaskedPaste();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Text that arrives other than by a key (input-method commits, drops, the X11 selection
    // pasted with the middle button) goes through the mask as typed text does.
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void UndoLastChange() override;
    // Runs when the mask was set: Clear. An edit whose Clear means something else (the
    // combo edit's items) empties its text here instead.
    virtual void MaskChanged() { Clear(); }

private:
    // Inserts text at the selection (or at Position when given) as typing would.
    void InsertTyped(const QString &typed, int position = -1);
    void MaskedDelete(bool backspace);
    void SetMaskedText(const std::string &text, int caret);
    void FillLeadingLiterals();
    std::string LeadingLiterals() const;

    std::string m_editMask;
    TCompiledMask m_mask;
    std::string m_undoText;
    bool m_hasUndo = false;
    bool m_filling = false;
};

// The published edit: sets the text alignment.
class TI_ParentEdit : public TI_CustomMaskEdit
{
    Q_OBJECT
public:
    explicit TI_ParentEdit(QWidget *parent = nullptr)
        : TI_CustomMaskEdit(parent)
    {}
};

} // namespace widgets
