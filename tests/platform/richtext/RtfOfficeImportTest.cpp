// RTF as office programs and converters write it, read through every way RTF enters a rich
// document: the files layer, the format-detecting load, an insertion, the editor's load and
// insertion, and the clipboard.
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichClipboard.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichLists.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/richtext/RtfReader.h"

#include "richtext/RtfTestSupport.h"
#include "support/CaseNames.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTextTableCellFormat>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace platform;
using rtftest::fixture;
using testsupport::namedBy;

struct Reader
{
    const char *name;
    // Reads the RTF into the editor's document (or the editor itself) and returns it.
    std::function<bool(RichEditor &, const std::string &)> read;
};

const Reader readers[] = {
    {"LoadRtf",
     [](RichEditor &e, const std::string &rtf) { return LoadRtf(e.richDocument(), rtf); }},
    {"LoadAnyFormat",
     [](RichEditor &e, const std::string &rtf) {
         return LoadAnyFormat(e.richDocument(), rtf, 0, 0) == LoadedFormat::Rtf;
     }},
    {"InsertRtf",
     [](RichEditor &e, const std::string &rtf) {
         return InsertRtf(e.richDocument(), QTextCursor(&e.richDocument().textDocument()), rtf);
     }},
    {"EditorLoad", [](RichEditor &e, const std::string &rtf) { return e.loadRtf(rtf); }},
    {"EditorInsert", [](RichEditor &e, const std::string &rtf) { return e.insertRtf(rtf); }},
    {"Paste",
     [](RichEditor &e, const std::string &rtf) {
         QMimeData data;
         data.setData(ClipMimeType(ClipFormat::Rtf), QByteArray::fromStdString(rtf));
         return PasteFormat(e, data, ClipFormat::Rtf);
     }},
};

// The tables of a document, each as "row,column rows x columns text" per cell and its widths.
std::vector<std::string> tables(RichDocument &document)
{
    std::vector<std::string> out;
    for (const RichItem &item : document.items()) {
        if (item.StyleNo != rvsTable)
            continue;
        const QTextTable &table = *item.Table;
        std::string text = "widths";
        for (const QTextLength &w : table.format().columnWidthConstraints())
            text += " " + QString::number(w.rawValue()).toStdString();
        for (int r = 0; r < table.rows(); ++r)
            for (int c = 0; c < table.columns(); ++c) {
                if (!document.isMainCell(&table, r, c))
                    continue;
                const auto [rows, columns] = document.cellSpan(&table, r, c);
                text += "; " + std::to_string(r) + "," + std::to_string(c) + " "
                        + std::to_string(rows) + "x" + std::to_string(columns);
                for (const RichItem &cellItem : document.items(DocumentPart{item.Table, r, c}))
                    text += " " + cellItem.Text.toStdString();
            }
        out.push_back(text);
    }
    return out;
}

// The tables with their cells' looks and the paragraphs that begin a page.
std::string tableSummary(RichDocument &document)
{
    std::string out;
    for (const std::string &table : tables(document))
        out += table + "\n";
    for (const RichItem &item : document.items())
        if (item.StyleNo == rvsTable) {
            const TableProperties t = document.tableProperties(item.Table);
            out += "table border " + std::to_string(t.BorderWidth) + " cell border "
                   + std::to_string(t.CellBorderWidth) + "\n";
            for (int r = 0; r < item.Table->rows(); ++r)
                for (int c = 0; c < item.Table->columns(); ++c) {
                    if (!document.isMainCell(item.Table, r, c))
                        continue;
                    const CellProperties p = document.cellProperties(item.Table, r, c);
                    const RVBooleanRect &v = p.VisibleBorders;
                    out += std::to_string(r) + "," + std::to_string(c) + " colour "
                           + std::to_string(p.Color) + " lines " + std::to_string(v.Left)
                           + std::to_string(v.Top) + std::to_string(v.Right)
                           + std::to_string(v.Bottom) + " sides";
                    for (std::size_t side = 0; side < 4; ++side)
                        out += " " + std::to_string(p.SideWidths[side]) + "/"
                               + std::to_string(p.SideColors[side]);
                    out += "\n";
                }
        } else if (item.PageBreakBefore) {
            out += "page " + item.Text.toStdString() + "\n";
        }
    return out;
}

