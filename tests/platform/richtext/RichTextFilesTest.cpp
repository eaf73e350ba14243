/*
 * Checks how rich documents are loaded from, inserted from and saved to RTF, plain text and input
 * whose format is detected from its bytes. One RTF sample and the dump expected from it carry the
 * load, round-trip and hyperlink tests, so an edit to the sample has to be matched in the dump and
 * in the style and item numbers those tests name. Most other tests build a short input in place
 * and compare items, styles, text or bytes. The parameterised suites take their inputs from case
 * tables, and one of them loads into an editor to look at the layout.
 */
#include "platform/richtext/RichTextFiles.h"

#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/text/Cp1252.h"
#include "richtext/RichTestSupport.h"
#include "richtext/RtfTestSupport.h"
#include "support/CaseNames.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Everything a document of the editor brings to RTF: a colour table, escapes, a 2 x 2
// table without lines (its widths become the first row's best widths), a PNG picture, a link, a
// page break and a list of two levels.
std::string mixedRtf()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Tahoma;}}"
           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
           "{\\*\\listtable{\\list\\listtemplateid1"
           "{\\listlevel\\levelnfc23{\\leveltext\\'01\\'95;}{\\levelnumbers;}\\li720}"
           "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440}"
           "\\listid3}}"
           "{\\*\\listoverridetable{\\listoverride\\listid3\\listoverridecount0\\ls1}}"
           "\\pard\\f0\\fs20 K\\'e4se {\\cf1\\b rot} \\u8364?\\par "
           "\\pard see {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/x\"}}"
           "{\\fldrslt{\\cf2\\ul the site}}}.\\par "
           "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a1\\cell b1\\cell\\row "
           "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a2\\cell{\\f1\\fs28 b2}\\cell\\row "
           "\\pard{\\pict\\pngblip\\picw3\\pich2\\picwgoal45\\pichgoal30 "
           + rtftest::smallPngHex()
           + "}\\par\\page "
             "\\pard\\ls1\\ilvl0{\\listtext\\'95\\tab}one\\par "
             "\\pard\\ls1\\ilvl1{\\listtext 1.\\tab}one.one\\par "
             "\\pard\\ls1\\ilvl0{\\listtext\\'95\\tab}two\\par}";
}

// Kinds from 0 up are text style numbers in the order the read adds them; the table and the
// picture have negative ones. The width 67 is the 1000 twips of a cell at 15 twips a pixel,
// rounded from 66.7. The raw string starts right after its bracket and ends with a line break, and
// both count in the comparison.
const char *const kMixedDump = R"(margins 0,0,0,0 colour 536870911 background style 0 properties
kind 0 para 0 new text "Käse "
kind 1 para 0 text "rot"
kind 0 para 0 text " €"
kind 0 para 0 new text "see "
kind 2 para 0 tag "https://example.com/x" text "the site"
kind 0 para 0 text "."
kind -60 para 0 new
  table 2x2 width 0 border 0 cell border 0 spacing 0/0 padding 1 colour 536870911 heading 0 options 0/0 rules 0/0
  cell 0,0 span 1x1 colour 536870911 valign 3 borders 1111 width 67
    kind 0 para 0 new text "a1"
  cell 0,1 span 1x1 colour 536870911 valign 3 borders 1111 width 67
    kind 0 para 0 new text "b1"
  cell 1,0 span 1x1 colour 536870911 valign 3 borders 1111 width 0
    kind 0 para 0 new text "a2"
  cell 1,1 span 1x1 colour 536870911 valign 3 borders 1111 width 0
    kind 3 para 0 new text "b2"
kind -3 para 0 new picture 0 102 bytes valid 0x0 valign 0 spacing 0
kind 0 para 0 new page-break list 0/0 start 1 text "one"
kind 0 para 0 new list 0/1 start 1 text "one.one"
kind 0 para 0 new list 0/0 start 1 text "two"
)";

