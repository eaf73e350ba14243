/*
 * Feeds RTF to the reader and checks what comes out, covering text, character and paragraph
 * formats, tables, lists, pictures, links and the page setup. Input is either a named fixture or a
 * literal in the test, read into a new document, inserted at a cursor or turned straight into
 * plain text. Expectations find their place by searching for visible text, so a test relies on the
 * first match being the one it means. Tables, lists and frames are owned by their document, which
 * therefore stays in a local variable while pointers to them are in use. Picture bytes have a
 * parameterised suite of their own at the end.
 */
#include "platform/richtext/RtfReader.h"

#include "richtext/RtfTestSupport.h"
#include "support/CaseNames.h"

#include <QBuffer>
#include <QImage>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using rtftest::fixture;

// The caller owns the new document. A call such as read("x")->toPlainText() works because the
// temporary lives until the end of the full expression, but a table, list or frame taken from such
// a temporary would dangle.
std::unique_ptr<QTextDocument> read(std::string_view name)
{
    return platform::ReadRtfDocument(fixture(name).rtf);
}

// The character format at the first occurrence of a text.
QTextCharFormat formatOf(const QTextDocument &document, const QString &text)
{
    // The search ignores case unless told otherwise and returns the first match, so the text must
    // not turn up earlier in the document in any capitalisation.
    const QTextCursor found = document.find(text);
    // A failed expectation does not stop the function. With a null cursor it goes on to return a
    // default format, so the message naming the missing text is the failure to look at first.
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor at(found);
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // start of the match. The result is the format of the first matched character alone, not of
    // the whole text.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

QTextBlock blockWith(const QTextDocument &document, const QString &text)
{
    // The cursor found has the match selected, and its block is the paragraph around it. Without a
    // match the block is invalid and its formats are defaults.
    return document.find(text).block();
}

TEST(RtfReaderTest, CharacterSetsDecodeEscapesAndSkipUnicodeFallbacks)
{
    const auto document = read("charsets");
    // \uc2 skips both fallback bytes; \uc1 (the default) skips the "?".
    EXPECT_EQ(document->toPlainText(), QString::fromUtf8("Müller € € €x"));
    // Decoding the escapes must not split the text: all of it is one paragraph.
    EXPECT_EQ(document->blockCount(), 1);
    const QTextCharFormat f = formatOf(*document, QStringLiteral("ller"));
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{"Arial"});
    // RTF gives font sizes in half points, so a \fs20 is read as 10 points.
    EXPECT_EQ(f.fontPointSize(), 10);
}

TEST(RtfReaderTest, FontCharsetChoosesTheCodePageOfItsEscapes)
{
    // Qt knows only a few encodings by itself and gets others from ICU or the system, so whether
    // this decoder exists depends on the build.
    if (!QStringDecoder("windows-1250").isValid())
        GTEST_SKIP() << "Qt is built without the Windows code pages";
    // The same byte is read under two fonts. Under \f1, charset 238, \'b9 is "ą"; in the group \f0
    // has no charset and the \ansi page gives "¹". After the group \'e6 must be "ć" again: had \f0
    // stayed in force it would be "æ".
    const auto document = platform::ReadRtfDocument(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}"
        "\\f1 \\'b9{\\f0 \\'b9}\\'e6}");
    EXPECT_EQ(document->toPlainText(), QString::fromUtf8("ą¹ć"));
}

