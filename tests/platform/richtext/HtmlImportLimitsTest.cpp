// HTML from other programs is imported in bounded time and memory: nesting limited, spans
// clamped, and no file read by Qt's own resource loader.
#include "platform/richtext/HtmlLimits.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichHtml.h"
#include "platform/richtext/RichImport.h"
#include "support/TempDir.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace {

using namespace platform;

std::string hostile(const std::string &name)
{
    return testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR) + "hostile/" + name);
}

// How deep tables nest below a frame.
int tableDepth(const QTextFrame *frame)
{
    int deepest = 0;
    for (const QTextFrame *child : frame->childFrames())
        deepest = std::max(deepest,
                           tableDepth(child) + (qobject_cast<const QTextTable *>(child) ? 1 : 0));
    return deepest;
}

QString nestedTables(int levels, const QString &inner = QStringLiteral("x"))
{
    return QStringLiteral("<table><tr><td>").repeated(levels) + inner
           + QStringLiteral("</td></tr></table>").repeated(levels);
}

HtmlFragment import(RichDocument &view, const QString &html, const QString &basePath = {})
{
    ClipboardHtml block;
    block.html = html;
    return ImportHtml(view, block, basePath);
}

// Tables deeper than the own format nests are flattened into the enclosing cell, with their
// text kept; the result can be pasted (the own format takes it).
TEST(HtmlImportLimits, DeepTablesAreFlattenedIntoTheEnclosingCell)
{
    const struct
    {
        const char *name;
        QString html;
        int depth;
    } cases[] = {
        {"two levels stay", nestedTables(2), 2},
        {"eight levels stay", nestedTables(8), 8},
        {"fifty levels (the hostile file)",
         QString::fromStdString(hostile("html_tables_nested_50.html")),
         8},
        {"two thousand levels", nestedTables(2000), 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RichDocument view;
        import(view, c.html);
        EXPECT_EQ(tableDepth(view.textDocument().rootFrame()), c.depth);
        EXPECT_TRUE(view.textDocument().toPlainText().contains(u'x'));
        // Empty flattened levels leave no empty lines behind (each would be laid out once
        // per enclosing table level).
        EXPECT_LT(view.textDocument().characterCount(), 40);
        RichDocument again;
        EXPECT_TRUE(LoadNative(again, SaveNative(view)));
    }
}

// A deep table's cells run on in the enclosing cell: a blank between cells, a line per row.
TEST(HtmlImportLimits, FlattenedCellsKeepTheirTextApart)
{
    const QString inner = QStringLiteral("<table><tr><td>a</td><td>b</td></tr>"
                                         "<tr><td>c</td></tr></table>");
    RichEditor editor;
    ASSERT_TRUE(PasteHtml(editor, nestedTables(8, inner).toStdString()));
    const QString text = editor.toPlainText();
    EXPECT_EQ(tableDepth(editor.richDocument().textDocument().rootFrame()), 8);
    EXPECT_TRUE(text.contains(QStringLiteral("a b"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u'c')) << text.toStdString();
}

// A span beyond the table is clamped to the rows and columns that really hold cells.
TEST(HtmlImportLimits, SpansAreClampedToTheTablesRealSize)
{
    RichDocument view;
    import(view, QString::fromStdString(hostile("html_colspan.html")));
    const auto items = view.items();
    ASSERT_EQ(items.size(), 2u);
    for (const RichItem &item : items) {
        ASSERT_EQ(item.StyleNo, rvsTable);
        EXPECT_EQ(item.Table->rows(), 1);
        EXPECT_EQ(item.Table->columns(), 1);
    }
    const QString text = view.textDocument().toPlainText();
    EXPECT_TRUE(text.contains(u'x') && text.contains(u'y')) << text.toStdString();

    // A real merge keeps its place among real columns.
    RichDocument merged;
    import(merged,
           QStringLiteral("<table><tr><td>a</td><td>b</td><td>c</td></tr>"
                          "<tr><td colspan=\"70000\">d</td></tr></table>"));
    const auto table = merged.items().at(0).Table;
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(merged.cellSpan(table, 1, 0), std::make_pair(1, 3));
}

QString linked(const char *styleSheet)
{
    return QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">"
                          "</head><body><b>b</b></body></html>")
        .arg(QLatin1String(styleSheet));
}

// Qt's own loader never reads what the HTML names: a style sheet only from a regular file of
// bounded size, never from a device or a pipe; pictures only through the import's handler.
TEST(HtmlImportLimits, ResourcesAreNeverLoadedByQtsOwnLoader)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("style.css"), "b { color: #ff0000 }");
    testsupport::writeFileBytes(dir.file("huge.css"),
                                "b { color: #00ff00 }" + std::string(2 << 20, ' '));
    ASSERT_EQ(::mkfifo(dir.file("pipe.css").c_str(), 0600), 0);
    const struct
    {
        const char *name;
        QString html;
        TColor bold; // the colour the bold text takes
    } cases[] = {
        {"a device (the hostile file)",
         QString::fromStdString(hostile("html_link_devzero.html")) + "<b>b</b>",
         clWindowText},
        {"a pipe", linked("pipe.css"), clWindowText},
        {"a style sheet beyond the cap", linked("huge.css"), clWindowText},
        {"a regular style sheet", linked("style.css"), clRed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RichDocument view;
        import(view, c.html, QString::fromStdString(dir.path()));
        const auto items = view.items();
        ASSERT_FALSE(items.empty());
        const TextStyle &bold = view.styles().TextStyles[std::size_t(items.back().StyleNo)];
        EXPECT_EQ(bold.Color, c.bold);
    }

    // A picture Qt could read from a device goes to the handler alone.
    int asked = 0;
    ImportOptions options;
    options.importPicture
        = [&](const QString &location, int, int, std::shared_ptr<const Graphic> &, bool &) {
              ++asked;
              EXPECT_EQ(location, QStringLiteral("/dev/zero"));
          };
    RichDocument view;
    ClipboardHtml block;
    block.html = QStringLiteral("<p>a<img src=\"/dev/zero\">b</p>");
    ImportHtml(view, block, {}, options);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view.textDocument().toPlainText(), QStringLiteral("ab"));
}

