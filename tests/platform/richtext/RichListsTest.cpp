/*
 * Runs the list commands on an editor's selection and checks the result from three sides: the
 * marker text computed for each paragraph, the list words in the written RTF, and the pixels
 * painted left of the text. The fixture provides six short plain paragraphs and three list styles;
 * a test selects paragraphs, runs a command and compares the whole document. Within a test the
 * steps build on each other, so an added or dropped command shifts the numbers expected later.
 */
#include "platform/richtext/RichLists.h"

#include "platform/richtext/RtfWriter.h"

#include "richtext/RichTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace platform;

using richtest::numbering;

// The default bullet levels of the list commands.
ListStyle bullets()
{
    // Three font and character pairs repeat over the nine levels: level 0 is Symbol, 1 Courier
    // New, 2 Wingdings, 3 Symbol again. The characters are codes of those fonts, so the marker
    // text shown for levels 0 and 2 is a different, Unicode character.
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
        // Only the name differs from the first style, so both number alike and a block's count
        // shows whether the two lists are kept apart.
        ListStyle copy = numbering();
        copy.StyleName = "2";
        second = editor.styles().addListStyle(copy);
        bullet = editor.styles().addListStyle(bullets());
        ItemWriter w(editor.richDocument(), DocumentPart{});
        for (const char *text : {"eins", "zwei", "frei", "drei", "vier", "fuenf"})
            w.addText(text, 0, 0, true);
        // Building the text must not be an undo step, so that undo in the tests reaches only the
        // commands.
        editor.clearUndo();
    }

    void selectParagraphs(int from, int to)
    {
        const QTextDocument &doc = editor.richDocument().textDocument();
        QTextCursor c(doc.findBlockByNumber(from));
        // One character into the last paragraph, so the selection reaches into it and isn't empty
        // when from equals to. This needs a last paragraph with text in it.
        c.setPosition(doc.findBlockByNumber(to).position() + 1, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
    }

    // "text:marker" for every paragraph ("text" alone without one).
    std::vector<std::string> shown()
    {
        std::vector<std::string> out;
        // Holds pairs only for paragraphs in a list, so the others keep their bare text.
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
    // Built from the editor, so it has to stay declared after it: members are constructed in this
    // order and destroyed in reverse.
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
    // On plain paragraphs -1 as the level puts them on the first level, 0.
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
    // "vier" leaves level 0, so "fuenf" moves up from 3 to 2 there, while "vier" starts at 1 on
    // its own level.
    ASSERT_TRUE(lists.changeListLevels(+1));
    EXPECT_EQ(
        shown(),
        (std::vector<std::string>{"eins:1.", "zwei:2.", "frei", "drei:1.", "vier:1.", "fuenf:2."}));
    EXPECT_EQ(RichLists::marker(editor.richDocument().textDocument().findBlockByNumber(4)).Level,
              1);
    EXPECT_TRUE(lists.changeListLevels(-5)); // no higher than the first level
    EXPECT_EQ(RichLists::marker(editor.richDocument().textDocument().findBlockByNumber(4)).Level,
              0);
    // Takes back only the step up, so "vier" is on level 1 again from here on.
    editor.undo();

    selectParagraphs(2, 2);
    // With the fourth argument true the third is the start number: "frei" shows 7 where going on
    // after "zwei" would give 3.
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

// Each paragraph's list words in written RTF: "<list>.<level>", or "-" outside lists.
std::vector<std::string> writtenLists(const std::string &rtf)
{
    // Captures the control words between \pard and the first space, so it relies on the writer
    // putting no space among them. For example "\pard\ls2\ilvl1 " yields "2.1".
    static const std::regex paragraph(R"(\\pard([^ ]*) )");
    static const std::regex list(R"(\\ls(\d+)\\ilvl(\d+))");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), paragraph);
         it != std::sregex_iterator();
         ++it) {
        // A named copy, because the match m holds iterators into the string it searched.
        const std::string props = (*it)[1].str();
        std::smatch m;
        out.push_back(std::regex_search(props, m, list) ? m[1].str() + "." + m[2].str() : "-");
    }
    return out;
}

