#include "platform/richtext/RichDocument.h"

#include "richtext/RichTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace platform;

// The item at a position as the whole part's list gives it: the first item (tables passed
// over) whose range holds the position.
ItemPosition itemFromWholeList(const RichDocument &document, int position)
{
    ItemPosition at;
    const std::vector<DocumentPart> cells = document.cellsAt(position);
    if (!cells.empty())
        at.part = cells.back();
    const std::vector<RichItem> items = document.items(at.part);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].StyleNo != rvsTable && position >= items[i].Position
            && position <= items[i].Position + items[i].Length) {
            at.item = static_cast<int>(i);
            at.offset = position - items[i].Position;
            break;
        }
    return at;
}

std::string describe(const RichItem &item)
{
    std::ostringstream out;
    out << item.StyleNo << '@' << item.Position << '+' << item.Length
        << (item.PageBreakBefore ? "!" : "") << ':' << item.Text.toStdString();
    return out.str();
}

// Every way of asking for items one by one agrees with the whole part's list: single items,
// ranges, the count, the item at every position and the numbers of the tables.
void expectAgreesWithWholeList(const RichDocument &document, const std::string &step)
{
    SCOPED_TRACE(step);
    const std::vector<RichItem> all = document.items();
    ASSERT_EQ(document.itemCount(), static_cast<int>(all.size()));
    for (std::size_t n = 0; n < all.size(); ++n) {
        const std::optional<RichItem> one = document.item({}, static_cast<int>(n));
        ASSERT_TRUE(one.has_value()) << n;
        ASSERT_EQ(describe(*one), describe(all[n])) << n;
        if (all[n].StyleNo == rvsTable) {
            EXPECT_EQ(document.tableItemNo({}, all[n].Table), static_cast<int>(n));
        }
    }
    EXPECT_FALSE(document.item({}, static_cast<int>(all.size())).has_value());
    if (all.size() > 2) {
        const int from = static_cast<int>(all.size() / 3);
        const std::vector<RichItem> range = document.items({}, from, from + 1);
        ASSERT_EQ(range.size(), 2u);
        EXPECT_EQ(describe(range[1]), describe(all[static_cast<std::size_t>(from) + 1]));
    }
    const int end = document.textDocument().characterCount();
    for (int position = 0; position < end; ++position) {
        const ItemPosition expected = itemFromWholeList(document, position);
        const ItemPosition found = document.itemPositionAt(position);
        ASSERT_EQ(found.part.table, expected.part.table) << position;
        ASSERT_EQ(found.item, expected.item) << position;
        ASSERT_EQ(found.offset, expected.offset) << position;
    }
}

// The item numbers kept by paragraph follow every kind of change, also those made while an
// edit block holds the change signals back, and undo and redo; a wrong number would make a
// command change the wrong item.
TEST(RichItemsTest, ItemNumbersKeptByParagraphFollowEveryKindOfChange)
{
    RichDocument document;
    richtest::buildSample(document);
    QTextDocument &doc = document.textDocument();
    doc.setUndoRedoEnabled(true);
    std::mt19937 random(7);
    const auto anywhere = [&] {
        return static_cast<int>(random() % static_cast<unsigned>(doc.characterCount() - 1));
    };
    expectAgreesWithWholeList(document, "the sample");
    for (int step = 0; step < 120; ++step) {
        QTextCursor c(&doc);
        const unsigned kind = random() % 10;
        switch (kind) {
        case 0: // typing in another style splits an item in three
            c.setPosition(anywhere());
            c.insertText(QStringLiteral("xy"), document.textFormat(static_cast<int>(random() % 2)));
            break;
        case 1: // a paragraph break
            c.setPosition(anywhere());
            c.insertBlock();
            break;
        case 2: { // a stretch taken out, tables and paragraph ends with it
            const int a = anywhere();
            const int b = anywhere();
            c.setPosition(std::min(a, b));
            c.setPosition(std::max(a, b), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            break;
        }
        case 3: { // a table
            c.setPosition(anywhere());
            ItemWriter(document, c).addTable(2, 2, TableProperties{}, 0);
            break;
        }
        case 4: { // a new style over a stretch: items split and merge
            const int a = anywhere();
            c.setPosition(a);
            c.setPosition(std::min(a + 5, doc.characterCount() - 1), QTextCursor::KeepAnchor);
            c.setCharFormat(document.textFormat(static_cast<int>(random() % 2)));
            break;
        }
        case 5: // a picture
            c.setPosition(anywhere());
            ItemWriter(document, c).addPicture(PictureInfo{}, 0, false);
            break;
        case 6:
            doc.undo();
            break;
        case 7:
            doc.redo();
            break;
        case 8: { // a table loses its rows, or all of them
            std::vector<QTextTable *> tables;
            for (QTextFrame *f : doc.rootFrame()->childFrames())
                if (auto *t = qobject_cast<QTextTable *>(f))
                    tables.push_back(t);
            if (!tables.empty()) {
                QTextTable *t = tables[random() % tables.size()];
                t->removeRows(0, random() % 2 ? 1 : t->rows());
            }
            break;
        }
        default: { // several changes in one edit block, asked about in between
            c.beginEditBlock();
            c.setPosition(anywhere());
            c.insertBlock();
            c.insertText(QStringLiteral("im Block"), document.textFormat(1));
            expectAgreesWithWholeList(document, "inside an edit block");
            c.setPosition(anywhere());
            c.insertText(QStringLiteral("z"), document.textFormat(0));
            c.endEditBlock();
            break;
        }
        }
        expectAgreesWithWholeList(document,
                                  "step " + std::to_string(step) + " kind " + std::to_string(kind));
        if (testing::Test::HasFatalFailure())
            return;
    }
    document.clear();
    expectAgreesWithWholeList(document, "cleared");
    richtest::buildSample(document);
    expectAgreesWithWholeList(document, "built again");
}

// A long text: the item at a place is found by reading its paragraph, once the numbers are
// known, and a change costs the changed paragraph again, not the text in front of it.
TEST(RichItemsTest, TheItemAtAPlaceOfALongTextIsFoundByReadingItsParagraph)
{
    RichDocument document;
    TextStyle bold = document.styles().TextStyles[0];
    bold.Style = rvfsBoldBit;
    document.styles().addTextStyle(bold);
    {
        ItemWriter w(document, DocumentPart{});
        for (int n = 0; n < 20000; ++n)
            w.addText(QStringLiteral("Absatz %1").arg(n), 0, 0, true);
    }
    QTextDocument &doc = document.textDocument();
    const int middle = doc.findBlockByNumber(10000).position() + 3;
    ASSERT_EQ(document.itemPositionAt(middle).item, 10000); // the numbers in front counted once

    const std::uint64_t before = document.walkedParagraphs();
    const ItemPosition at = document.itemPositionAt(middle);
    EXPECT_EQ(at.item, 10000);
    EXPECT_EQ(at.offset, 3);
    EXPECT_EQ(document.item({}, 10000)->Text, QStringLiteral("Absatz 10000"));
    EXPECT_LE(document.walkedParagraphs() - before, 3u);

    QTextCursor typing(&doc);
    typing.setPosition(middle);
    typing.insertText(QStringLiteral("x"), document.textFormat(1)); // the item splits in three
    const std::uint64_t afterTyping = document.walkedParagraphs();
    EXPECT_EQ(document.itemPositionAt(middle + 1).item, 10001);
    EXPECT_EQ(document.item({}, 10003)->Text, QStringLiteral("Absatz 10001"));
    EXPECT_LE(document.walkedParagraphs() - afterTyping, 4u);
}

} // namespace
