// Typing undoes by words: the characters of a word and the blanks or punctuation after it are
// one undo step, a caret move, a change of the typing style, another edit or a pause ends a
// step, Return is a step of its own. Keys reach the editor as the window system gives them.
// Undo and redo of a paragraph change leave the caret in its paragraph.
#include "platform/richtext/RichEditor.h"
#include "platform/text/Clock.h"

#include "support/CaseNames.h"
#include "support/WidgetEvents.h"

#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;
using testsupport::namedBy;

// The program's clock held at a moment the test moves on by hand.
class HeldClock final
{
public:
    HeldClock() { Clock::setFixed(m_now); }
    ~HeldClock() { Clock::reset(); }
    HeldClock(const HeldClock &) = delete;
    HeldClock &operator=(const HeldClock &) = delete;
    void pass(double seconds)
    {
        m_now += seconds / 86400.0;
        Clock::setFixed(m_now);
    }

private:
    double m_now = 46000.5;
};

// What the user does, one entry each: text is typed; "<...>" names a key or an event.
struct TypingCase
{
    std::string name;
    std::vector<std::string> input;
    // The text after each Ctrl+Z, the last one the empty document.
    std::vector<std::string> undone;
};

class TypingUndo : public ::testing::TestWithParam<TypingCase>
{
protected:
    TypingUndo()
    {
        window.resize(500, 300);
        editor->resize(500, 300);
        // As in the long-text editor, which watches the text items typing changes.
        editor->OnItemTextEdit
            = [](const QString &, const DocumentPart &, int, std::string &, int &) {};
        editor->styles().TextStyles.push_back(editor->styles().TextStyles.front());
        editor->styles().TextStyles.back().Style |= rvfsBoldBit;
        showActive = testsupport::showActive(&window);
        editor->setFocus();
    }

    void perform(const std::string &entry)
    {
        if (entry == "<pause>")
            clock.pass(RichEditor::TypingPause + 1);
        else if (entry == "<short pause>")
            clock.pass(RichEditor::TypingPause - 0.5);
        else if (entry == "<Left>")
            QTest::keyClick(editor, Qt::Key_Left);
        else if (entry == "<Right>")
            QTest::keyClick(editor, Qt::Key_Right);
        else if (entry == "<Backspace>")
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (entry == "<Delete>")
            QTest::keyClick(editor, Qt::Key_Delete);
        else if (entry == "<Return>")
            QTest::keyClick(editor, Qt::Key_Return);
        else if (entry == "<bold>")
            editor->setCurrentTextStyle(1);
        else if (entry == "<background>")
            editor->setDocumentBackground(clYellow, {}, 0);
        else
            QTest::keyClicks(editor, QString::fromStdString(entry));
    }

    std::string text() const
    {
        return editor->richDocument().textDocument().toPlainText().toStdString();
    }

    HeldClock clock;
    QWidget window;
    RichEditor *editor = new RichEditor(&window);
    bool showActive = false;
};

TEST_P(TypingUndo, UndoesWhatTheUserTypedStepByStep)
{
    ASSERT_TRUE(showActive);
    for (const std::string &entry : GetParam().input)
        perform(entry);
    std::vector<std::string> undone;
    while (editor->canUndo() && undone.size() < GetParam().undone.size() + 2) {
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        undone.push_back(text());
    }
    EXPECT_EQ(undone, GetParam().undone);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    TypingUndo,
    ::testing::Values(
        TypingCase{"words", {"Nach der Liste"}, {"Nach der ", "Nach ", ""}},
        TypingCase{
            "punctuation after a word", {"Hallo, Welt. Gut"}, {"Hallo, Welt. ", "Hallo, ", ""}},
        TypingCase{"blanks first", {" (Vertrieb)"}, {" (", ""}},
        TypingCase{"a run of backspaces",
                   {"Liste", "<Backspace>", "<Backspace>", "<Backspace>"},
                   {"Liste", ""}},
        TypingCase{"backspace then typing", {"Lisa", "<Backspace>", "te"}, {"Lis", "Lisa", ""}},
        TypingCase{"a run of deletes",
                   {"abcd", "<Left>", "<Left>", "<Left>", "<Delete>", "<Delete>"},
                   {"abcd", ""}},
        TypingCase{"a caret move and back", {"Haus", "<Left>", "<Right>", "tuer"}, {"Haus", ""}},
        TypingCase{"typing elsewhere", {"Haus", "<Left>", "x"}, {"Haus", ""}},
        TypingCase{"return", {"eins", "<Return>", "zwei"}, {"eins\n", "eins", ""}},
        TypingCase{"a pause", {"Brief", "<pause>", "kasten"}, {"Brief", ""}},
        TypingCase{"a short pause", {"Brief", "<short pause>", "kasten"}, {""}},
        TypingCase{"another typing style", {"fett", "<bold>", "er"}, {"fett", ""}},
        TypingCase{"a command", {"Brief", "<background>", "kasten"}, {"Brief", "Brief", ""}}),
    namedBy(&TypingCase::name));

} // namespace

namespace {

// Three paragraphs; a paragraph conversion switches the caret's paragraph to a second style.
class CaretAfterUndo : public ::testing::Test
{
protected:
    CaretAfterUndo()
    {
        ItemWriter w(editor.richDocument(), DocumentPart{});
        for (const char *text : {"eins", "zwei", "drei"})
            w.addText(QString::fromLatin1(text), 0, 0, true);
        ParaStyle centred = editor.styles().ParaStyles.front();
        centred.Alignment = ParaAlignment::Center;
        const int centredNo = editor.styles().addParaStyle(centred);
        editor.OnParaStyleConversion = [centredNo](int, int, int &newNo) { newNo = centredNo; };
        editor.clearUndo();
    }
    int paragraphStart(int n)
    {
        return editor.richDocument().textDocument().findBlockByNumber(n).position();
    }

    RichEditor editor;
};

} // namespace

// A change of paragraph format with the caret at the paragraph's start: the engine alone would
// put the caret into the next paragraph after the undo and after the redo.
TEST_F(CaretAfterUndo, AParagraphChangeUndoesAndRedoesWithTheCaretWhereItWas)
{
    editor.setCaretCharCount(paragraphStart(1));
    editor.applyParaStyleConversion(0);
    editor.undoStep();
    EXPECT_EQ(editor.caretCharCount(), paragraphStart(1));
    editor.redoStep();
    EXPECT_EQ(editor.caretCharCount(), paragraphStart(1));
    EXPECT_TRUE(editor.canUndo());
}