// The pass that bounds nesting leaves what it does not bound alone.
TEST(HtmlImportLimits, NestingLimitKeepsTextAndWhatItDoesNotBound)
{
    const QString deepDivs = QStringLiteral("<div>").repeated(500) + QStringLiteral("t")
                             + QStringLiteral("</div>").repeated(500);
    const QString limited = LimitHtmlNesting(deepDivs, 8, 128);
    EXPECT_EQ(limited.count(QStringLiteral("<div>")), 128);
    EXPECT_EQ(limited.count(QStringLiteral("</div>")), 128);
    EXPECT_TRUE(limited.contains(u't'));

    // Paragraphs and list items that HTML ends without an end tag do not pile up.
    const QString paragraphs = QStringLiteral("<p>x").repeated(1000);
    EXPECT_EQ(LimitHtmlNesting(paragraphs, 8, 128), paragraphs);
    const QString items
        = QStringLiteral("<ul>") + QStringLiteral("<li>i").repeated(1000) + QStringLiteral("</ul>");
    EXPECT_EQ(LimitHtmlNesting(items, 8, 128), items);

    // Comments, scripts and styles pass unchanged, whatever they hold.
    const QString opaque = nestedTables(2) + QStringLiteral("<!-- <table><table> -->")
                           + QStringLiteral("<script>if (a<b) x='<table>';</script>")
                           + QStringLiteral("<style>td > p { }</style>");
    EXPECT_EQ(LimitHtmlNesting(opaque, 1, 128),
              QStringLiteral("<table><tr><td>x</td></tr></table>")
                  + QStringLiteral("<!-- <table><table> -->")
                  + QStringLiteral("<script>if (a<b) x='<table>';</script>")
                  + QStringLiteral("<style>td > p { }</style>"));
}

