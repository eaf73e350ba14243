/*
 * Sets a font string for the list text, converts a header text with TextToRTF and reads the result
 * back as a Qt document to check the format of each fragment. RTF input with its own fonts, sizes
 * and colours and plain input must both end in the one configured font, with the wording
 * unchanged.
 */
#include "shipping/GridPrinter.h"

#include "SpoolFixture.h"
#include "core/UserMode.h"
#include "platform/paint/Canvas.h"
#include "platform/paint/CanvasColors.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using TextToRtfTest = spooltest::SpoolFixture;

// Header texts in RTF (edited in the rich text box, or the suite's own) come out in the list
// text's font like plain ones: family, size, bold, italic and colour of every character.
TEST_F(TextToRtfTest, EveryCharacterGetsTheTextFont)
{
    const std::string emphasised
        = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
          "{\\colortbl;\\red0\\green0\\blue255;}\\f1\\fs48\\cf1 Von: {\\b fett} und "
          "{\\i schr\\'e4g}\\par\r\n{\\ul\\f0 Bis:} Ende\\par}";
    struct Case
    {
        const char *key;
        std::string text;
        const char *family;
        int points;
        bool bold;
        platform::TColor color;
        std::string plain;
    };
    // The source closes both paragraphs with \par, yet only one line break is expected: the last
    // \par must not add an empty line.
    const std::string plainEmphasised = "Von: fett und schr\xE4g\r\nBis: Ende";
    for (const Case &c : {
             Case{"TAHOMA,10,clblack,bold",
                  emphasised,
                  "TAHOMA",
                  10,
                  true,
                  platform::clBlack,
                  plainEmphasised},
             Case{"Verdana,12,clRed,",
                  emphasised,
                  "Verdana",
                  12,
                  false,
                  platform::clRed,
                  plainEmphasised},
             Case{"Verdana,12,clRed,",
                  "Kopf\r\nM\xFCller",
                  "Verdana",
                  12,
                  false,
                  platform::clRed,
                  "Kopf\r\nM\xFCller"},
         }) {
        // The font string holds family, size, colour and style; an empty style, as in the second
        // case, means that even the word set in bold must lose it.
        core::UserModeWriteString(shipping::GridPrinterFontKey, c.key);
        std::string rtf;
        shipping::TextToRTF(c.text, nullptr, rtf);
        // The result is parsed as RTF below, so the test stops here if it is not.
        ASSERT_TRUE(platform::IsRtfText(rtf)) << c.key;
        EXPECT_EQ(platform::RtfToPlainText(rtf), c.plain) << c.key;

        const std::unique_ptr<QTextDocument> document = platform::ReadRtfDocument(rtf);
        int characters = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // A fragment is a stretch of text with one format, so checking each fragment covers
            // all its characters.
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                const std::string where
                    = std::string(c.key) + " at \"" + fragment.text().toStdString() + "\"";
                EXPECT_EQ(format.font().family().toStdString(), c.family) << where;
                EXPECT_EQ(format.fontPointSize(), c.points) << where;
                EXPECT_EQ(format.fontWeight() == QFont::Bold, c.bold) << where;
                EXPECT_FALSE(format.fontItalic()) << where;
                EXPECT_FALSE(format.fontUnderline()) << where;
                EXPECT_EQ(format.foreground().color(), platform::toQColor(c.color)) << where;
                characters += fragment.length();
            }
        }
        // Every character was looked at (paragraph ends are CR LF in the plain text).
        EXPECT_EQ(characters + 2 * (document->blockCount() - 1), static_cast<int>(c.plain.size()))
            << c.key;

        // A converted text converts to itself: the header is converted again for every job.
        std::string again;
        shipping::TextToRTF(rtf, nullptr, again);
        EXPECT_EQ(again, rtf) << c.key;
    }
}

} // namespace
