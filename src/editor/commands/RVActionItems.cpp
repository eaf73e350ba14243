/*
 * Runs the editor commands for object properties, the background, page breaks, nonprinting
 * characters and spelling. The update methods decide from the target's editor whether a command is
 * enabled or checked. The execute methods look the editor up again and don't rely on an earlier
 * update. The two form-based commands load a modal form from the editor and write back only after
 * it is accepted. The item at the caret and the ban on table cells come from small helpers that
 * several commands share.
 */
#include "editor/commands/RVActionItems.h"

#include "controls/spell/SpellingForm.h"
#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionHelpers.h"
#include "platform/editorpack/TfrmRVBack.h"
#include "platform/editorpack/TfrmRVItemProp.h"
#include "platform/spell/SpellCheck.h"
#include "platform/spell/SpellChecker.h"

#include <QApplication>
#include <QKeySequence>

#include <optional>

namespace office {

using platform::RichEditor;

namespace {

// The caret editor is the document editor itself until the caret enters a cell, so comparing the
// two addresses is enough.
bool inCell(RichEditor &editor)
{
    return &editor.caretEditor() != &editor;
}

// The item at the caret of the caret editor; false when the part has none there.
bool currentItem(RichEditor &editor, platform::ItemPosition &at, platform::RichItem &item)
{
    // `at` is filled before the lookup can fail, and TrvActionItemProperties::UpdateTarget reads
    // it even after a false result.
    at = editor.caretPosition();
    std::optional<platform::RichItem> found = editor.richDocument().item(at.part, at.item);
    if (!found)
        return false;
    item = std::move(*found);
    return true;
}

// The target's editor when its caret is outside table cells; inside one the command beeps.
RichEditor *editorOutsideCells(TrvAction &action, QObject *target)
{
    RichEditor *editor = action.EditorToChange(target);
    // A missing editor skips this test and is returned as nullptr without a beep, so callers need
    // one null check for both refusals.
    if (editor && inCell(*editor)) {
        QApplication::beep();
        return nullptr;
    }
    return editor;
}

bool isObjectWithProperties(const platform::RichItem &item)
{
    return item.isPicture() || item.StyleNo == platform::rvsBreak
           || item.StyleNo == platform::rvsTable;
}

} // namespace

// Object properties.

TrvActionItemProperties::TrvActionItemProperties(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 80;
    Localize();
    setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
}

void TrvActionItemProperties::UpdateTarget(QObject *target)
{
    bool enabled = false;
    // A failed lookup leaves the command disabled; the exception must not escape into the update
    // of the other commands.
    try {
        RichEditor *editor = GetTargetEditor(target);
        if (CanActOn(editor)) {
            if (editor->hasSelection()) {
                // Only the object alone may be selected.
                if (const auto single = GetSingleSelectedItem(*editor))
                    enabled = isObjectWithProperties(*single);
            } else {
                platform::ItemPosition at;
                platform::RichItem item;
                // The order matters: currentItem fills `at` before isCell reads it. With the caret
                // in plain text inside a cell the first half is false, and the cell still enables
                // the command.
                enabled = (currentItem(*editor, at, item) && isObjectWithProperties(item))
                          || at.part.isCell();
            }
        }
    } catch (const std::exception &) {
        enabled = false;
    }
    setEnabled(enabled);
}

void TrvActionItemProperties::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    platform::TfrmRVItemProp form(QApplication::activeWindow());
    // The colour dialog is optional in the settings; without one the form is simply not given any.
    if (TRvColorDialog *colors = RVA_Settings().ColorDialog)
        form.SetColorDialog(&colors->Dialog);
    form.GraphicFilter = GraphicFilter;
    form.BackgroundGraphicFilter = BackgroundGraphicFilter;
    // SetItem comes first because it loads the form; when it returns false the form is never shown
    // and the document stays as it was.
    if (form.SetItem(*editor) && form.exec() == QDialog::Accepted)
        form.ApplyToEditor(*editor);
}

