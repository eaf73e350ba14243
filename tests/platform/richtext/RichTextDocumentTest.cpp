#include "platform/richtext/RichTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::RichTextDocument;

// The engine's own document is the measure: every step is done on both documents, and their
// lists (members in order, numbers, marker texts) and their painted pages must agree.
struct Step
{
    const char *name;
    std::function<void(QTextDocument &)> apply;
};

QTextBlock block(QTextDocument &doc, int number)
{
    return doc.findBlockByNumber(number);
}

QTextCursor selection(QTextDocument &doc, int from, int to)
{
    QTextCursor c(block(doc, from));
    c.setPosition(block(doc, to).position(), QTextCursor::KeepAnchor);
    return c;
}

void numberBlocks(QTextDocument &doc, int from, int to, QTextListFormat::Style style)
{
    QTextCursor c = selection(doc, from, to);
    c.createList(style);
}

// One line per paragraph: its text, its list's number among the lists, its item number and
// marker text; then one line per list with its members' paragraph numbers in its order.
std::vector<std::string> listsOf(const QTextDocument &doc)
{
    std::vector<const QTextList *> lists;
    std::vector<std::string> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        std::string line = b.text().toStdString();
        if (const QTextList *list = b.textList()) {
            std::size_t n = 0;
            while (n < lists.size() && lists[n] != list)
                ++n;
            if (n == lists.size())
                lists.push_back(list);
            line += " list" + std::to_string(n) + " #" + std::to_string(list->itemNumber(b)) + " "
                    + list->itemText(b).toStdString();
        }
        out.push_back(line);
    }
    for (std::size_t n = 0; n < lists.size(); ++n) {
        std::string line = "list" + std::to_string(n) + ":";
        for (int i = 0; i < lists[n]->count(); ++i)
            line += " " + std::to_string(lists[n]->item(i).blockNumber());
        out.push_back(line);
    }
    return out;
}

QImage painted(QTextDocument &doc)
{
    doc.setTextWidth(300);
    const QSize size = doc.documentLayout()->documentSize().toSize();
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    doc.drawContents(&p);
    return image;
}

void fill(QTextDocument &doc, int paragraphs)
{
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    QTextCursor c(&doc);
    for (int i = 0; i < paragraphs; ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(QStringLiteral("Absatz %1").arg(i));
    }
    doc.clearUndoRedoStacks();
}

QString markerOf(const QTextBlock &b)
{
    const QTextList *list = b.textList();
    return list ? list->itemText(b) : QString();
}

// Makes the same change to both documents; their lists and painted pages must agree, and the
// editor's document must ask for every paragraph whose marker changed to be repainted, as a
// view repaints only what its document's layout reports.
void changeBoth(const std::string &name,
                RichTextDocument &rich,
                QTextDocument &plain,
                const std::function<void(QTextDocument &)> &change)
{
    painted(rich);
    std::map<QString, QString> before;
    for (QTextBlock b = rich.begin(); b.isValid(); b = b.next())
        before[b.text()] = markerOf(b);
    QRectF repaint;
    const QMetaObject::Connection reports
        = QObject::connect(rich.documentLayout(),
                           &QAbstractTextDocumentLayout::update,
                           [&](const QRectF &r) { repaint |= r; });
    change(rich);
    change(plain);
    QObject::disconnect(reports);
    ASSERT_EQ(listsOf(rich), listsOf(plain)) << name;
    ASSERT_EQ(painted(rich), painted(plain)) << name;
    for (QTextBlock b = rich.begin(); b.isValid(); b = b.next()) {
        const auto was = before.find(b.text());
        if (was != before.end() && was->second == markerOf(b))
            continue;
        const QRectF rect = rich.documentLayout()->blockBoundingRect(b);
        EXPECT_TRUE(repaint.contains(rect)) << name << ": " << b.text().toStdString();
    }
}

// Joining in order, out of order and across another list, leaving in the middle, at the ends
// and all at once (the list is deleted), typing Enter in an item, joining two items by
// deleting the paragraph end, and a list's own format change, each as one undo step; then all
// undone and redone again.
TEST(RichTextDocumentTest, ListsKeepTheirParagraphsAsTheEngineDoes)
{
    const std::vector<Step> steps = {
        {"number 2..8",
         [](QTextDocument &d) { numberBlocks(d, 2, 8, QTextListFormat::ListDecimal); }},
        {"second list 12..14",
         [](QTextDocument &d) { numberBlocks(d, 12, 14, QTextListFormat::ListUpperRoman); }},
        {"join before the first",
         [](QTextDocument &d) { block(d, 2).textList()->add(block(d, 0)); }},
        {"join out of order",
         [](QTextDocument &d) {
             QTextList *list = block(d, 2).textList();
             for (int n : {16, 10, 9})
                 list->add(block(d, n));
         }},
        {"leave as the first",
         [](QTextDocument &d) { block(d, 0).textList()->remove(block(d, 0)); }},
        {"leave middle and last",
         [](QTextDocument &d) {
             QTextList *list = block(d, 2).textList();
             for (int n : {5, 16})
                 list->remove(block(d, n));
         }},
        {"Enter in an item",
         [](QTextDocument &d) {
             QTextCursor c(block(d, 3));
             c.movePosition(QTextCursor::EndOfBlock);
             c.insertBlock();
             c.insertText(QStringLiteral("neu"));
         }},
        {"join two items",
         [](QTextDocument &d) {
             QTextCursor c(block(d, 6));
             c.movePosition(QTextCursor::EndOfBlock);
             c.deleteChar();
         }},
        {"delete items with their text",
         [](QTextDocument &d) {
             QTextCursor c = selection(d, 7, 10);
             c.removeSelectedText();
         }},
        {"list format changes",
         [](QTextDocument &d) {
             QTextList *list = block(d, 2).textList();
             QTextListFormat f = list->format();
             f.setStyle(QTextListFormat::ListLowerAlpha);
             f.setIndent(2);
             list->setFormat(f);
         }},
        {"second list left by all",
         [](QTextDocument &d) {
             QTextList *list = block(d, 9).textList();
             std::vector<QTextBlock> items;
             for (int i = 0; i < list->count(); ++i)
                 items.push_back(list->item(i));
             for (const QTextBlock &b : items)
                 list->remove(b); // the last one deletes the list
         }},
    };
    RichTextDocument rich;
    QTextDocument plain;
    fill(rich, 20);
    fill(plain, 20);
    for (const Step &step : steps)
        changeBoth(step.name, rich, plain, [&](QTextDocument &d) {
            QTextCursor edit(&d);
            edit.beginEditBlock();
            step.apply(d);
            edit.endEditBlock();
        });
    for (std::size_t i = steps.size(); i-- > 0;)
        changeBoth(
            std::string("undo ") + steps[i].name, rich, plain, [](QTextDocument &d) { d.undo(); });
    for (const Step &step : steps)
        changeBoth(
            std::string("redo ") + step.name, rich, plain, [](QTextDocument &d) { d.redo(); });
}

