/*
 * Runs the editing commands: undo, cut, copy, paste, paste special, redo, select all and case
 * change. Cut, copy, paste and undo first test whether the target is a plain single-line box. If
 * so, they go through one replaceable handler function; otherwise the base class resolves a
 * rich-text editor and a small callback acts on it. UpdateTarget only sets the enabled state, and
 * ExecuteTarget resolves its target afresh. Pasting also weighs the clipboard's formats, because
 * HTML needs an importer from the panel settings while the other formats go to the editor.
 */
#include "editor/commands/RVActionEdit.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/import/RVHtmlImport.h"
#include "platform/editorpack/RvCaseChanger.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TfrmRVPasteFormats.h"
#include "platform/richtext/RichClipboard.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTextDocument>
#include <QUrl>

namespace office {

using platform::ClipFormat;
using platform::RichEditor;

namespace {

// The edit field of a plain edit control: the line edit itself or an editable combo box's.
QLineEdit *editWindow(QObject *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->isEditable())
        return combo->lineEdit();
    return nullptr;
}

bool isPlainEditTarget(QObject *target)
{
    // Tests the target as passed in, not the resolved control, so that updateBy and executeBy can
    // choose their branch before an editor is looked up.
    return target && target->isWidgetType() && IsPlainEditControl(target);
}

bool handler(QObject *control, int operation)
{
    const TEditControlHandler &h = EditControlHandler();
    // Calling an empty std::function throws, so an unset handler has to answer false here. No
    // control then counts as a plain edit.
    return h && h(control, operation);
}

const QMimeData *clipboardData()
{
    // The clipboard owns this object, and the pointer can become invalid when the contents change.
    // Fetch it again after anything that runs an event loop instead of keeping it.
    return QApplication::clipboard()->mimeData();
}

bool hasHtmlImporter()
{
    return RVA_Settings().RVHTMLImporter != nullptr;
}

} // namespace

TEditControlHandler &EditControlHandler()
{
    // Built on the first call, so it can be assigned during start-up whatever the order of static
    // initialisation. It starts out empty.
    static TEditControlHandler h;
    return h;
}

bool StandardEditControlHandler(QObject *control, int operation)
{
    QLineEdit *edit = editWindow(control);
    switch (operation) {
    case ecHandles:
        return edit != nullptr;
    case ecHasSelection:
        return edit && !edit->selectedText().isEmpty();
    case ecCanPaste: {
        const QMimeData *data = clipboardData();
        // Only the clipboard decides this answer; the control is not looked at. Callers establish
        // with ecHandles that it is a plain edit.
        return data && data->hasText();
    }
    case ecCanUndo:
        return edit && edit->isUndoAvailable();
    case ecCopy:
    case ecCut:
    case ecPaste:
    case ecUndo:
        if (edit) {
            if (operation == ecCopy)
                edit->copy();
            else if (operation == ecCut)
                edit->cut();
            else if (operation == ecPaste)
                edit->paste();
            else
                edit->undo();
        }
        // True means that the operation is known, not that something changed: a control without a
        // line edit also gets here.
        return true;
    default:
        return false;
    }
}

bool IsPlainEditControl(QObject *control)
{
    return control && control->isWidgetType() && handler(control, ecHandles);
}

bool EditorPastesClipboard(const QMimeData *data)
{
    if (!data)
        return false;
    // One local file is enough. Web addresses alone do not count and leave the decision to the
    // formats below.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            return true;
    // HTML is not in this list. A clipboard with both text and HTML therefore returns true as soon
    // as the text can be pasted, and TrvActionPaste then leaves the HTML aside.
    for (ClipFormat format : {ClipFormat::UnicodeText,
                              ClipFormat::Text,
                              ClipFormat::Bitmap,
                              ClipFormat::Metafile,
                              ClipFormat::Native,
                              ClipFormat::Rtf})
        if (platform::CanPaste(*data, format))
            return true;
    return false;
}

bool PasteHTMLWanted(const QMimeData *data)
{
    // A missing format yields an empty byte array, so one test covers both absent and empty HTML.
    return data && !platform::CanPaste(*data, ClipFormat::Native)
           && !data->data(platform::ClipMimeType(ClipFormat::Html)).isEmpty();
}

// ---- the edit commands -------------------------------------------------------------------

TrvCustomEditAction::TrvCustomEditAction(QObject *owner)
    : TrvAction(owner)
{}

bool TrvCustomEditAction::HandlesTarget(QObject *target)
{
    QObject *control = resolvedControl(target);
    return qobject_cast<RichEditor *>(control) != nullptr || IsPlainEditControl(control)
           || isPlainEditTarget(target);
}

