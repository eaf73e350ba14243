#include "controls/edits/CustomEdit.h"

#include "platform/FlagScope.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace widgets {

TI_CustomMaskEdit::TI_CustomMaskEdit(QWidget *parent)
    : TI_CustomEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            FillLeadingLiterals();
    });
}

std::string TI_CustomMaskEdit::LeadingLiterals() const
{
    std::string literals;
    for (const TMaskItem &item : m_mask.Items) {
        if (item.Kind != mkLiteral)
            break;
        literals += static_cast<char>(item.CharOrFlags);
    }
    return literals;
}

void TI_CustomMaskEdit::FillLeadingLiterals()
{
    if (m_filling || !IsMasked())
        return;
    const std::string literals = LeadingLiterals();
    if (literals.empty())
        return;
    platform::FlagScope filling(m_filling);
    SetText(literals);
    setCursorPosition(static_cast<int>(literals.size()));
}

void TI_CustomMaskEdit::Clear()
{
    SetText(std::string());
    FillLeadingLiterals();
}

void TI_CustomMaskEdit::SetEditMask(const std::string &mask)
{
    m_editMask = mask;
    // A damaged mask leaves the edit unmasked.
    if (!CompileEditMask(mask, m_mask))
        qCWarning(lcWidgets) << "Edit mask refused, more than" << kMaxMaskItems
                             << "positions:" << platform::Cp1252::toQString(mask);
    MaskChanged();
}

void TI_CustomMaskEdit::SetMaskedText(const std::string &text, int caret)
{
    const std::string old = Text();
    if (text != old) {
        m_undoText = old;
        m_hasUndo = true;
    }
    SetText(text);
    if (text.empty() && IsMasked())
        return; // the leading literals were filled in with the caret after them
    setCursorPosition(std::max(0, std::min(caret, static_cast<int>(text.size()))));
}

void TI_CustomMaskEdit::UndoLastChange()
{
    if (!IsMasked()) {
        TI_CustomEdit::UndoLastChange();
        return;
    }
    if (!m_hasUndo)
        return;
    const std::string current = Text();
    const std::string previous = m_undoText;
    SetText(previous);
    // a second Escape redoes, as the edit's one-level undo does
    m_undoText = current;
    CaretToEnd();
}

void TI_CustomMaskEdit::MaskedDelete(bool backspace)
{
    std::string text = Text();
    int start = hasSelectedText() ? selectionStart() : cursorPosition();
    int end = hasSelectedText() ? start + static_cast<int>(selectedText().size()) : start;
    if (!backspace || start != end) {
        const int position = DeleteMaskedText(text, m_mask, start, end);
        int a = start;
        int b = start;
        AppendMaskLiterals(text, m_mask, position, a, b);
        SetMaskedText(text, a);
        return;
    }
    if (start <= 0)
        return;
    const int position = DeleteMaskedText(text, m_mask, start - 1, start - 1);
    int a = start;
    int b = start;
    AppendMaskLiterals(text, m_mask, position, a, b);
    RemoveMaskLiterals(text, m_mask, position);
    SetMaskedText(text, start - 1);
}

void TI_CustomMaskEdit::MaskedCut()
{
    if (!IsMasked()) {
        cut();
        return;
    }
    if (!hasSelectedText() || echoMode() != QLineEdit::Normal)
        return;
    if (isReadOnly()) {
        copy();
        return;
    }
    // copy first, so the cut text is not lost
    QApplication::clipboard()->setText(selectedText());
    MaskedDelete(false);
}

void TI_CustomMaskEdit::MaskedPaste()
{
    if (!IsMasked()) {
        paste();
        return;
    }
    if (isReadOnly())
        return;
    const std::string insertion = platform::Cp1252::fromQString(QApplication::clipboard()->text());
    std::string text = Text();
    int start = hasSelectedText() ? selectionStart() : cursorPosition();
    int end = hasSelectedText() ? start + static_cast<int>(selectedText().size()) : start;
    InsertMaskedText(text, insertion, m_mask, start, end);
    SetMaskedText(text, start);
}

