// The spelling form during real checks of a QTextEdit document.
#include "controls/spell/SpellingForm.h"

#include "SpellDialogFixture.h"
#include "platform/spell/SpellCheck.h"
#include "platform/spell/TextEditAccess.h"
#include "platform/text/Cp1252.h"
#include "support/WidgetEvents.h"
#include "ui/FlatButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace widgets;
using namespace spelldialogtest;
using platform::Cp1252;
using platform::spell::SpellOption;
using platform::spell::TextEditAccess;

namespace {

// What the user does at each question, in order; a question nobody answers within five
// seconds is stopped so a failing test cannot hang.
class UserScript final
{
public:
    // Keeps a reference, so the form has to outlive the script.
    explicit UserScript(TSpellingForm &form)
        : m_form(form)
    {}
    // One step answers one question; steps are used up in the order in which they were added.
    void then(std::function<void(TSpellingForm &)> step) { m_steps.push_back(std::move(step)); }
    // Runs the check with the steps answering the questions; true when it ran to the end.
    bool check(QTextEdit &edit, platform::spell::SpellChecker &spell)
    {
        TextEditAccess text(&edit);
        EXPECT_TRUE(testsupport::showActive(&m_form));
        // Has to come before checkText(), which returns only when the check has ended. The timer
        // set here fires once the first question runs an event loop.
        schedule();
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] {
            ADD_FAILURE() << "question left unanswered";
            m_form.close();
        });
        // Started once, so the five seconds cover the whole check with its questions together.
        // Closing the form ends the open question and lets checkText() return.
        guard.start(5000);
        const bool ended = platform::spell::checkText(spell, text, m_form.DialogControl);
        // A step left over means that fewer questions came than the test expected.
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " steps not reached";
        return ended;
    }

private:
    // Queues the answer to one question as a zero timer. The form is the timer's context object,
    // so nothing fires after the form is gone. The chain ends when no question is open or no step
    // is left; a question that is still open then is left to the guard timer.
    void schedule()
    {
        QTimer::singleShot(0, &m_form, [this] {
            if (!m_form.Prompting() || m_steps.empty())
                return;
            // The step is taken off the queue before it runs, so the timer for the next question
            // finds the next step at the front.
            auto step = std::move(m_steps.front());
            m_steps.pop_front();
            schedule(); // for the next question, which starts once this one is answered
            step(m_form);
        });
    }

    TSpellingForm &m_form;
    std::deque<std::function<void(TSpellingForm &)>> m_steps;
};

// The member order matters: user refers to form, and form is connected to the checker in s, so
// both have to be created after what they use and destroyed before it.
struct SpellingFormTest : ::testing::Test
{
    SpellSuite s;
    TSpellingForm form;
    QTextEdit edit;
    UserScript user{form};

    SpellingFormTest()
    {
        // Doubled words are questioned only with this option, which the first test relies on.
        s.spell.config().options.set(SpellOption::Repeated, true);
        form.DialogControl.connect(s.spell);
    }
    // Takes Windows-1252 bytes, not UTF-8.
    void write(const char *text1252) { edit.setPlainText(Cp1252::toQString(text1252)); }
    QString document() const { return edit.toPlainText(); }
};

} // namespace

// The find is ten characters long, "Haus  Haus" with two blanks, and the proposal is its first
// five, "Haus ". Change does not simply put the proposal in place of the find: that would leave
// two blanks before "gehen", but the document ends up with one.
TEST_F(SpellingFormTest, ADoubledWordProposesItsFirstHalfAndChangeDeletesTheRepetition)
{
    write("Haus  Haus gehen");
    user.then([](TSpellingForm &f) {
        EXPECT_TRUE(f.RepeatedMode());
        EXPECT_EQ(f.NotFoundText->text(), QStringLiteral("Wortwiederholung:"));
        EXPECT_EQ(f.NotFoundEdit->text(), QStringLiteral("Haus  Haus"));
        EXPECT_EQ(f.ReplaceWithEdit->text(), QStringLiteral("Haus "));
        EXPECT_TRUE(f.ChangeButton->isEnabled());
        EXPECT_TRUE(f.IgnoreButton->isEnabled());
        EXPECT_FALSE(f.IgnoreAllButton->isEnabled());
        EXPECT_FALSE(f.AddButton->isEnabled());
        f.ChangeButton->Click();
    });
    EXPECT_TRUE(user.check(edit, s.spell));
    EXPECT_EQ(document(), QStringLiteral("Haus gehen"));
}

