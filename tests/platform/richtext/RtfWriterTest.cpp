#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RtfReader.h"

#include "richtext/RtfTestSupport.h"
#include "support/LogCapture.h"
#include "support/RtfTables.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every hand-written fixture, read, written and read again, gives the same document.
TEST(RtfWriterTest, FixturesSurviveAWriteAndASecondRead)
{
    for (const rtftest::Fixture &fixture : rtftest::fixtures()) {
        SCOPED_TRACE(fixture.name);
        const auto first = platform::ReadRtfDocument(fixture.rtf);
        const std::string written = platform::WriteRtf(*first);
        const auto second = platform::ReadRtfDocument(written);
        // A document without a page of its own comes back on the page it was laid out on.
        std::string expected = rtftest::dump(*first);
        if (!first->rootFrame()->frameFormat().hasProperty(platform::kRtfPageSetup))
            expected = "page setup 11906 16838 1134 1134 1134 1134\n" + expected;
        EXPECT_EQ(rtftest::dump(*second), expected) << written;
        EXPECT_EQ(platform::DocumentToPlainText(*second), platform::DocumentToPlainText(*first));
    }
}

std::size_t count(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Page numbers go back as fields, not as the number the reader saw, and the header's and
// footer's distances from the paper's edge with the page setup.
TEST(RtfWriterTest, PageNumbersAreWrittenBackAsFields)
{
    const auto document = platform::ReadRtfDocument(rtftest::fixture("page numbers").rtf);
    const std::string written = platform::WriteRtf(*document);
    EXPECT_NE(written.find("\\margb1701\\headery567\\footery680"), std::string::npos) << written;
    // \\chpgn of the header and PAGE of the footer
    EXPECT_EQ(count(written, "{\\field{\\*\\fldinst PAGE }{\\fldrslt "), 2u) << written;
    EXPECT_EQ(count(written, "{\\field{\\*\\fldinst NUMPAGES }{\\fldrslt "), 1u) << written;
}

// A table is written at the width it has on the page: a percentage of the page's text width
// (A4 with 2 cm margins, 170 mm, unless the document has a page of its own), a fixed width as
// it stands, columns keeping their proportions; a table of automatic width keeps its columns.
TEST(RtfWriterTest, TablesAreWrittenAtTheirWidthOnThePage)
{
    struct Case
    {
        const char *name;
        QTextLength width;
        std::vector<qreal> columns; // pixels; 0 none of its own
        QVariantList pageSetup;
        std::vector<int> edges;
    };
    // 170 mm = 9638.6 twips; US letter with 1.25 inch margins leaves 6 inches, 8640 twips.
    const Case cases[] = {
        {"100 % on A4",
         QTextLength(QTextLength::PercentageLength, 100),
         {300, 300, 300},
         {},
         {3213, 6426, 9638}},
        {"50 % on A4, columns one to three",
         QTextLength(QTextLength::PercentageLength, 50),
         {100, 200, 300},
         {},
         {803, 2410, 4819}},
        {"100 % on letter paper",
         QTextLength(QTextLength::PercentageLength, 100),
         {0, 0},
         {12240, 15840, 1800, 1800, 1440, 1440},
         {4320, 8640}},
        {"fixed 400 pixels",
         QTextLength(QTextLength::FixedLength, 400),
         {100, 100},
         {},
         {3000, 6000}},
        {"automatic with its own columns", QTextLength(), {100, 150}, {}, {1500, 3750}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        if (!c.pageSetup.isEmpty()) {
            QTextFrameFormat root = document.rootFrame()->frameFormat();
            root.setProperty(platform::kRtfPageSetup, c.pageSetup);
            document.rootFrame()->setFrameFormat(root);
        }
        QTextTableFormat format;
        format.setWidth(c.width);
        QList<QTextLength> columns;
        for (const qreal w : c.columns)
            columns.append(w > 0 ? QTextLength(QTextLength::FixedLength, w) : QTextLength());
        format.setColumnWidthConstraints(columns);
        QTextCursor(&document).insertTable(1, int(c.columns.size()), format);
        const std::string written = platform::WriteRtf(document);
        // The page whose text width the widths are parts of is named: other readers take it
        // instead of their own defaults, and the table fits their page too.
        const char *page = c.pageSetup.isEmpty() ? "\\paperw11906\\paperh16838\\margl1134"
                                                   "\\margr1134\\margt1134\\margb1134"
                                                 : "\\paperw12240\\paperh15840\\margl1800"
                                                   "\\margr1800\\margt1440\\margb1440";
        EXPECT_NE(written.find(page), std::string::npos) << written;
        const std::vector<int> edges = testsupport::rtfCellEdges(written);
        ASSERT_EQ(edges.size(), c.edges.size()) << written;
        for (std::size_t i = 0; i < edges.size(); ++i)
            EXPECT_NEAR(edges[i], c.edges[i], 2) << i << "\n" << written;
    }
}

// A new document of the editor is laid out on A4 with 2 cm margins: its RTF says so, and a
// reader takes that page back.
TEST(RtfWriterTest, ANewDocumentNamesThePageItIsLaidOutOn)
{
    platform::RichEditor editor;
    ASSERT_TRUE(editor.insertTextAsTyped(QStringLiteral("Brief")));
    const std::string saved = editor.saveRtf();
    EXPECT_NE(saved.find("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134"
                         "\\margb1134"),
              std::string::npos)
        << saved;
    const auto read = platform::ReadRtfDocument(saved);
    EXPECT_EQ(read->rootFrame()->frameFormat().property(platform::kRtfPageSetup).toList(),
              (QVariantList{11906, 16838, 1134, 1134, 1134, 1134}));
    EXPECT_EQ(platform::PageTextTwips(*read),
              platform::PageTextTwips(editor.richDocument().textDocument()));
}

TEST(RtfWriterTest, SmallDocumentGivesTheExpectedBytes)
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor cursor(&document);
    cursor.insertText(QString::fromUtf8("Grüße {x}\\ "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(0x12, 0x34, 0x56));
    cursor.insertText(QStringLiteral("Welt"), bold);
    cursor.insertText(QString::fromUtf8("\tЖ"), QTextCharFormat());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred);
    cursor.insertText(QStringLiteral("zwei"));
    EXPECT_EQ(platform::WriteRtf(document),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
              "{\\colortbl ;\\red18\\green52\\blue86;}\r\n"
              "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\r\n"
              "\\pard \\plain\\f0\\fs20 Gr\\'fc\\'dfe \\{x\\}\\\\ "
              "\\plain\\f0\\fs20\\b\\cf1 Welt\\plain\\f0\\fs20 \\tab \\u1046?\\par\r\n"
              "\\pard\\qc zwei}\r\n");
}

TEST(RtfWriterTest, CharactersOutsideWindows1252TravelAsUnicode)
{
    QTextDocument document;
    const QString text = QString::fromUtf8("Ж€ä 😀 ≠");
    QTextCursor(&document).insertText(text);
    const std::string rtf = platform::WriteRtf(document);
    for (const char *part : {"\\u1046?", "\\'80", "\\'e4", "\\u-10179?\\u-8704?", "\\u8800?"})
        EXPECT_NE(rtf.find(part), std::string::npos) << part;
    EXPECT_EQ(platform::ReadRtfDocument(rtf)->toPlainText(), text);
}

TEST(RtfWriterTest, SelectionWritesOnlyTheSelectedPart)
{
    const auto document = platform::ReadRtfDocument(rtftest::fixture("fonts and colours").rtf);
    QTextCursor cursor = document->find(QStringLiteral("red arial"));
    ASSERT_FALSE(cursor.isNull());
    const auto copy = platform::ReadRtfDocument(platform::WriteRtfSelection(cursor));
    EXPECT_EQ(copy->toPlainText(), QStringLiteral("red arial"));
    QTextCursor at(copy.get());
    at.setPosition(1);
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(at.charFormat().fontFamilies().toStringList(), QStringList{"Arial"});
}

TEST(RtfWriterTest, PictureWithoutDataIsLeftOutWithAWarning)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("a"));
    QTextImageFormat missing;
    missing.setName(QStringLiteral("nowhere:picture"));
    cursor.insertImage(missing);
    cursor.insertText(QStringLiteral("b"));
    testsupport::LogCapture log;
    const std::string rtf = platform::WriteRtf(document);
    EXPECT_EQ(rtf.find("\\pict"), std::string::npos);
    EXPECT_EQ(platform::RtfToPlainText(rtf), "ab");
    EXPECT_TRUE(log.hasWarning("tarvo.platform", {"nowhere:picture"})) << log.dump();
}

// The list output's writer: plain text in one font, as the output programs expect it.
TEST(RtfWriterTest, PlainTextWriterAndRtfCheck)
{
    platform::Font font;
    font.setName("Tahoma");
    font.setSize(9);
    const std::string rtf = platform::TRtfWriter(font).Write("a\r\nb\tc");
    EXPECT_TRUE(platform::IsRtfText(rtf));
    EXPECT_EQ(platform::RtfToPlainText(rtf), "a\r\nb\tc");
    struct Case
    {
        const char *text;
        bool rtf;
    } cases[] = {{"{\\rtf1 x}", true},
                 {"{\\rtf", true},
                 {" {\\rtf1}", false},
                 {"rtf", false},
                 {"", false},
                 {"{\\RTF1}", false}};
    for (const Case &c : cases)
        EXPECT_EQ(platform::IsRtfText(c.text), c.rtf) << c.text;
}

} // namespace