// The commands over a long letter's paragraphs: numbering all, moving a hundred one level down,
// taking a hundred out of the list. After each, every paragraph shows its marker and the RTF
// writer finds it in the engine's list of its level; each command is one undo step, and undo
// and redo go back and forth through the same states.
TEST(RichListsManyParagraphsTest, EachCommandIsOneStepOverEveryParagraph)
{
    constexpr int kCount = 400;
    RichEditor editor;
    const int listNo = editor.styles().addListStyle(numbering());
    {
        ItemWriter w(editor.richDocument(), DocumentPart{});
        for (int i = 0; i < kCount; ++i)
            w.addText(QStringLiteral("Position %1").arg(i), 0, 0, true);
    }
    editor.clearUndo();
    const QTextDocument &doc = editor.richDocument().textDocument();
    RichLists lists(editor);
    const auto select = [&](int from, int to) {
        QTextCursor c(doc.findBlockByNumber(from));
        c.setPosition(doc.findBlockByNumber(to).position() + 1, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
    };
    // One snapshot of the document, with an entry per paragraph in both vectors; an empty marker
    // or "-" stands for a paragraph outside lists.
    struct State
    {
        std::vector<std::string> markers;
        std::vector<std::string> rtf;
        bool operator==(const State &) const = default;
    };
    const auto now = [&] {
        // Sized beforehand because paragraphs without a marker are missing from the result and
        // have to stay empty at their own index. The RTF side is filled in order instead, so a
        // paragraph too many or too few there makes the states differ.
        State s{std::vector<std::string>(kCount), {}};
        for (const auto &[block, text] : RichLists::markers(editor.richDocument()))
            s.markers[static_cast<std::size_t>(block.blockNumber())] = text.toStdString();
        s.rtf = writtenLists(WriteRtf(doc));
        return s;
    };
    // Paragraph i's marker and RTF list by its level (-1: none), counting per level as a
    // reader counts them.
    const auto expected = [&](const std::function<int(int)> &levelOf) {
        State s{std::vector<std::string>(kCount), std::vector<std::string>(kCount, "-")};
        // Room for levels 0 and 1 only. A level's count is never reset, which fits here because
        // level 1 occurs in one unbroken run.
        int counts[2] = {0, 0};
        std::vector<int> listOfLevel;
        for (int i = 0; i < kCount; ++i) {
            const int level = levelOf(i);
            if (level < 0)
                continue;
            // Lists are numbered from 1 in the order their levels first appear. With paragraphs
            // 100 to 199 on level 1, paragraph 100 gets marker "1." and RTF "2.1", and paragraph
            // 200 goes on with "101." and "1.0".
            const auto at = std::find(listOfLevel.begin(), listOfLevel.end(), level);
            const std::size_t n = static_cast<std::size_t>(at - listOfLevel.begin());
            if (n == listOfLevel.size())
                listOfLevel.push_back(level);
            s.markers[static_cast<std::size_t>(i)] = std::to_string(++counts[level]) + ".";
            s.rtf[static_cast<std::size_t>(i)]
                = std::to_string(n + 1) + "." + std::to_string(level);
        }
        return s;
    };
    struct Command
    {
        const char *name;
        std::function<bool()> run;
        State after;
    };
    // The expected states are computed here, but the commands run only in the loop below, each on
    // the result of the one before, so their order matters.
    const std::vector<Command> commands = {
        {"number all",
         [&] {
             select(0, kCount - 1);
             return lists.applyListStyle(listNo, -1, 1, false, false);
         },
         expected([](int) { return 0; })},
        {"one level down",
         [&] {
             select(100, 199);
             return lists.changeListLevels(+1);
         },
         expected([](int i) { return i >= 100 && i < 200 ? 1 : 0; })},
        {"out of the list",
         [&] {
             select(300, 399);
             return lists.removeLists(false);
         },
         expected([](int i) { return i >= 300              ? -1
                                     : i >= 100 && i < 200 ? 1
                                                           : 0; })},
    };
    // states[i] is the document before command i and states[i + 1] after it; the undo and redo
    // loops index by this.
    std::vector<State> states = {now()};
    ASSERT_EQ(states[0], expected([](int) { return -1; }));
    for (const Command &command : commands) {
        ASSERT_TRUE(command.run()) << command.name;
        states.push_back(now());
        ASSERT_EQ(states.back(), command.after) << command.name;
    }
    // Tests before it decrements, so the unsigned index runs 2, 1, 0 and stops without wrapping.
    for (std::size_t i = commands.size(); i-- > 0;) {
        editor.undo();
        EXPECT_EQ(now(), states[i]) << "undo " << commands[i].name;
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        editor.redo();
        EXPECT_EQ(now(), states[i + 1]) << "redo " << commands[i].name;
    }
}

// Bullets of the symbol fonts show as the Unicode bullet and small square; the markers are
// painted left of the text and only for list paragraphs.
TEST_F(RichListsTest, MarkersArePaintedLeftOfListParagraphs)
{
    selectParagraphs(0, 2);
    ASSERT_TRUE(lists.applyListStyle(bullet, 0, 1, false, false));
    // One level down gives "zwei" the "o" and two levels down give "frei" the small square, so the
    // three bullets cover each font once. "vier" and "fuenf" stay plain for comparison.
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
    // Counts dark pixels in the strip from the viewport's left edge to just before the paragraph's
    // first line of text. Layout coordinates serve as pixel positions because the six short lines
    // aren't scrolled.
    auto inkLeftOfText = [&](int paragraph) {
        const QTextBlock b = doc.findBlockByNumber(paragraph);
        const QRectF r = doc.documentLayout()->blockBoundingRect(b);
        const QTextLine line = b.layout()->lineAt(0);
        const int textX = static_cast<int>(r.left() + line.x());
        int ink = 0;
        // Stops short of the text's own left edge so that its first letter doesn't count as marker
        // ink.
        for (int y = static_cast<int>(r.top()); y < static_cast<int>(r.bottom()); ++y)
            for (int x = 0; x < textX - 1; ++x)
                ink += shot.pixelColor(x, y).lightness() < 160;
        return ink;
    };
    // A small bullet has few dark pixels, so a handful is enough; a plain paragraph must have
    // none.
    for (int p = 0; p < 4; ++p)
        EXPECT_GT(inkLeftOfText(p), 3) << p;
    for (int p = 4; p < 6; ++p)
        EXPECT_EQ(inkLeftOfText(p), 0) << p;
}

} // namespace
