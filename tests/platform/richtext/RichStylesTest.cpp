/*
 * Checks that removing unreferenced text, paragraph and list styles from a document renumbers the
 * rest without changing how its content looks. A shared builder fills a document with used and
 * unused styles. The tests describe its items as strings before and after the removal, naming
 * styles by StyleName because their numbers are expected to shift. Further cases cover style
 * numbers held by the caller, a round trip through the native format, and a document emptied
 * before the removal.
 */
#include "platform/richtext/RichStyles.h"

#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichLists.h"
#include "richtext/RichTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// The next argument is an index into the TextStyles list the style will be placed in, so it may
// point forward to an entry not built yet; -1 means no next style.
TextStyle textStyle(const std::string &name, TColor color, unsigned bits = 0, int next = -1)
{
    TextStyle s;
    s.StyleName = name;
    s.Color = color;
    s.Style = bits;
    s.NextStyleNo = next;
    return s;
}

ParaStyle paraStyle(const std::string &name, ParaAlignment alignment, int leftIndent)
{
    ParaStyle s;
    s.StyleName = name;
    s.Alignment = alignment;
    s.LeftIndent = leftIndent;
    return s;
}

// Starts from the shared numbering fixture and overwrites kind and format on every level, so the
// style's markers do not depend on the level an item uses.
ListStyle listStyle(const std::string &name, ListKind kind, const std::string &format)
{
    ListStyle s = richtest::numbering();
    s.StyleName = name;
    for (ListLevel &l : s.Levels) {
        l.ListType = kind;
        l.FormatString = format;
    }
    return s;
}

// Styles of every kind, used ones among unused ones: a link style whose next style is used by
// no item (and leads back to the link), an unused style leading to a used one, styles used
// only in a table cell, only by the table, only by a line and only by an empty paragraph.
void buildMixed(RichDocument &doc)
{
    StyleSheet &s = doc.styles();
    // The next numbers form a cycle, 3 to 4 and back to 3, so following them has to stop at a
    // style already seen. Style 5 points to 2, but nothing points to 5: leading to a used style
    // does not make a style used.
    s.TextStyles = {
        TextStyle(),                                             // 0
        textStyle("unbenutzt rot", clRed),                       // 1
        textStyle("fett", clBlack, rvfsBoldBit),                 // 2
        textStyle("Verweis", clBlue, rvfsUnderlineBit, 4),       // 3
        textStyle("nach Verweis", clGreen, 0, 3),                // 4: only as the link's next
        textStyle("unbenutzt kursiv", clNavy, rvfsItalicBit, 2), // 5
        textStyle("Zelle", clMaroon, rvfsItalicBit),             // 6: only in a cell
        textStyle("Leerzeile", clPurple, rvfsStrikeOutBit),      // 7: only an empty paragraph's
    };
    s.TextStyles[3].Jump = true;
    s.ParaStyles = {
        ParaStyle(),                                             // 0
        paraStyle("unbenutzt rechts", ParaAlignment::Right, 40), // 1
        paraStyle("zentriert", ParaAlignment::Center, 0),        // 2
        paraStyle("Tabelle", ParaAlignment::Left, 12),           // 3: only the table's
        paraStyle("Zelle", ParaAlignment::Right, 6),             // 4: only in a cell
        paraStyle("Linie", ParaAlignment::Left, 20),             // 5: only the line's
    };
    s.ListStyles = {
        listStyle("unbenutzt", ListKind::Bullet, "o"),              // 0
        listStyle("Nummern", ListKind::Decimal, "%0:s."),           // 1
        listStyle("auch unbenutzt", ListKind::UpperRoman, "%0:s)"), // 2
        listStyle("Buchstaben", ListKind::LowerAlpha, "%0:s)"),     // 3: only in a cell
    };
    // The lists above were assigned directly to the sheet, so this call comes before the first
    // item is written with their numbers.
    doc.restyle();

    ItemWriter w(doc, DocumentPart());
    w.addText("Sehr geehrte ", 0, 2, true);
    w.addText("Frau Weber", 2, 2, false);
    w.addText(", siehe ", 0, 2, false);
    w.addText("Seite", 3, 2, false, "https://example.com");
    w.addLine({clRed, 2}, 5);
    w.addText("erstens", 0, 0, true);
    // The first value is the list style number. Both numbered paragraphs name list 1, so that
    // style has to survive while 0 and 2 go.
    w.setList({1, 0, 1, false});
    w.addText("zweitens", 2, 0, true);
    w.setList({1, 0, 1, false});
    // This item has no characters, yet its style number still counts as a use of text style 7.
    w.addText("", 7, 0, true);
    // The last argument is the table's own paragraph style, 3, which no text item uses.
    QTextTable *table = w.addTable(2, 2, TableProperties(), 3);
    // Cell content sits in a document part of its own, so text style 6, paragraph style 4 and list
    // style 3 are found only by descending into the table.
    ItemWriter a(doc, DocumentPart{table, 0, 0});
    a.addText("in der Zelle", 6, 4, true);
    a.setList({3, 0, 1, false});
    a.addText("noch einer", 6, 4, true);
    a.setList({3, 0, 1, false});
    ItemWriter(doc, DocumentPart{table, 1, 1}).addText("unten", 2, 0, true);
    w.addText("Ende", 0, 0, true);
}