// What a read must keep: the tables with their cells' looks, the list markers, the
// paragraphs that begin a page, the page setup, headers and footers.
std::string summary(RichDocument &document)
{
    std::string out = tableSummary(document);
    for (const auto &[block, marker] : RichLists::markers(document))
        out += marker.toStdString() + " " + block.text().toStdString() + "\n";
    const QTextFrameFormat root = document.textDocument().rootFrame()->frameFormat();
    for (const QVariant &v : root.property(kRtfPageSetup).toList())
        out += std::to_string(v.toInt()) + " ";
    if (root.boolProperty(kRtfTitlePage))
        out += "title page";
    for (const int part : {kRtfHeader, kRtfFooter, kRtfFirstHeader, kRtfFirstFooter})
        out += "\n" + RtfToPlainText(root.property(part).toByteArray().toStdString());
    return out;
}

class RtfOfficeImport : public ::testing::TestWithParam<Reader>
{
protected:
    RichDocument &read(const char *name)
    {
        EXPECT_TRUE(GetParam().read(editor, fixture(name).rtf));
        return editor.richDocument();
    }

    RichEditor editor;
};

TEST_P(RtfOfficeImport, MergedHeadingKeepsItsMergeAndTheTableItsWidth)
{
    RichDocument &document = read("merged heading");
    EXPECT_EQ(tables(document),
              (std::vector<std::string>{
                  "widths 100 100 100 100; 0,0 1x4 Kopf; 1,0 1x1 A; 1,1 1x1 B; 1,2 1x1 C; "
                  "1,3 1x1 D; 2,0 1x1 E; 2,1 1x1 F; 2,2 1x1 G; 2,3 1x1 H; 3,0 1x2 links; "
                  "3,2 1x2 rechts",
                  "widths 100 100 200; 0,0 1x2 a; 0,2 1x1 b; 1,0 1x1 c; 1,1 1x2 d"}));
}

TEST_P(RtfOfficeImport, EachListCountsFromOne)
{
    RichDocument &document = read("separate lists");
    std::map<QString, QString> markers;
    for (const auto &[block, marker] : RichLists::markers(document))
        markers[block.text()] = marker;
    EXPECT_EQ(markers[QStringLiteral("drei")], QStringLiteral("1."));
    EXPECT_EQ(markers[QStringLiteral("vier")], QStringLiteral("2."));
    EXPECT_EQ(markers.count(QStringLiteral("Zwischen")), 0U);
}

TEST_P(RtfOfficeImport, PageBreaksBeginTheirParagraphsOnANewPage)
{
    RichDocument &document = read("page breaks");
    std::vector<std::string> breaks;
    for (const RichItem &item : document.items())
        if (item.PageBreakBefore)
            breaks.push_back(item.Text.toStdString());
    EXPECT_EQ(breaks, (std::vector<std::string>{"Seite zwei", "Seite drei", "Seite vier"}));
}

TEST_P(RtfOfficeImport, CellBordersAndShadingBecomeTheCellsLook)
{
    RichDocument &document = read("borders and shading");
    QTextTable *table = nullptr;
    for (const RichItem &item : document.items())
        if (item.StyleNo == rvsTable)
            table = item.Table;
    ASSERT_NE(table, nullptr);
    const TableProperties t = document.tableProperties(table);
    EXPECT_EQ(t.BorderWidth, 0);
    EXPECT_EQ(t.CellBorderWidth, 2);
    const CellProperties shaded = document.cellProperties(table, 0, 0);
    EXPECT_EQ(shaded.Color, clYellow);
    EXPECT_EQ(shaded.VisibleBorders, (RVBooleanRect{true, true, true, true}));
    const CellProperties open = document.cellProperties(table, 0, 1);
    EXPECT_EQ(open.Color, clNone);
    EXPECT_EQ(open.VisibleBorders, (RVBooleanRect{false, false, false, true}));
}

