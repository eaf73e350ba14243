/*
 * Drives the spelling dialog's walk through a QTextEdit and the live marks in such edits.
 * TableDialog replaces the user: checkText prompts it word by word, it records the prompt and runs
 * the next prepared answer, which calls back into the control. The live tests register edits, let
 * events run and then read marks from the block layouts, partly with a CountingChecker that shows
 * how many words were asked about. They also destroy registered edits to see that marks and later
 * checks end with them.
 */
#include "SpellFixture.h"

#include "platform/spell/SpellCheck.h"
#include "platform/spell/TextEditAccess.h"
#include "support/OpenFaultScope.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <memory>

using platform::spell::LiveSpelling;
using platform::spell::SpellDialogControl;
using platform::spell::TextEditAccess;
using platform::spell::TextWord;
using platform::spell::WordChecker;
using spelltest::Checker;

namespace {

// Answers each prompt from a table and records what it was asked.
class TableDialog final : public SpellDialogControl
{
public:
    // The word is the text as it was shown, so a repetition arrives as both words together, such
    // as "Brief Brief".
    struct Prompt
    {
        std::string word;
        bool repeated;
    };
    // One answer for each expected prompt, in order. An answer too many stays unused and shows up
    // as a wrong number of prompts.
    std::deque<std::function<void(SpellDialogControl &)>> answers;
    std::vector<Prompt> prompts;
    std::vector<std::string> failures;
    int ends = 0;

    void OnPromptWord(const std::string &word, bool repeated) override
    {
        prompts.push_back({word, repeated});
        if (answers.empty())
            return; // no answer stops the check
        // The answer is taken out of the queue before it runs, so a prompt raised from within it
        // would get the next answer and not the same one again.
        auto next = std::move(answers.front());
        answers.pop_front();
        next(*this);
    }
    void OnCheckEnd() override { ++ends; }
    void OnSaveFailed(const platform::FileFailure &failure) override
    {
        failures.push_back(failure.saveMessage());
    }
};

// "Strase Hausn" in a paragraph, then a table cell "Strase Brief Brief", then "Wortt".
void fillDocument(QTextEdit &edit)
{
    QTextCursor c(edit.document());
    c.insertText(QStringLiteral("Strase Hausn"));
    // Starts a second paragraph, which stays empty in front of the table and accounts for the
    // blank line in the expected plain text.
    c.insertBlock();
    QTextTable *table = c.insertTable(1, 1);
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    cell.insertText(QStringLiteral("Strase Brief Brief"));
    // insertTable leaves the cursor in the first cell, so it has to move past the table before the
    // last word is added.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("Wortt"));
    // Keeps the dialog's undo from reaching back into the building of the document.
    edit.document()->clearUndoRedoStacks();
}

QString plainText(const QTextEdit &edit)
{
    return edit.document()->toPlainText();
}

TEST(SpellCheckDialog, WalksInDocumentOrderWithChangeAllRepetitionUndoAndStop)
{
    Checker c;
    QTextEdit edit;
    fillDocument(edit);
    TextEditAccess text(&edit);
    TableDialog dialog;
    dialog.connect(c.checker);
    const std::string strasse = "Stra\xDF"
                                "e";
    // The undo given at "Brief Brief" goes back one answer, to the ignored "Hausn", which is why
    // that word is asked a second time and can now be changed. The earlier change of "Strase"
    // stays in place.
    dialog.answers = {
        [&](SpellDialogControl &d) { d.changeAll(strasse); }, // Strase
        [](SpellDialogControl &d) { d.ignoreOnce(); },        // Hausn
        [](SpellDialogControl &d) { d.undo(); },              // Brief Brief -> undo
        [](SpellDialogControl &d) { d.change("Haus"); },      // Hausn again
        [](SpellDialogControl &d) { d.deleteRepetition(); },  // Brief Brief
        [](SpellDialogControl &d) { d.stop(); },              // Wortt
    };
    // The result is false because the last answer stops the check before the end of the text;
    // OnCheckEnd is then not called either.
    EXPECT_FALSE(platform::spell::checkText(c.checker, text, dialog));
    ASSERT_EQ(dialog.prompts.size(), 6u);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Strase", false},
        {"Hausn", false},
        {"Brief Brief", true},
        {"Hausn", false},
        {"Brief Brief", true},
        {"Wortt", false},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dialog.prompts[i].word, expected[i].first) << i;
        EXPECT_EQ(dialog.prompts[i].repeated, expected[i].second) << i;
    }
    EXPECT_EQ(dialog.ends, 0);
    // The second "Strase" (in the cell) was changed without a prompt.
    EXPECT_EQ(plainText(edit), QString::fromUtf8("Straße Haus\n\nStraße Brief\nWortt"));
    // The word at which the check was stopped stays selected in the edit.
    EXPECT_EQ(edit.textCursor().selectedText(), QStringLiteral("Wortt"));
}

