/*
 * Loads lists of info lines from their two stored forms, a binary component stream and
 * comma-separated text, and checks what ends up in memory. A load replaces what the object held
 * and sorts the lines by ORG_ID. A component stream with an unreadable part gives no lines at all,
 * while comma-separated text with odd fields still gives its lines. Several tests share one set of
 * component bytes and damage copies of it. The last test ties the full load to LinkedIds, which
 * takes the ids straight from the stream.
 */
#include "records/AddInfoLines.h"

#include "FixtureBytes.h"

#include <gtest/gtest.h>

using namespace records;
using testfixture::bytes;

namespace {

// An end text in the component form: Info1, Info2 and three lines out of order; the second line
// carries all eight texts and the delete flag, the ids use 8-, 16- and 32-bit integers.
const std::string kComponentEndText = bytes({"TPF0",
                                             20,
                                             "TAddInfoLinesWrapper",
                                             0,
                                             5,
                                             "Info1",
                                             0x06,
                                             4,
                                             "Kopf",
                                             5,
                                             "Info2",
                                             0x02,
                                             7,
                                             12,
                                             "AddInfoLines",
                                             0x0E,
                                             0x01,
                                             6,
                                             "ORG_ID",
                                             0x02,
                                             9,
                                             2,
                                             "_1",
                                             0x06,
                                             1,
                                             "a",
                                             11,
                                             "Forcedelete",
                                             0x08,
                                             0,
                                             0x01,
                                             6,
                                             "ORG_ID",
                                             0x04,
                                             0x94,
                                             0x13,
                                             0x00,
                                             0x00,
                                             2,
                                             "_1",
                                             0x06,
                                             2,
                                             "s1",
                                             2,
                                             "_2",
                                             0x06,
                                             2,
                                             "s2",
                                             2,
                                             "_3",
                                             0x06,
                                             2,
                                             "s3",
                                             2,
                                             "_4",
                                             0x06,
                                             2,
                                             "s4",
                                             2,
                                             "_5",
                                             0x06,
                                             2,
                                             "s5",
                                             2,
                                             "_6",
                                             0x06,
                                             2,
                                             "s6",
                                             2,
                                             "_7",
                                             0x06,
                                             2,
                                             "s7",
                                             2,
                                             "_8",
                                             0x06,
                                             2,
                                             "s8",
                                             11,
                                             "Forcedelete",
                                             0x09,
                                             0,
                                             0x01,
                                             6,
                                             "ORG_ID",
                                             0x03,
                                             0x03,
                                             0x00,
                                             11,
                                             "Forcedelete",
                                             0x08,
                                             0,
                                             0,
                                             0,
                                             0});

} // namespace

TEST(AddInfoLines, ComponentFormSortedById)
{
    TAddInfoLines lines;
    // Set before the load, so that the check below shows the load resetting it.
    lines.Changed = true;
    lines.LoadFromStream(kComponentEndText);
    EXPECT_EQ(lines.Info1, "Kopf");
    EXPECT_EQ(lines.Info2, 7);
    EXPECT_FALSE(lines.Changed);
    ASSERT_EQ(lines.Count(), 3);
    // The stream holds the ids in the order 9, 5012, 3.
    EXPECT_EQ(lines.Items(0).ORG_ID, 3);
    EXPECT_EQ(lines.Items(1).ORG_ID, 9);
    EXPECT_EQ(lines.Items(1).Texts[0], "a");
    // The id is stored as the four bytes 94 13 00 00, lowest first: 0x1394 = 5012.
    EXPECT_EQ(lines.Items(2).ORG_ID, 5012);
    EXPECT_EQ(lines.Items(2).Texts[7], "s8");
    EXPECT_TRUE(lines.Items(2).Forcedelete);
    // The items of the component form carry no caption here, so it stays empty.
    EXPECT_EQ(lines.Items(2).Caption, "");
}

TEST(AddInfoLines, UnknownItemPropertyGivesNoLines)
{
    std::string stream = kComponentEndText;
    // The byte 09 after the name is the value true, which only the line with id 5012 carries, so
    // the search skips the flag of the line before it.
    const auto pos = stream.find("Forcedelete\x09");
    ASSERT_NE(pos, std::string::npos);
    // The new name is 11 characters long as well. The length byte in front of it stays right, and
    // the unknown name alone makes the stream unreadable.
    stream.replace(pos, 11, "Forcedelett");
    TAddInfoLines lines;
    lines.LoadFromStream(stream);
    EXPECT_EQ(lines.Count(), 0);
    // Info1 and Info2 stand ahead of the bad item in the stream, yet they are dropped together
    // with the lines: a component stream counts as a whole or not at all.
    EXPECT_EQ(lines.Info1, "");
    EXPECT_EQ(lines.Info2, 0);
}

