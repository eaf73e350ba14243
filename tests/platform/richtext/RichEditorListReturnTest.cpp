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
