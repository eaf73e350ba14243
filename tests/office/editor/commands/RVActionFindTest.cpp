/*
 * Drives find, replace and find-next through their dialogs' buttons and checks the text, the
 * selection, the caret and the message boxes. A test fills the editor, places the caret, sets the
 * search scope on the shared panel, opens the dialog and enters its options. MessageAnswers must
 * exist before the button is clicked, because it supplies the replies to the boxes and records
 * their texts and captions. The scope decides whether a search that reaches the end stops, asks or
 * goes on from the other end.
 */
#include "MessageAnswers.h"
#include "TableCommandFixture.h"

#include "editor/commands/RVActionFind.h"
#include "platform/editorpack/RvaMessages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>

using namespace office;
using editortest::MessageAnswers;
using editortest::TableCommandTest;
using platform::DocumentPart;
using platform::ItemWriter;

namespace {

using Box = QMessageBox::StandardButton;

// Adds text setup and message helpers to the table command fixture, which supplies the editor, the
// panel and the window.
class FindReplaceTest : public TableCommandTest
{
protected:
    // One paragraph per line; the caret at the start of line `caretLine` (-1: none set).
    void setLines(const std::vector<QString> &lines)
    {
        // Appends to what is already there, so tests that loop clear the document first. The undo
        // history is emptied afterwards, so that a later undo() concerns the replacement and not
        // this setup.
        ItemWriter w(editor->richDocument(), DocumentPart{});
        for (const QString &line : lines)
            w.addText(line, 0, 0, true);
        editor->clearUndo();
    }
    // Lines count from 0 and must exist; the cursor lands at the start of the block.
    void caretAtLine(int line)
    {
        editor->setTextCursor(
            QTextCursor(editor->richDocument().textDocument().findBlockByNumber(line)));
    }
    QString text() const { return editor->toPlainText(); }
    // Builds the expected text from the same message table the commands use, so the tests don't
    // depend on wording. The first '%' and the character after it give way to the value, and a
    // message without a placeholder comes back unchanged.
    std::string msg(int number, const std::string &value = {}) const
    {
        std::string t = platform::RvaText(number);
        const auto at = t.find('%');
        if (at != std::string::npos)
            t.replace(at, 2, value);
        return t;
    }
    platform::TFindDialog &openFind(TrvActionFind &find, const std::string &what, unsigned options)
    {
        // The dialog is fetched only after this call, which returns while the dialog stays open;
        // that is why its fields can be filled in here.
        find.ExecuteTarget(editor);
        find.Dialog()->SetFindText(what);
        find.Dialog()->SetOptions(options);
        return *find.Dialog();
    }
};

enum class Caret { Middle, Start, InCell };

TEST_F(FindReplaceTest, SearchWrapsAsTheScopeSays)
{
    struct Case
    {
        const char *name;
        TRVASearchScope scope;
        Caret caret;
        const char *what;
        std::deque<Box> answers;
        std::vector<int> messages;
        bool found;
    };
    const std::vector<Case> cases = {
        {"ask, yes", rvssAskUser, Caret::Middle, "Ziel", {Box::Yes}, {239}, true},
        {"ask, no", rvssAskUser, Caret::Middle, "Ziel", {Box::No}, {239, 236}, false},
        {"global", rvssGlobal, Caret::Middle, "Ziel", {}, {}, true},
        {"from cursor", rvssFromCursor, Caret::Middle, "Ziel", {}, {236}, false},
        {"at the start", rvssAskUser, Caret::Start, "Fehlt", {}, {236}, false},
        {"in a cell", rvssAskUser, Caret::InCell, "Ziel", {}, {236}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor->richDocument().clear();
        ItemWriter w(editor->richDocument(), DocumentPart{});
        w.addText(QStringLiteral("Ziel steht oben"), 0, 0, true);
        w.addText(QStringLiteral("Mitte"), 0, 0, true);
        QTextTable *table = w.addTable(1, 2, platform::TableProperties{}, 0);
        ItemWriter(editor->richDocument(), DocumentPart{table, 0, 0}).addText("Zelle", 0, 0, true);
        w.addText(QStringLiteral("unten nichts"), 0, 0, true);
        if (c.caret == Caret::Middle)
            caretAtLine(1);
        else if (c.caret == Caret::Start)
            editor->caretToStart();
        else
            editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
        // Remembered because a failed search must leave the caret where it was.
        const int before = editor->caretCharCount();

        panel.setSearchScope(c.scope);
        TrvActionFind find(&window);
        platform::TFindDialog &dialog = openFind(find, c.what, platform::frDown);
        MessageAnswers answers(c.answers);
        dialog.btnFindNext->click();

        std::vector<std::string> expected;
        // The search text is passed for every number; msg() ignores it where the message has no
        // placeholder.
        for (int m : c.messages)
            expected.push_back(msg(m, c.what));
        EXPECT_EQ(answers.texts, expected);
        for (const std::string &caption : answers.captions)
            EXPECT_EQ(caption, platform::RvaText(235));
        if (c.found) {
            EXPECT_EQ(editor->selectedText(), QStringLiteral("Ziel"));
            // Position 0 is the start of the first line, which lies before the caret, so the
            // search really did wrap.
            EXPECT_EQ(editor->textCursor().selectionStart(), 0);
        } else {
            EXPECT_FALSE(editor->hasSelection());
            EXPECT_EQ(editor->caretCharCount(), before);
        }
    }
}

TEST_F(FindReplaceTest, ReplaceAllWrapsOnceAndNeverReplacesItsOwnResults)
{
    // The replacement "Hausmeister" itself contains "Haus", so a second pass that ran beyond its
    // starting point would match its own results.
    setLines({"Haus eins", "Haus zwei", "Haus drei", "Haus vier", "Haus fuenf"});
    caretAtLine(2);
    panel.setSearchScope(rvssAskUser);
    TrvActionReplace replace(&window);
    int starts = 0;
    int ends = 0;
    std::vector<std::string> replacing;
    replace.OnReplaceAllStart = [&](QObject *, platform::RichEditor *) { ++starts; };
    replace.OnReplaceAllEnd = [&](QObject *, platform::RichEditor *) { ++ends; };
    replace.OnReplacing
        = [&](QObject *, platform::RichEditor *, const std::string &t) { replacing.push_back(t); };
    replace.ExecuteTarget(editor);
    replace.Dialog()->SetFindText("Haus");
    replace.Dialog()->SetReplaceText("Hausmeister");
    replace.Dialog()->SetOptions(platform::frDown);
    MessageAnswers answers({Box::Yes});
    replace.Dialog()->replaceAllButton()->click();

    ASSERT_EQ(answers.texts.size(), 2u);
    EXPECT_EQ(answers.texts[0], msg(238, "3") + "\n" + msg(239));
    EXPECT_EQ(answers.texts[1], msg(238, "5"));
    EXPECT_EQ(text().count(QStringLiteral("Hausmeister")), 5);
    // Replacing a result again would turn "Hausmeister" into "Hausmeistermeister".
    EXPECT_FALSE(text().contains(QStringLiteral("meistermeister"))) << text().toStdString();
    EXPECT_EQ(replacing.size(), 5u);
    // Start and end are signalled once per pass, hence 2, while OnReplacing above is signalled
    // once per replacement, hence 5.
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(FindReplaceTest, ReplaceAllUpwardsStopsWherePassOneBegan)
{
    setLines({"Haus eins", "Haus zwei", "Haus drei"});
    caretAtLine(1);
    panel.setSearchScope(rvssAskUser);
    TrvActionReplace replace(&window);
    replace.ExecuteTarget(editor);
    replace.Dialog()->SetFindText("Haus");
    replace.Dialog()->SetReplaceText("Haushalt");
    // Without frDown the search runs upwards.
    replace.Dialog()->SetOptions(0);
    MessageAnswers answers({Box::Yes});
    replace.Dialog()->replaceAllButton()->click();
    ASSERT_EQ(answers.texts.size(), 2u);
    EXPECT_EQ(answers.texts[0], msg(237) + "\n" + msg(240));
    EXPECT_EQ(answers.texts[1], msg(238, "3"));
    EXPECT_EQ(text(), QStringLiteral("Haushalt eins\nHaushalt zwei\nHaushalt drei"));
}

// A match never reaches into text the same pass inserted, upwards as downwards, and both
// directions find the same matches; case, whole words and no-break spaces count as in a
// single search.
TEST_F(FindReplaceTest, ReplaceAllNeverMatchesInsideItsOwnReplacementsInEitherDirection)
{
    struct Case
    {
        const char *name;
        std::vector<QString> lines;
        const char *what;
        const char *with;
        unsigned options;
        QString result;
        int count;
    };
    // In "aab" the match at 1 becomes "b", and the remaining "a" now forms a new "ab" that must
    // not be matched, so the count is 1. In "xaaaa" the matches at 1 and 3 each become "a", giving
    // "xaa". In the no-break case an ordinary space in the search text matches both kinds of
    // space.
    const Case cases[] = {
        {"ab in aab", {"aab"}, "ab", "b", 0, "ab", 1},
        {"aa in xaaaa", {"xaaaa"}, "aa", "a", 0, "xaa", 2},
        {"growing text", {"aa aa", "a"}, "a", "aa", 0, "aaaa aaaa\naa", 5},
        {"whole words, any case",
         {"Haus haus Hausmeister HAUS", "Haus"},
         "haus",
         "Heim",
         platform::frWholeWord,
         "Heim Heim Hausmeister Heim\nHeim",
         4},
        {"match case", {"Haus haus"}, "haus", "Heim", platform::frMatchCase, "Haus Heim", 1},
        {"no-break space", {QStringLiteral("a\u00A0b a b")}, "a b", "c", 0, "c c", 2},
    };
    panel.setSearchScope(rvssGlobal);
    for (const Case &c : cases)
        for (const bool down : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (down ? " downwards" : " upwards"));
            editor->richDocument().clear();
            setLines(c.lines);
            // The caret is at the top even for the upward runs; the global scope still covers the
            // whole text and asks nothing, so the summary is the only box.
            caretAtLine(0);
            TrvActionReplace replace(&window);
            replace.ExecuteTarget(editor);
            replace.Dialog()->SetFindText(c.what);
            replace.Dialog()->SetReplaceText(c.with);
            replace.Dialog()->SetOptions(c.options | (down ? platform::frDown : 0u));
            MessageAnswers answers;
            replace.Dialog()->replaceAllButton()->click();
            EXPECT_EQ(text(), c.result);
            // One replacement is reported by 237, any other count by 238 with the number filled
            // in.
            EXPECT_EQ(answers.texts,
                      std::vector<std::string>{c.count == 1 ? msg(237)
                                                            : msg(238, std::to_string(c.count))});
            // One undo step takes the whole pass back.
            editor->undo();
            // The plain text shows no-break spaces as spaces.
            EXPECT_EQ(text(),
                      QStringList(c.lines.begin(), c.lines.end())
                          .join(QLatin1Char('\n'))
                          .replace(QChar::Nbsp, QLatin1Char(' ')));
        }
}

// The caret ends after the last replacement downwards and before the last one upwards.
TEST_F(FindReplaceTest, ReplaceAllLeavesTheCaretAtTheLastReplacement)
{
    panel.setSearchScope(rvssFromCursor);
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down);
        editor->richDocument().clear();
        setLines({"xx Haus yy Haus zz", "Haus"});
        caretAtLine(down ? 0 : 1);
        // This scope does not wrap, so an upward run must begin behind the "Haus" of the last line
        // to include it.
        if (!down)
            editor->moveCursor(QTextCursor::EndOfBlock);
        TrvActionReplace replace(&window);
        replace.ShowReplaceAllSummary = false;
        replace.ExecuteTarget(editor);
        replace.Dialog()->SetFindText("Haus");
        replace.Dialog()->SetReplaceText("Heim!");
        replace.Dialog()->SetOptions(down ? platform::frDown : 0u);
        MessageAnswers answers;
        replace.Dialog()->replaceAllButton()->click();
        EXPECT_EQ(text(), QStringLiteral("xx Heim! yy Heim! zz\nHeim!"));
        // After "Heim!" on the second line, or before the first one of the first line.
        EXPECT_EQ(editor->textCursor().position(), down ? 26 : 3);
    }
}