void TrvCustomEditAction::updateBy(QObject *target,
                                   int plainOperation,
                                   bool (*editorTest)(RichEditor &))
{
    // The plain branch has no editor to hand to CanActOn, so it applies the panel's switch and the
    // command's own flag itself.
    const bool allowed = RVA_Settings().ActionsEnabled && !Disabled;
    if (isPlainEditTarget(target)) {
        setEnabled(allowed && handler(target, plainOperation));
        return;
    }
    RichEditor *editor = GetTargetEditor(target);
    // The order matters: editorTest receives a dereferenced pointer, so CanActOn must accept the
    // editor first.
    setEnabled(CanActOn(editor) && editorTest(*editor));
}

void TrvCustomEditAction::executeBy(QObject *target,
                                    int plainOperation,
                                    void (*action)(RichEditor &))
{
    // The handler's result is dropped. A target with neither a plain edit nor a changeable editor
    // does nothing.
    if (isPlainEditTarget(target))
        handler(target, plainOperation);
    else if (RichEditor *editor = EditorToChange(target))
        action(*editor);
}

TrvActionUndo::TrvActionUndo(QObject *owner)
    : TrvCustomEditAction(owner)
{
    MessageNumber = 46;
    Localize();
}

void TrvActionUndo::UpdateTarget(QObject *target)
{
    // updateBy and executeBy take plain function pointers, so these lambdas must stay without
    // captures.
    updateBy(target, ecCanUndo, [](RichEditor &e) { return e.canUndo(); });
}

void TrvActionUndo::ExecuteTarget(QObject *target)
{
    executeBy(target, ecUndo, [](RichEditor &e) { e.undoStep(); });
}

TrvActionCut::TrvActionCut(QObject *owner)
    : TrvCustomEditAction(owner)
{
    MessageNumber = 36;
    Localize();
}

void TrvActionCut::UpdateTarget(QObject *target)
{
    updateBy(target, ecHasSelection, [](RichEditor &e) { return e.hasSelection(); });
}

void TrvActionCut::ExecuteTarget(QObject *target)
{
    executeBy(target, ecCut, [](RichEditor &e) { e.cut(); });
}

TrvActionCopy::TrvActionCopy(QObject *owner)
    : TrvCustomEditAction(owner)
{
    MessageNumber = 38;
    Localize();
}

void TrvActionCopy::UpdateTarget(QObject *target)
{
    updateBy(target, ecHasSelection, [](RichEditor &e) { return e.hasSelection(); });
}

void TrvActionCopy::ExecuteTarget(QObject *target)
{
    executeBy(target, ecCopy, [](RichEditor &e) { e.copy(); });
}

TrvActionPaste::TrvActionPaste(QObject *owner)
    : TrvCustomEditAction(owner)
{
    MessageNumber = 40;
    Localize();
}

void TrvActionPaste::UpdateTarget(QObject *target)
{
    // A plain edit pastes whatever the command layer's switches say.
    if (isPlainEditTarget(target)) {
        setEnabled(handler(target, ecCanPaste));
        return;
    }
    // Plain targets have already returned, so only the editor test can be reached in this call.
    updateBy(target, ecCanPaste, [](RichEditor &e) { return e.canPaste(); });
}

void TrvActionPaste::ExecuteTarget(QObject *target)
{
    if (isPlainEditTarget(target)) {
        handler(target, ecPaste);
        return;
    }
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    // Lives until the end of the method, so it covers both ways of pasting below.
    TPictureImportScope pictures(*editor, this);
    const QMimeData *data = clipboardData();
    // With HTML alone on the clipboard and an importer set, PasteHTML runs. Without an importer,
    // or with no clipboard data, the editor's own paste is called.
    if (!EditorPastesClipboard(data) && hasHtmlImporter() && PasteHTMLWanted(data))
        PasteHTML(*editor);
    else
        editor->paste();
}

TrvActionPasteSpecial::TrvActionPasteSpecial(QObject *owner)
    : TrvActionPaste(owner)
{
    // The TrvActionPaste constructor has already set 40 and localised, so the new number needs a
    // second Localize().
    MessageNumber = 42;
    Localize();
}