TEST_F(SpellingFormTest, AWordWithoutSuggestionsLeavesChangeDisabledUntilSomethingIsTyped)
{
    write("Haus Qxqxq");
    user.then([](TSpellingForm &f) {
        EXPECT_EQ(f.NotFoundEdit->text(), QStringLiteral("Qxqxq"));
        EXPECT_FALSE(f.RepeatedMode());
        // The one row is the placeholder text, not a suggestion, so the list is disabled. A failed
        // ASSERT leaves just this lambda; the question then stays open until the guard timer
        // closes the form.
        ASSERT_EQ(f.SuggestionsListbox->count(), 1);
        EXPECT_EQ(f.SuggestionsListbox->item(0)->text(),
                  QString::fromUtf8("(keine Vorschl\u00E4ge)"));
        EXPECT_FALSE(f.SuggestionsListbox->isEnabled());
        EXPECT_TRUE(f.ReplaceWithEdit->text().isEmpty());
        EXPECT_FALSE(f.ChangeButton->isEnabled());
        EXPECT_FALSE(f.ChangeAllButton->isEnabled());
        EXPECT_FALSE(f.AutoCorrectButton->isEnabled());
        EXPECT_TRUE(f.AddButton->isEnabled());
        // The key clicks below name no target, so the focus has to be in the replacement field for
        // them to arrive there.
        EXPECT_EQ(QApplication::focusWidget(), f.ReplaceWithEdit);
        testsupport::keyClick(Qt::Key_B, Qt::NoModifier, QStringLiteral("B"));
        testsupport::keyClick(Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
        EXPECT_TRUE(f.ChangeButton->isEnabled());
        EXPECT_TRUE(f.AutoCorrectButton->isEnabled());
        // Replaces the typed "Br" as a whole.
        f.ReplaceWithEdit->setText(QStringLiteral("Brief"));
        f.ChangeButton->Click();
    });
    EXPECT_TRUE(user.check(edit, s.spell));
    EXPECT_EQ(document(), QStringLiteral("Haus Brief"));
}

TEST_F(SpellingFormTest, ChangeTakesTheFirstSuggestionIntoTheDocument)
{
    write("Die Strase");
    // "Die" is unknown to the tiny dictionary: ignored first.
    user.then([](TSpellingForm &f) {
        EXPECT_EQ(f.NotFoundText->text(), QString::fromUtf8("Nicht im W\u00F6rterbuch:"));
        EXPECT_EQ(f.NotFoundEdit->text(), QStringLiteral("Die"));
        // There is nothing to undo at the first question. The ignored word makes the button
        // available at the second.
        EXPECT_FALSE(f.UndoButton->isEnabled());
        f.IgnoreButton->Click();
    });
    user.then([](TSpellingForm &f) {
        EXPECT_TRUE(f.UndoButton->isEnabled());
        ASSERT_GE(f.SuggestionsListbox->count(), 1);
        EXPECT_TRUE(f.SuggestionsListbox->isEnabled());
        EXPECT_EQ(f.ReplaceWithEdit->text(), f.SuggestionsListbox->item(0)->text());
        EXPECT_EQ(f.ReplaceWithEdit->text(), QString::fromUtf8("Stra\u00DFe"));
        f.ChangeButton->Click();
    });
    EXPECT_TRUE(user.check(edit, s.spell));
    EXPECT_EQ(document(), QString::fromUtf8("Die Stra\u00DFe"));
}

TEST_F(SpellingFormTest, WithoutAnActiveCustomDictionaryAddAndAutoCorrectStayDisabled)
{
    // Clearing the name is enough; the dictionaries are not loaded again.
    s.spell.config().activeCustomDictionary.clear();
    write("Strase");
    user.then([](TSpellingForm &f) {
        EXPECT_FALSE(f.AddButton->isEnabled());
        EXPECT_FALSE(f.AutoCorrectButton->isEnabled());
        // Typed text enables AutoCorrect when a custom dictionary is active, so this tries the one
        // change that could switch it on wrongly.
        f.ReplaceWithEdit->setText(QStringLiteral("Stra\u00DFen"));
        EXPECT_FALSE(f.AutoCorrectButton->isEnabled());
        EXPECT_TRUE(f.ChangeButton->isEnabled());
        // Losing and regaining the window keeps the rule.
        QEvent deactivate(QEvent::WindowDeactivate);
        // Sent straight to the form, so the outcome does not depend on a window manager.
        // Deactivation disables Change, and activation has to work out each button anew instead of
        // enabling them all.
        QApplication::sendEvent(&f, &deactivate);
        EXPECT_FALSE(f.ChangeButton->isEnabled());
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&f, &activate);
        EXPECT_TRUE(f.ChangeButton->isEnabled());
        EXPECT_FALSE(f.AddButton->isEnabled());
        EXPECT_FALSE(f.AutoCorrectButton->isEnabled());
        f.IgnoreButton->Click();
    });
    EXPECT_TRUE(user.check(edit, s.spell));
}