// A list of many items made in one go, and its copy (as printing and pasting make), count and
// number every item as the engine's own lists do.
TEST(RichTextDocumentTest, LongListNumbersEveryItem)
{
    RichTextDocument rich;
    QTextDocument plain;
    for (QTextDocument *d : {static_cast<QTextDocument *>(&rich), &plain}) {
        fill(*d, 600);
        numberBlocks(*d, 0, 599, QTextListFormat::ListDecimal);
    }
    const std::vector<std::string> lists = listsOf(plain);
    ASSERT_EQ(lists.size(), 601U);
    EXPECT_EQ(lists[599], "Absatz 599 list0 #599 600.");
    EXPECT_EQ(listsOf(rich), lists);
    RichTextDocument copy;
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(&rich));
    EXPECT_EQ(listsOf(copy), lists);
}

// The document's copy (as printing makes one) is what the engine's clone() makes, content and
// settings alike, also for an empty document whose one paragraph has its formats; only its
// lists are of the linear kind.
TEST(RichTextDocumentTest, CopyIsWhatCloneMakes)
{
    const auto same = [](const QTextDocument &copy, const QTextDocument &clone) {
        EXPECT_EQ(copy.toHtml(), clone.toHtml());
        EXPECT_EQ(listsOf(copy), listsOf(clone));
        EXPECT_EQ(copy.rootFrame()->frameFormat(), clone.rootFrame()->frameFormat());
        EXPECT_EQ(copy.begin().blockFormat(), clone.begin().blockFormat());
        EXPECT_EQ(copy.begin().charFormat(), clone.begin().charFormat());
        EXPECT_EQ(copy.pageSize(), clone.pageSize());
        EXPECT_EQ(copy.indentWidth(), clone.indentWidth());
        EXPECT_EQ(copy.defaultFont(), clone.defaultFont());
        EXPECT_EQ(copy.defaultTextOption().wrapMode(), clone.defaultTextOption().wrapMode());
        EXPECT_EQ(copy.defaultStyleSheet(), clone.defaultStyleSheet());
        EXPECT_EQ(copy.metaInformation(QTextDocument::DocumentTitle),
                  clone.metaInformation(QTextDocument::DocumentTitle));
    };
    RichTextDocument doc;
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor(&doc).setBlockFormat(centred);
    QTextCursor(&doc).setBlockCharFormat(bold);
    doc.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Lieferschein"));
    doc.setPageSize(QSizeF(595, 842));
    doc.setIndentWidth(33);
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    doc.setDefaultTextOption(option);
    doc.setDefaultStyleSheet(QStringLiteral("p { color: red }"));
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setLeftMargin(17);
    doc.rootFrame()->setFrameFormat(root);
    {
        const std::unique_ptr<QTextDocument> clone(doc.clone());
        same(*doc.copy(), *clone);
    }
    // A long letter without tables: two lists interleaved over many paragraphs, empty, centred
    // and partly bold paragraphs among them.
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Kopf"));
    for (int i = 1; i < 700; ++i) {
        QTextBlockFormat f;
        if (i % 7 == 0 || i == 512) // also where a copy's piece begins
            f.setAlignment(Qt::AlignHCenter);
        c.insertBlock(f);
        if (i % 50 == 0 || i == 256)
            continue;
        c.insertText(QStringLiteral("Punkt %1 ").arg(i));
        if (i % 3 == 0)
            c.insertText(QStringLiteral("fett"), bold);
    }
    numberBlocks(doc, 1, 600, QTextListFormat::ListDecimal);
    QTextList *bullets = nullptr;
    for (int i = 10; i <= 600; i += 10) {
        if (bullets)
            bullets->add(block(doc, i));
        else
            bullets = QTextCursor(block(doc, i)).createList(QTextListFormat::ListDisc);
    }
    {
        const std::unique_ptr<QTextDocument> clone(doc.clone());
        const std::unique_ptr<RichTextDocument> copy = doc.copy();
        same(*copy, *clone);
        // One list across the pieces it is copied in, as in the clone.
        EXPECT_EQ(listsOf(*copy)[599], "Punkt 599  list0 #539 540.");
    }
    c.movePosition(QTextCursor::End);
    c.insertTable(2, 2)->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("Zelle"));
    const std::unique_ptr<QTextDocument> clone(doc.clone());
    const std::unique_ptr<RichTextDocument> copy = doc.copy();
    same(*copy, *clone);
}

} // namespace