// Tables are measured before Qt's reader builds them: one that would take the tables so far
// past the cell budget is flattened in the text, so a huge table costs what its text costs.
TEST(HtmlImportLimits, TablesPastTheCellBudgetAreNeverBuilt)
{
    const QString square = QStringLiteral("<table><tr><td>a</td><td>b</td><td>c</td></tr>"
                                          "<tr><td>d</td><td>e</td><td>f</td></tr>"
                                          "<tr><td>g</td><td>h</td><td>i</td></tr></table>");
    const QString small = QStringLiteral("<table><tr><td>k</td><td>l</td></tr>"
                                         "<tr><td>m</td><td>n</td></tr></table>");
    // Three columns in Qt's grid although no row has three cells.
    const QString spanned = QStringLiteral("<table><tr><td colspan=3>a</td><td>b</td></tr>"
                                           "<tr><td>c</td><td>d</td></tr></table>");
    const QString nested
        = QStringLiteral("<table><tr><td>") + small + QStringLiteral("</td></tr></table>");
    const QString oneRow = QStringLiteral("<table><tr>")
                           + QStringLiteral("<td>x</td>").repeated(200000)
                           + QStringLiteral("</tr></table>");
    const struct
    {
        const char *name;
        QString html;
        qint64 budget;
        int tables; // kept
        const char *text;
    } cases[] = {
        {"both fit", square + small, 13, 2, "n"},
        {"the second does not", square + small, 12, 1, "k l"},
        {"the first does not, the second does", square + small, 8, 1, "a b c"},
        {"a span widens the grid", spanned, 6, 1, "a"},
        {"a span past the budget", spanned, 5, 0, "a b"},
        {"the inner table past the budget", nested, 4, 1, "k l"},
        {"one row of 200,000 cells", oneRow, kMaxHtmlTableCells, 0, "x x x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString limited = LimitHtmlNesting(c.html, 8, 128, c.budget);
        EXPECT_EQ(limited.count(QStringLiteral("<table")), c.tables);
        // A flattened cell ends with its own mark, which the import makes a blank.
        limited.replace(QChar(kHtmlCellEnd), u' ');
        EXPECT_TRUE(limited.contains(QLatin1String(c.text)));
    }

    // The import of the huge row keeps every cell's text.
    RichDocument view;
    import(view, oneRow);
    EXPECT_TRUE(view.items().empty() || view.items().at(0).StyleNo != rvsTable);
    EXPECT_EQ(view.textDocument().toPlainText().count(u'x'), 200000);
}

// The non-empty paragraphs of a document in order (outer cells of nested tables hold empty
// ones), each as its lines.
std::vector<QStringList> paragraphs(const QTextDocument &document)
{
    std::vector<QStringList> out;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            out.push_back(b.text().split(QChar::LineSeparator));
    return out;
}

QString rowsOfOneCell(int count)
{
    QString html = QStringLiteral("<table>");
    for (int r = 0; r < count; ++r)
        html += QStringLiteral("<tr><td>Zeile %1</td></tr>").arg(r);
    return html + QStringLiteral("</table>");
}

// A table that loses its tags, past the cell budget or nested too deep, reaches Qt's reader as
// text alone (no element per row, the reader's costly part) and becomes paragraphs of bounded
// length, a line per row, cut only once long: their number grows with the text, not faster.
TEST(HtmlImportLimits, FlattenedTablesBecomeParagraphsOfBoundedLength)
{
    const struct
    {
        const char *name;
        QString html;
        int rows;
        int tables; // kept
        int tags;   // what Qt's reader gets: the kept tables' tags alone
    } cases[] = {
        {"past the cell budget",
         rowsOfOneCell(kMaxHtmlTableCells + 20000),
         kMaxHtmlTableCells + 20000,
         0,
         0},
        {"nested deeper than the own format", nestedTables(8, rowsOfOneCell(3000)), 3000, 8, 48},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LimitHtmlNesting(c.html).count(u'<'), c.tags);
        RichDocument view;
        import(view, c.html);
        EXPECT_EQ(tableDepth(view.textDocument().rootFrame()), c.tables);

        QStringList rows;
        const std::vector<QStringList> found = paragraphs(view.textDocument());
        for (std::size_t i = 0; i < found.size(); ++i) {
            const qsizetype length = found[i].join(QChar::LineSeparator).size();
            EXPECT_LE(length, kFlattenedParagraphLength + QStringLiteral("Zeile 999999").size());
            if (i + 1 < found.size()) {
                EXPECT_GE(length, kFlattenedParagraphLength) << "paragraph " << i;
            }
            rows += found[i];
        }
        EXPECT_GT(found.size(), 1u);
        ASSERT_EQ(rows.size(), c.rows);
        for (int r = 0; r < c.rows; ++r)
            ASSERT_EQ(rows[r], QStringLiteral("Zeile %1").arg(r));
    }
}