TEST(RtfReaderTest, FontAndColourTablesApplyWhereUsed)
{
    const auto document = read("fonts and colours");
    EXPECT_EQ(document->toPlainText(), QStringLiteral("plain red arial blue on red"));
    const QTextCharFormat plain = formatOf(*document, QStringLiteral("plain"));
    EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_EQ(plain.fontPointSize(), 12);
    // No brush means that the text carries no colour of its own, which differs from being set to
    // black.
    EXPECT_EQ(plain.foreground().style(), Qt::NoBrush);
    const QTextCharFormat red = formatOf(*document, QStringLiteral("red arial"));
    EXPECT_EQ(red.fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(red.fontPointSize(), 16);
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
    const QTextCharFormat blue = formatOf(*document, QStringLiteral("blue"));
    EXPECT_EQ(blue.foreground().color(), QColor(0, 0, 255));
    // The background is checked apart from the foreground, since both are looked up in the same
    // colour table and could be swapped.
    EXPECT_EQ(blue.background().color(), QColor(255, 0, 0));
    // The group's end restores the font of the text around it.
    EXPECT_EQ(formatOf(*document, QStringLiteral(" blue")).fontFamilies().toStringList(),
              QStringList{"Times New Roman"});
}

TEST(RtfReaderTest, CharacterFormatsSwitchOnAndOff)
{
    const auto document = read("character formats");
    EXPECT_EQ(document->toPlainText(), QStringLiteral("bold thin all no line updown reset"));
    struct Case
    {
        // Serves as the search text and as the trace label. The first match counts, so "up" and
        // "down" are found inside the unbroken "updown".
        const char *text;
        // Between "all" and "no line" just the underline changes: switching one property off has
        // to leave italic and strike-out as they were.
        bool bold, italic, underline, strike;
        QTextCharFormat::VerticalAlignment vertical;
    } cases[] = {
        {"bold", true, false, false, false, QTextCharFormat::AlignNormal},
        {"thin", false, false, false, false, QTextCharFormat::AlignNormal},
        {"all", false, true, true, true, QTextCharFormat::AlignNormal},
        {"no line", false, true, false, true, QTextCharFormat::AlignNormal},
        {"up", false, false, false, false, QTextCharFormat::AlignSuperScript},
        {"down", false, false, false, false, QTextCharFormat::AlignSubScript},
        {"reset", false, false, false, false, QTextCharFormat::AlignNormal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QTextCharFormat f = formatOf(*document, QString::fromLatin1(c.text));
        // Weight is a number in Qt, so bold is tested as a threshold. "thin" and "reset" must fall
        // below it.
        EXPECT_EQ(f.fontWeight() >= QFont::Bold, c.bold);
        EXPECT_EQ(f.fontItalic(), c.italic);
        EXPECT_EQ(f.fontUnderline(), c.underline);
        EXPECT_EQ(f.fontStrikeOut(), c.strike);
        EXPECT_EQ(f.verticalAlignment(), c.vertical);
    }
}

TEST(RtfReaderTest, SkipsGeneratorUnknownStarredAndStyleGroups)
{
    // The skipped groups contain text or words of their own, so comparing the whole document shows
    // that nothing of them leaks in.
    EXPECT_EQ(read("skipped groups")->toPlainText(), QStringLiteral("visible"));
}

TEST(RtfReaderTest, LinesParagraphsAlignmentIndentsAndPageBreaks)
{
    const auto document = read("paragraphs");
    // \line breaks inside a paragraph, \par begins the next one.
    EXPECT_EQ(document->blockCount(), 4);
    // A line break stays in the block as the Unicode line separator. text() returns it unchanged,
    // whereas toPlainText() would turn it into a newline.
    EXPECT_EQ(document->begin().text(), QStringLiteral("one") + QChar::LineSeparator + "two");
    EXPECT_EQ(blockWith(*document, "centred").blockFormat().alignment(), Qt::AlignHCenter);
    const QTextBlockFormat indented = blockWith(*document, "indented").blockFormat();
    EXPECT_EQ(indented.alignment(), Qt::AlignLeft);
    // Lengths arrive in twips and are kept in pixels at 15 twips each, so 720 twips make 48
    // pixels.
    EXPECT_DOUBLE_EQ(indented.leftMargin(), 48);
    EXPECT_DOUBLE_EQ(indented.rightMargin(), 24);
    // A negative first-line indent is a hanging one: the first line starts 24 pixels left of the
    // others, at 48 - 24 = 24.
    EXPECT_DOUBLE_EQ(indented.textIndent(), -24);
    EXPECT_DOUBLE_EQ(indented.topMargin(), 8);
    EXPECT_DOUBLE_EQ(indented.bottomMargin(), 16);
    const QTextBlockFormat after = blockWith(*document, "after the break").blockFormat();
    // The policy is a set of flags, so the bit is tested instead of comparing the whole value.
    EXPECT_TRUE(after.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    // The indents of the paragraph before must not carry over into this one.
    EXPECT_DOUBLE_EQ(after.leftMargin(), 0);
    // The break belongs to the paragraph that starts the new page, not to the one that ends the
    // old page.
    EXPECT_FALSE(indented.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

TEST(RtfReaderTest, TableRowsBecomeOneTableWithTheirWidths)
{
    const auto document = read("table");
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    // A table is a kind of frame in Qt. The cast gives null for any other frame, and the assertion
    // after it stops the test before the pointer is used.
    const auto *table = qobject_cast<QTextTable *>(frames[0]);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 2);
    ASSERT_EQ(table->columns(), 2);
    const char *texts[2][2] = {{"A1", "B1"}, {"A2", "B2"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            // Selecting from the first to the last position of the cell yields its content alone,
            // so text that slipped into a neighbouring cell shows up as a mismatch in both.
            cell.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
            EXPECT_EQ(cell.selectedText(), QString::fromLatin1(texts[r][c]));
        }
    EXPECT_TRUE(formatOf(*document, "B2").fontWeight() >= QFont::Bold);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    // \cellx gives the right edge of a cell, not its width. Counted from a left edge at 0, edges
    // at 1500 and 4500 twips make widths of 1500 and 3000 twips, which are 100 and 200 pixels.
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 100);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 200);
    EXPECT_EQ(document->begin().text(), "before");
    EXPECT_EQ(document->lastBlock().text(), "after");
    // The text after the table has to stand outside it. A paragraph left in the last cell could
    // hold the same text, so the cursor is asked for its table as well.
    EXPECT_EQ(QTextCursor(document->lastBlock()).currentTable(), nullptr);
}

TEST(RtfReaderTest, MarkedCellsAreMerged)
{
    const auto document = read("merged cells");
    // value(0) returns null for an empty list and the cast passes null on, so a document without a
    // table fails at the assertion instead of crashing.
    const auto *table = qobject_cast<QTextTable *>(document->rootFrame()->childFrames().value(0));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(0, 2).rowSpan(), 2);
    EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 1);
    // A position covered by a merged cell still counts as an empty field. "wide" covers columns 0
    // and 1, which gives two tabs before "tall"; in the second row the place under "tall" is
    // empty, so "b" is followed by a tab.
    EXPECT_EQ(platform::DocumentToPlainText(*document), "wide\t\ttall\r\na\tb\t\r\nend");
}

// A table's cells as "row,column rows x columns text" and its column widths in pixels.
std::string tableLayout(const QTextTable &table)
{
    // The layout becomes one string so that a mismatch prints the whole table at once, not a
    // single wrong span.
    std::string out = "widths";
    for (const QTextLength &w : table.format().columnWidthConstraints())
        out += " " + QString::number(w.rawValue()).toStdString();
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            // For a position inside a merged cell Qt returns that same cell, whose row and column
            // are those of its top left corner. Skipping the others lists a merged cell once: a
            // 1x4 heading appears at 0,0 and is passed over at columns 1 to 3.
            if (cell.row() != r || cell.column() != c)
                continue;
            QTextCursor text = cell.firstCursorPosition();
            text.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
            out += "; " + std::to_string(r) + "," + std::to_string(c) + " "
                   + std::to_string(cell.rowSpan()) + "x" + std::to_string(cell.columnSpan()) + " "
                   + text.selectedText().toStdString();
        }
    return out;
}

