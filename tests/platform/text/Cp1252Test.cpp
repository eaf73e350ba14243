/*
 * Pins the conversions between Windows-1252 bytes, UTF-8 and QString, then the UTF-8 check and the
 * case folding. Texts are written as byte escapes, so the encoding of the source doesn't matter. A
 * literal is split where e or b follows an escape, as the compiler would read that letter as
 * another hex digit.
 */
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

using platform::Cp1252;

TEST(Cp1252, EveryByteRoundTripsThroughUtf8AndQString)
{
    for (int b = 0; b < 256; ++b) {
        // Built by count so that byte 0 gives a string of length one; a C string would end before
        // it.
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Cp1252::fromUtf8(Cp1252::toUtf8(byte)), byte) << b;
        EXPECT_EQ(Cp1252::fromQString(Cp1252::toQString(byte)), byte) << b;
    }
}

TEST(Cp1252, EuroSignIs0x80)
{
    EXPECT_EQ(Cp1252::fromUtf8("\xE2\x82\xAC"), "\x80");
    EXPECT_EQ(Cp1252::toQString("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(Cp1252::toUtf8("Gr\xFC\xDF"
                             "e"),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
}

TEST(Cp1252, UnmappableAndBrokenInputBecomesQuestionMark)
{
    EXPECT_EQ(Cp1252::fromQString(QString::fromUtf8("a\xE4\xB8\xAD"
                                                    "b")),
              "a?b");                                                           // CJK
    EXPECT_EQ(Cp1252::fromUtf8("a\xC3"), "a?");                                 // cut sequence
    EXPECT_EQ(Cp1252::fromUtf8("\xFF\xFE"), "??");                              // not UTF-8 at all
    EXPECT_EQ(Cp1252::fromQString(QString::fromUtf8("\xF0\x9F\x98\x80")), "?"); // surrogates
}

// Deciding a file's encoding rests on this: a Windows-1252 umlaut is never taken for UTF-8.
TEST(Cp1252, RecognisesWellFormedUtf8Only)
{
    const struct
    {
        const char *bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"Paket", true},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         true},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"Gr\xFC\xDF"
         "e",
         false},                     // Windows-1252
        {"a\xC3", false},            // cut sequence
        {"\xC0\xAF", false},         // overlong "/"
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\x80", false},             // lone continuation byte
    };
    for (const auto &c : cases)
        EXPECT_EQ(Cp1252::isUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(Cp1252, CaseFoldingCoversUmlautsAndTheHighBlock)
{
    // 0xE4 to 0xC4 is a step of 0x20, but 0x9A to 0x8A is 0x10 and 0xFF goes to 0x9F; 0xDF and
    // 0xF7 stay.
    EXPECT_EQ(Cp1252::upper("stra\xDF"
                            "e \xE4\xF6\xFC \x9A\x9C\x9E\xFF \xF7"),
              "STRA\xDF"
              "E \xC4\xD6\xDC \x8A\x8C\x8E\x9F \xF7");
    EXPECT_EQ(Cp1252::lower("\xC4\xD6\xDC\x8A\xD7"), "\xE4\xF6\xFC\x9A\xD7");
    EXPECT_TRUE(Cp1252::sameText("M\xC4RZ", "m\xE4rz"));
    // Bytewise 'a' (0x61) sorts after 'A' (0x41), so a negative result needs case folded first.
    EXPECT_LT(Cp1252::compareText("abc", "ABD"), 0);
    EXPECT_GT(Cp1252::compareText("abcd", "ABC"), 0);
}