TEST(SpellCheckDialog, UndoRevertsTheLastChangeAndAsksAgain)
{
    Checker c;
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("Hausn gehen Wortt"));
    TextEditAccess text(&edit);
    TableDialog dialog;
    dialog.connect(c.checker);
    bool couldUndo = false;
    // The prompts run "Hausn", "Wortt", "Hausn", "Wortt": the undo is given at the second word,
    // puts the first one back and makes the walk start again from there.
    dialog.answers = {
        [](SpellDialogControl &d) { d.change("Haus"); },
        [&](SpellDialogControl &d) {
            couldUndo = d.canUndo();
            d.undo();
        },
        [](SpellDialogControl &d) { d.ignoreOnce(); },
        [](SpellDialogControl &d) { d.ignoreOnce(); },
    };
    // Ignoring the last word lets the walk reach the end, so the result is true and OnCheckEnd
    // comes exactly once.
    EXPECT_TRUE(platform::spell::checkText(c.checker, text, dialog));
    EXPECT_TRUE(couldUndo);
    ASSERT_EQ(dialog.prompts.size(), 4u);
    EXPECT_EQ(dialog.prompts[2].word, "Hausn");
    EXPECT_EQ(plainText(edit), QStringLiteral("Hausn gehen Wortt"));
    EXPECT_EQ(dialog.ends, 1);
}

// "Add" and "Autokorrektur" whose save fails are reported, do nothing, and the same word is
// asked again.
TEST(SpellCheckDialog, AnAnswerThatCannotBeSavedIsReportedAndAskedAgain)
{
    Checker c;
    // Creates the dictionary file while it can still be opened for writing, so the later failure
    // meets an existing file.
    ASSERT_TRUE(c.checker.activeCustomDictionary()->create());
    const std::string file = c.dir.file("Tarvo.adu");
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("Hausn gehen"));
    TextEditAccess text(&edit);
    TableDialog dialog;
    dialog.connect(c.checker);
    dialog.answers = {
        [](SpellDialogControl &d) { d.add(); },
        [](SpellDialogControl &d) { d.autoCorrect("Haus"); },
        [](SpellDialogControl &d) { d.ignoreOnce(); },
    };
    {
        // The simulated EACCES covers just the run of the check and ends with this block. It is
        // also the source of the words "Zugriff verweigert" in the message.
        testsupport::OpenFaultScope readOnly("Tarvo.adu", EACCES, true);
        EXPECT_TRUE(platform::spell::checkText(c.checker, text, dialog));
    }
    ASSERT_EQ(dialog.prompts.size(), 3u);
    for (const auto &p : dialog.prompts)
        EXPECT_EQ(p.word, "Hausn");
    const std::string message
        = "Datei " + file + " kann nicht gespeichert werden: Zugriff verweigert";
    // Two equal messages, one for the failed add and one for the failed auto-correction; ignoring
    // needs no save.
    EXPECT_EQ(dialog.failures, (std::vector<std::string>{message, message}));
    EXPECT_EQ(plainText(edit), QStringLiteral("Hausn gehen"));
    // A failed save must not leave the word accepted in memory either, or the checker and its file
    // would disagree.
    EXPECT_FALSE(c.checker.isWordAccepted("Hausn"));
    EXPECT_EQ(c.checker.autoCorrectFor("Hausn"), "");
}

// Asks for a mark with exactly this start and length. The position counts from the start of the
// document and the range's start from its block: with "Größe Hausn" and its paragraph end taking
// up 12 positions, "Wortt" at 18 starts at 6 in the second block.
bool hasMarkAt(const QTextEdit &edit, int position, int length)
{
    const QTextBlock block = edit.document()->findBlock(position);
    for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline
            && block.position() + r.start == position && r.length == length)
            return true;
    }
    return false;
}

int markCount(const QTextDocument &document)
{
    int n = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            n += r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline;
    return n;
}

int markCount(const QTextEdit &edit)
{
    return markCount(*edit.document());
}