// The columns are the cell edges of all rows: a wide cell above narrower ones spans them, and
// a later row that splits a column widens the cells of the rows before over both parts.
TEST(RtfReaderTest, ColumnsAndMergesComeFromTheCellEdgesOfEveryRow)
{
    const auto document = read("merged heading");
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 2);
    // In the second table the first row has its edges at 200 and 400 pixels, the second at 100 and
    // 400. Together they make the edges 100, 200 and 400 and so the widths 100, 100 and 200; "a"
    // spans the first two columns and "d" the last two.
    const std::string expected[] = {
        "widths 100 100 100 100; 0,0 1x4 Kopf; 1,0 1x1 A; 1,1 1x1 B; 1,2 1x1 C; 1,3 1x1 D; "
        "2,0 1x1 E; 2,1 1x1 F; 2,2 1x1 G; 2,3 1x1 H; 3,0 1x2 links; 3,2 1x2 rechts",
        "widths 100 100 200; 0,0 1x2 a; 0,2 1x1 b; 1,0 1x1 c; 1,1 1x2 d",
    };
    for (int i = 0; i < 2; ++i) {
        const auto *table = qobject_cast<QTextTable *>(frames[i]);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(tableLayout(*table), expected[i]);
    }
    EXPECT_EQ(blockWith(*document, "Kopf").blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(document->lastBlock().text(), "after");
}

// Rows of two cells "<name><n>a" and "<name><n>b", as RTF and as plain text.
std::pair<std::string, std::string> tableRows(const std::string &name, int rows)
{
    std::string rtf;
    std::string text;
    for (int r = 1; r <= rows; ++r) {
        const std::string n = name + std::to_string(r);
        // A row is complete in itself: \trowd starts its definition, two \cellx set the edges,
        // \intbl puts the paragraph into the table, and \cell and \row close cells and row. The
        // blank after \intbl ends the control word and is not text.
        rtf += "\\trowd\\cellx1000\\cellx2000\\pard\\intbl " + n + "a\\cell " + n
               + "b\\cell\\row\r\n";
        // Built alongside the RTF so that both agree on the number of rows. For the name "r" and
        // one row it is "r1a", a tab, "r1b" and CR LF.
        text += n + "a\t" + n + "b\r\n";
    }
    return {rtf, text};
}