// A paragraph of many lines and many matches is laid out again whole once the pass is done:
// every character sits on a line, and the lines grow with the longer text.
TEST_F(FindReplaceTest, ReplaceAllInALongParagraphLaysItOutAgainWhole)
{
    panel.setSearchScope(rvssGlobal);
    // 500 times 10 characters become 500 times 15, so the paragraph grows from 5000 to 7500
    // characters and needs more lines.
    setLines({QStringLiteral("Haus Wort ").repeated(500), "Haus"});
    QTextDocument &doc = editor->richDocument().textDocument();
    const QTextBlock paragraph = doc.firstBlock();
    // Asking for the rectangle makes the layout work out the block; without it the line count
    // could be read too early.
    doc.documentLayout()->blockBoundingRect(paragraph);
    const int linesBefore = paragraph.layout()->lineCount();
    ASSERT_GT(linesBefore, 10);
    TrvActionReplace replace(&window);
    replace.ShowReplaceAllSummary = false;
    replace.ExecuteTarget(editor);
    replace.Dialog()->SetFindText("Haus");
    replace.Dialog()->SetReplaceText("Heimstatt");
    replace.Dialog()->SetOptions(platform::frDown);
    MessageAnswers answers;
    replace.Dialog()->replaceAllButton()->click();
    ASSERT_EQ(paragraph.text(), QStringLiteral("Heimstatt Wort ").repeated(500));
    QApplication::processEvents();
    doc.documentLayout()->blockBoundingRect(paragraph);
    const QTextLayout &layout = *paragraph.layout();
    ASSERT_GT(layout.lineCount(), linesBefore);
    // Holds the position where the next line has to begin. Adding up the lengths exposes a gap or
    // an overlap between two lines as well as a missing tail.
    int covered = 0;
    for (int n = 0; n < layout.lineCount(); ++n) {
        EXPECT_EQ(layout.lineAt(n).textStart(), covered);
        covered += layout.lineAt(n).textLength();
    }
    // The length of a block includes its paragraph separator, which lies on no line.
    EXPECT_EQ(covered, paragraph.length() - 1);
}