TEST(SpellLive, MarksExactlyTheMisspeltWordsAndFollowsAddAndStop)
{
    Checker c;
    QTextEdit edit;
    edit.setPlainText(QString::fromUtf8("Größe Hausn\ngehen Wortt"));
    edit.show();
    c.checker.live().registerEdit(&edit);
    QApplication::processEvents();
    EXPECT_EQ(markCount(edit), 2);
    EXPECT_TRUE(hasMarkAt(edit, 6, 5));
    EXPECT_TRUE(hasMarkAt(edit, 18, 5));

    QTextCursor caret(edit.document());
    // Position 8 is inside "Hausn", which covers 6 to 11.
    caret.setPosition(8);
    edit.setTextCursor(caret);
    TextWord atCaret;
    int style = -1;
    ASSERT_TRUE(c.checker.live().misspeltWordAtCaret(&edit, atCaret, style));
    EXPECT_EQ(atCaret.word, "Hausn");
    EXPECT_EQ(style, 0);

    // No events are processed before the next check, so adding a word has to remove its marks
    // before the call returns. The same holds for stop() below.
    c.checker.addWord("Hausn");
    EXPECT_EQ(markCount(edit), 1);
    EXPECT_FALSE(hasMarkAt(edit, 6, 5));
    c.checker.live().stop(&edit);
    EXPECT_EQ(markCount(edit), 0);
}

// Counts the words it is asked about.
class CountingChecker final : public WordChecker
{
public:
    int asked = 0;
    // Treats a single fixed word as misspelt, so these tests need no dictionary and the count
    // depends on the text alone.
    bool isMisspelled(const TextWord &w) override
    {
        ++asked;
        return w.word == "Wortt";
    }
};

TEST(SpellLive, TypingRechecksOnlyThatParagraphAndDestroyedEditsAreForgotten)
{
    CountingChecker counter;
    LiveSpelling live(counter);
    auto edit = std::make_unique<QTextEdit>();
    edit->setPlainText(QStringLiteral("eins zwei drei\nvier fuenf\nsechs sieben acht neun"));
    live.registerEdit(edit.get());
    QApplication::processEvents();
    // The first pass asks about each word once: 3 + 2 + 4 = 9.
    EXPECT_EQ(counter.asked, 9);
    counter.asked = 0;
    QTextCursor c(edit->document()->findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(QStringLiteral(" Wortt"));
    QApplication::processEvents();
    // The second paragraph now reads "vier fuenf Wortt", so three words are asked about and none
    // of the other two paragraphs.
    EXPECT_EQ(counter.asked, 3);

    // A registered edit with marks goes; typing elsewhere and re-validating must not reach it
    // (the asan preset runs this).
    QTextEdit other;
    other.setPlainText(QStringLiteral("eins"));
    live.registerEdit(&other);
    QApplication::processEvents();
    // Destroys the edit while it is still registered; the calls after this must work with `other`
    // alone.
    edit.reset();
    EXPECT_FALSE(live.isRegistered(nullptr));
    QTextCursor typing(other.document());
    typing.movePosition(QTextCursor::End);
    // Inserts character by character, as typing does, so each one is a document change of its own
    // and the word is incomplete until the last.
    for (QChar ch : QStringLiteral(" Wortt"))
        typing.insertText(QString(ch));
    QApplication::processEvents();
    live.revalidate("Wortt");
    EXPECT_TRUE(live.isRegistered(&other));
    EXPECT_TRUE(hasMarkAt(other, 5, 5));
    EXPECT_EQ(markCount(other), 1);
}

// An edit that shows a document it does not own: when the edit goes, its marks leave the
// document, which lives on, and the checker is asked no more.
TEST(SpellLive, EditGoneFromASharedDocumentTakesItsMarksAlong)
{
    CountingChecker counter;
    LiveSpelling live(counter);
    QTextDocument shared;
    shared.setPlainText(QStringLiteral("eins Wortt"));
    auto edit = std::make_unique<QTextEdit>();
    // setDocument does not hand over ownership, so `shared` outlives the edit that shows it.
    edit->setDocument(&shared);
    live.registerEdit(edit.get());
    QApplication::processEvents();
    ASSERT_EQ(markCount(shared), 1);
    edit.reset();
    // Checked without processing events, so the marks must be gone as soon as the edit is
    // destroyed.
    EXPECT_EQ(markCount(shared), 0);
    counter.asked = 0;
    // Adds a misspelt word after the count is reset. A connection left over from the edit would
    // ask about it and raise the count above 0.
    QTextCursor(&shared).insertText(QStringLiteral("Wortt "));
    QApplication::processEvents();
    EXPECT_EQ(counter.asked, 0);
}

} // namespace