TEST(AddInfoLines, EmptyEndTextGivesNoLines)
{
    TAddInfoLines lines;
    // The object is filled first, so that an empty stream has to clear it rather than leave it as
    // it was.
    lines.Add().ORG_ID = 1;
    lines.Info1 = "x";
    lines.LoadFromStream("");
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(lines.Info1, "");
}

TEST(AddInfoLines, AssignCopiesAll)
{
    TAddInfoLines a;
    a.LoadFromStream(kComponentEndText);
    // The load has just reset the flag, so it is set again to see whether Assign carries it over.
    a.Changed = true;
    TAddInfoLines b;
    b.Assign(a);
    EXPECT_EQ(b.Count(), 3);
    EXPECT_EQ(b.Items(2), a.Items(2));
    EXPECT_TRUE(b.Changed);
    EXPECT_EQ(b.Info2, 7);
    b.Clear();
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Info1, "");
}

TEST(AddInfoLines, CommaSeparatedFormWithEscapes)
{
    TAddInfoLines lines;
    // A line holds the caption, the id, up to eight texts and the delete flag; lines that start
    // with Info1 or Info2 fill the header fields instead. %c%n stands for a line break inside a
    // text and %% for a percent sign, and quotes keep a comma from ending the field.
    lines.LoadFromStream("Info1,Text\r\n"
                         "Lieferschein, 5012 ,a,b\r\n"
                         "Info2,x\r\n"
                         "Rechnung,9,zwei%c%nZeilen,\"mit, Komma\",,,,,,8,1\r\n"
                         "Auftrag,3,100%%\r\n");
    EXPECT_EQ(lines.Info1, "Text");
    // x is no number, so Info2 is 0 and the line is still taken as a header line.
    EXPECT_EQ(lines.Info2, 0);
    ASSERT_EQ(lines.Count(), 3);
    // Sorting by id turns the order of the text round: 5012, 9, 3 becomes 3, 9, 5012.
    const TAddInfoLine &l3 = lines.Items(0);
    EXPECT_EQ(l3.ORG_ID, 3);
    EXPECT_EQ(l3.Texts[0], "100%");
    const TAddInfoLine &l = lines.Items(2);
    EXPECT_EQ(l.Caption, "Lieferschein");
    EXPECT_EQ(l.ORG_ID, 5012);
    EXPECT_EQ(l.Texts[0], "a");
    EXPECT_EQ(l.Texts[1], "b");
    // Fields missing at the end of a line read as empty texts, and a missing flag as false.
    EXPECT_EQ(l.Texts[2], "");
    EXPECT_FALSE(l.Forcedelete);
    const TAddInfoLine &l9 = lines.Items(1);
    EXPECT_EQ(l9.Texts[0], "zwei\r\nZeilen");
    EXPECT_EQ(l9.Texts[1], "mit, Komma");
    // Five empty fields follow the quoted text and fill Texts[2] to Texts[6], so the 8 lands in
    // the last text and the 1 behind it is the flag.
    EXPECT_EQ(l9.Texts[7], "8");
    EXPECT_TRUE(l9.Forcedelete);
}

TEST(AddInfoLines, ShortStreamsAreCommaSeparated)
{
    TAddInfoLines lines;
    lines.LoadFromStream("TPF0");
    ASSERT_EQ(lines.Count(), 1); // four bytes are too short for a component
    EXPECT_EQ(lines.Items(0).Caption, "TPF0");
    // The same object is loaded again: the line TPF0 is gone, so the count is three and not four.
    lines.LoadFromStream("X,7\r\nY,2\r\nZ,5");
    ASSERT_EQ(lines.Count(), 3); // a last line without its break counts too
    EXPECT_EQ(lines.Items(0).ORG_ID, 2);
    EXPECT_EQ(lines.Items(2).ORG_ID, 7);
}