// Background.

TrvActionBackground::TrvActionBackground(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 82;
    Localize();
}

void TrvActionBackground::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    platform::TfrmRVBack form(QApplication::activeWindow());
    TRvColorDialog *colors = RVA_Settings().ColorDialog;
    // Without a configured colour dialog the form receives nullptr.
    form.Init(*editor, colors ? &colors->Dialog : nullptr);
    if (form.exec() == QDialog::Accepted)
        form.ApplyToEditor(*editor);
}

// Page breaks.

TrvActionInsertPageBreak::TrvActionInsertPageBreak(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 76;
    Localize();
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
}

void TrvActionInsertPageBreak::UpdateTarget(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    // CanActOn stands first because inCell dereferences the editor.
    setEnabled(CanActOn(editor) && !inCell(*editor));
}

void TrvActionInsertPageBreak::ExecuteTarget(QObject *target)
{
    RichEditor *editor = editorOutsideCells(*this, target);
    if (!editor)
        return;
    editor->insertPageBreak();
}

TrvActionRemovePageBreak::TrvActionRemovePageBreak(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 78;
    Localize();
}

void TrvActionRemovePageBreak::UpdateTarget(QObject *target)
{
    bool enabled = false;
    try {
        RichEditor *editor = GetTargetEditor(target);
        platform::ItemPosition at;
        platform::RichItem item;
        // The chain stops at the first failure, so `item` is read only after currentItem has
        // filled it.
        enabled = CanActOn(editor) && currentItem(*editor, at, item) && item.PageBreakBefore;
    } catch (const std::exception &) {
        enabled = false;
    }
    setEnabled(enabled);
}

void TrvActionRemovePageBreak::ExecuteTarget(QObject *target)
{
    RichEditor *editor = editorOutsideCells(*this, target);
    if (!editor)
        return;
    // The position is relative to the part that holds the caret, so the part and the item number
    // are passed on together.
    const platform::ItemPosition at = editor->caretPosition();
    editor->removePageBreakBefore(at.part, at.item);
}

// Nonprinting characters.

TrvActionShowSpecialCharacters::TrvActionShowSpecialCharacters(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 202;
    Localize();
    setCheckable(true);
}

void TrvActionShowSpecialCharacters::UpdateTarget(QObject *target)
{
    TrvAction::UpdateTarget(target);
    RichEditor *editor = GetTargetEditor(target);
    // Without an editor the command shows as unchecked.
    setChecked(editor && (editor->Options & platform::rvoShowSpecialCharacters));
}

void TrvActionShowSpecialCharacters::ExecuteTarget(QObject *target)
{
    // GetTargetEditor is used here instead of EditorToChange, which refuses read-only editors,
    // because this switch must work in those too.
    RichEditor *editor = GetTargetEditor(target);
    if (!editor)
        return;
    // The cell editors lay out their text in the editor's document: one option shows the
    // characters in the document and in every cell alike.
    editor->setOptions(editor->Options ^ platform::rvoShowSpecialCharacters);
    // Has to follow setOptions, so that the new layout is made with the switched option.
    editor->reformat();
}

// Spelling.

TrvActionAddictSpell3::TrvActionAddictSpell3(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 188;
    Localize();
}

void TrvActionAddictSpell3::UpdateTarget(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    // RVAddictSpell returns a pointer, and null, meaning no spelling component, disables the
    // command.
    setEnabled(CanActOn(editor) && !editor->hasCellBlockSelection() && RVAddictSpell());
}

void TrvActionAddictSpell3::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    platform::spell::SpellChecker *checker = RVAddictSpell();
    if (!editor || !checker)
        return;
    widgets::TSpellingForm form(editor->window());
    // The form's control must be connected before checkText starts, since the check talks to the
    // user through it. The form is local and outlives that call.
    form.DialogControl.connect(*checker);
    platform::spell::checkText(*checker, editor->textAccess(), form.DialogControl);
}

} // namespace office
