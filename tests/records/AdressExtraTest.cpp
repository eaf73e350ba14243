/*
 * Pins down how an address memo is split into numbered values and how a column setup text becomes
 * columns. The memo tests build input from kMarker plus lines, load it with LoadFromMemo and read
 * it back with GetValue; a parameterised suite then holds the static ValueFromMemo to the same
 * answers. The unpacking tests compare UnpackMemo with what the core stream functions produce. The
 * setup tests give LoadFromSetup two strings and inspect the columns that GetColProp writes into a
 * TColProp.
 */
#include "records/AdressExtra.h"
#include "records/AdressExtraSetup.h"

#include "core/BlobCompression.h"
#include "platform/files/Stream.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

using namespace records;

namespace {

// The marker takes a line of its own, so the memo has valueLines + 1 lines: 3 gives the marker,
// v0, v1 and v2, each ended by CR LF.
std::string memoWithLines(int valueLines)
{
    std::string memo = std::string(TAdressExObject::kMarker) + "\r\n";
    for (int i = 0; i < valueLines; ++i)
        memo += "v" + std::to_string(i) + "\r\n";
    return memo;
}

} // namespace

TEST(AdressExObject, MarkerAndValues)
{
    TAdressExObject o;
    o.LoadFromMemo(memoWithLines(24)); // 25 lines with the marker
    EXPECT_EQ(o.GetValue(0), "v0");
    EXPECT_EQ(o.GetValue(19), "v19");
    // Index 20 gathers whatever follows the first twenty values as one text. With 24 values that
    // is v20 to v23, line breaks kept, even the last one.
    EXPECT_EQ(o.GetValue(20), "v20\r\nv21\r\nv22\r\nv23\r\n");
    EXPECT_EQ(o.GetValue(21), "");
    EXPECT_EQ(o.GetValue(-1), "");

    // Loading again must replace the earlier content: indexes 3 and 20 were filled by the first
    // load and have to be empty now.
    o.LoadFromMemo(memoWithLines(3));
    EXPECT_EQ(o.GetValue(2), "v2");
    EXPECT_EQ(o.GetValue(3), "");
    EXPECT_EQ(o.GetValue(20), "");

    // A lone CR or LF ends a line too.
    o.LoadFromMemo(std::string(TAdressExObject::kMarker) + "\na\rb\r\nc");
    // CR LF has to count as one break here; taken as two, it would put an empty value at index 2
    // and move c to 3.
    EXPECT_EQ(o.GetValue(0), "a");
    EXPECT_EQ(o.GetValue(1), "b");
    EXPECT_EQ(o.GetValue(2), "c");
}

TEST(AdressExObject, NoExactMarkerNoValues)
{
    TAdressExObject o;
    for (const std::string &memo :
         {std::string("Freier Text\r\nzweite Zeile\r\n"),
          std::string(" ") + std::string(TAdressExObject::kMarker) + "\r\nx\r\n",
          std::string("@@@tadressexobject@@@##||//$75176\r\nx\r\n"),
          std::string()}) {
        // Gives the loop below something to catch: a load that gave up on a missing marker without
        // clearing would leave "alt" at index 0.
        o.SetValue(0, "alt");
        o.LoadFromMemo(memo);
        for (int i = 0; i < TAdressExObject::kValueCount; ++i)
            EXPECT_EQ(o.GetValue(i), "") << memo;
    }
    // The joined rest at 20 is the last index that holds anything, so a write to 21 is dropped
    // without an error.
    o.SetValue(21, "ignored");
    EXPECT_EQ(o.GetValue(21), "");
}

// Reading one value in place gives what loading the whole memo gives, for every index.
struct MemoCase
{
    std::string name;
    std::string memo;
};

class ValueFromMemo : public ::testing::TestWithParam<MemoCase>
{
};

TEST_P(ValueFromMemo, SameAsLoadingTheWholeMemo)
{
    TAdressExObject o;
    o.LoadFromMemo(GetParam().memo);
    // The range starts below zero and ends above kValueCount, so the answers for invalid indexes
    // are compared as well.
    for (int i = -1; i <= TAdressExObject::kValueCount + 1; ++i)
        EXPECT_EQ(TAdressExObject::ValueFromMemo(GetParam().memo, i), o.GetValue(i)) << i;
}

