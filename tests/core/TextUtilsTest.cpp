/*
 * Pins the exact results of the text, stamp, mail address, list, stream and hash helpers in core,
 * mostly through tables of input and expected output. The tests share no state and can run in any
 * order. Many expectations are edge cases on which close relatives differ, such as ReplaceAllText,
 * which ignores ASCII case, and ReplaceAll, which compares exactly. Texts are single-byte, so
 * umlauts appear as one escaped byte like \xC4.
 */
#include "core/TextUtils.h"

#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Matching ignores the case of ASCII letters, and an empty pattern changes nothing. A NUL ends
// both the text and the replacement: the five bytes "ab\0cd" with b replaced by B give "aB", and
// "x\0y" puts in only the x. Those cases need std::string with an explicit length, since a plain
// literal would already be cut when the string is built.
TEST(TextUtilsTest, ReplaceAllText)
{
    struct Case
    {
        std::string text;
        const char *pattern;
        std::string newText;
        std::string expected;
    };
    const Case cases[] = {
        {"xABCyabc", "abc", "X", "xXyX"},
        {"xABCyabc", "", "X", "xABCyabc"},
        {"", "abc", "X", ""},
        {"&Datei &Neu", "&", "", "Datei Neu"},
        {"aaa", "a", "bb", "bbbbbb"},
        {"\xE4\xC4", "\xE4", "e", "e\xC4"}, // only A..Z fold
        {std::string("ab\0cd", 5), "b", "B", "aB"},
        {"abc", "b", std::string("x\0y", 3), "ax"},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        core::ReplaceAllText(text, c.pattern, c.newText);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.pattern;
    }
}