void TI_CustomMaskEdit::keyPressEvent(QKeyEvent *e)
{
    if (!IsMasked() || isReadOnly()) {
        TI_CustomEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        MaskedCut();
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        MaskedPaste();
        e->accept();
        return;
    }
    int key = e->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (OnKeyDown) {
            OnKeyDown(this, key, e->modifiers());
            if (key == 0) {
                e->accept();
                return;
            }
        }
        if (key == Qt::Key_Delete)
            HideError();
        MaskedDelete(key == Qt::Key_Backspace);
        e->accept();
        return;
    }
    const QString typed = e->text();
    const bool control = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!control && typed.size() == 1 && typed[0].unicode() > 31 && typed[0].unicode() != 127) {
        if (OnKeyDown) {
            OnKeyDown(this, key, e->modifiers());
            if (key == 0) {
                e->accept();
                return;
            }
        }
        InsertTyped(typed);
        e->accept();
        return;
    }
    TI_CustomEdit::keyPressEvent(e);
}

void TI_CustomMaskEdit::InsertTyped(const QString &typed, int position)
{
    if (position >= 0)
        setCursorPosition(position);
    // One character after the other, as keys would bring them: what does not fit is dropped.
    for (const QChar c : typed) {
        if (c.unicode() <= 31 || c.unicode() == 127)
            continue;
        std::string text = Text();
        int start = hasSelectedText() ? selectionStart() : cursorPosition();
        int end = hasSelectedText() ? start + static_cast<int>(selectedText().size()) : start;
        InsertMaskedText(text, platform::Cp1252::fromQString(QString(c)), m_mask, start, end);
        SetMaskedText(text, start);
    }
}

void TI_CustomMaskEdit::inputMethodEvent(QInputMethodEvent *e)
{
    if (!IsMasked() || isReadOnly()) {
        TI_CustomEdit::inputMethodEvent(e);
        return;
    }
    // The composition is not shown inside the mask; the committed text counts as typed.
    if (!e->commitString().isEmpty())
        InsertTyped(e->commitString());
    e->accept();
}

void TI_CustomMaskEdit::dropEvent(QDropEvent *e)
{
    if (!IsMasked() || isReadOnly() || !e->mimeData()->hasText()) {
        TI_CustomEdit::dropEvent(e);
        return;
    }
    // A copy, never a move: the source keeps its text, this edit takes what the mask allows.
    InsertTyped(e->mimeData()->text(), cursorPositionAt(e->position().toPoint()));
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

void TI_CustomMaskEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (e->button() == Qt::MiddleButton && IsMasked() && !isReadOnly()
        && clipboard->supportsSelection()) {
        InsertTyped(clipboard->text(QClipboard::Selection), cursorPositionAt(e->pos()));
        e->accept();
        return;
    }
    TI_CustomEdit::mouseReleaseEvent(e);
}

void TI_CustomMaskEdit::contextMenuEvent(QContextMenuEvent *e)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // the menu's cut and paste go through the mask (and a derived edit's paste) as the keys do
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-cut") && IsMasked()) {
            action->disconnect();
            connect(action, &QAction::triggered, this, &TI_CustomMaskEdit::MaskedCut);
        } else if (action->objectName() == QLatin1String("edit-paste")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, [this] { MaskedPaste(); });
        }
    }
    menu->exec(e->globalPos());
}

void TI_CustomMaskEdit::GetErrorHint()
{
    if (ErrorCode == ecMaskMismatch) {
        // The mask itself means nothing to the user; the string table has no text for it.
        ErrorHint = FormatErrorHint;
        if (OnGetErrorHint)
            OnGetErrorHint(this, ErrorCode, ErrorHint);
        return;
    }
    TI_CustomEdit::GetErrorHint();
}

void TI_CustomMaskEdit::ValidateEdit(bool &error)
{
    if (!error && IsMasked()) {
        std::string text = Text();
        // the leading literals alone are what an emptied masked edit shows
        const bool blank
            = text.find_first_not_of(" \t\r\n") == std::string::npos || text == LeadingLiterals();
        if (!CanEmpty && blank) {
            error = true;
            ErrorCode = ecEmptyText;
        } else if (!blank) {
            int literals = 0;
            int position = 0;
            if (MatchEditMask(text, m_mask, false, literals, true, position) < 0) {
                error = true;
                ErrorCode = ecMaskMismatch;
            } else if (text != Text()) {
                SetText(text);
            }
        }
    }
    TI_CustomEdit::ValidateEdit(error);
}

} // namespace widgets