const std::string kMarkerLine = std::string(TAdressExObject::kMarker) + "\r\n";

// The 20, 21 and 24 line memos surround the point where single values end and the joined rest
// begins: twenty lines fill indexes 0 to 19 and leave nothing for 20, while the twenty-first is
// the first to land there.
INSTANTIATE_TEST_SUITE_P(
    Memos,
    ValueFromMemo,
    ::testing::Values(MemoCase{"all values and more", memoWithLines(24)},
                      MemoCase{"exactly twenty values", memoWithLines(20)},
                      MemoCase{"twenty one values", memoWithLines(21)},
                      MemoCase{"three values", memoWithLines(3)},
                      MemoCase{"marker alone without break", std::string(TAdressExObject::kMarker)},
                      MemoCase{"lone CR and LF and LF CR",
                               std::string(TAdressExObject::kMarker) + "\na\rb\r\nc\n\rd\r\r"},
                      MemoCase{"empty lines kept", kMarkerLine + "\r\n\r\nx\r\n"},
                      MemoCase{"two LF an empty line", kMarkerLine + "a\n\nb\n"},
                      MemoCase{"last line without break", kMarkerLine + "a\r\nb"},
                      MemoCase{"rest with empty lines", memoWithLines(20) + "\r\n\r\nz"},
                      MemoCase{"no marker", "Freier Text\r\nzweite Zeile\r\n"},
                      MemoCase{"marker in other case",
                               "@@@tadressexobject@@@##||//$75176\r\nx\r\n"},
                      MemoCase{"marker behind a blank", " " + kMarkerLine + "x\r\n"},
                      MemoCase{"empty", ""}),
    testsupport::namedBy(&MemoCase::name));

TEST(AdressExObject, UnpackMemoInflatesOrKeepsTheBytes)
{
    const std::string plain = memoWithLines(4);
    EXPECT_EQ(TAdressExObject::UnpackMemo(plain), plain);
    platform::MemoryStream source(plain);
    platform::MemoryStream packed;
    core::CompressStream(source, packed);
    // Without this the next check could pass on an UnpackMemo that merely returns its input.
    ASSERT_NE(packed.bytes(), plain);
    EXPECT_EQ(TAdressExObject::UnpackMemo(packed.bytes()), plain);
    EXPECT_EQ(TAdressExObject::UnpackMemo(""), "");
}

// Memos in the plain form are not handed to zlib: what they give must be what decompressing
// them gives.
TEST(AdressExObject, APlainMemoUnpacksAsDecompressingGivesIt)
{
    // The third memo carries bytes behind the marker line that look like zlib and gzip headers;
    // only the start of a memo may decide whether it is packed. The length 9 is needed because the
    // literal contains a zero byte, at which a plain C string would end.
    for (const std::string &plain :
         {std::string(TAdressExObject::kMarker),
          memoWithLines(20),
          kMarkerLine + std::string("\x78\x9C\x01\x00\xFF\xFF\x1F\x8B\x08", 9)}) {
        platform::MemoryStream source(plain);
        platform::MemoryStream decompressed;
        core::DecompressStream(source, decompressed);
        EXPECT_EQ(TAdressExObject::UnpackMemo(plain), decompressed.bytes());
        EXPECT_EQ(TAdressExObject::UnpackMemo(plain), plain);
    }
}

TEST(AdressExObject, DisplayIndex)
{
    EXPECT_EQ(AdressExObjectIndex(), 21);
    SetAdressExObjectIndex(3);
    EXPECT_EQ(AdressExObjectIndex(), 3);
    // The index outlives the test, so it is put back; otherwise a repeated run in the same process
    // would find 3 where it expects 21.
    SetAdressExObjectIndex(21);
}

