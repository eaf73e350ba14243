#include "platform/richtext/RichLists.h"

#include "richtext/RichTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

using richtest::numbering;

// The default bullet levels of the list commands.
ListStyle bullets()
{
    ListStyle s;
    for (int i = 0; i < 9; ++i) {
        ListLevel l;
        l.ListType = ListKind::Bullet;
        l.FontSize = 12;
        l.FontName = i % 3 == 0 ? "Symbol" : i % 3 == 1 ? "Courier New" : "Wingdings";
        l.FormatString = i % 3 == 0 ? "\xB7" : i % 3 == 1 ? "o" : "\xA7";
        s.Levels.push_back(l);
    }
    return s;
}

class RichListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        first = editor.styles().addListStyle(numbering());
        ListStyle copy = numbering();
        copy.StyleName = "2";
        second = editor.styles().addListStyle(copy);
        bullet = editor.styles().addListStyle(bullets());
        ItemWriter w(editor.richDocument(), DocumentPart{});
        for (const char *text : {"eins", "zwei", "frei", "drei", "vier", "fuenf"})
            w.addText(text, 0, 0, true);
        editor.clearUndo();
    }

    void selectParagraphs(int from, int to)
    {
        const QTextDocument &doc = editor.richDocument().textDocument();
        QTextCursor c(doc.findBlockByNumber(from));
        c.setPosition(doc.findBlockByNumber(to).position() + 1, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
    }

    // "text:marker" for every paragraph ("text" alone without one).
    std::vector<std::string> shown()
    {
        std::vector<std::string> out;
        const auto markers = RichLists::markers(editor.richDocument());
        for (QTextBlock b = editor.richDocument().textDocument().begin(); b.isValid();
             b = b.next()) {
            std::string line = b.text().toStdString();
            for (const auto &[block, text] : markers)
                if (block == b)
                    line += ":" + text.toStdString();
            out.push_back(line);
        }
        return out;
    }

    RichEditor editor;
    RichLists lists{editor};
    int first = 0;
    int second = 0;
    int bullet = 0;
};

// Two blocks in two equal list styles count from 1 each with a plain paragraph between; a
// paragraph joining a list continues it; a level change starts the level's own counter and
// leaves the level above counting on; removal leaves plain paragraphs; each step is one undo.
TEST_F(RichListsTest, ListsCountPerStyleAndLevel)
{
    selectParagraphs(0, 1);
    ASSERT_TRUE(lists.applyListStyle(first, -1, 1, false, false));
    selectParagraphs(3, 4);
    ASSERT_TRUE(lists.applyListStyle(second, -1, 1, false, false));
    EXPECT_EQ(
        shown(),
        (std::vector<std::string>{"eins:1.", "zwei:2.", "frei", "drei:1.", "vier:2.", "fuenf"}));
    selectParagraphs(5, 5);
    ASSERT_TRUE(lists.applyListStyle(second, -1, 1, false, false));
    EXPECT_EQ(shown().back(), "fuenf:3.");
    EXPECT_EQ(RichLists::usedListStyles(editor.richDocument()),
              (std::vector<bool>{true, true, false}));

    selectParagraphs(4, 4);
    ASSERT_TRUE(lists.changeListLevels(+1));
    EXPECT_EQ(
        shown(),
        (std::vector<std::string>{"eins:1.", "zwei:2.", "frei", "drei:1.", "vier:1.", "fuenf:2."}));
    EXPECT_EQ(RichLists::marker(editor.richDocument().textDocument().findBlockByNumber(4)).Level,
              1);
    EXPECT_TRUE(lists.changeListLevels(-5)); // no higher than the first level
    EXPECT_EQ(RichLists::marker(editor.richDocument().textDocument().findBlockByNumber(4)).Level,
              0);
    editor.undo();

    selectParagraphs(2, 2);
    ASSERT_TRUE(lists.applyListStyle(first, 0, 7, true, false));
    EXPECT_EQ(shown()[2], "frei:7.");

    selectParagraphs(0, 5);
    ASSERT_TRUE(lists.removeLists(false));
    EXPECT_EQ(shown(), (std::vector<std::string>{"eins", "zwei", "frei", "drei", "vier", "fuenf"}));
    EXPECT_EQ(RichLists::usedListStyles(editor.richDocument()),
              (std::vector<bool>{false, false, false}));
    editor.undo();
    EXPECT_EQ(shown()[2], "frei:7.");

    editor.setReadOnly(true);
    EXPECT_FALSE(lists.removeLists(false));
    EXPECT_EQ(shown()[0], "eins:1.");
}

// Bullets of the symbol fonts show as the Unicode bullet and small square; the markers are
// painted left of the text and only for list paragraphs.
TEST_F(RichListsTest, MarkersArePaintedLeftOfListParagraphs)
{
    selectParagraphs(0, 2);
    ASSERT_TRUE(lists.applyListStyle(bullet, 0, 1, false, false));
    selectParagraphs(1, 1);
    lists.changeListLevels(+1);
    selectParagraphs(2, 2);
    lists.changeListLevels(+2);
    selectParagraphs(3, 3);
    ASSERT_TRUE(lists.applyListStyle(first, 0, 1, false, false));
    EXPECT_EQ(shown(),
              (std::vector<std::string>{
                  "eins:\u2022", "zwei:o", "frei:\u25AA", "drei:1.", "vier", "fuenf"}));

    editor.resize(400, 300);
    editor.show();
    const QImage shot = editor.viewport()->grab().toImage();
    const QTextDocument &doc = editor.richDocument().textDocument();
    auto inkLeftOfText = [&](int paragraph) {
        const QTextBlock b = doc.findBlockByNumber(paragraph);
        const QRectF r = doc.documentLayout()->blockBoundingRect(b);
        const QTextLine line = b.layout()->lineAt(0);
        const int textX = static_cast<int>(r.left() + line.x());
        int ink = 0;
        for (int y = static_cast<int>(r.top()); y < static_cast<int>(r.bottom()); ++y)
            for (int x = 0; x < textX - 1; ++x)
                ink += shot.pixelColor(x, y).lightness() < 160;
        return ink;
    };
    for (int p = 0; p < 4; ++p)
        EXPECT_GT(inkLeftOfText(p), 3) << p;
    for (int p = 4; p < 6; ++p)
        EXPECT_EQ(inkLeftOfText(p), 0) << p;
}

} // namespace
