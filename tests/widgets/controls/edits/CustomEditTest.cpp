/*
 * Checks how an edit keeps the focus while its text is invalid, explains the refusal in a bubble,
 * and filters and formats text through an edit mask. A small dialog gives Tab a place to go and
 * answers the message in which the edit asks whether an error may be accepted. Tests set the rules
 * and handlers first, then type and press Tab, and look at where the focus ended, which error was
 * noted and whether a bubble is up. The bubble and the edit it belongs to are reached through
 * static functions, so they are shared between forms, and tests ask for them again after events
 * that may hide the bubble.
 */
#include "controls/edits/CustomEdit.h"
#include "controls/edits/EditButtons.h"
#include "controls/popups/MessageWindow.h"

#include "support/WidgetEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace widgets;

namespace {

// A dialog with a family edit and a plain edit after it; it may accept validation errors.
class EditForm final : public QDialog
{
public:
    TI_ParentEdit *edit = nullptr;
    QLineEdit *next = nullptr;
    // 0 lets the edit's refusal stand; 1 accepts the error and lets the focus go.
    qintptr queryAnswer = 0;
    // Shows that the dialog was really asked, and not just that the focus moved.
    int queries = 0;

    // Creates the edit before the plain one, which makes Tab go from the first to the second. The
    // window is shown and activated before the focus is set, since focus needs an active window.
    EditForm()
    {
        auto *layout = new QVBoxLayout(this);
        edit = new TI_ParentEdit(this);
        next = new QLineEdit(this);
        layout->addWidget(edit);
        layout->addWidget(next);
        setGeometry(200, 200, 220, 90);
        testsupport::showActive(this);
        edit->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

protected:
    // Answers the error query and passes other events on to QDialog, which still needs them for
    // keys and layout.
    bool event(QEvent *e) override
    {
        // The type has to be checked before the cast, as the event carries a message only if it is
        // of this type.
        if (e->type() == platform::MessageEvent::eventType()) {
            // A reference is needed: the answer is written into the message itself, and a copy
            // would lose it.
            auto &m = static_cast<platform::MessageEvent *>(e)->message();
            if (m.msg == WM_EDITERRORQUERY) {
                ++queries;
                // The sender is identified by its address, passed as an integer.
                EXPECT_EQ(m.wParam, reinterpret_cast<qintptr>(edit));
                m.result = queryAnswer;
                return true;
            }
        }
        return QDialog::event(e);
    }
};

// Sends the characters as event text with key code 0, so the edit has to work from the text. One
// byte becomes one character, which suits the ASCII used here.
void typeText(const char *text)
{
    for (const char *p = text; *p; ++p)
        testsupport::keyClick(0, Qt::NoModifier, QString(QChar(*p)));
}

// Presses Tab and then runs pending events, so that work posted by the focus change is done before
// the caller looks at the result.
void tab()
{
    testsupport::keyClick(Qt::Key_Tab);
    QApplication::processEvents();
}

} // namespace

TEST(CustomEdit, BlankMandatoryTextKeepsTheFocusAndShowsTheBubble)
{
    EditForm form;
    form.edit->CanEmpty = false;
    // Blanks count as empty, so this text is refused like no text at all.
    form.edit->SetText("  ");
    int hintCalls = 0;
    // The handler fills in the hint by reference; the bubble then shows just that text.
    form.edit->OnGetErrorHint = [&](TI_CustomEdit *, int code, std::string &hint) {
        ++hintCalls;
        EXPECT_EQ(code, ecEmptyText);
        hint = "Bitte ausf\xFCllen";
    };
    int exits = 0;
    // Counts completed exits. A refused Tab must not raise it, so it is 0 here and 1 after the
    // valid text.
    form.edit->OnExit = [&](TI_CustomEdit *) { ++exits; };
    tab();
    EXPECT_EQ(QApplication::focusWidget(), form.edit);
    EXPECT_EQ(exits, 0) << "no exit while the text is refused";
    EXPECT_TRUE(form.edit->ErrorShown);
    EXPECT_EQ(form.edit->ErrorCode, ecEmptyText);
    TI_MessageWindow *bubble = TI_CustomEdit::ErrorBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(TI_CustomEdit::ErrorEdit(), form.edit);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->Text(), "Bitte ausf\xFCllen");
    // The bubble starts 5 pixels in from the left and 9 pixels above the lower edge, so it
    // overlaps the edit a little.
    EXPECT_EQ(bubble->pos(), form.edit->mapToGlobal(QPoint(5, form.edit->height() - 9)));
    EXPECT_EQ(bubble->Shape(), 2);
    EXPECT_EQ(bubble->Kind(), 1);
    EXPECT_EQ(bubble->HideDelay(), 2500);
    EXPECT_TRUE(bubble->TimerRunning());
    EXPECT_EQ(QApplication::activeWindow(), &form) << "the bubble does not take the focus";