TEST_F(FindReplaceTest, ReplaceAllWithoutAMatchSaysZero)
{
    setLines({"Nichts hier"});
    caretAtLine(0);
    panel.setSearchScope(rvssFromCursor);
    TrvActionReplace replace(&window);
    replace.ExecuteTarget(editor);
    replace.Dialog()->SetFindText("Haus");
    replace.Dialog()->SetReplaceText("Heim");
    replace.Dialog()->SetOptions(platform::frDown);
    MessageAnswers answers;
    replace.Dialog()->replaceAllButton()->click();
    // Zero uses the message with a number, and the scope from the cursor adds no question about
    // wrapping.
    EXPECT_EQ(answers.texts, std::vector<std::string>{msg(238, "0")});
}

TEST_F(FindReplaceTest, ASingleReplaceComparesTheSelectionAsMatchCaseSays)
{
    struct Case
    {
        bool matchCase;
        QString result;
    };
    // The selected "HAUS" equals "Haus" only when case is ignored. It is then replaced; with match
    // case it stays as it is, and the click merely moves on to the next "Haus".
    for (const Case &c : {Case{false, QStringLiteral("Heim und Haus")},
                          Case{true, QStringLiteral("HAUS und Haus")}}) {
        SCOPED_TRACE(c.matchCase);
        editor->richDocument().clear();
        setLines({"HAUS und Haus"});
        QTextCursor sel = editor->textCursor();
        sel.setPosition(0);
        sel.setPosition(4, QTextCursor::KeepAnchor);
        editor->setTextCursor(sel);
        panel.setSearchScope(rvssFromCursor);
        TrvActionReplace replace(&window);
        replace.ExecuteTarget(editor);
        replace.Dialog()->SetFindText("Haus");
        replace.Dialog()->SetReplaceText("Heim");
        replace.Dialog()->SetOptions(platform::frDown | (c.matchCase ? platform::frMatchCase : 0u));
        MessageAnswers answers;
        replace.Dialog()->replaceButton()->click();
        EXPECT_EQ(text(), c.result);
        // The next occurrence is selected.
        EXPECT_EQ(editor->selectedText(), QStringLiteral("Haus"));
        EXPECT_TRUE(answers.texts.empty());
    }
}