void TrvActionPasteSpecial::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    const QMimeData *data = clipboardData();
    if (!editor || !data)
        return;
    platform::TfrmRVPasteSpecial form;
    const std::string ownTitle
        = RVA_Settings().RVFLocalizable ? platform::RvaText(221) : RVA_Settings().RVFormatTitle;
    struct Entry
    {
        ClipFormat format;
        std::string title;
    };
    // The order here is the order in which the formats are offered.
    const Entry entries[] = {
        {ClipFormat::Native, ownTitle},
        {ClipFormat::Rtf, "Rich Text Format"},
        {ClipFormat::Html, "HTML Format"},
        {ClipFormat::Text, "Text"},
        {ClipFormat::UnicodeText, "Unicode-Text"},
        {ClipFormat::Bitmap, "Bitmap"},
        {ClipFormat::Metafile, "Metafile"},
    };
    for (const Entry &entry : entries) {
        // HTML is judged by the importer and the raw data, not by CanPaste, because this command
        // pastes it through PasteHTML.
        const bool available
            = entry.format == ClipFormat::Html
                  ? hasHtmlImporter()
                        && !data->data(platform::ClipMimeType(ClipFormat::Html)).isEmpty()
                  : platform::CanPaste(*data, entry.format);
        if (available)
            form.AddFormat(int(entry.format), entry.title);
    }
    // With no format to offer, the dialog is not opened at all.
    if (form.Count() == 0 || form.exec() != QDialog::Accepted)
        return;
    const auto chosen = ClipFormat(form.ChosenCode());
    // The clipboard may have changed while the list was open.
    data = clipboardData();
    if (!data)
        return;
    if (chosen == ClipFormat::Html) {
        TPictureImportScope pictures(*editor, this);
        PasteHTML(*editor);
    } else if (chosen == ClipFormat::Rtf) {
        TPictureImportScope pictures(*editor, this);
        platform::PasteFormat(*editor, *data, chosen);
    } else if (int(chosen) >= 1) {
        // Codes below 1 paste nothing.
        platform::PasteFormat(*editor, *data, chosen);
    }
}

TrvActionRedo::TrvActionRedo(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 48;
    Localize();
}

void TrvActionRedo::UpdateTarget(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    setEnabled(CanActOn(editor) && editor->canRedo());
}

void TrvActionRedo::ExecuteTarget(QObject *target)
{
    if (RichEditor *editor = EditorToChange(target))
        editor->redoStep();
}

TrvActionSelectAll::TrvActionSelectAll(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 44;
    Localize();
}

void TrvActionSelectAll::ExecuteTarget(QObject *target)
{
    // Selecting changes no text, so this asks for the target editor rather than for one to change.
    RichEditor *editor = GetTargetEditor(target);
    if (!editor)
        return;
    editor->selectEverything();
    editor->setFocus();
    editor->viewport()->update();
}

TrvActionCharCase::TrvActionCharCase(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 200;
    Localize();
}

void TrvActionCharCase::UpdateTarget(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    setEnabled(CanActOn(editor) && editor->hasSelection());
}

void TrvActionCharCase::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    // Tested again because execution does not depend on an earlier UpdateTarget.
    if (!editor || !editor->hasSelection())
        return;
    QTextCursor selection = editor->textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QTextDocument *doc = editor->document();
    QString text;
    // Takes one character per document position, so text[i] belongs to position start + i. The
    // replacement loop relies on this.
    for (int i = start; i < end; ++i)
        text += doc->characterAt(i);
    // The changer also gets the character before the selection, or a null one at position 0, where
    // nothing precedes it.
    const platform::TRvCaseChanger changer(text, start > 0 ? doc->characterAt(start - 1) : QChar());
    // Text with neither case has nothing to change, so it leaves before an edit step is opened.
    if (changer.NoLowerCase() && changer.NoUpperCase())
        return;
    // "Hello World" has both cases and becomes "hello world"; without upper case that becomes
    // "HELLO WORLD"; without lower case that becomes "Hello World" again.
    const QString changed = changer.NoLowerCase()   ? changer.TitleCase()
                            : changer.NoUpperCase() ? changer.UpperCase()
                                                    : changer.LowerCase();
    // Character by character, so every character keeps its style.
    {
        const RichEditor::EditStep step(*editor);
        QTextCursor c(doc);
        // Both lengths are checked, so a result of another length cannot be read past its end.
        for (int i = 0; i < text.size() && i < changed.size(); ++i) {
            if (changed[i] == text[i])
                continue;
            // One character replaces one, so later positions stay valid: with start 10 and i 3,
            // positions 13 to 14 are selected.
            c.setPosition(start + i);
            c.setPosition(start + i + 1, QTextCursor::KeepAnchor);
            // charFormat() reads the character before the cursor position, which is the selected
            // one. It must be read before insertText removes that character.
            const QTextCharFormat format = c.charFormat();
            c.insertText(QString(changed[i]), format);
        }
    }
    // The edits may have moved this cursor, so the selection is rebuilt from the saved numbers. A
    // repeated command then works on the same text.
    selection.setPosition(start);
    selection.setPosition(end, QTextCursor::KeepAnchor);
    editor->setTextCursor(selection);
}

} // namespace office