// Add leaves "Tarvo" in the document and stores it as accepted. AutoCorrect does two things: it
// replaces "Strase" in the document and stores the pair for later checks. The stored replacement
// is compared as Windows-1252 bytes, the document as a QString.
TEST_F(SpellingFormTest, AddAndAutoCorrectGoToTheActiveCustomDictionary)
{
    write("Tarvo Strase");
    user.then([](TSpellingForm &f) {
        EXPECT_TRUE(f.AddButton->isEnabled());
        f.AddButton->Click();
    });
    user.then([](TSpellingForm &f) {
        EXPECT_TRUE(f.AutoCorrectButton->isEnabled());
        f.AutoCorrectButton->Click();
    });
    EXPECT_TRUE(user.check(edit, s.spell));
    EXPECT_EQ(document(), QString::fromUtf8("Tarvo Stra\u00DFe"));
    platform::spell::CustomDictionary *target = s.spell.activeCustomDictionary();
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isAccepted("Tarvo"));
    EXPECT_EQ(target->autoCorrectFor("Strase"),
              "Stra\xDF"
              "e");
}

// The text has two unknown words but the script has one step. Esc has to end the check at the
// first, so that "Hausn" is not asked about, and checkText() reports false.
TEST_F(SpellingFormTest, EscStopsTheCheckAndLeavesTheDocument)
{
    write("Strase Hausn");
    user.then([](TSpellingForm &f) {
        EXPECT_EQ(QApplication::focusWidget(), f.ReplaceWithEdit);
        testsupport::keyClick(Qt::Key_Escape);
    });
    EXPECT_FALSE(user.check(edit, s.spell));
    EXPECT_EQ(document(), QStringLiteral("Strase Hausn"));
    EXPECT_FALSE(form.Prompting());
}

TEST_F(SpellingFormTest, ADoubleClickedSuggestionReplacesTheWord)
{
    write("Hausn");
    user.then([](TSpellingForm &f) {
        ASSERT_GE(f.SuggestionsListbox->count(), 1);
        QListWidgetItem *first = f.SuggestionsListbox->item(0);
        // The signal is emitted directly in place of a mouse double click.
        emit f.SuggestionsListbox->itemDoubleClicked(first);
    });
    EXPECT_TRUE(user.check(edit, s.spell));
    // Which suggestion comes first is left open. The text only has to differ from the misspelling
    // and be a word that the checker accepts.
    EXPECT_NE(document(), QStringLiteral("Hausn"));
    EXPECT_TRUE(s.spell.isWordAccepted(Cp1252::fromQString(document())));
}