QTextTable *firstTable(RichDocument &document)
{
    for (const RichItem &item : document.items())
        if (item.StyleNo == rvsTable)
            return item.Table;
    return nullptr;
}

// The lines a cell is drawn with: each side's width in pixels and colour.
std::string drawnLines(QTextTable *table, int row, int column)
{
    const QTextTableCellFormat f = table->cellAt(row, column).format().toTableCellFormat();
    std::string out;
    for (const auto &[width, brush] : {std::pair{f.leftBorder(), f.leftBorderBrush()},
                                       std::pair{f.topBorder(), f.topBorderBrush()},
                                       std::pair{f.rightBorder(), f.rightBorderBrush()},
                                       std::pair{f.bottomBorder(), f.bottomBorderBrush()}})
        out += QString::number(width, 'g', 3).toStdString() + " "
               + brush.color().name().toStdString() + ";";
    return out;
}

// The empty cells of a signature row, one holding only a bookmark, keep their lines.
TEST_P(RtfOfficeImport, EmptyBorderedCellsKeepTheirLines)
{
    RichDocument &document = read("signature row");
    QTextTable *table = firstTable(document);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 2);
    // 10 twips at 15 twips a pixel
    const std::string thin = "0.667 #000000;0.667 #000000;0.667 #000000;0.667 #000000;";
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            const CellProperties p = document.cellProperties(table, r, c);
            EXPECT_EQ(p.VisibleBorders, (RVBooleanRect{true, true, true, true}));
            EXPECT_EQ(drawnLines(table, r, c), thin);
        }
}

// A thick red frame round the total beside thin black lines: each side keeps its own width
// and colour.
TEST_P(RtfOfficeImport, EachCellSideKeepsItsWidthAndColour)
{
    RichDocument &document = read("total frame");
    QTextTable *table = firstTable(document);
    ASSERT_NE(table, nullptr);
    const std::string thin = "0.667 #000000;0.667 #000000;0.667 #000000;0.667 #000000;";
    EXPECT_EQ(drawnLines(table, 0, 0), thin);
    EXPECT_EQ(drawnLines(table, 0, 1), thin);
    EXPECT_EQ(drawnLines(table, 1, 0), thin);
    EXPECT_EQ(drawnLines(table, 1, 1), "2 #ff0000;2 #ff0000;2 #ff0000;2 #ff0000;");
    const CellProperties total = document.cellProperties(table, 1, 1);
    EXPECT_EQ(total.SideWidths, (std::array<int, 4>{30, 30, 30, 30}));
    EXPECT_EQ(total.SideColors, (std::array<TColor, 4>{clRed, clRed, clRed, clRed}));
}

INSTANTIATE_TEST_SUITE_P(Readers,
                         RtfOfficeImport,
                         ::testing::ValuesIn(readers),
                         namedBy(&Reader::name));

// Saved as RTF and read again, a document keeps its merges, widths, numbering, page breaks,
// borders and shading.
TEST(RtfOfficeImportTest, FixturesKeepTheirStructureThroughASaveAndASecondLoad)
{
    for (const char *name : {"merged heading",
                             "separate lists",
                             "page breaks",
                             "borders and shading",
                             "page setup",
                             "first page footer",
                             "signature row",
                             "total frame"}) {
        SCOPED_TRACE(name);
        RichDocument first;
        ASSERT_TRUE(LoadRtf(first, fixture(name).rtf));
        const std::string saved = SaveRtf(first);
        RichDocument second;
        ASSERT_TRUE(LoadRtf(second, saved));
        // A document without a page of its own comes back on the page it was laid out on.
        std::string expected = summary(first);
        if (!first.textDocument().rootFrame()->frameFormat().hasProperty(kRtfPageSetup))
            expected.insert(expected.rfind("\n\n\n\n"), "11906 16838 1134 1134 1134 1134 ");
        EXPECT_EQ(summary(second), expected) << saved;
        // and through the own format, as the long-text editor saves, page and widths included
        RichDocument native;
        ASSERT_TRUE(LoadNative(native, SaveNative(first)));
        EXPECT_EQ(summary(native), summary(first));
    }
}

