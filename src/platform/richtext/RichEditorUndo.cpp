// The editor's undo steps: each opens at the caret and remembers it, so undo and redo put the
// caret back where the change was made; typed keys join the step of the word they belong to.
#include "platform/richtext/RichEditor.h"

#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"

#include <QAbstractUndoItem>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTextDocument>

#include <utility>

namespace platform {

// An item of an undo step, added when the step's first edit ends (typed keys that join the
// step come after it): where the caret goes when the step is undone (where it stood when the
// step began) and when it is redone (where it stood when it was undone). The engine itself
// puts the caret after the last change it took back, and after a paragraph format change into
// the next paragraph.
class CaretPlace final : public QAbstractUndoItem
{
public:
    CaretPlace(RichEditor &editor, int before)
        : m_editor(&editor)
        , m_before(before)
    {}

    void undo() override
    {
        if (!m_editor)
            return;
        m_after = m_editor->m_caretAtUndo;
        m_editor->m_caretAfterUndo = m_before;
    }
    void redo() override
    {
        if (m_editor && m_after >= 0)
            m_editor->m_caretAfterUndo = m_after;
    }

private:
    QPointer<RichEditor> m_editor;
    int m_before;
    int m_after = -1;
};

RichEditor::EditStep::EditStep(RichEditor &editor)
    : m_editor(editor)
    , m_block(editor.textCursor())
    , m_caret(m_block.position())
    , m_commands(editor.m_document->textDocument().availableUndoSteps())
    , m_outer(!editor.m_document->editBlockOpen())
{
    // Opened on the caret, the engine also puts the caret back when the first change is made
    // elsewhere, whoever undoes the step.
    m_block.beginEditBlock();
}

RichEditor::EditStep::~EditStep()
{
    QTextDocument &document = m_editor.m_document->textDocument();
    // A step that changed nothing stays off the undo list.
    if (m_outer && document.availableUndoSteps() > m_commands)
        document.appendUndoItem(new CaretPlace(m_editor, m_caret));
    m_block.endEditBlock();
}

void RichEditor::beginUndoGroup(int kind)
{
    m_groupKind = kind;
}

void RichEditor::setUndoGroupMode(bool on)
{
    if (on == m_group.has_value())
        return;
    if (on)
        m_group.emplace(*this);
    else
        m_group.reset();
}

void RichEditor::clearUndo()
{
    m_typing.open = false;
    m_document->textDocument().setUndoRedoEnabled(false);
    m_document->textDocument().setUndoRedoEnabled(true);
}

bool RichEditor::canUndo() const
{
    return m_document->textDocument().isUndoAvailable();
}

bool RichEditor::canRedo() const
{
    return m_document->textDocument().isRedoAvailable();
}

void RichEditor::undoStep()
{
    undoOrRedo(true);
}

void RichEditor::redoStep()
{
    undoOrRedo(false);
}

void RichEditor::undoOrRedo(bool undo)
{
    m_caretAtUndo = textCursor().position();
    m_caretAfterUndo = -1;
    if (undo)
        QTextEdit::undo();
    else
        QTextEdit::redo();
    const int place = std::exchange(m_caretAfterUndo, -1);
    m_caretAtUndo = -1;
    if (place >= 0)
        setCaretCharCount(place);
    ensureCursorVisible();
}

RichEditor::TypedKind RichEditor::typedKind(const QKeyEvent &event) const
{
    const bool command = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (event.matches(QKeySequence::Cut) || event.matches(QKeySequence::InsertLineSeparator))
        return TypedKind::Single;
    if (event.key() == Qt::Key_Backspace)
        return command ? TypedKind::Single : TypedKind::Backspace;
    if (event.key() == Qt::Key_Delete)
        return command ? TypedKind::Single : TypedKind::Delete;
    const QString text = event.text();
    if (command || text.isEmpty())
        return TypedKind::None;
    const QChar first = text.front();
    if (first == u'\t' || first.isSpace())
        return TypedKind::Delimiter;
    if (!first.isPrint())
        return TypedKind::None;
    const std::string byte = Cp1252::fromQString(QString(first));
    return byte.size() == 1 && Delimiters.find(byte.front()) != std::string::npos
               ? TypedKind::Delimiter
               : TypedKind::Character;
}

bool RichEditor::continuesTyping(TypedKind kind) const
{
    if (!m_typing.open)
        return false;
    const TypedKind last = m_typing.kind;
    bool follows = false;
    switch (kind) {
    case TypedKind::Character:
        follows = last == TypedKind::Character; // after a delimiter a new word begins
        break;
    case TypedKind::Delimiter:
        follows = last == TypedKind::Character || last == TypedKind::Delimiter;
        break;
    case TypedKind::Backspace:
    case TypedKind::Delete:
        follows = last == kind;
        break;
    default:
        break;
    }
    if (!follows)
        return false;
    const QTextDocument &document = m_document->textDocument();
    const QTextCursor caret = textCursor();
    return !m_document->editBlockOpen() && document.revision() == m_typing.revision
           && document.availableUndoSteps() == m_typing.commands && !caret.hasSelection()
           && caret.position() == m_typing.caret && currentTextStyle() == m_typing.styleNo
           && (Clock::now() - m_typing.at) * 86400.0 <= TypingPause;
}

void RichEditor::typeKey(QKeyEvent *event, TypedKind kind)
{
    const QScopedValueRollback<bool> typing(m_typingKey, true);
    if (continuesTyping(kind)) {
        QTextCursor joined = textCursor();
        joined.joinPreviousEditBlock();
        QTextEdit::keyPressEvent(event);
        joined.endEditBlock();
        return;
    }
    const EditStep step(*this);
    QTextEdit::keyPressEvent(event);
}

void RichEditor::typed(TypedKind kind)
{
    const QTextDocument &document = m_document->textDocument();
    m_typing.open = kind != TypedKind::Single;
    m_typing.kind = kind;
    m_typing.caret = textCursor().position();
    m_typing.revision = document.revision();
    m_typing.commands = document.availableUndoSteps();
    m_typing.styleNo = currentTextStyle();
    m_typing.at = Clock::now();
}

} // namespace platform