// Each table keeps exactly its own rows and their text, also where more \row words follow it
// (those of a later table, of a skipped group) than rows of its own.
TEST(RtfReaderTest, TablesKeepExactlyTheirRowsWhateverFollowsThem)
{
    const auto [one, oneText] = tableRows("r", 13);
    const auto [first, firstText] = tableRows("a", 5);
    const auto [second, secondText] = tableRows("b", 3);
    // Three rows against four \row words in the skipped group that follows, so counting those
    // words would make the table too long. The doubled backslash after it is an escaped one, which
    // makes that "\row" plain text.
    const auto [three, threeText] = tableRows("s", 3);
    const struct
    {
        const char *name;
        std::string body;
        std::vector<int> rows;
        std::string text;
    } cases[] = {
        {"one table of 13 rows", one + "\\pard after", {13}, oneText + "after"},
        {"a table of 5 rows before one of 3 rows",
         first + "\\pard between\\par " + second + "\\pard after",
         {5, 3},
         firstText + "between\r\n" + secondText + "after"},
        {"row words in a skipped group and as text after a table",
         three + "\\pard {\\*\\unknown \\row\\row\\row\\row}a \\\\row",
         {3},
         threeText + "a \\row"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + c.body + "}";
        const auto document = platform::ReadRtfDocument(rtf);
        std::vector<int> rows;
        for (QTextFrame *frame : document->rootFrame()->childFrames())
            if (const auto *table = qobject_cast<QTextTable *>(frame))
                rows.push_back(table->rows());
        // Comparing the lists checks the number and order of the tables along with their sizes;
        // two neighbouring tables run together would give one entry of 8 instead of 5 and 3.
        EXPECT_EQ(rows, c.rows);
        // The row count alone would miss rows with lost or shifted text, so the content is
        // compared too.
        EXPECT_EQ(platform::DocumentToPlainText(*document), c.text);
    }
}

// \pagebb and a section that begins a new page break the page; \sbknone keeps the text on it.
TEST(RtfReaderTest, PageBreaksComeFromPageBreakBeforeAndNewPageSections)
{
    const auto document = read("page breaks");
    const std::pair<const char *, bool> paragraphs[] = {{"Seite eins", false},
                                                        {"Seite zwei", true},
                                                        {"noch zwei", false},
                                                        {"ohne Umbruch", false},
                                                        {"Seite drei", true},
                                                        {"Seite vier", true}};
    // One block for each paragraph listed above: a break is a property of a paragraph and must not
    // add an empty one.
    EXPECT_EQ(document->blockCount(), 6);
    for (const auto &[text, page] : paragraphs) {
        SCOPED_TRACE(text);
        const QTextBlock block = blockWith(*document, QString::fromLatin1(text));
        // The search finds a part of a paragraph as well, so comparing the full text makes sure
        // that the break is checked on the intended one.
        EXPECT_EQ(block.text(), QString::fromLatin1(text));
        EXPECT_EQ(bool(block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore),
                  page);
    }
}

// Each side of a cell has the width (twips as 1/15 pixel) and colour its \\clbrdr gives, a
// side without one has none, and \\clcbpat shades the cell.
TEST(RtfReaderTest, CellBordersAndShadingAreTheCellsOwn)
{
    const auto document = read("borders and shading");
    const auto *table = qobject_cast<QTextTable *>(document->rootFrame()->childFrames().value(0));
    ASSERT_NE(table, nullptr);
    const QTextTableCellFormat shaded = table->cellAt(0, 0).format().toTableCellFormat();
    // Two pixels correspond to a \brdrw of 30 twips. The other sides have half of it, which shows
    // that a width is kept per side.
    EXPECT_DOUBLE_EQ(shaded.topBorder(), 2);
    EXPECT_EQ(shaded.topBorderBrush().color(), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(shaded.leftBorder(), 1);
    EXPECT_EQ(shaded.leftBorderBrush().color(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(shaded.rightBorder(), 1);
    EXPECT_DOUBLE_EQ(shaded.bottomBorder(), 1);
    EXPECT_EQ(shaded.background().color(), QColor(Qt::yellow));
    const QTextTableCellFormat open = table->cellAt(0, 1).format().toTableCellFormat();
    EXPECT_DOUBLE_EQ(open.topBorder(), 0);
    // The cell to the left has a right border of 1 on this shared edge. It stays with that cell
    // and is not copied to its neighbour.
    EXPECT_DOUBLE_EQ(open.leftBorder(), 0);
    EXPECT_DOUBLE_EQ(open.bottomBorder(), 1);
    EXPECT_EQ(open.background().style(), Qt::NoBrush);
    // The table itself draws no border; otherwise lines would appear on the sides that are meant
    // to be open.
    EXPECT_DOUBLE_EQ(table->format().border(), 0);
}

// The page setup, the header and the footer are not shown but kept on the document, the header
// and footer as documents of their own in the fonts and colours of the RTF's tables.
TEST(RtfReaderTest, PageSetupHeaderAndFooterAreKeptOnTheDocument)
{
    const auto document = read("page setup");
    // Header and footer text would show up here if it were read into the body.
    EXPECT_EQ(document->toPlainText(), "Brieftext");
    EXPECT_EQ(rtftest::dump(*document),
              "page setup 11906 16838 1134 1134 1701 1134\n"
              "header:\n"
              "P align=2 li=0 ri=0 fi=0 sb=0 sa=0\n"
              "  \"Firma Muster GmbH\" font=Tahoma size=12 fg=#0000ff\n"
              "end header\n"
              "footer:\n"
              "P align=4 li=0 ri=0 fi=0 sb=0 sa=0\n"
              "  \"Seite \" font=Arial size=12\n"
              "  \"1\" font=Arial size=12 PAGE\n"
              "end footer\n"
              "P align=1 li=0 ri=0 fi=0 sb=0 sa=0\n"
              "  \"Brieftext\" font=Arial size=12\n");
    // Inserted RTF brings no page setup into the document it goes into.
    QTextDocument target;
    QTextCursor at(&target);
    ASSERT_TRUE(platform::ReadRtfIntoCursor(at, fixture("page setup").rtf));
    // The properties are tested for their presence, since an empty value would already change what
    // the target document says about its pages.
    EXPECT_FALSE(target.rootFrame()->frameFormat().hasProperty(platform::kRtfHeader));
    EXPECT_FALSE(target.rootFrame()->frameFormat().hasProperty(platform::kRtfPageSetup));
}

// Which header and footer each page takes: \titlepg gives the first page its own
// (\headerf, \footerf; none where it has none), left and right pages' parts stand for the
// following pages, parts in LibreOffice's table of page styles are not the document's, and a
// later section's \titlepg is not the first page's. The first section's own paper and margins
// win over the document's.
TEST(RtfReaderTest, HeadersAndFootersAreKeptForThePagesTheyAreFor)
{
    const struct
    {
        const char *name;
        std::string rtf;
        std::string parts; // title page, header, footer, first header, first footer
        // The numbers of the page setup joined by blanks, in twips. It is empty where the RTF sets
        // none, and -1 stands for a single value that is not given.
        std::string setup;
    } cases[] = {
        {"LibreOffice's letter with a first page of its own",
         fixture("first page footer").rtf,
         "yes|Seite 2 von 2|Folgeseite||Sparkasse Musterstadt IBAN DE02 1205 0000 0000 2051 00",
         "11906 16838 1134 1134 1701 1701 -1 567"},
        {"left and right pages",
         "{\\rtf1\\ansi{\\headerl \\pard Links\\par}{\\headerr \\pard Rechts\\par}"
         "{\\footerr \\pard Fuss\\par}\\pard Text\\par}",
         "no|Links|Fuss||",
         ""},
        {"a first header without \\titlepg",
         "{\\rtf1\\ansi{\\headerf \\pard Erste\\par}\\pard Text\\par}",
         "no|||Erste|",
         ""},
        {"\\titlepg of the second section",
         "{\\rtf1\\ansi\\margb1000\\sectd\\margbsxn1500{\\header \\pard Kopf\\par}"
         "\\pard A\\par\\sect\\sectd\\titlepg\\margbsxn2000\\pard B\\par}",
         "no|Kopf|||",
         "-1 -1 -1 -1 -1 1500"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = platform::ReadRtfDocument(c.rtf);
        const QTextFrameFormat root = document->rootFrame()->frameFormat();
        // A missing property reads as false, so a document without \titlepg needs no entry of its
        // own.
        std::string parts = root.boolProperty(platform::kRtfTitlePage) ? "yes" : "no";
        // Header and footer are stored as RTF bytes, so they go through the reader once more to
        // get their text. A missing one is an empty byte array and yields empty text, which leaves
        // the bars of the joined string in place.
        for (const int property : {platform::kRtfHeader,
                                   platform::kRtfFooter,
                                   platform::kRtfFirstHeader,
                                   platform::kRtfFirstFooter})
            parts
                += "|"
                   + platform::RtfToPlainText(root.property(property).toByteArray().toStdString());
        // "no|||Erste|" reads as no title page, no header, no footer, the first header "Erste" and
        // no first footer: \headerf is kept even when \titlepg does not switch it on.
        EXPECT_EQ(parts, c.parts);
        std::string setup;
        for (const QVariant &v : root.property(platform::kRtfPageSetup).toList())
            setup += (setup.empty() ? "" : " ") + std::to_string(v.toInt());
        // In the last case \margb1000 gives way to the first section's \margbsxn1500, and the 2000
        // of the second section is ignored. The result is five values of -1 followed by 1500.
        EXPECT_EQ(setup, c.setup);
    }
}

TEST(RtfReaderTest, PngPictureIsInsertedAtItsGoalSizeAndMetafilesLeaveNoText)
{
    const auto document = read("picture");
    EXPECT_EQ(document->toPlainText(),
              QStringLiteral("pic:") + QChar::ObjectReplacementCharacter + ":end");
    QTextCursor at(document.get());
    // "pic:" takes positions 0 to 3 and the picture character stands at 4. The format is that of
    // the character before the cursor, hence 5.
    at.setPosition(5);
    ASSERT_TRUE(at.charFormat().isImageFormat());
    const QTextImageFormat image = at.charFormat().toImageFormat();
    // The shown size comes from the goal size and not from the pixels: 900 by 600 twips make 60 by
    // 40, while the image itself is 3 by 2.
    EXPECT_DOUBLE_EQ(image.width(), 60);
    EXPECT_DOUBLE_EQ(image.height(), 40);
    // The format holds just a name; the pixels are a resource of the document under that name.
    const QImage pixels
        = document->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    ASSERT_EQ(pixels.size(), QSize(3, 2));
    // The last pixel of the last row is compared, which a truncated picture would get wrong. The
    // mask drops the alpha byte.
    EXPECT_EQ(pixels.pixel(2, 1) & 0xFFFFFF, 0xFF00FFu);
}

// A picture written as a shape, in a SHAPE field or bare, stands inline at its anchor in the
// shape's size; its fill picture and its result for older readers are not read as well, and a
// shape without a picture leaves nothing.
TEST(RtfReaderTest, ShapePicturesAreReadInlineInTheShapesSize)
{
    const auto document = read("shapes");
    const QChar picture = QChar::ObjectReplacementCharacter;
    // The two colons next to each other are where the shape without a picture was anchored.
    EXPECT_EQ(document->toPlainText(),
              QStringLiteral("Logo:") + picture + ":mitte:" + picture + ":text::ende");
    std::vector<std::pair<double, double>> sizes;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // A picture is a fragment of its own here because text stands between the
                // pictures. Equal ones side by side could share a fragment and be counted once.
                const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
                const QImage pixels
                    = document->resource(QTextDocument::ImageResource, QUrl(image.name()))
                          .value<QImage>();
                EXPECT_EQ(pixels.size(), QSize(3, 2));
                sizes.emplace_back(image.width(), image.height());
            }
    // 1500 x 1000 and 900 x 600 twips at 15 twips a pixel.
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_DOUBLE_EQ(sizes[0].first, 100);
    // 1000 / 15 has no exact value, so this side is compared with a tolerance while the others
    // divide evenly.
    EXPECT_NEAR(sizes[0].second, 66.667, 0.001);
    EXPECT_DOUBLE_EQ(sizes[1].first, 60);
    EXPECT_DOUBLE_EQ(sizes[1].second, 40);
}

// PAGE, NUMPAGES and \\chpgn in the header and footer stay page-number runs, and the distances
// of header and footer from the paper's edge are kept with the page setup.
TEST(RtfReaderTest, PageNumbersOfHeaderAndFooterStayFields)
{
    const auto document = read("page numbers");
    const std::string dump = rtftest::dump(*document);
    // The two last numbers, 567 and 680, are the distances from the paper's edge. The whole dump
    // is printed on failure, as a search says nothing about what was there instead.
    EXPECT_NE(dump.find("page setup 11906 16838 1134 1134 1701 1701 567 680\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("  \"Blatt \" font=Arial size=12\n"
                        "  \"1\" font=Arial size=12 PAGE\n"),
              std::string::npos)
        << dump;
    // The four runs are searched as one string, so they must follow each other in this order with
    // nothing between them. Each number keeps a text and carries its field kind beside it.
    EXPECT_NE(dump.find("  \"Seite \" font=Arial size=12\n"
                        "  \"2\" font=Arial size=12 PAGE\n"
                        "  \" von \" font=Arial size=12\n"
                        "  \"2\" font=Arial size=12 NUMPAGES\n"),
              std::string::npos)
        << dump;
}

TEST(RtfReaderTest, HyperlinkFieldBecomesALinkOverItsResultAndOtherFieldsKeepTheirs)
{
    const auto document = read("fields");
    EXPECT_EQ(document->toPlainText(), QStringLiteral("see the site on page 7."));
    const QTextCharFormat link = formatOf(*document, "the site");
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), QStringLiteral("https://example.com/a?b=1"));
    EXPECT_TRUE(link.fontUnderline());
    EXPECT_FALSE(formatOf(*document, "see").isAnchor());
    // The leading blank is the first character after the link, so this checks that the link ends
    // exactly with its result.
    EXPECT_FALSE(formatOf(*document, " on page").isAnchor());
    // This number is on the page as the result of another field, which keeps its text but gets no
    // address.
    EXPECT_FALSE(formatOf(*document, "7").isAnchor());
}

TEST(RtfReaderTest, UnderstoodListsDropTheirListTextAndOthersKeepIt)
{
    const auto document = read("bullet list");
    // The markers of understood lists are drawn by Qt and are not part of the text. The unknown
    // list has no list object to draw one, so its "-" and tab have to stay.
    EXPECT_EQ(document->toPlainText(),
              QStringLiteral("first\nsecond\nnumbered\n-\tunknown list\nplain"));
    const QTextList *bullets = blockWith(*document, "first").textList();
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
    // The same pointer means the same list: two paragraphs in separate lists would look alike but
    // not belong together.
    EXPECT_EQ(blockWith(*document, "second").textList(), bullets);
    const QTextList *numbers = blockWith(*document, "numbered").textList();
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(blockWith(*document, "unknown").textList(), nullptr);
    EXPECT_EQ(blockWith(*document, "plain").textList(), nullptr);
}

TEST(RtfReaderTest, InsertsAtTheCursorAndLeavesTheRestOfTheParagraph)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.insertText("abcdef", italic);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    // Between "c" and "d", so there is text with a format of its own on both sides of the
    // insertion.
    cursor.setPosition(3);
    ASSERT_TRUE(platform::ReadRtfIntoCursor(cursor, "{\\rtf1 {\\b x}}"));
    EXPECT_EQ(document.toPlainText(), "abcxdef");
    // Typing goes on after the inserted text.
    EXPECT_EQ(cursor.position(), 4);
    EXPECT_EQ(document.blockCount(), 1);
    // The inserted RTF has no \par, so its paragraph joins the existing one and must not bring its
    // own alignment along.
    EXPECT_EQ(document.begin().blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_TRUE(formatOf(document, "x").fontWeight() >= QFont::Bold);
    // Both sides are checked because the bold of the inserted text could spread either way.
    for (const char *rest : {"abc", "def"}) {
        const QTextCharFormat f = formatOf(document, rest);
        EXPECT_TRUE(f.fontItalic()) << rest;
        EXPECT_LT(f.fontWeight(), QFont::Bold) << rest;
    }
    // One undo step takes the whole insertion back.
    document.undo();
    EXPECT_EQ(document.toPlainText(), "abcdef");
}

TEST(RtfReaderTest, ReplacesTheSelection)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("one two three");
    cursor.setPosition(4);
    // Moving with the anchor kept selects positions 4 to 7, the word "two".
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    // \'f6 is "ö" in the \ansi code page. The \par splits the paragraph at the selection, so
    // "zwölf" ends the first one and "drei" runs on into the " three" that was behind it.
    ASSERT_TRUE(platform::ReadRtfIntoCursor(cursor, "{\\rtf1\\ansi zw\\'f6lf\\par drei}"));
    EXPECT_EQ(document.toPlainText(), QString::fromUtf8("one zwölf\ndrei three"));
}

TEST(RtfReaderTest, TextWithoutAnRtfHeaderIsNotRead)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("keep");
    // The braces and \b look like RTF, but without {\rtf at the start the call returns false and
    // leaves the document as it was.
    EXPECT_FALSE(platform::ReadRtfIntoCursor(cursor, "plain {\\b text}"));
    EXPECT_EQ(document.toPlainText(), "keep");
}