// A search reads only the ids of an end text: they must be those the whole lines give, in
// their order, for every form and every damage.
TEST(AddInfoLines, LinkedIdsAreTheIdsOfTheLinesRead)
{
    std::string unknownProperty = kComponentEndText;
    unknownProperty.replace(unknownProperty.find("Forcedelete\x09"), 11, "Forcedelett");
    // Half of the stream ends in the middle of the items, so no complete component can be read.
    const std::string cut = kComponentEndText.substr(0, kComponentEndText.size() / 2);
    // Gives a changed copy of the component stream. The text searched for must be present, because
    // replace throws when it is handed npos.
    const auto replaced = [](std::string_view from, std::string_view to) {
        std::string stream = kComponentEndText;
        const std::size_t at = stream.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return stream.replace(at, from.size(), to);
    };
    // The damaged component streams each break one rule: Info1 must be a text, Info2 and the ids
    // must be integers that fit 32 bits, and the delete flag must be a truth value. Each breach
    // empties the whole list. Names may differ in case.
    const struct
    {
        const char *what;
        // Literals with zero bytes are given their length, or they would end at the first zero: 15
        // bytes for the name Info2 with its length, the kind 0x13 and eight value bytes, which
        // make 2^32 and so just miss 32 bits.
        std::string stream;
        // The ids expected in sorted order. In comma-separated text an id that is missing, no
        // number or out of range counts as 0, and an empty line gives a line with id 0 too. A
        // carriage return swallows the character after it, so "\rXInfo1,2" is read as a header
        // line and gives no id; a lone line feed breaks nothing, so "A,4\nB,5" is one line whose
        // id field is no number.
        std::vector<int> ids;
    } cases[] = {
        {"component form", kComponentEndText, {3, 9, 5012}},
        {"component form, unknown property", unknownProperty, {}},
        {"component form, cut short", cut, {}},
        {"component form, names in other cases",
         replaced("\x06ORG_ID\x02\x09", "\x06org_id\x02\x09"),
         {3, 9, 5012}},
        {"component form, Info1 a number", replaced("\x06\x04Kopf", "\x02\x07"), {}},
        {"component form, Info2 beyond 32 bits",
         replaced("\x05Info2\x02\x07", std::string("\x05Info2\x13\0\0\0\0\x01\0\0\0", 15)),
         {}},
        {"component form, an id as text",
         replaced("\x06ORG_ID\x02\x09", "\x06ORG_ID\x06\x01\x39"),
         {}},
        {"component form, the delete flag a number",
         replaced("\x0b"
                  "Forcedelete\x08",
                  std::string("\x0b"
                              "Forcedelete\x02\0",
                              14)),
         {}},
        {"empty", "", {}},
        {"comma-separated, header lines and escapes",
         "Info1,Text\r\nLieferschein, 5012 ,a\r\nInfo2,x\r\nRechnung,\"9\",\"mit, Komma\"\r\n"
         "Auftrag,3,100%%\r\n",
         {3, 9, 5012}},
        {"comma-separated, no break at the end", "X,7\r\nY,2\r\nZ,5", {2, 5, 7}},
        {"comma-separated, ids not numbers or out of range",
         "A,x\r\nB,99999999999\r\nC,-4\r\nD\r\n",
         {-4, 0, 0, 0}},
        {"four bytes", "TPF0", {0}},
        {"comma-separated, empty lines and blanks around the fields",
         "\r\n  Info1 ,x\r\nA,\t7 ,y\r\n\r\nB, 8",
         {0, 0, 7, 8}},
        {"comma-separated, a break without its line feed, at the end too",
         "A,1\rXInfo1,2\r\nC,3\r",
         {1, 3}},
        {"comma-separated, a lone line feed and a zero byte inside a line",
         std::string("A,4\nB,5\r\nC,") + '\0' + "\r\nD,6,7",
         {0, 0, 6}},
    };
    for (const auto &c : cases) {
        TAddInfoLines lines;
        lines.LoadFromStream(c.stream);
        // These ids come from the full load, in the order in which the object holds its lines.
        std::vector<int> read;
        for (int i = 0; i < lines.Count(); ++i)
            read.push_back(lines.Items(i).ORG_ID);
        // Both ways are held against the same fixed list. Comparing them just with each other
        // would pass if both were wrong alike.
        EXPECT_EQ(read, c.ids) << c.what;
        EXPECT_EQ(TAddInfoLines::LinkedIds(c.stream), c.ids) << c.what;
    }
}