// What an item shows, by the styles its numbers name and by the engine's formats at its place.
void itemLooks(const RichDocument &doc, const DocumentPart &part, std::vector<std::string> &out)
{
    const StyleSheet &s = doc.styles();
    for (const RichItem &item : doc.items(part)) {
        std::string look = item.Text.toStdString() + " | para "
                           + s.ParaStyles[std::size_t(s.validParaStyle(item.ParaNo))].StyleName;
        if (item.isText()) {
            const TextStyle &t = s.TextStyles[std::size_t(s.validTextStyle(item.StyleNo))];
            look += " | text " + t.StyleName + " colour " + std::to_string(t.Color) + " bits "
                    + std::to_string(t.Style) + " next "
                    + (t.NextStyleNo >= 0 ? s.TextStyles[std::size_t(t.NextStyleNo)].StyleName
                                          : "-");
            // QTextCursor takes a non-const document; the cursor is only used to read here.
            QTextCursor c(const_cast<QTextDocument *>(&doc.textDocument()));
            // charFormat() reports the character before the cursor, so stepping one past the
            // item's start reads its own first character and not the end of the preceding item. An
            // empty item has no character to step over.
            c.setPosition(item.Position + (item.Length > 0 ? 1 : 0));
            const QTextCharFormat f = c.charFormat();
            look += " | shown " + f.foreground().color().name().toStdString() + " weight "
                    + std::to_string(f.fontWeight()) + (f.fontItalic() ? " italic" : "")
                    + (f.fontStrikeOut() ? " struck" : "");
        }
        if (item.List.ListNo >= 0)
            look += " | list " + s.ListStyles[std::size_t(item.List.ListNo)].StyleName;
        if (item.BeginsParagraph && item.StyleNo != rvsTable) {
            const QTextBlockFormat b = doc.textDocument().findBlock(item.Position).blockFormat();
            look += " | aligned " + std::to_string(int(b.alignment())) + " indent "
                    + std::to_string(int(b.leftMargin()));
        }
        out.push_back(look);
        // Descends into the cells right after the table's own entry, so the output keeps document
        // order. The bounds match the 2 x 2 table made by buildMixed.
        if (item.StyleNo == rvsTable)
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c)
                    itemLooks(doc, DocumentPart{item.Table, r, c}, out);
    }
}

// Adds the list markers after the item descriptions, so a change in numbering or marker format
// shows up even where the list style's name is the same.
std::vector<std::string> looks(const RichDocument &doc)
{
    std::vector<std::string> out;
    itemLooks(doc, DocumentPart(), out);
    for (const auto &[block, marker] : RichLists::markers(doc))
        out.push_back("marker " + marker.toStdString() + " before " + block.text().toStdString());
    return out;
}

template<typename Style>
std::vector<std::string> names(const std::vector<Style> &styles)
{
    std::vector<std::string> out;
    for (const Style &s : styles)
        out.push_back(s.StyleName);
    return out;
}

