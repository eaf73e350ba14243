#include "platform/richtext/RichEditor.h"

#include "support/CaseNames.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform;
using testsupport::namedBy;

// A letter as the long-text editor holds one: every paragraph a numbered style, the last one
// on a page of its own.
void writeLetter(RichEditor &editor)
{
    ItemWriter w(editor.richDocument(), DocumentPart{});
    for (const char *line : {"Sehr geehrte Frau M\xFCller,",
                             "",
                             "die Ware geht heute an Sie ab.",
                             "Mit freundlichen Gr\xFC\xDF"
                             "en"})
        w.addText(QString::fromLatin1(line), 0, 0, true);
    w.addText(QStringLiteral("Anlage: Lieferschein"), 0, 0, true);
    w.setPageBreakBefore(true);
    editor.clearUndo();
    editor.setModified(false);
}

// The paragraphs' texts, a page break marked by "|" in front.
std::vector<std::string> paragraphs(RichEditor &editor)
{
    std::vector<std::string> out;
    for (QTextBlock b = editor.richDocument().textDocument().begin(); b.isValid(); b = b.next())
        out.push_back((b.blockFormat().boolProperty(richprops::PageBreak) ? "|" : "")
                      + b.text().toStdString());
    return out;
}

// Every Return gives a paragraph, at the end of a paragraph, in an empty one and at the end of
// the document, with the keys as the window system delivers them to the focused editor. The
// engine's own Return turns the format of an empty paragraph back to its default on the first
// press there and inserts nothing: the second of two Returns for a blank line was lost.
TEST(RichEditorParagraphsTest, EveryReturnGivesAParagraphWhereverTheCaretIs)
{
    QWidget window;
    auto *editor = new RichEditor(&window);
    window.resize(500, 300);
    editor->resize(500, 300);
    writeLetter(*editor);
    ASSERT_TRUE(testsupport::showActive(&window));
    editor->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return editor->hasFocus(); }, 5000));

    testsupport::keyClick(Qt::Key_Home, Qt::ControlModifier);
    testsupport::keyClick(Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        testsupport::keyClick(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    testsupport::keyClick(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(paragraphs(*editor),
              (std::vector<std::string>{"Sehr geehrte Frau M\xC3\xBCller,",
                                        "",
                                        "",
                                        "a",
                                        "",
                                        "die Ware geht heute an Sie ab.",
                                        "Mit freundlichen Gr\xC3\xBC\xC3\x9F"
                                        "en",
                                        "|Anlage: Lieferschein"}));
    // The new paragraphs are items of the letter's paragraph style, not bare engine blocks.
    const std::vector<RichItem> items = editor->richDocument().items();
    ASSERT_EQ(items.size(), 8u);
    for (const RichItem &item : items)
        EXPECT_EQ(item.ParaNo, 0);

    testsupport::keyClick(Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        testsupport::keyClick(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(editor->richDocument().textDocument().blockCount(), 11);
    // One undo step each.
    editor->undoStep();
    EXPECT_EQ(editor->richDocument().textDocument().blockCount(), 10);
}

// How a paragraph with a page break is split, and where the caret stands before.
struct SplitCase
{
    std::string name;
    std::function<void(RichEditor &)> edit;
    std::vector<std::string> expected;
};

class PageBreakSplit : public ::testing::TestWithParam<SplitCase>
{
};

// A page break stays with the paragraph it was given to: the paragraphs that Return, typed or
// pasted text with line ends and an inserted table make begin no page of their own. Return at
// the start of the paragraph moves its text, and the break with it, down; text pasted there
// begins the paragraph, which keeps its place at the top of the page.
TEST_P(PageBreakSplit, ThePageBreakStaysWithItsParagraph)
{
    RichEditor editor;
    writeLetter(editor);
    QTextCursor c = editor.textCursor();
    c.movePosition(QTextCursor::End);
    editor.setTextCursor(c);
    GetParam().edit(editor);
    std::vector<std::string> all = paragraphs(editor);
    const std::vector<std::string> tail(all.begin() + 4, all.end());
    EXPECT_EQ(tail, GetParam().expected);
    while (editor.canUndo())
        editor.undoStep();
    EXPECT_EQ(paragraphs(editor).back(), "|Anlage: Lieferschein");
}

void moveCaret(RichEditor &editor, QTextCursor::MoveOperation operation, int count = 1)
{
    QTextCursor c = editor.textCursor();
    c.movePosition(operation, QTextCursor::MoveAnchor, count);
    editor.setTextCursor(c);
}

INSTANTIATE_TEST_SUITE_P(
    Edits,
    PageBreakSplit,
    ::testing::Values(SplitCase{"ReturnAtTheEnd",
                                [](RichEditor &e) {
                                    e.breakParagraph();
                                    e.insertTextAsTyped(QString::fromLatin1("Gr\xFC\xDF"
                                                                            "e aus K\xF6ln"));
                                    e.breakParagraph();
                                },
                                {"|Anlage: Lieferschein",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e aus K\xC3\xB6ln",
                                 ""}},
                      SplitCase{"ReturnInTheMiddle",
                                [](RichEditor &e) {
                                    moveCaret(e, QTextCursor::PreviousWord);
                                    e.breakParagraph();
                                },
                                {"|Anlage: ", "Lieferschein"}},
                      SplitCase{"ReturnAtTheStartMovesTheTextDownWithItsBreak",
                                [](RichEditor &e) {
                                    moveCaret(e, QTextCursor::StartOfBlock);
                                    e.breakParagraph();
                                },
                                {"", "|Anlage: Lieferschein"}},
                      SplitCase{"ReturnInAnEmptyParagraphWithABreak",
                                [](RichEditor &e) {
                                    QTextCursor c = e.textCursor();
                                    c.movePosition(QTextCursor::StartOfBlock);
                                    c.movePosition(QTextCursor::EndOfBlock,
                                                   QTextCursor::KeepAnchor);
                                    e.setTextCursor(c);
                                    e.deleteSelection();
                                    e.breakParagraph();
                                },
                                {"|", ""}},
                      SplitCase{"TextWithLineEnds",
                                [](RichEditor &e) {
                                    e.insertTextAsTyped(QStringLiteral("\nPos. 1\nPos. 2"));
                                },
                                {"|Anlage: Lieferschein", "Pos. 1", "Pos. 2"}},
                      SplitCase{"PastedPlainText",
                                [](RichEditor &e) {
                                    moveCaret(e, QTextCursor::StartOfBlock);
                                    QApplication::clipboard()->setText(
                                        QStringLiteral("Seite zwei:\nAnlage folgt"));
                                    e.paste();
                                },
                                {"|Seite zwei:", "Anlage folgtAnlage: Lieferschein"}},
                      SplitCase{"TableInTheMiddle",
                                [](RichEditor &e) {
                                    moveCaret(e, QTextCursor::PreviousWord);
                                    e.insertTable(1, 1, TableProperties{});
                                },
                                {"|Anlage: ", "", "", "Lieferschein"}}),
    namedBy(&SplitCase::name));

} // namespace
