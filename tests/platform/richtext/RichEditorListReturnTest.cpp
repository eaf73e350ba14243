// Return in an empty list item leaves the list, for the editor's own lists and those read
// from an office program's RTF; Return elsewhere in a list makes the next item.
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichLists.h"

#include "richtext/RichTestSupport.h"
#include "richtext/RtfTestSupport.h"
#include "support/CaseNames.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform;
using testsupport::namedBy;

ListStyle bullets()
{
    ListStyle s;
    ListLevel l;
    l.ListType = ListKind::Bullet;
    l.FontName = "Symbol";
    l.FormatString = "\xB7";
    s.Levels.push_back(l);
    return s;
}

// "eins" and "zwei" in a list of the style, "danach" after it in no list.
void ownList(RichEditor &editor, const ListStyle &style)
{
    const int listNo = editor.styles().addListStyle(style);
    ItemWriter w(editor.richDocument(), DocumentPart{});
    for (const char *text : {"eins", "zwei"}) {
        w.addText(QString::fromLatin1(text), 0, 0, true);
        w.setList(ListMarker{listNo, 0});
    }
    w.addText(QStringLiteral("danach"), 0, 0, true);
}

// The paragraphs as "text:marker" ("text" alone in no list).
std::vector<std::string> shown(RichEditor &editor)
{
    std::vector<std::string> out;
    const auto markers = RichLists::markers(editor.richDocument());
    for (QTextBlock b = editor.richDocument().textDocument().begin(); b.isValid(); b = b.next()) {
        std::string line = b.text().toStdString();
        for (const auto &[block, text] : markers)
            if (block == b)
                line += ":" + text.toStdString();
        out.push_back(line);
    }
    return out;
}

void pressReturn(RichEditor &editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&editor, &press);
}

struct ListCase
{
    std::string name;
    std::function<void(RichEditor &)> build; // the caret then goes to the end of "zwei"
    std::string marker;                      // the new item's
    std::vector<std::string> after;          // the paragraphs after the list was left
};

class ReturnInAList : public ::testing::TestWithParam<ListCase>
{
};

// The first Return after "zwei" makes an empty item, the second one takes it out of the list:
// what is typed then is a plain paragraph, and the list after it is not counted on. Each
// Return is one undo step.
TEST_P(ReturnInAList, ReturnInAnEmptyItemEndsTheList)
{
    const ListCase &c = GetParam();
    RichEditor editor;
    c.build(editor);
    editor.clearUndo();
    const std::vector<std::string> before = shown(editor);
    QTextCursor caret(editor.richDocument().textDocument().findBlockByNumber(1));
    caret.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(caret);

    pressReturn(editor);
    std::vector<std::string> item = before;
    item.insert(item.begin() + 2, ":" + c.marker);
    EXPECT_EQ(shown(editor), item);

    pressReturn(editor);
    editor.insertTextAsTyped(QStringLiteral("Text"));
    EXPECT_EQ(shown(editor), c.after);
    // Return after the typed text gives a paragraph as everywhere outside a list.
    pressReturn(editor);
    EXPECT_EQ(editor.richDocument().textDocument().blockCount(), int(c.after.size()) + 1);

    editor.undoStep(); // the paragraph
    editor.undoStep(); // the text
    editor.undoStep(); // leaving the list
    EXPECT_EQ(shown(editor), item);
    editor.undoStep();
    EXPECT_EQ(shown(editor), before);
}

INSTANTIATE_TEST_SUITE_P(
    Lists,
    ReturnInAList,
    ::testing::Values(
        ListCase{"numbered",
                 [](RichEditor &e) { ownList(e, richtest::numbering()); },
                 "3.",
                 {"eins:1.", "zwei:2.", "Text", "danach"}},
        ListCase{"bulleted",
                 [](RichEditor &e) { ownList(e, bullets()); },
                 "\xE2\x80\xA2",
                 {"eins:\xE2\x80\xA2", "zwei:\xE2\x80\xA2", "Text", "danach"}},
        ListCase{
            "from LibreOffice RTF",
            [](RichEditor &e) { ASSERT_TRUE(e.loadRtf(rtftest::fixture("separate lists").rtf)); },
            "3.",
            {"eins:1.", "zwei:2.", "Text", "Zwischen", "drei:1.", "vier:2.", "Ende"}}),
    namedBy(&ListCase::name));

} // namespace