TEST_F(FindReplaceTest, FindNextBeforeAnySearchOpensTheFindDialogThenSearchesAgain)
{
    setLines({"eins Ziel zwei Ziel"});
    caretAtLine(0);
    TrvActionFind find(&window);
    TrvActionReplace replace(&window);
    // It is not handed the find command directly; what the two share here is the parent window.
    TrvActionFindNext next(&window);
    next.ExecuteTarget(editor);
    ASSERT_NE(find.Dialog(), nullptr);
    EXPECT_TRUE(find.Dialog()->isVisible());
    find.Dialog()->SetFindText("Ziel");
    find.Dialog()->SetOptions(platform::frDown);
    // The text and options entered in the dialog are enough; no button was clicked. "Ziel" starts
    // at 5 and at 15, and the second call continues behind the first match.
    next.ExecuteTarget(editor);
    EXPECT_EQ(editor->textCursor().selectionStart(), 5);
    next.ExecuteTarget(editor);
    EXPECT_EQ(editor->textCursor().selectionStart(), 15);

    // Opening replace closes the find dialog (the request is posted).
    replace.ExecuteTarget(editor);
    QApplication::processEvents();
    EXPECT_FALSE(find.Dialog()->isVisible());
    EXPECT_TRUE(replace.Dialog()->isVisible());
}

TEST_F(FindReplaceTest, FindNextWithoutAFindCommandRaises)
{
    // No TrvActionFind has been created in this window, so there is no dialog to open and the call
    // must throw.
    TrvActionFindNext next(&window);
    EXPECT_THROW(next.ExecuteTarget(editor), std::runtime_error);
}

} // namespace