TEST(AdressExtraSetup, TextPartsAndColumns)
{
    TAdressExtraSetup s;
    // A line needs its five fields: caption, width, bold, values, field index. "nur,drei,Felder"
    // has three and is dropped, which leaves three columns out of four lines. The second argument
    // is split at <br> into Flag, Lines and Mode, where the 5 is not accepted and gives 0.
    s.LoadFromSetup("Telefon,1000,1,a%c%nb%c%nc,2\r\n"
                    "Fax,x,0,,-1\r\n"
                    "nur,drei,Felder\r\n"
                    "\"Mo%%bil, privat\",80,0,,x\r\n",
                    "1<br>Name<br>5");
    EXPECT_TRUE(s.Flag);
    EXPECT_EQ(s.Lines, std::vector<std::string>{"Name"});
    EXPECT_EQ(s.Mode, 0);
    ASSERT_EQ(s.Count(), 3);
    TColProp c;
    ASSERT_TRUE(s.GetColProp(0, c));
    EXPECT_EQ(c.Caption, "Telefon");
    // The stored 1000 is cut to 400, while the unreadable width x of the next column gives 50.
    EXPECT_EQ(c.Width, 400);
    EXPECT_TRUE(c.Bold);
    EXPECT_EQ(c.FieldIndex, 2);
    // Inside the values field %c%n separates the lines, so "a%c%nb%c%nc" becomes three.
    EXPECT_EQ(*c.Values, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_TRUE(s.GetColProp(1, c));
    EXPECT_EQ(c.Width, 50);
    EXPECT_EQ(c.FieldIndex, 1); // -1: its place among the accepted lines
    ASSERT_TRUE(s.GetColProp(2, c));
    // The quotes keep the comma inside the caption, and %% stands for a single percent sign.
    EXPECT_EQ(c.Caption, "Mo%bil, privat");
    // An unreadable field index is treated like -1. Had the dropped line been counted, this would
    // be 3.
    EXPECT_EQ(c.FieldIndex, 2);
    EXPECT_FALSE(s.GetColProp(3, c));

    EXPECT_TRUE(s.HasValues());
    EXPECT_EQ(s.MaxValueLines(), 3);
    EXPECT_EQ(s.GetValue(0, 1), "b");
    EXPECT_EQ(s.GetValue(0, 2), "c");
    EXPECT_EQ(s.GetValue(0, 0), ""); // line 0 is never returned
    EXPECT_EQ(s.GetValue(0, 3), "");
    EXPECT_EQ(s.GetValue(5, 1), "");
}

TEST(AdressExtraSetup, OlderCaptionList)
{
    TAdressExtraSetup s;
    // Lines without commas are read as captions alone. The first line keeps its place but loses
    // its text and width, so "Name" stays at index 1.
    s.LoadFromSetup("erste\r\nName\r\nTelefon\r\n", "");
    ASSERT_EQ(s.Count(), 3);
    TColProp c;
    s.GetColProp(0, c);
    EXPECT_EQ(c.Caption, "");
    EXPECT_EQ(c.Width, 0);
    s.GetColProp(1, c);
    EXPECT_EQ(c.Caption, "Name");
    EXPECT_EQ(c.Width, 100);
    EXPECT_TRUE(c.Bold);
    s.GetColProp(2, c);
    EXPECT_FALSE(c.Bold);
    EXPECT_EQ(c.FieldIndex, 2);
    EXPECT_FALSE(s.HasValues());
}

TEST(AdressExtraSetup, DefaultColumns)
{
    // Three ways to end up with the default columns: no memo at all, a memo whose only line has
    // too few fields, and an empty memo with a shortened second text.
    for (const auto &[memo, text] :
         {std::pair<std::string, std::string>{"", ""}, {"a,b\r\n", "0<br><br>1"}, {"", "1"}}) {
        TAdressExtraSetup s;
        s.LoadFromSetup(memo, text);
        ASSERT_EQ(s.Count(), 5) << memo;
        TColProp c;
        s.GetColProp(1, c);
        EXPECT_EQ(c.Caption, "Name");
        EXPECT_TRUE(c.Bold);
        EXPECT_EQ(c.Width, 100);
        s.GetColProp(4, c);
        EXPECT_EQ(c.Caption, "Email");
        EXPECT_EQ(c.Width, 60);
        EXPECT_EQ(c.FieldIndex, 4);
    }
    TAdressExtraSetup s;
    s.LoadFromSetup("", "0<br><br>1");
    EXPECT_EQ(s.Mode, 1);
    EXPECT_FALSE(s.Flag);
    // The load has already put the five defaults in place, so a further call must not append to
    // them and make ten.
    s.AddDefaultColumns();
    EXPECT_EQ(s.Count(), 5);
}