// One flattened row of a million cells is cut between cells into paragraphs of bounded length,
// as a long table is between rows: every cell's text kept, in order, a blank apart.
TEST(HtmlImportLimits, AFlattenedRowOfAMillionCellsBecomesParagraphsOfBoundedLength)
{
    constexpr int kCells = 1000000;
    QString html = QStringLiteral("<table><tr>");
    html.reserve(kCells * 16);
    for (int i = 0; i < kCells; ++i)
        html += QStringLiteral("<td>z%1</td>").arg(i % 10);
    html += QStringLiteral("</tr></table>");
    RichDocument view;
    import(view, html);
    const std::vector<QStringList> found = paragraphs(view.textDocument());
    ASSERT_GT(found.size(), 1u);
    qsizetype cells = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        ASSERT_EQ(found[i].size(), 1) << "paragraph " << i << " has line breaks";
        const QString &text = found[i].front();
        // cut at the first cell end past the bound: at most one cell's text and its blank over
        ASSERT_LE(text.size(), kFlattenedParagraphLength + 3) << "paragraph " << i;
        if (i + 1 < found.size()) {
            ASSERT_GE(text.size(), kFlattenedParagraphLength) << "paragraph " << i;
        }
        const QStringList words = text.split(u' ');
        for (const QString &word : words)
            ASSERT_EQ(word, QStringLiteral("z%1").arg(cells++ % 10)) << "paragraph " << i;
    }
    EXPECT_EQ(cells, kCells);
}

// Each flattened row ends its line, its cells a blank apart, whatever the table leaves out or
// holds; empty rows leave no empty line, and the text round the table keeps its own lines.
TEST(HtmlImportLimits, FlattenedRowsKeepTheirLines)
{
    const struct
    {
        const char *name;
        QString table;
        QStringList lines;
    } cases[] = {
        {"cells of a row",
         QStringLiteral("<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"),
         {"a b", "c"}},
        {"rows without end tags",
         QStringLiteral("<table><tr><td>a<td>b<tr><td>c</table>"),
         {"a b", "c"}},
        {"empty rows",
         QStringLiteral("<table><tr><td>a</td></tr><tr><td></td></tr><tr></tr><tr><td> "
                        "</td></tr><tr><td>b</td></tr></table>"),
         {"a", "b"}},
        {"blanks between the tags",
         QStringLiteral("<table>\n <tr>\n  <td> a </td>\n  <td>b</td>\n </tr>\n "
                        "<tr><td>c</td></tr>\n</table>"),
         {"a b", "c"}},
        {"text round the table",
         QStringLiteral("vor<table><tr><td>a</td></tr></table>nach"),
         {"vor", "a", "nach"}},
        {"formatted cells",
         QStringLiteral("<table><tr><td><b>a</b></td><td><i>b</i></td></tr><tr><td><b>c</b></td></"
                        "tr></table>"),
         {"a b", "c"}},
        {"a picture in a row",
         QStringLiteral("<table><tr><td>a</td></tr><tr><td><img "
                        "src=\"p.png\"></td></tr><tr><td>b</td></tr></table>"),
         {"a", "\uFFFC", "b"}},
    };
    ImportOptions options;
    options.importPicture
        = [](const QString &, int, int, std::shared_ptr<const Graphic> &graphic, bool &) {
              QImage image(4, 4, QImage::Format_RGB32);
              image.fill(Qt::red);
              graphic = Graphic::fromImage(image);
          };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardHtml block;
        block.html = nestedTables(8, c.table);
        RichDocument view;
        ImportHtml(view, block, {}, options);
        const std::vector<QStringList> found = paragraphs(view.textDocument());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], c.lines);
    }
}

// Past the lines flattened rows may make in one import (the engine cannot lay out a document
// of much more than half a million lines), the rows run on a blank apart, text and order kept.
TEST(HtmlImportLimits, RowsPastTheLineCapRunOn)
{
    ClipboardHtml block;
    block.html = nestedTables(8, rowsOfOneCell(3) + QStringLiteral("mitten") + rowsOfOneCell(2));
    ImportOptions options;
    options.maxRowLines = 3;
    RichDocument view;
    ImportHtml(view, block, {}, options);
    const std::vector<QStringList> found = paragraphs(view.textDocument());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], QStringList({"Zeile 0", "Zeile 1", "Zeile 2", "mitten Zeile 0 Zeile 1"}));
}

// A long table far below the cell budget pastes whole (through the own format).
TEST(HtmlImportLimits, ALongTablePastesWhole)
{
    RichEditor editor;
    ASSERT_TRUE(PasteHtml(editor, hostile("html_rows_12000x2.html")));
    const auto items = editor.richDocument().items();
    const auto table = std::find_if(
        items.begin(), items.end(), [](const RichItem &i) { return i.StyleNo == rvsTable; });
    ASSERT_NE(table, items.end());
    EXPECT_EQ(table->Table->rows(), 12000);
    EXPECT_EQ(table->Table->columns(), 2);
    const auto last = editor.richDocument().items(DocumentPart{table->Table, 11999, 1});
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].Text, "Paket 11999");
}

} // namespace