TEST(RtfReaderTest, PlainTextJoinsParagraphsWithCrLfAndCellsWithTab)
{
    EXPECT_EQ(platform::RtfToPlainText(fixture("table").rtf),
              "before\r\nA1\tB1\r\nA2\tB2\r\nafter");
    // Plain text does not tell \line from \par: both come out as CR LF.
    EXPECT_EQ(platform::RtfToPlainText(fixture("paragraphs").rtf),
              "one\r\ntwo\r\ncentred\r\nindented\r\nafter the break");
    EXPECT_EQ(platform::RtfToPlainText(fixture("picture").rtf), "pic::end");
    // The result is in single bytes of the Windows code page and not in UTF-8: "ü" is FC and the
    // euro sign 80.
    EXPECT_EQ(platform::RtfToPlainText(fixture("charsets").rtf),
              "M\xFC"
              "ller \x80 \x80 \x80x");
    EXPECT_EQ(platform::RtfToPlainText("not rtf"), "");
}

// A picture of noise with alpha: its PNG is larger than its pixels and spans several kilobytes.
struct NoisePicture
{
    QImage image;
    std::string hex;
};

const NoisePicture &noisePicture()
{
    // Built at the first call and then shared, so all cases compare against the same pixels and
    // the encoding is done once.
    static const NoisePicture picture = [] {
        // The format stores colours without multiplying them by alpha, so they survive the PNG
        // exactly, even in nearly transparent pixels. The pixels take 48 x 48 x 4 = 9216 bytes.
        NoisePicture out{QImage(48, 48, QImage::Format_ARGB32), {}};
        // A fixed seed gives the same picture in each run, which keeps a failure repeatable.
        std::mt19937 rng(7);
        for (int y = 0; y < out.image.height(); ++y)
            for (int x = 0; x < out.image.width(); ++x)
                out.image.setPixel(x, y, rng());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        out.image.save(&buffer, "PNG");
        out.hex = png.toHex().toStdString();
        return out;
    }();
    return picture;
}