namespace {

// A letter as LibreOffice writes one: its paragraphs at the indent given, then a bulleted list
// whose items carry the list's indents themselves ("eins", "zwei"), then "danach".
std::string officeList(int indentTwips)
{
    const std::string indent = "\\li" + std::to_string(indentTwips);
    return "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23"
           "{\\leveltext\\'01\\'b7;}{\\levelnumbers;}\\fi-360\\li720}\\listid1}}\r\n"
           "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\r\n"
           "\\pard"
           + indent
           + " davor\\par\r\n\\pard\\ls1\\li720\\fi-360{\\listtext \\'b7\\tab}eins\\par\r\n"
           + "{\\listtext \\'b7\\tab}zwei\\par\r\n\\pard" + indent + " danach\\par}";
}

void caretToEndOf(RichEditor &editor, int paragraph)
{
    QTextCursor caret(editor.richDocument().textDocument().findBlockByNumber(paragraph));
    caret.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(caret);
}

struct LeaveCase
{
    std::string name;
    int indentTwips; // of the letter's paragraphs
    std::function<void(RichEditor &)> leave;
    int leaving; // the paragraph that leaves the list
};

class LeavingAList : public ::testing::TestWithParam<LeaveCase>
{
};

// The paragraph that leaves the list stands where the letter's paragraphs stand (the one
// before the list), not at the list's indent; one undo brings the list item back as it was.
TEST_P(LeavingAList, TakesTheIndentOfTheParagraphBeforeTheList)
{
    const LeaveCase &c = GetParam();
    RichEditor editor;
    ASSERT_TRUE(editor.loadRtf(officeList(c.indentTwips)));
    editor.clearUndo();
    const QTextDocument &doc = editor.richDocument().textDocument();
    const QTextBlockFormat before = doc.findBlockByNumber(0).blockFormat();
    const QTextBlockFormat item = doc.findBlockByNumber(1).blockFormat();
    ASSERT_GT(item.leftMargin(), before.leftMargin());
    ASSERT_NE(item.textIndent(), before.textIndent());

    c.leave(editor);
    const QTextBlock left = doc.findBlockByNumber(c.leaving);
    EXPECT_EQ(RichLists::marker(left).ListNo, -1);
    EXPECT_EQ(left.blockFormat().leftMargin(), before.leftMargin());
    EXPECT_EQ(left.blockFormat().textIndent(), before.textIndent());
    EXPECT_EQ(left.blockFormat().rightMargin(), before.rightMargin());

    editor.undoStep();
    const QTextBlock back = doc.findBlockByNumber(c.leaving);
    EXPECT_GE(RichLists::marker(back).ListNo, 0);
    EXPECT_EQ(back.blockFormat().leftMargin(), item.leftMargin());
    EXPECT_EQ(back.blockFormat().textIndent(), item.textIndent());
}

INSTANTIATE_TEST_SUITE_P(Lists,
                         LeavingAList,
                         ::testing::Values(LeaveCase{"return in an empty item",
                                                     0,
                                                     [](RichEditor &e) {
                                                         caretToEndOf(e, 2);
                                                         pressReturn(e);
                                                         e.clearUndo();
                                                         pressReturn(e);
                                                     },
                                                     3},
                                           LeaveCase{"return with the letter indented",
                                                     567,
                                                     [](RichEditor &e) {
                                                         caretToEndOf(e, 2);
                                                         pressReturn(e);
                                                         e.clearUndo();
                                                         pressReturn(e);
                                                     },
                                                     3},
                                           LeaveCase{"the list taken off the last item",
                                                     0,
                                                     [](RichEditor &e) {
                                                         caretToEndOf(e, 2);
                                                         RichLists(e).removeLists(false);
                                                     },
                                                     2},
                                           LeaveCase{"the list taken off the first item",
                                                     567,
                                                     [](RichEditor &e) {
                                                         caretToEndOf(e, 1);
                                                         RichLists(e).removeLists(false);
                                                     },
                                                     1}),
                         namedBy(&LeaveCase::name));

} // namespace