// A load takes the page setup, header and footer over and a save writes them; the next load of
// another document drops them.
TEST(RtfOfficeImportTest, PageSetupHeaderAndFooterGoWithTheLoadedDocument)
{
    RichEditor editor;
    ASSERT_TRUE(editor.loadRtf(fixture("page setup").rtf));
    const std::string saved = editor.saveRtf();
    for (const char *written :
         {"\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1701\\margb1134",
          "{\\header \\pard\\qr",
          "{\\footer \\pard\\qc"})
        EXPECT_NE(saved.find(written), std::string::npos) << written << "\n" << saved;
    ASSERT_TRUE(editor.loadRtf(fixture("merged heading").rtf));
    const std::string other = editor.saveRtf();
    // the page every document without one of its own is laid out on
    EXPECT_NE(other.find("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"),
              std::string::npos)
        << other;
    EXPECT_EQ(other.find("\\header"), std::string::npos);
}

// An inserted list of a list style the document already uses counts from one as well.
TEST(RtfOfficeImportTest, InsertedListDoesNotCountOnFromTheDocumentsList)
{
    RichEditor editor;
    const std::string list = "{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\levelnfc0"
                             "{\\leveltext\\'02\\'00.;}}\\listid3}}"
                             "{\\*\\listoverridetable{\\listoverride\\listid3\\ls1}}"
                             "\\pard x\\par\\pard\\ls1 a\\par b\\par\\pard y}";
    ASSERT_TRUE(editor.loadRtf(list));
    QTextCursor end(&editor.richDocument().textDocument());
    end.movePosition(QTextCursor::End);
    ASSERT_TRUE(InsertRtf(editor.richDocument(), end, list));
    std::vector<QString> markers;
    for (const auto &[block, marker] : RichLists::markers(editor.richDocument()))
        markers.push_back(marker);
    EXPECT_EQ(markers,
              (std::vector<QString>{QStringLiteral("1."),
                                    QStringLiteral("2."),
                                    QStringLiteral("1."),
                                    QStringLiteral("2.")}));
}

// The editor's load gives the runs the styles the files layer gives them, so they survive the
// own format: bold, italic and coloured runs are counted after a save and reload of each.
TEST(RtfOfficeImportTest, EditorLoadGivesTheStylesOfTheFilesLayer)
{
    const std::string rtf = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}"
                            "plain {\\b bold} {\\i\\cf1 red italic} {\\b\\i both}\\par"
                            "{\\field{\\*\\fldinst{HYPERLINK \"http://a.example/\"}}"
                            "{\\fldrslt{\\b link}}} end\\par}";
    const auto counts = [](RichDocument &loaded) {
        RichDocument reloaded;
        EXPECT_TRUE(LoadNative(reloaded, SaveNative(loaded)));
        std::map<std::string, int> n;
        for (const RichItem &item : reloaded.items()) {
            if (!item.isText() || item.Text.trimmed().isEmpty())
                continue;
            const TextStyle &s = reloaded.styles().TextStyles[std::size_t(item.StyleNo)];
            n["bold"] += (s.Style & rvfsBoldBit) != 0;
            n["italic"] += (s.Style & rvfsItalicBit) != 0;
            n["red"] += s.Color == clRed;
            n["jump"] += s.Jump;
        }
        return n;
    };
    RichDocument files;
    ASSERT_TRUE(LoadRtf(files, rtf));
    RichEditor editor;
    ASSERT_TRUE(editor.loadRtf(rtf));
    const std::map<std::string, int> expected
        = {{"bold", 3}, {"italic", 2}, {"red", 1}, {"jump", 1}};
    EXPECT_EQ(counts(files), expected);
    EXPECT_EQ(counts(editor.richDocument()), expected);
}

} // namespace