// A positive maxCount limits the parts and leaves the rest unsplit in the last one, so "a;b;c"
// with 2 gives "a" and "b;c"; 0 sets no limit and -1 gives no parts. A fixedCount above 0 pads
// with empty parts or drops surplus ones, so the same text gives four parts with 4 and two with 2.
// Empty text stays without parts even with a fixedCount of 3. A separator at the end opens no
// further part, one at the start does.
TEST(TextUtilsTest, SplitText)
{
    struct Case
    {
        const char *separator;
        const char *text;
        int maxCount;
        int fixedCount;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {";", "a;b;c", 2, 0, {"a", "b;c"}},
        {";", "a;b;c", 0, 0, {"a", "b", "c"}},
        {";", "a;b;", 0, 0, {"a", "b"}},
        {";", ";a", 0, 0, {"", "a"}},
        {";", "a;;b", 0, 0, {"a", "", "b"}},
        {";", "a;b;c", 0, 4, {"a", "b", "c", ""}},
        {";", "a;b;c", 0, 2, {"a", "b"}},
        {"<>", "x<>y<>z", 0, 0, {"x", "y", "z"}},
        {"", "a;b", 0, 0, {"a;b"}},
        {";", "", 0, 3, {}},
        {";", "a;b", -1, 0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::SplitText(c.separator, c.text, c.maxCount, c.fixedCount), c.parts)
            << c.text << " max " << c.maxCount << " fixed " << c.fixedCount;
}

// The closing mark counts only behind the opening one; without a complete pair TextBetween gives
// an empty text and ReplaceBetween returns its input. PosFrom counts from 1 and uses 0 for not
// found: from position 3 the second b of "abcb" is found at 4, a start of 0 searches from the
// beginning, and a start of 5 lies behind the end.
TEST(TextUtilsTest, SearchBetweenMarks)
{
    EXPECT_EQ(core::TextBetween("x[yz]w", "[", "]"), "yz");
    EXPECT_EQ(core::TextBetween("x]y[z", "[", "]"), "");
    EXPECT_EQ(core::TextBetween("x[yz", "[", "]"), "");
    EXPECT_EQ(core::ReplaceBetween("x[yz]w", "Q", "[", "]"), "xQw");
    EXPECT_EQ(core::ReplaceBetween("x[yz w", "Q", "[", "]"), "x[yz w");
    EXPECT_EQ(core::PosFrom("b", "abcb", 3), 4);
    EXPECT_EQ(core::PosFrom("b", "abcb", 0), 2);
    EXPECT_EQ(core::PosFrom("b", "abcb", 5), 0);
    EXPECT_EQ(core::PosFrom("x", "abcb", 1), 0);
}

// QuoteCommandArg doubles quotes inside the text, while EncloseInQuotes leaves them as they are,
// so the two can't stand in for each other. An empty argument becomes a quoted blank, and the flag
// true adds a blank after the closing quote. TextIsOne accepts exactly "1", without trimming.
TEST(TextUtilsTest, QuotingAndFlags)
{
    EXPECT_EQ(core::QuoteCommandArg("say \"hi\"", false), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(core::QuoteCommandArg("", true), "\" \" ");
    EXPECT_EQ(core::EncloseInQuotes("a\"b"), "\"a\"b\"");
    EXPECT_EQ(core::UnquoteIniValue("\"abc\""), "abc");
    EXPECT_EQ(core::UnquoteIniValue("\"abc"), "ab");
    EXPECT_EQ(core::UnquoteIniValue("\"\""), "");
    EXPECT_EQ(core::UnquoteIniValue("\"a"), "\"a");
    EXPECT_EQ(core::UnquoteIniValue("abc\""), "abc\"");
    EXPECT_TRUE(core::TextIsOne("1"));
    EXPECT_FALSE(core::TextIsOne(" 1"));
    EXPECT_FALSE(core::TextIsOne("true"));
    EXPECT_EQ(core::BoolToOneZero(true), "1");
    EXPECT_EQ(core::BoolToOneZero(false), "0");
    EXPECT_DOUBLE_EQ(core::StrToFloatOrZero("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(core::StrToFloatOrZero("abc"), 0.0);
}

// A stamp is eight date digits, one separator and nine time digits down to milliseconds; text
// after these 18 characters is ignored. Month 13, 29 February in the non-leap year 2023, hour 24
// with minute 60, and a stamp one digit short all give 0, which StampToDisplayText turns into the
// caller's fallback text.
TEST(TextUtilsTest, TimeStamps)
{
    const double expected
        = platform::EncodeDate(2024, 2, 29) + *platform::TryEncodeTime(13, 45, 7, 123);
    // Date values count in days, so one millisecond is about 1.16e-8. The tolerance of 1e-9
    // absorbs rounding but still notices a lost millisecond.
    EXPECT_NEAR(core::DecodeStampDateTime("20240229_134507123"), expected, 1e-9);
    EXPECT_NEAR(core::DecodeStampDateTime("20240229 134507123xyz"), expected, 1e-9);
    EXPECT_EQ(core::DecodeStampDateTime("20241329_134507123"), 0);
    EXPECT_EQ(core::DecodeStampDateTime("20230229_134507123"), 0);
    EXPECT_EQ(core::DecodeStampDateTime("20240229_246007123"), 0);
    EXPECT_EQ(core::DecodeStampDateTime("20240229_13450712"), 0);
    EXPECT_EQ(core::StampToDisplayText("20241329_134507123", "unbekannt"), "unbekannt");
    EXPECT_EQ(core::StampToDisplayText("20240229_134507123", "-"), "29.02.2024 13:45:07");
}

// An address in angle brackets is taken without the name before it, and of several addresses only
// the first is returned. Text holding no address comes back trimmed rather than empty, so a result
// is no proof of an address. MakeHtmlLink uses its text as the target when the target is empty.
TEST(TextUtilsTest, MailAddresses)
{
    EXPECT_EQ(core::ExtractMailAddress("  Max Muster <max.muster@firma-x.de>  "),
              "max.muster@firma-x.de");
    EXPECT_EQ(core::ExtractMailAddress("  ohne Adresse  "), "ohne Adresse");
    EXPECT_EQ(core::ExtractMailAddress("a@b;c@d"), "a@b");
    std::vector<std::string> list{"\"A\" <a_1@x.org>", "kein"};
    core::NormalizeMailAddresses(list);
    EXPECT_EQ(list, (std::vector<std::string>{"a_1@x.org", "kein"}));
    EXPECT_EQ(core::MakeHtmlLink("Hier", "http://x"), "<A href=\"http://x\">Hier</A>");
    EXPECT_EQ(core::MakeHtmlLink("http://y", ""), "<A href=\"http://y\">http://y</A>");
}

TEST(TextUtilsTest, SortTextListIgnoresCase)
{
    // The literal "\xE4" "a" is split because a hex escape takes in every hex digit that follows,
    // and the a would become part of it.
    std::vector<std::string> list{"delta",
                                  "Alpha",
                                  "\xC4rger",
                                  "charlie",
                                  "bravo",
                                  "\xE4"
                                  "a"};
    core::SortTextList(list);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0], "Alpha");
    EXPECT_EQ(list[1], "bravo");
    EXPECT_EQ(list[2], "charlie");
    // Compared as a set, because the order of these two words between themselves is left open.
    EXPECT_EQ(list[3], "delta");
    // Both umlaut words sort together after the ASCII letters.
    EXPECT_EQ(std::set<std::string>(list.begin() + 4, list.end()),
              (std::set<std::string>{"\xC4rger",
                                     "\xE4"
                                     "a"}));
    std::vector<std::string> empty;
    core::SortTextList(empty);
    EXPECT_TRUE(empty.empty());
}

// Add returns the index of the new entry and keeps duplicates, so 5 is stored at 0 and 2, and
// IndexOf reports the first. A missing value gives -1, while an index outside the list throws.
TEST(TextUtilsTest, IntegerList)
{
    core::TIntegerList list;
    EXPECT_EQ(list.Add(5), 0);
    EXPECT_EQ(list.Add(-7), 1);
    EXPECT_EQ(list.Add(5), 2);
    EXPECT_EQ(list.Get(1), -7);
    EXPECT_EQ(list.IndexOf(5), 0);
    EXPECT_EQ(list.IndexOf(9), -1);
    EXPECT_THROW(list.Get(3), std::out_of_range);
    EXPECT_THROW(list.Get(-1), std::out_of_range);
}

// With false the whole source is copied, although it stands at position 2, and both streams end at
// 0. The target must shrink to three bytes, or the tail of its longer old contents would remain.
TEST(TextUtilsTest, CopyStreamContentsCutsALongerTarget)
{
    platform::MemoryStream source(std::string("new"));
    platform::MemoryStream target(std::string("much longer old"));
    source.setPosition(2);
    core::CopyStreamContents(source, target, false);
    EXPECT_EQ(target.bytes(), "new");
    EXPECT_EQ(source.position(), 0);
    EXPECT_EQ(target.position(), 0);
}

// With true the copy starts where the source stands: "header|" is 7 bytes, "body" another 4, hence
// the end position 11.
TEST(TextUtilsTest, CopyStreamContentsFromTheCurrentPosition)
{
    platform::MemoryStream source(std::string("header|body"));
    platform::MemoryStream target(std::string("xxxxxxxxxxxx"));
    source.setPosition(7);
    core::CopyStreamContents(source, target, true);
    EXPECT_EQ(target.bytes(), "body");
    EXPECT_EQ(source.position(), 11); // a partial copy leaves the source where it ended
    EXPECT_EQ(target.position(), 0);
    // Nothing left to copy: the target stays as it is.
    core::CopyStreamContents(source, target, true);
    EXPECT_EQ(target.bytes(), "body");
}

// Each step shifts the hash left by four bits and adds the next byte: "AB" gives 0x410 + 0x42 =
// 0x452.
TEST(TextUtilsTest, ElfHashKnownValues)
{
    EXPECT_EQ(core::ElfHashText(""), 0u);
    EXPECT_EQ(core::ElfHashText("A"), 0x41u);
    EXPECT_EQ(core::ElfHashText("AB"), 0x452u);
    // Long texts fold the top nibble back and stay below 0x10000000.
    EXPECT_EQ(core::ElfHashText("ABCDEFGHIJ"), 0x089EEAAAu);
    EXPECT_LT(core::ElfHashText("0D2F7C28-1A5B-4E39-9C11-7F0E5A3B9D64"), 0x10000000u);
    EXPECT_NE(core::NewGuidNumber(), core::NewGuidNumber());
}

// LinesToText ends every line with CR LF, the last one too, and TextToLines therefore opens no
// extra line after a final break. It accepts CR LF, LF and CR, even mixed: in "a\n\r\nb" the LF
// ends a and the CR LF ends an empty line.
TEST(TextUtilsTest, LinesTextForm)
{
    EXPECT_EQ(core::LinesToText({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(core::TextToLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(core::TextToLines("a\nb\rc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(core::TextToLines("").empty());
    EXPECT_EQ(core::TextToLines("a\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(core::TextToLines("\r\r"), (std::vector<std::string>{"", ""}));
}

// Three a's each replaced by "aa" give six; searching the inserted text again would find new
// matches without end.
TEST(TextUtilsTest, ReplaceAllComparesExactlyAndNeverRescansTheReplacement)
{
    struct Case
    {
        const char *text, *pattern, *with, *out;
    };
    const Case cases[] = {{"a[ENTER]b[ENTER]", "[ENTER]", "\r\n", "a\r\nb\r\n"},
                          {"a[enter]b", "[ENTER]", " ", "a[enter]b"},
                          {"aaa", "a", "aa", "aaaaaa"},
                          {"abc", "", "x", "abc"},
                          {"", "a", "b", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(core::ReplaceAll(c.text, c.pattern, c.with), c.out) << c.text << " " << c.pattern;
}

// Only the blank itself is stripped, so a tab shields the blanks behind it. Trim below removes
// control characters as well.
TEST(TextUtilsTest, TrimBlanksKeepsTabsAndLineBreaks)
{
    const std::pair<std::string, std::string> cases[]
        = {{"", ""}, {"   ", ""}, {"  a b  ", "a b"}, {" \ta\r\n ", "\ta\r\n"}, {"x", "x"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(core::TrimBlanks(in), out) << in;
}

TEST(TextUtilsTest, TrimDropsBlanksAndControlCharactersAtBothEnds)
{
    struct Case
    {
        std::string in;
        const char *out;
    };
    const Case cases[] = {{"", ""},
                          {" \t\r\n", ""},
                          {"  a b  ", "a b"},
                          {std::string("\0x\x01", 3), "x"},
                          {"\xA0x\xA0", "\xA0x\xA0"}}; // a no-break space is no blank
    for (const Case &c : cases) {
        EXPECT_EQ(core::Trim(c.in), c.out) << c.in;
        EXPECT_EQ(core::TrimView(c.in), c.out) << c.in;
    }
    const std::string text = " Paket ";
    // The view points into the caller's text, one character in, and holds no copy. It is valid
    // only as long as that text lives, which is why a named string is used here.
    EXPECT_EQ(core::TrimView(text).data(), text.data() + 1);
}

TEST(TextUtilsTest, FreeAndNilEmptiesTheOwnerBeforeTheObjectGoes)
{
    struct Probe
    {
        std::unique_ptr<Probe> *owner = nullptr;
        bool *ownerWasEmpty = nullptr;
        // Runs while the object is being destroyed and looks back at the pointer that owned it.
        // The flag starts as false, so a destructor that never runs fails the test too.
        ~Probe() { *ownerWasEmpty = *owner == nullptr; }
    };
    bool ownerWasEmpty = false;
    auto probe = std::make_unique<Probe>();
    probe->owner = &probe;
    probe->ownerWasEmpty = &ownerWasEmpty;
    core::FreeAndNilObject(probe);
    EXPECT_EQ(probe, nullptr);
    EXPECT_TRUE(ownerWasEmpty);
}

} // namespace
