/*
 * Searches and replaces text in an editor through modeless find and replace dialogs. Each command
 * creates its dialog on first use, remembers the editor it was run on, and receives the dialog's
 * button presses through callbacks that end in DoFind or DoReplace. Find and replace close each
 * other's dialog, and find next reuses the find dialog's text. Single searches share FindWithWrap,
 * which may go on from the other end of the document depending on the panel's SearchScope.
 * Replacing all works in one or two passes on document cursors and moves the editor's caret once
 * per pass.
 */
#include "editor/commands/RVActionFind.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionFiles.h"
#include "editor/commands/ReplaceAllMatches.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/text/Cp1252.h"
#include "ui/BusyCursor.h"

#include <QTextDocument>

#include <optional>
#include <stdexcept>

namespace office {

using platform::RichEditor;
using platform::TFindDialog;

namespace {

// Message numbers: the first three name the commands, the others are texts for the boxes.
// kNotFound and kReplaced go through withValue to receive a value; kOneReplaced is shown as it is.
constexpr int kFind = 50;
constexpr int kFindNext = 52;
constexpr int kReplace = 54;
constexpr int kSearchDone = 235;
constexpr int kNotFound = 236;
constexpr int kOneReplaced = 237;
constexpr int kReplaced = 238;
constexpr int kEndReached = 239;
constexpr int kStartReached = 240;

bool down(const TFindDialog &dialog)
{
    return dialog.Options() & platform::frDown;
}

// The dialog's text is Windows-1252 and is converted for the editor; the option bits become the
// direction, case and whole word arguments.
bool search(RichEditor &editor, const TFindDialog &dialog)
{
    const unsigned options = dialog.Options();
    return editor.findText(platform::Cp1252::toQString(dialog.FindText()),
                           options & platform::frDown,
                           options & platform::frMatchCase,
                           options & platform::frWholeWord);
}

// Any answer other than Yes, including a box closed in another way, counts as a refusal.
bool ask(const std::string &question)
{
    return RvaMessageBox(question,
                         platform::RvaText(kSearchDone),
                         QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void inform(const std::string &text)
{
    RvaMessageBox(text, platform::RvaText(kSearchDone), QMessageBox::Information, QMessageBox::Ok);
}

// Replaces the first "%" and the character after it with the value: "%d hits" with "3" gives "3
// hits". A "%" at the very end has no such character, so the text is returned unchanged.
std::string withValue(int number, const std::string &value)
{
    std::string text = platform::RvaText(number);
    const auto at = text.find('%');
    if (at != std::string::npos && at + 1 < text.size())
        text.replace(at, 2, value);
    return text;
}

// The caret at the start of the document (downwards) or its end, nothing selected.
void caretToOtherEnd(RichEditor &editor, bool down)
{
    if (down)
        editor.caretToStart();
    else
        editor.caretToEnd();
}

// The partner set explicitly is preferred; when none is set, or the QPointer was cleared by its
// destruction, a command of the same owner is looked up. The result can be null, which callers
// must check.
template<typename Partner>
Partner *partnerOf(const QPointer<Partner> &set, QObject *owner)
{
    return set ? set.data() : platform::FindOwnedComponent<Partner>(owner);
}

bool hasDialogOwner(TrvAction &action, QObject *target)
{
    RichEditor *editor = action.GetTargetEditor(target);
    return action.CanActOn(editor) && editor->window();
}

} // namespace

// True when part of the document lies beyond the starting point, so that starting at the other end
// can reach new text. With a selection from 5 to 9 in a document ending at 20, downwards wraps as
// 5 is above 0 and upwards wraps as 9 is below 20. While the caret belongs to a different editor
// object there is no wrapping.
bool CanWrapSearch(RichEditor &editor, bool down)
{
    if (&editor.caretEditor() != &editor)
        return false;
    QTextCursor caret = editor.textCursor();
    const int at = down ? caret.selectionStart() : caret.selectionEnd();
    if (down)
        return at > 0;
    // This moves a copy of the editor's cursor, so the visible caret stays put.
    caret.movePosition(QTextCursor::End);
    return at < caret.position();
}

bool FindWithWrap(RichEditor &editor, const TFindDialog &dialog)
{
    bool found = search(editor, dialog);
    if (!found && CanWrapSearch(editor, down(dialog))) {
        const TRVASearchScope scope = RVA_Settings().SearchScope;
        // Global scope wraps silently and rvssAskUser needs a Yes; with any other scope the search
        // ends here.
        const bool wrap
            = scope == rvssGlobal
              || (scope == rvssAskUser
                  && ask(platform::RvaText(down(dialog) ? kEndReached : kStartReached)));
        if (wrap) {
            // A second failure puts the caret back: a search down from 40 restarts at 0 and, if it
            // finds nothing, returns to 40.
            const int saved = editor.caretCharCount();
            caretToOtherEnd(editor, down(dialog));
            found = search(editor, dialog);
            if (!found)
                editor.setCaretCharCount(saved);
        }
    }
    if (!found)
        inform(withValue(kNotFound, dialog.FindText()));
    return found;
}

// Find.

TrvActionFind::TrvActionFind(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = kFind;
    Localize();
}

// The dialog is created for the editor's window and can outlive this command, so its pointer back
// to the command is cleared.
TrvActionFind::~TrvActionFind()
{
    if (m_dialog)
        m_dialog->Action = nullptr;
}

void TrvActionFind::UpdateTarget(QObject *target)
{
    setEnabled(hasDialogOwner(*this, target));
}

void TrvActionFind::CloseDialog()
{
    if (m_dialog)
        m_dialog->CloseDialog();
}

void TrvActionFind::ExecuteTarget(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    if (!editor)
        return;
    if (TrvActionReplace *replace = partnerOf(ActionReplace, parent()))
        replace->CloseDialog();
    if (!m_dialog) {
        m_dialog = new TrvaFindDialog(editor->window());
        m_dialog->Action = this;
        m_dialog->OnFind = [this](TFindDialog &dialog) { DoFind(dialog); };
    }
    // Set on every execution because the dialog is reused: its next search must run in the editor
    // the command was last called for.
    m_editor = editor;
    m_dialog->Execute();
}

// Also called by find next without ExecuteTarget, which is why the replace dialog is closed here
// as well.
void TrvActionFind::DoFind(TFindDialog &dialog)
{
    if (!m_editor)
        return;
    if (TrvActionReplace *replace = partnerOf(ActionReplace, parent()))
        replace->CloseDialog();
    FindWithWrap(*m_editor, dialog);
}

// Find next.

TrvActionFindNext::TrvActionFindNext(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = kFindNext;
    Localize();
}

// With a search text in the find dialog the search repeats at once, in the editor the find command
// remembers and not in `target`. Without a dialog or text the find command is executed on `target`
// to ask for one. A missing find command raises an exception.
void TrvActionFindNext::ExecuteTarget(QObject *target)
{
    TrvActionFind *find = partnerOf(ActionFind, parent());
    if (!find)
        throw std::runtime_error("TrvActionFind object is not assigned!");
    if (find->Dialog() && !find->Dialog()->FindText().empty())
        find->DoFind(*find->Dialog());
    else
        find->ExecuteTarget(target);
}

// Replace.

TrvActionReplace::TrvActionReplace(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = kReplace;
    Localize();
}

TrvActionReplace::~TrvActionReplace()
{
    if (m_dialog)
        m_dialog->Action = nullptr;
}

void TrvActionReplace::UpdateTarget(QObject *target)
{
    setEnabled(hasDialogOwner(*this, target));
}

void TrvActionReplace::CloseDialog()
{
    if (m_dialog)
        m_dialog->CloseDialog();
}

// Takes its editor from EditorToChange where find uses GetTargetEditor, since this command alters
// the document; null ends it before the find dialog is closed.
void TrvActionReplace::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    if (TrvActionFind *find = partnerOf(ActionFind, parent()))
        find->CloseDialog();
    if (!m_dialog) {
        m_dialog = new TrvaReplaceDialog(editor->window());
        m_dialog->Action = this;
        m_dialog->OnFind = [this](TFindDialog &) { DoFind(*m_dialog); };
        m_dialog->OnReplace = [this](platform::TReplaceDialog &dialog) { DoReplace(dialog); };
    }
    m_editor = editor;
    m_dialog->Execute();
}

void TrvActionReplace::DoFind(TFindDialog &dialog)
{
    if (m_editor)
        FindWithWrap(*m_editor, dialog);
}

// Tells whether the selected text is the search text, so a replacement hits a match and not an
// arbitrary selection. Without frMatchCase both sides are lowercased first: "Haus" matches "haus".
// An empty selection never matches, not even an empty search text. m_editor must not be null.
bool TrvActionReplace::selectionMatches(const platform::TReplaceDialog &dialog) const
{
    const QString selected = m_editor->selectedText();
    const QString wanted = platform::Cp1252::toQString(dialog.FindText());
    if (selected.isEmpty())
        return false;
    if (dialog.Options() & platform::frMatchCase)
        return selected == wanted;
    return QString::localeAwareCompare(selected.toLower(), wanted.toLower()) == 0;
}

// OnReplacing is told before the document changes. When searching upwards the caret is moved back
// by the inserted length: standing at 14 after 4 new characters it goes to 10, so the next search
// does not run into them.
void TrvActionReplace::replaceSelection(const platform::TReplaceDialog &dialog)
{
    const std::string text = dialog.ReplaceText();
    if (OnReplacing)
        OnReplacing(this, m_editor, text);
    const QString inserted = platform::Cp1252::toQString(text);
    m_editor->insertTextAsTyped(inserted);
    // Searching upwards goes on before the new text.
    if (!down(dialog))
        m_editor->setCaretCharCount(m_editor->caretCharCount() - int(inserted.size()));
}

// Replace all takes precedence if both option bits are set. A single replace first replaces the
// selection if it is a match and then searches on in either case, so pressing it with no match
// selected just finds the next one.
void TrvActionReplace::DoReplace(platform::TReplaceDialog &dialog)
{
    if (!m_editor)
        return;
    if (dialog.Options() & platform::frReplaceAll) {
        replaceAll(dialog);
    } else if (dialog.Options() & platform::frReplace) {
        if (selectionMatches(dialog))
            replaceSelection(dialog);
        DoFind(dialog);
    }
}

// Pass 1 runs from the caret to the end of the chosen direction, pass 2 from the other end back to
// where pass 1 began, if the user agrees. `count` adds up over both passes.
void TrvActionReplace::replaceAll(platform::TReplaceDialog &dialog)
{
    RichEditor &editor = *m_editor;
    const bool downwards = down(dialog);
    int count = 0;
    // The caret to restore at the end; -1 means leave it where the replacing put it, as 0 is a
    // real position.
    int saved = -1;
    int pass = 1;
    // Where pass 1 began, moved along by every change before it: pass 2 ends there, so it
    // never replaces inside the results of pass 1 (which may hold the search text).
    QTextCursor limit(&editor.richDocument().textDocument());
    // Downwards the mark must stay before text inserted at it, upwards it must move behind, so the
    // results of pass 1 lie outside pass 2 either way. Upwards from 100, three matches of 4
    // characters replaced by 6 push the mark to 106, and pass 2 stops there.
    limit.setKeepPositionOnInsert(downwards);
    for (;;) {
        if (OnReplaceAllStart)
            OnReplaceAllStart(this, &editor);
        // Starting at the far end lets a single pass cover the whole document; the user's
        // selection is dropped by this and so not treated as a first match.
        if (RVA_Settings().SearchScope == rvssGlobal)
            caretToOtherEnd(editor, downwards);
        // Taken after the global move above and before the first replacement, the one moment when
        // the caret shows where pass 1 begins.
        if (pass == 1) {
            const QTextCursor caret = editor.textCursor();
            limit.setPosition(downwards ? caret.selectionStart() : caret.selectionEnd());
        }
        widgets::BusyCursorOn();
        editor.suspendRedraw();
        // One edit for the pass: the document is laid out once at its end rather than after
        // every replacement, and one undo takes the pass back.
        std::optional<RichEditor::EditStep> group;
        group.emplace(editor);
        // Shared by the normal and the exception path so that busy cursor, redraw and edit step
        // are ended in both. The edit step closes first, so OnReplaceAllEnd and the repaint meet
        // the finished document.
        const auto finish = [&] {
            group.reset();
            if (OnReplaceAllEnd)
                OnReplaceAllEnd(this, &editor);
            editor.resumeRedraw();
            widgets::BusyCursorOff();
            editor.viewport()->update();
        };
        try {
            // The selection needs its own check because the run below starts beyond it and would
            // miss a match the user has just found. In pass 2 nothing is selected.
            if (pass == 1 && selectionMatches(dialog)) {
                replaceSelection(dialog);
                ++count;
            }
            // The matches are found and replaced on cursors of the document; the editor's
            // caret follows once at the end, so the view is not scrolled to every match.
            const unsigned options = dialog.Options();
            const QString what = platform::Cp1252::toQString(dialog.FindText());
            const std::string replacement = dialog.ReplaceText();
            const QString inserted = platform::Cp1252::toQString(replacement);
            QTextDocument &document = editor.richDocument().textDocument();
            QTextCursor at = editor.textCursor();
            // An empty search text has nothing to match, so the run is skipped and the summary
            // reports the count so far.
            if (!editor.isReadOnly() && !what.isEmpty()) {
                const std::optional<int> stop
                    = pass == 2 ? std::optional<int>(limit.position()) : std::nullopt;
                ReplaceAllMatches matches(document, what, options);
                const ReplaceAllMatches::Result done
                    = matches.run(downwards ? at.selectionEnd() : at.selectionStart(),
                                  downwards,
                                  stop,
                                  inserted,
                                  [&] {
                                      if (OnReplacing)
                                          OnReplacing(this, &editor, replacement);
                                  });
                count += done.replaced;
                // Once pass 2 has replaced something the caret stays with its last result; if it
                // found nothing, the place saved before it is restored after the loop.
                if (done.replaced > 0)
                    saved = -1;
                // A negative caret means the run gives no new position, so the cursor remains
                // where it was.
                if (done.caret >= 0)
                    at.setPosition(done.caret);
            }
            at.clearSelection();
            editor.setTextCursor(at);
        } catch (...) {
            finish();
            throw;
        }
        finish();
        // Evaluated after finish(), so a question box appears with the normal cursor and a
        // repainted document. Only pass 1 can lead to a second pass, which keeps the loop to two
        // rounds.
        const bool canWrap = pass == 1 && RVA_Settings().SearchScope == rvssAskUser
                             && CanWrapSearch(editor, downwards);
        // Holds the running total: 3 replacements in pass 1 and 2 in pass 2 are reported first as
        // 3, then as 5.
        const std::string summary = count == 1 ? platform::RvaText(kOneReplaced)
                                               : withValue(kReplaced, std::to_string(count));
        if (!canWrap) {
            if (ShowReplaceAllSummary)
                inform(summary);
            break;
        }
        const std::string question = platform::RvaText(downwards ? kEndReached : kStartReached);
        // Summary and question share one box, so a user who declines has already seen the count
        // and gets no further message.
        if (!ask(ShowReplaceAllSummary ? summary + "\n" + question : question))
            break;
        // Read before the jump to the other end, which would otherwise lose the place where pass 1
        // stopped.
        saved = editor.caretCharCount();
        caretToOtherEnd(editor, downwards);
        pass = 2;
    }
    if (saved >= 0)
        editor.setCaretCharCount(saved);
}

} // namespace office