TEST(RichTextFilesTest, RtfLoadsIntoItemsReusingEqualStylesAndAddingOthers)
{
    RichDocument doc;
    std::string error;
    ASSERT_TRUE(LoadRtf(doc, mixedRtf(), {}, &error)) << error;
    EXPECT_EQ(richtest::dump(doc), kMixedDump);

    // Arial 10 in the window text colour is style 0 itself; red bold, the blue underlined
    // link and Tahoma 14 are new.
    const auto &styles = doc.styles().TextStyles;
    // Stops the test here if the count is off, because the lines below index up to style 3.
    ASSERT_EQ(styles.size(), 4u);
    EXPECT_EQ(styles[1].Color, clRed);
    EXPECT_EQ(styles[1].Style, rvfsBoldBit);
    EXPECT_TRUE(styles[2].Jump);
    EXPECT_EQ(styles[2].Color, clBlue);
    EXPECT_EQ(styles[2].Style, rvfsUnderlineBit);
    EXPECT_EQ(styles[3].FontName, "Tahoma");
    EXPECT_EQ(styles[3].Size, 14);
    const auto &lists = doc.styles().ListStyles;
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].Levels.size(), 2u);
    EXPECT_EQ(lists[0].Levels[0].ListType, ListKind::Bullet);
    EXPECT_EQ(lists[0].Levels[1].ListType, ListKind::Decimal);

    // A second read adds nothing.
    LoadRtf(doc, mixedRtf());
    // Had the second read appended its three text styles again, there would be seven, and two list
    // styles instead of one.
    EXPECT_EQ(doc.styles().TextStyles.size(), 4u);
    EXPECT_EQ(doc.styles().ListStyles.size(), 1u);
}

TEST(RichTextFilesTest, RtfSavedAndReadBackGivesTheSameItemsAndStyleProperties)
{
    RichDocument doc;
    ASSERT_TRUE(LoadRtf(doc, mixedRtf()));
    const std::string rtf = SaveRtf(doc);

    RichDocument same;
    // With the first document's sheet in place each run can find its own style again, so the
    // numbers in the dump stay the same and the sheet must not grow.
    same.setStyles(doc.styles());
    ASSERT_TRUE(LoadRtf(same, rtf));
    EXPECT_EQ(richtest::dump(same), kMixedDump);
    EXPECT_EQ(same.styles().TextStyles, doc.styles().TextStyles);

    // Into a fresh sheet the styles come in the order they are met, with equal properties.
    RichDocument fresh;
    ASSERT_TRUE(LoadRtf(fresh, rtf));
    const auto a = doc.items();
    const auto b = fresh.items();
    ASSERT_EQ(a.size(), b.size());
    // Styles are compared through each document's own sheet and not by number, since the fresh
    // sheet may number them differently.
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Text, b[i].Text);
        EXPECT_EQ(a[i].Tag, b[i].Tag);
        // Tables and pictures carry negative style numbers; cast to size_t, one would index far
        // outside the sheet.
        if (a[i].isText()) {
            EXPECT_EQ(doc.styles().TextStyles[std::size_t(a[i].StyleNo)],
                      fresh.styles().TextStyles[std::size_t(b[i].StyleNo)])
                << a[i].Text.toStdString();
        }
    }
}

TEST(RichTextFilesTest, PicturesKeepTheBytesTheyCameAs)
{
    // Stored without compression: bytes Qt's own encoder would not write.
    QImage image(5, 4, QImage::Format_RGB32);
    // A QImage made from a size and a format starts with uninitialised pixels, so it is filled
    // before it is encoded.
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    const std::string hex = png.toHex().toStdString();
    RichDocument doc;
    ASSERT_TRUE(LoadRtf(doc, "{\\rtf1\\ansi{\\pict\\pngblip " + hex + "}}"));
    const auto items = doc.items();
    ASSERT_EQ(items.size(), 1u);
    // The graphic must hand back the very bytes of the input; a picture decoded and encoded again
    // would look the same but fail here.
    EXPECT_EQ(items[0].Picture.Graphic.graphic->bytes(), png);
    std::string saved = SaveRtf(doc);
    // Line breaks within the saved hex digits mean nothing in RTF but would split the run searched
    // for, so they are taken out first. The search also relies on lower-case digits, which is what
    // toHex gives.
    std::erase(saved, '\r');
    std::erase(saved, '\n');
    EXPECT_NE(saved.find(hex), std::string::npos);
}

