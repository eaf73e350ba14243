#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RtfReader.h"

#include "richtext/RtfTestSupport.h"
#include "support/LogCapture.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <gtest/gtest.h>

namespace {

// Every hand-written fixture, read, written and read again, gives the same document.
TEST(RtfWriterTest, FixturesSurviveAWriteAndASecondRead)
{
    for (const rtftest::Fixture &fixture : rtftest::fixtures()) {
        SCOPED_TRACE(fixture.name);
        const auto first = platform::ReadRtfDocument(fixture.rtf);
        const std::string written = platform::WriteRtf(*first);
        const auto second = platform::ReadRtfDocument(written);
        EXPECT_EQ(rtftest::dump(*second), rtftest::dump(*first)) << written;
        EXPECT_EQ(platform::DocumentToPlainText(*second), platform::DocumentToPlainText(*first));
    }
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