// The hex as writers lay it out: in lines, with blanks, in capitals.
std::string laidOut(const std::string &hex, std::size_t every, const char *gap, bool capitals)
{
    std::string out;
    for (std::size_t at = 0; at < hex.size(); ++at) {
        // A count of 0 means no gaps and is tested first, as the remainder by 0 is undefined. With
        // 5, a gap goes before digits 5, 10 and so on, but not before the first.
        if (every > 0 && at > 0 && at % every == 0)
            out += gap;
        // The cast is needed because toupper() is undefined for negative values, which a plain
        // char may have.
        out += capitals ? char(std::toupper(static_cast<unsigned char>(hex[at]))) : hex[at];
    }
    return out;
}

struct PictureDataCase
{
    const char *name;
    // Hex digits between two gaps. An odd number such as 127 puts the two digits of one byte on
    // different lines.
    std::size_t every;
    const char *gap;
    bool capitals;
    // The cap on picture bytes against the PNG's size; the picture is kept up to it.
    int capOverSize;
};

class PictureDataTest : public testing::TestWithParam<PictureDataCase>
{
};

TEST_P(PictureDataTest, PictureBytesDecodeWhateverTheirLayoutUpToTheCap)
{
    const PictureDataCase &c = GetParam();
    const NoisePicture &noise = noisePicture();
    platform::RtfReadLimits limits;
    const std::size_t pngBytes = noise.hex.size() / 2;
    ASSERT_GT(std::size_t(noise.image.sizeInBytes()), std::size_t(0));
    // Makes sure that the picture meets the condition it was built for: data longer than its
    // pixels, so that a buffer or limit taken from the pixel size would be too small.
    ASSERT_GT(pngBytes, std::size_t(noise.image.sizeInBytes()));
    // Calculated with a sign because the difference may be -1, and converted back only when the
    // sum is known to be positive.
    limits.maxPictureBytes = std::size_t(std::int64_t(pngBytes) + c.capOverSize);
    const std::string rtf = "{\\rtf1 a{\\pict\\pngblip\r\n"
                            + laidOut(noise.hex, c.every, c.gap, c.capitals) + "\r\n}b}";
    const auto document = platform::ReadRtfDocument(rtf, limits);
    // One byte too many drops the whole picture, not just its end, and the text on both sides of
    // it closes up.
    if (c.capOverSize < 0) {
        EXPECT_EQ(document->toPlainText(), QStringLiteral("ab"));
        return;
    }
    ASSERT_EQ(document->toPlainText(),
              QStringLiteral("a") + QChar::ObjectReplacementCharacter + "b");
    QTextCursor at(document.get());
    // Just behind the picture, which is the second character after "a".
    at.setPosition(2);
    ASSERT_TRUE(at.charFormat().isImageFormat());
    const QImage pixels
        = document
              ->resource(QTextDocument::ImageResource, QUrl(at.charFormat().toImageFormat().name()))
              .value<QImage>();
    // Loading may give another pixel format, and images in different formats can compare as
    // unequal, so the result is converted first.
    EXPECT_EQ(pixels.convertToFormat(QImage::Format_ARGB32), noise.image);
}

// The first four cases vary the layout with a cap 1 << 20 bytes above the size, far from
// mattering. The last two keep one layout and put the cap exactly at the size and one byte below
// it.
INSTANTIATE_TEST_SUITE_P(
    Layouts,
    PictureDataTest,
    testing::Values(PictureDataCase{"one line", 0, "", false, 1 << 20},
                    PictureDataCase{"lines of 128 digits", 128, "\r\n", false, 1 << 20},
                    PictureDataCase{"lines breaking bytes apart", 127, "\r\n", false, 1 << 20},
                    PictureDataCase{"capitals and blanks", 5, " \t", true, 1 << 20},
                    PictureDataCase{"exactly at the cap", 128, "\n", false, 0},
                    PictureDataCase{"one byte over the cap", 128, "\n", false, -1}),
    testsupport::namedBy(&PictureDataCase::name));

} // namespace