TEST(RichTextFilesTest, InsertedRtfContinuesTheParagraphAtTheCursor)
{
    RichDocument doc;
    // The cursor goes between the two brackets, so the result shows which paragraph each side ends
    // up in: "ab" joins the "<", \par splits the paragraph, and "c" takes the ">" with it.
    LoadText(doc, "<>", TextEncoding::Ansi, 0, 0);
    QTextCursor at(&doc.textDocument());
    at.setPosition(1);
    ASSERT_TRUE(InsertRtf(doc, at, "{\\rtf1\\ansi a{\\b b}\\par c}"));
    EXPECT_EQ(doc.textDocument().toPlainText(), QStringLiteral("<ab\nc>"));
    std::string error;
    // Input that is not RTF must be refused with a message and leave the text as the first
    // insertion made it.
    EXPECT_FALSE(InsertRtf(doc, at, "no rtf", {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(doc.textDocument().toPlainText(), QStringLiteral("<ab\nc>"));
}

// One read mode and the marks it should leave on two runs, one that fits the ANSI code page and
// one that does not.
struct UnicodeModeCase
{
    const char *name;
    UnicodeReadMode mode;
    // The Unicode marks of the styles of "plain" and of the Cyrillic run.
    bool plain;
    bool cyrillic;
};

class RichTextFilesUnicodeModeTest : public testing::TestWithParam<UnicodeModeCase>
{
};

TEST_P(RichTextFilesUnicodeModeTest, MarksStylesAsTheModeSays)
{
    RichDocument doc;
    // Cleared before the read, so that a mark found afterwards on the plain run was set by the
    // read and not there from the start.
    doc.styles().TextStyles[0].Unicode = false;
    ImportOptions options;
    options.unicodeMode = GetParam().mode;
    ASSERT_TRUE(LoadRtf(
        doc, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 plain {\\b \\u1046?}}", options));
    const auto items = doc.items();
    ASSERT_EQ(items.size(), 2u);
    const auto &styles = doc.styles().TextStyles;
    EXPECT_EQ(styles[std::size_t(items[0].StyleNo)].Unicode, GetParam().plain);
    EXPECT_EQ(styles[std::size_t(items[1].StyleNo)].Unicode, GetParam().cyrillic);
    // The character itself has to arrive in either mode, without the question mark that follows it
    // as fallback.
    EXPECT_EQ(items[1].Text, QString(QChar(1046)));
}

// Mixed marks just the run that needs Unicode, while the other mode marks both.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichTextFilesUnicodeModeTest,
    testing::Values(UnicodeModeCase{"mixed", UnicodeReadMode::Mixed, false, true},
                    UnicodeModeCase{"unicode only", UnicodeReadMode::UnicodeOnly, true, true}),
    testsupport::namedBy(&UnicodeModeCase::name));

TEST(RichTextFilesTest, ReadHyperlinkEventChoosesStyleAndTag)
{
    RichDocument doc;
    TextStyle own = doc.styles().TextStyles[0];
    own.Jump = true;
    own.Color = clGreen;
    // Added before the load, because the callback can only return the number of a style that is
    // already in the sheet.
    const int ownNo = doc.styles().addTextStyle(own);
    ImportOptions options;
    QString seen;
    options.readHyperlink = [&](const QString &target, int &styleNo, std::string &tag) {
        seen = target;
        styleNo = ownNo;
        tag = "#" + tag;
    };
    ASSERT_TRUE(LoadRtf(doc, mixedRtf(), options));
    EXPECT_EQ(seen, QStringLiteral("https://example.com/x"));
    const auto items = doc.items();
    // Item 4 is the link: "Käse ", "rot", " €" and "see " come before it, as in the dump above.
    EXPECT_EQ(items[4].StyleNo, ownNo);
    EXPECT_EQ(items[4].Tag, "#https://example.com/x");
    // Written back as a link to the tag.
    EXPECT_NE(SaveRtf(doc).find("HYPERLINK \"#https://example.com/x\""), std::string::npos);
}

TEST(RichTextFilesTest, TextKeepsGermanAndEuroInBothEncodings)
{
    RichDocument doc;
    const QString text = QString::fromUtf8("Grüße €");
    LoadText(doc, Cp1252::fromQString(text), TextEncoding::Ansi, 0, 0);
    // In Windows-1252 each of the seven characters is one byte, with the euro sign at 0x80.
    EXPECT_EQ(SaveText(doc, TextEncoding::Ansi), std::string("\x47\x72\xFC\xDF\x65\x20\x80"));

    const std::string unicode = SaveText(doc, TextEncoding::Unicode);
    // The length is given because the literal contains zeros and would otherwise end at the first.
    // It is 2 bytes of mark plus 7 characters of 2 bytes, 16 in all, low byte first, so the euro
    // sign U+20AC is AC 20.
    EXPECT_EQ(unicode, std::string("\xFF\xFEG\0r\0\xFC\0\xDF\0e\0 \0\xAC\x20", 16));
    RichDocument back;
    LoadText(back, unicode, TextEncoding::Unicode, 0, 0);
    EXPECT_EQ(back.textDocument().toPlainText(), text);
    // Without the mark, too.
    LoadText(back, unicode.substr(2), TextEncoding::Unicode, 0, 0);
    // The same document is loaded a second time, so this also holds the load to replacing the text
    // and not appending to it.
    EXPECT_EQ(back.textDocument().toPlainText(), text);
}

TEST(RichTextFilesTest, TextLoadsLinesAsParagraphsInTheGivenStyles)
{
    RichDocument doc;
    // The sheet starts with style 0, so the two styles added here get number 1, the numbers passed
    // to the load below.
    doc.styles().addTextStyle(TextStyle{.FontName = "Courier New"});
    ParaStyle centred;
    centred.Alignment = ParaAlignment::Center;
    doc.styles().addParaStyle(centred);
    // CR LF, a lone LF and a lone CR each end a line, and two LF in a row give an empty paragraph.
    // The control character 0x01 is dropped, and the line end after "five" does not open a sixth
    // paragraph.
    LoadText(doc, "one\r\ntwo\tcols\n\nfour\rfive\x01\r\n", TextEncoding::Ansi, 1, 1);
    const auto items = doc.items();
    ASSERT_EQ(items.size(), 5u);
    const char *const expected[] = {"one", "two\tcols", "", "four", "five"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Text, QString::fromLatin1(expected[i]));
        EXPECT_TRUE(items[i].BeginsParagraph);
        EXPECT_EQ(items[i].StyleNo, 1);
        EXPECT_EQ(items[i].ParaNo, 1);
    }
}

TEST(RichTextFilesTest, TextSavesLinesTablesAndParagraphs)
{
    RichDocument doc;
    ItemWriter writer(doc, DocumentPart{});
    writer.addText("above", 0, 0, true);
    writer.addLine(LineInfo{}, 0);
    QTextTable *table = writer.addTable(2, 2, TableProperties(), 0);
    // Each writer fills one part of the document, here a cell given by table, row and column; the
    // default part is the body, where "below" lands after the table.
    ItemWriter(doc, DocumentPart{table, 0, 0}).addText("a1", 0, 0, true);
    ItemWriter(doc, DocumentPart{table, 1, 1}).addText("b2", 0, 0, true);
    ItemWriter(doc, DocumentPart{}).addText("below", 0, 0, true);
    // Cells are parted by a tab and rows end with CR LF, also where a cell is empty: the first row
    // gives "a1" and a tab, the second a tab and "b2". The line becomes 80 dashes by default, and
    // the last paragraph gets no line end.
    EXPECT_EQ(SaveText(doc, TextEncoding::Ansi),
              "above\r\n" + std::string(80, '-') + "\r\na1\t\r\n\tb2\r\nbelow");
    // The third argument sets the number of dashes. "above" and its CR LF fill bytes 0 to 6, so
    // the dashes start at 7.
    EXPECT_EQ(SaveText(doc, TextEncoding::Ansi, 3).substr(7, 3), "---");
}

struct UnicodeShapeCase
{
    const char *name;
    // A std::string and not a char pointer, because the UTF-16 samples contain zeros.
    std::string bytes;
    bool unicode;
};

class RichTextFilesUnicodeShapeTest : public testing::TestWithParam<UnicodeShapeCase>
{
};

TEST_P(RichTextFilesUnicodeShapeTest, RecognisesUtf16)
{
    EXPECT_EQ(IsUnicodeText(GetParam().bytes), GetParam().unicode);
}

// Without a mark the function has to judge by the bytes: "Hallo" with a zero after each letter
// counts as UTF-16. Five bytes cannot be whole 16-bit units, and sixteen zeros are refused
// although their length is even.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichTextFilesUnicodeShapeTest,
    testing::Values(UnicodeShapeCase{"byte order mark", std::string("\xFF\xFE", 2), true},
                    UnicodeShapeCase{
                        "utf16 without mark", std::string("H\0a\0l\0l\0o\0", 10), true},
                    UnicodeShapeCase{"ansi text", "Hallo Welt", false},
                    UnicodeShapeCase{"odd length", std::string("H\0a\0l", 5), false},
                    UnicodeShapeCase{"binary zeros", std::string(16, '\0'), false},
                    UnicodeShapeCase{"empty", "", false}),
    testsupport::namedBy(&UnicodeShapeCase::name));

struct DetectCase
{
    const char *name;
    std::string bytes;
    LoadedFormat format;
    QString text;
};

// The sample comes from SaveNative itself, so it follows the format when that changes, and the
// case cut to 20 bytes is a true beginning of it.
std::string nativeFixture()
{
    RichDocument doc;
    LoadText(doc, "native", TextEncoding::Ansi, 0, 0);
    return SaveNative(doc);
}

// A whole document loaded into an editor is laid out at the editor's width, and a position
// asked for at once already comes from that layout, also at the document's end.
struct EditorLoadCase
{
    const char *name;
    // A plain function pointer, so the lambdas in the case table must not capture anything.
    void (*load)(RichDocument &document);
};

class RichTextFilesEditorLoadTest : public testing::TestWithParam<EditorLoadCase>
{
};

TEST_P(RichTextFilesEditorLoadTest, LaysOutAtTheEditorsWidthWhenAsked)
{
    RichEditor editor;
    QTextDocument &doc = editor.richDocument().textDocument();
    GetParam().load(editor.richDocument());
    // The editor narrows the page when its scroll bar appears.
    const QSizeF page = doc.pageSize();
    // Rules out a page without a size or a viewport too narrow to tell anything before the two
    // widths are compared.
    ASSERT_GT(page.width(), 100);
    EXPECT_EQ(page.width(), editor.viewport()->width());
    // No event loop runs between the load and these questions, so layout work put off until later
    // would show up as missing lines or a wrong position.
    const QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const QRectF first = layout->blockBoundingRect(doc.firstBlock());
    const QRectF last = layout->blockBoundingRect(doc.lastBlock());
    ASSERT_NE(doc.lastBlock().layout(), nullptr);
    EXPECT_GT(doc.lastBlock().layout()->lineCount(), 0);
    // Over some 500 paragraphs, 1000 pixels come to about 2 for each, far less than a line of text
    // takes, so this fails only if the end was not laid out.
    EXPECT_GT(last.top(), first.bottom() + 100 * 10);
    EXPECT_EQ(layout->documentSize().width(), page.width());
    EXPECT_GE(layout->documentSize().height(), last.bottom());
}

// Enough paragraphs that the engine would lay the end out only later.
std::string manyLines(const char *separator)
{
    std::string out;
    // The escape \xfc ends before the "l", which is no hex digit. It is ü as a Windows-1252 byte,
    // which suits both the ANSI text and the \ansi RTF.
    for (int i = 0; i < 500; ++i)
        out += "Zeile " + std::to_string(i) + " mit etwas Text, der die Zeile f\xfcllt" + separator;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichTextFilesEditorLoadTest,
    testing::Values(EditorLoadCase{"rtf",
                                   [](RichDocument &document) {
                                       // ASSERT_TRUE needs a function that returns void. A failure
                                       // here leaves only the lambda, and the test body goes on
                                       // with its own checks.
                                       ASSERT_TRUE(LoadRtf(
                                           document, "{\\rtf1\\ansi " + manyLines("\\par ") + "}"));
                                   }},
                    EditorLoadCase{"text",
                                   [](RichDocument &document) {
                                       LoadText(
                                           document, manyLines("\r\n"), TextEncoding::Ansi, 0, 0);
                                   }}),
    testsupport::namedBy(&EditorLoadCase::name));

class RichTextFilesDetectTest : public testing::TestWithParam<DetectCase>
{
};

TEST_P(RichTextFilesDetectTest, LoadsByContent)
{
    RichDocument doc;
    EXPECT_EQ(LoadAnyFormat(doc, GetParam().bytes, 0, 0), GetParam().format);
    EXPECT_EQ(doc.textDocument().toPlainText(), GetParam().text);
}

// Native input that is cut off fails and leaves the document empty, while broken RTF still counts
// as RTF and gives its "x". Bytes of no known format are read as Windows-1252 text: 0x89 becomes
// the per mille sign, and zeros and control characters are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichTextFilesDetectTest,
    testing::Values(
        DetectCase{"native", nativeFixture(), LoadedFormat::Native, "native"},
        DetectCase{"rtf", "{\\rtf1\\ansi r\\'e4tf}", LoadedFormat::Rtf, "r\u00e4tf"},
        DetectCase{"ansi text", "t\xe4xt", LoadedFormat::Text, "t\u00e4xt"},
        DetectCase{"unicode text", std::string("\xFF\xFEu\0t\0", 6), LoadedFormat::Text, "ut"},
        // Damaged input: a clear failure, or what could be read.
        DetectCase{"cut native", nativeFixture().substr(0, 20), LoadedFormat::Failed, ""},
        DetectCase{"unclosed rtf", "{\\rtf1{{{{\\b x\\'", LoadedFormat::Rtf, "x"},
        DetectCase{"binary",
                   std::string("\x89PNG\0\x01\x02\x03zz", 11),
                   LoadedFormat::Text,
                   "\u2030PNGzz"}),
    testsupport::namedBy(&DetectCase::name));

} // namespace