TEST(DeleteUnusedStyles, KeepsWhatItemsUseAndEveryItemLooksAsBefore)
{
    RichDocument doc;
    buildMixed(doc);
    const std::vector<std::string> before = looks(doc);
    // Two numbered paragraphs at the top level and two in the cell; this makes sure the comparison
    // below really includes markers.
    ASSERT_EQ(RichLists::markers(doc).size(), 4u);

    const StyleRenumbering numbers = DeleteUnusedStyles(doc);

    EXPECT_EQ(looks(doc), before);
    const StyleSheet &s = doc.styles();
    using Names = std::vector<std::string>;
    // Survivors keep their relative order, so the lists are compared in sequence and not as sets.
    EXPECT_EQ(names(s.TextStyles),
              (Names{"Normal", "fett", "Verweis", "nach Verweis", "Zelle", "Leerzeile"}));
    EXPECT_EQ(names(s.ParaStyles),
              (Names{"Paragraph Style", "zentriert", "Tabelle", "Zelle", "Linie"}));
    EXPECT_EQ(names(s.ListStyles), (Names{"Nummern", "Buchstaben"}));
    // Indexed by old number, giving the new one or -1 for a removed style: dropping 1 and 5 moves
    // old 4 to 3 and old 7 to 5. List style 0 gets -1, as lists have no default entry that is
    // kept.
    EXPECT_EQ(numbers.Text, (std::vector<int>{0, -1, 1, 2, 3, -1, 4, 5}));
    EXPECT_EQ(numbers.List, (std::vector<int>{-1, 0, -1, 1}));
    // The link and its next style still lead to each other.
    EXPECT_EQ(s.TextStyles[2].NextStyleNo, 3);
    EXPECT_EQ(s.TextStyles[3].NextStyleNo, 2);

    // Formats made from here on carry the new numbers and the looks of their styles.
    EXPECT_EQ(doc.textFormat(2).foreground().color(), toQColor(clBlue));
    // Paragraph style 2 is now "Tabelle" with indent 12; under the old numbering it was
    // "zentriert" with 0, so a format left from before would fail here.
    EXPECT_EQ(doc.paraFormat(2, false, {}).leftMargin(), 12);

    // The renumbered document survives the native format unchanged.
    RichDocument loaded;
    ASSERT_TRUE(LoadNative(loaded, SaveNative(doc)));
    EXPECT_EQ(richtest::dump(loaded), richtest::dump(doc));
    EXPECT_EQ(looks(loaded), before);
    EXPECT_EQ(loaded.styles().TextStyles, s.TextStyles);
    EXPECT_EQ(loaded.styles().ParaStyles, s.ParaStyles);
    EXPECT_EQ(loaded.styles().ListStyles, s.ListStyles);
}

// The two pointers are read as styles to keep and written back with their new numbers. Keeping
// unused text style 5 leaves seven styles, and with only 1 dropped before it, it becomes 4.
// Numbers outside the lists, such as 42 and -3, come back as 0 and keep nothing extra.
TEST(DeleteUnusedStyles, KeepsTheCallersCurrentStylesUnderTheirNewNumbers)
{
    struct Case
    {
        const char *name;
        int text;
        int para;
        int textAfter;
        int paraAfter;
        std::size_t textCount;
        std::size_t paraCount;
    };
    for (const Case &c : {
             Case{"used styles", 3, 4, 2, 3, 6, 5},
             Case{"unused styles are kept", 5, 1, 4, 1, 7, 6},
             Case{"numbers out of range", 42, -3, 0, 0, 6, 5},
         }) {
        SCOPED_TRACE(c.name);
        RichDocument doc;
        buildMixed(doc);
        // The name is taken before the call, since afterwards the old number may denote another
        // style or none.
        const std::string textName = c.text >= 0 && c.text < 8
                                         ? doc.styles().TextStyles[std::size_t(c.text)].StyleName
                                         : "Normal";
        int text = c.text;
        int para = c.para;
        DeleteUnusedStyles(doc, &text, &para);
        EXPECT_EQ(text, c.textAfter);
        EXPECT_EQ(para, c.paraAfter);
        EXPECT_EQ(doc.styles().TextStyles.size(), c.textCount);
        EXPECT_EQ(doc.styles().ParaStyles.size(), c.paraCount);
        EXPECT_EQ(doc.styles().TextStyles[std::size_t(text)].StyleName, textName);
    }
}

// With no items left, text and paragraph style 0 remain because they are the defaults, while the
// list styles may vanish entirely.
TEST(DeleteUnusedStyles, AnEmptyDocumentKeepsOnlyTheDefaultStyles)
{
    RichDocument doc;
    buildMixed(doc);
    doc.clear();
    DeleteUnusedStyles(doc);
    EXPECT_EQ(doc.styles().TextStyles, std::vector<TextStyle>{TextStyle()});
    EXPECT_EQ(doc.styles().ParaStyles, std::vector<ParaStyle>{ParaStyle()});
    EXPECT_TRUE(doc.styles().ListStyles.empty());
}

} // namespace