    // typing hides the bubble; a valid text then lets the focus go
    typeText("x");
    QApplication::processEvents();
    EXPECT_EQ(TI_CustomEdit::ErrorBubble(), nullptr);
    EXPECT_FALSE(form.edit->ErrorShown);
    tab();
    EXPECT_EQ(QApplication::focusWidget(), form.next);
    EXPECT_EQ(exits, 1);
    // The second Tab finds a valid text, so no further hint is asked for.
    EXPECT_EQ(hintCalls, 1);
}

// The refusal does not depend on the bubble: with no handler for the hint an empty mandatory text
// shows nothing, yet the focus stays. A mask mismatch differs, as it brings its own text.
TEST(CustomEdit, WithoutHintTextTheFocusStillStays)
{
    EditForm form;
    form.edit->CanEmpty = false;
    tab();
    EXPECT_EQ(QApplication::focusWidget(), form.edit);
    EXPECT_EQ(TI_CustomEdit::ErrorBubble(), nullptr) << "an empty hint shows no bubble";
}

TEST(CustomEdit, TheFormMayAcceptTheError)
{
    EditForm form;
    form.edit->CanEmpty = false;
    form.queryAnswer = 1;
    tab();
    EXPECT_EQ(QApplication::focusWidget(), form.next);
    // At least one, not exactly one, because the number of queries for a single Tab is left open.
    EXPECT_GE(form.queries, 1);
}

// The handler's second argument decides: true keeps the focus, false lets it go. The same handler
// serves both halves, so the change from "abc" to "abd" alone makes the difference.
TEST(CustomEdit, OnKillFocusDecides)
{
    EditForm form;
    form.edit->SetText("abc");
    form.edit->OnKillFocus = [](TI_CustomEdit *e, bool &stay) { stay = e->Text() == "abc"; };
    tab();
    EXPECT_EQ(QApplication::focusWidget(), form.edit);
    form.edit->SetText("abd");
    tab();
    EXPECT_EQ(QApplication::focusWidget(), form.next);
}

TEST(CustomEdit, TabbingInSelectsAllClickingDoesNot)
{
    EditForm form;
    form.edit->SetText("Hallo");
    form.next->setFocus();
    QApplication::processEvents();
    // Shift+Tab reaches Qt as Key_Backtab with the shift modifier, so both are given.
    testsupport::keyClick(Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), form.edit);
    EXPECT_EQ(form.edit->selectedText(), "Hallo");
    form.next->setFocus();
    QApplication::processEvents();
    // the window system gives the focus on a press, then the press arrives
    form.edit->setFocus(Qt::MouseFocusReason);
    testsupport::mouseClick(form.edit, QPoint(30, form.edit->height() / 2));
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), form.edit);
    EXPECT_EQ(form.edit->selectedText(), "");
}

// Needs no window, as SetText and the change count work on an edit that is not shown.
TEST(CustomEdit, NestedChangesNotifyOnce)
{
    TI_ParentEdit edit;
    int changes = 0;
    edit.OnChange = [&](TI_CustomEdit *) { ++changes; };
    edit.SetText("a");
    EXPECT_EQ(changes, 1);
    // Calls nest, and notification waits for the outermost end. Two begins and two texts: the
    // first EndChange leaves one level open and reports nothing, the second closes it and reports
    // once, so the count goes from 1 to 2.
    edit.BeginChange(true);
    edit.BeginChange(true);
    edit.SetText("b");
    edit.SetText("c");
    edit.EndChange();
    EXPECT_EQ(changes, 1);
    edit.EndChange();
    EXPECT_EQ(changes, 2);
    // With false the change is made silently: "d" is set, yet the count stays at 2.
    edit.BeginChange(false);
    edit.SetText("d");
    edit.EndChange();
    EXPECT_EQ(changes, 2);
}

TEST(CustomMaskEdit, TypingAndBackspaceFollowTheMask)
{
    EditForm form;
    // Two digits, a literal "-", two digits. The literal is put in by the edit: typing "123" gives
    // "12-3" with the caret at 4.
    form.edit->SetEditMask("0{2}!-0{2}");
    typeText("123");
    EXPECT_EQ(form.edit->Text(), "12-3");
    EXPECT_EQ(form.edit->cursorPosition(), 4);
    typeText("x");
    EXPECT_EQ(form.edit->Text(), "12-3") << "a letter does not fit";
    testsupport::keyClick(Qt::Key_Backspace);
    EXPECT_EQ(form.edit->Text(), "12-");
    EXPECT_EQ(form.edit->cursorPosition(), 3);
    // The caret stands behind the literal. Backspace takes the literal together with the digit
    // before it, so "12-" becomes "1" and not "12".
    testsupport::keyClick(Qt::Key_Backspace);
    EXPECT_EQ(form.edit->Text(), "1");
    EXPECT_EQ(form.edit->cursorPosition(), 1);
    // Escape undoes the last change
    testsupport::keyClick(Qt::Key_Escape);
    EXPECT_EQ(form.edit->Text(), "12-");
}

// Input methods and drops bring text without key events, so the filter for typed characters would
// miss them if it worked on keys alone.
TEST(CustomMaskEdit, TextFromInputMethodsAndDropsIsFilteredLikeTyping)
{
    const std::pair<const char *, std::function<void(TI_ParentEdit *, const QString &)>> paths[] = {
        {"input-method commit",
         [](TI_ParentEdit *edit, const QString &text) {
             QInputMethodEvent commit;
             commit.setCommitString(text);
             QApplication::sendEvent(edit, &commit);
         }},
        {"drop",
         [](TI_ParentEdit *edit, const QString &text) {
             QMimeData data;
             data.setText(text);
             // A drop follows a drag that entered the widget, so the enter event is sent first.
             // Both events only point to the data, which has to live until the drop is done.
             QDragEnterEvent enter(QPoint(2, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
             QApplication::sendEvent(edit, &enter);
             QDropEvent drop(QPointF(2, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(edit, &drop);
         }},
    };
    for (const auto &[name, deliver] : paths) {
        EditForm form;
        // a and x fit no position: unmasked they would stay, filtered they go
        form.edit->SetEditMask("0{2}!-0{2}");
        // From "1a234x" the digits 1 and 2 fill the first group, the "-" is added, and 3 and 4
        // fill the second; the letters are skipped without stopping the rest.
        deliver(form.edit, QStringLiteral("1a234x"));
        EXPECT_EQ(form.edit->Text(), "12-34") << name;
    }
}

TEST(CustomMaskEdit, HugeRepeatCountIsAMaskErrorNotAFreeze)
{
    EditForm form;
    // The limit of 1024 applies to the whole mask, not to a single count: 2 + 1023 = 1025 is
    // refused, while 1024 alone is accepted. A refused mask leaves the edit unmasked.
    for (const char *mask : {"0{999999999}", "0{1000000000}", "L{2}0{1023}"}) {
        form.edit->SetEditMask(mask);
        EXPECT_FALSE(form.edit->IsMasked()) << mask;
    }
    form.edit->SetEditMask("0{1024}");
    EXPECT_EQ(form.edit->CompiledMask().Count(), 1024);
}

TEST(CustomMaskEdit, CutCopiesBeforeItDeletes)
{
    EditForm form;
    form.edit->SetEditMask("0{4}");
    typeText("1234");
    // A known text beforehand proves that the cut replaced the clipboard.
    QApplication::clipboard()->setText("alt");
    // Start 1 and length 2 select "23".
    form.edit->setSelection(1, 2);
    testsupport::keyClick(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(form.edit->Text(), "14");
    EXPECT_EQ(QApplication::clipboard()->text(), "23");
    // paste goes through the mask: only what fits
    QApplication::clipboard()->setText("9a9");
    // Places the caret after "14", where two places are free. The expected "149" shows that paste
    // ends at the "a": the 9 behind it is not taken, although it would still fit.
    form.edit->setCursorPosition(2);
    testsupport::keyClick(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.edit->Text(), "149");
}

TEST(CustomMaskEdit, LeadingLiteralsShowAtOnce)
{
    EditForm form;
    form.edit->SetText("alt");
    form.edit->SetEditMask("!+0{4}");
    EXPECT_EQ(form.edit->Text(), "+") << "setting the mask clears the text";
    EXPECT_EQ(form.edit->cursorPosition(), 1);
    typeText("49");
    EXPECT_EQ(form.edit->Text(), "+49");
    // The two backspaces remove 9 and 4. The leading "+" belongs to the mask and stays.
    testsupport::keyClick(Qt::Key_Backspace);
    testsupport::keyClick(Qt::Key_Backspace);
    EXPECT_EQ(form.edit->Text(), "+");
    EXPECT_EQ(form.edit->cursorPosition(), 1);
    // an optional field left with its literals only counts as empty
    tab();
    EXPECT_EQ(QApplication::focusWidget(), form.next);
}

TEST(CustomMaskEdit, IncompleteTextIsRefusedWithAGermanHint)
{
    EditForm form;
    form.edit->SetEditMask("0{2}!-0{2}");
    // Gives "12-3", with the last digit still open.
    typeText("123");
    tab();
    EXPECT_EQ(QApplication::focusWidget(), form.edit);
    EXPECT_EQ(form.edit->ErrorCode, ecMaskMismatch);
    EXPECT_EQ(form.edit->ErrorDisplayTime(), 4000);
    ASSERT_NE(TI_CustomEdit::ErrorBubble(), nullptr);
    // No hint handler is set, so this text comes from the edit itself. It stays up for 4000 ms,
    // longer than the 2500 ms for an empty text.
    EXPECT_EQ(TI_CustomEdit::ErrorBubble()->Text(),
              "Die Eingabe entspricht nicht dem vorgegebenen Format.");
    EXPECT_EQ(TI_CustomEdit::ErrorBubble()->HideDelay(), 4000);
    EXPECT_EQ(form.edit->selectedText(), "12-3") << "the refused text is selected again";
    // The refused text is selected, and typing would replace it. End moves the caret behind
    // "12-3", so the 4 completes it.
    testsupport::keyClick(Qt::Key_End);
    typeText("4");
    tab();
    EXPECT_EQ(QApplication::focusWidget(), form.next);
    EXPECT_EQ(form.edit->Text(), "12-34");
}

TEST(CustomMaskEdit, ExitStoresTheConvertedText)
{
    EditForm form;
    form.edit->SetText("abc");
    form.edit->SetEditMask("<u>L{3}");
    // Setting the mask cleared the earlier text, so it is set again. Leaving then turns "abc" into
    // "ABC" and stores it in the edit.
    form.edit->SetText("abc");
    tab();
    EXPECT_EQ(QApplication::focusWidget(), form.next);
    EXPECT_EQ(form.edit->Text(), "ABC");
}

TEST(CustomEdit, DestroyingTheEditFreesItsBubble)
{
    // Held by pointer so that the form can be destroyed in the middle of the test.
    auto form = std::make_unique<EditForm>();
    form->edit->CanEmpty = false;
    form->edit->OnGetErrorHint = [](TI_CustomEdit *, int, std::string &hint) { hint = "Fehler"; };
    tab();
    ASSERT_NE(TI_CustomEdit::ErrorBubble(), nullptr);
    form.reset();
    QApplication::processEvents();
    // The shared pointers outlive the form. If they were not reset, later callers would reach a
    // deleted bubble or edit.
    EXPECT_EQ(TI_CustomEdit::ErrorBubble(), nullptr);
    EXPECT_EQ(TI_CustomEdit::ErrorEdit(), nullptr);
}

TEST(CustomEdit, BubbleButtonsAnswerTheirAcceleratorAndTakeEnter)
{
    EditForm form;
    auto *ok = new QPushButton("OK", &form);
    // Enter in a dialog clicks its default button, so this counter reveals whether Enter got past
    // the edit.
    ok->setDefault(true);
    form.layout()->addWidget(ok);
    int okClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
    form.edit->CanEmpty = false;
    form.edit->OnGetErrorHint
        = [](TI_CustomEdit *, int, std::string &hint) { hint = "Pflichtfeld"; };
    int ignored = 0;
    // Switches the handler between both halves of the test: first a bubble with a button, then one
    // without.
    bool withButton = true;
    // Runs while the bubble is being prepared, which lets the host add buttons to it.
    form.edit->OnShowError = [&](TI_MessageWindow *bubble) {
        if (!withButton)
            return;
        TI_EditButton *b = bubble->Buttons().Add();
        b->SetCaption("&Ignorieren");
        b->SetBounds(4, 4, 70, 18);
        b->OnClick = [&](TI_EditButton *) { ++ignored; };
    };

    tab();
    ASSERT_NE(TI_CustomEdit::ErrorBubble(), nullptr);
    EXPECT_TRUE(form.edit->ErrorBubbleHasButtons());
    EXPECT_FALSE(TI_CustomEdit::ErrorBubble()->windowFlags() & Qt::WindowTransparentForInput)
        << "a bubble with buttons takes the clicks";

    // Alt with the marked letter presses the button; the bubble stays, as for other letters
    // that mark nothing.
    testsupport::keyClick(Qt::Key_I, Qt::AltModifier, "i");
    QApplication::processEvents();
    EXPECT_EQ(ignored, 1);
    testsupport::keyClick(Qt::Key_X, Qt::AltModifier, "x");
    QApplication::processEvents();
    EXPECT_EQ(ignored, 1);
    ASSERT_NE(TI_CustomEdit::ErrorBubble(), nullptr);

    // Enter dismisses the bubble and goes no further.
    testsupport::keyClick(Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::processEvents();
    EXPECT_EQ(TI_CustomEdit::ErrorBubble(), nullptr);
    EXPECT_FALSE(form.edit->ErrorShown);
    // Had the key gone on to the dialog, it would have clicked OK while the text is still invalid.
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(QApplication::focusWidget(), form.edit);

    // Without buttons Enter reaches the dialog as ever (the typed key hides the bubble).
    withButton = false;
    // Clears the text again so that the next Tab fails and brings up a new bubble.
    form.edit->SetText("");
    tab();
    ASSERT_NE(TI_CustomEdit::ErrorBubble(), nullptr);
    EXPECT_FALSE(form.edit->ErrorBubbleHasButtons());
    testsupport::keyClick(Qt::Key_I, Qt::AltModifier, "i");
    testsupport::keyClick(Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::processEvents();
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(ignored, 1);
    EXPECT_EQ(TI_CustomEdit::ErrorBubble(), nullptr);
}

TEST(CustomEdit, ClickOnABubbleButtonKeepsTheBubble)
{
    EditForm form;
    form.edit->CanEmpty = false;
    form.edit->OnGetErrorHint
        = [](TI_CustomEdit *, int, std::string &hint) { hint = "Pflichtfeld"; };
    int clicks = 0;
    form.edit->OnShowError = [&](TI_MessageWindow *bubble) {
        TI_EditButton *b = bubble->Buttons().Add();
        b->SetCaption("&Hilfe");
        b->SetBounds(4, 4, 50, 18);
        b->OnClick = [&](TI_EditButton *) { ++clicks; };
    };
    tab();
    // Kept to compare identity later: the bubble after the click must be the same object, not a
    // new one.
    TI_MessageWindow *bubble = TI_CustomEdit::ErrorBubble();
    ASSERT_NE(bubble, nullptr);
    // (10, 10) lies within the button, which covers 50 by 18 pixels from (4, 4).
    testsupport::mouseClick(bubble, QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TI_CustomEdit::ErrorBubble(), bubble)
        << "a press on the bubble is no click elsewhere";
    EXPECT_EQ(QApplication::focusWidget(), form.edit);
    // a press anywhere else hides it
    testsupport::mouseClick(form.next, QPoint(3, 3));
    QApplication::processEvents();
    EXPECT_EQ(TI_CustomEdit::ErrorBubble(), nullptr);
}
