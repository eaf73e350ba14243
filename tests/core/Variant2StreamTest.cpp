/*
 * Pins the byte format of variants and internal messages from both sides: bytes put together by
 * hand are compared with what the writer gives, then handed to the reader and checked as values.
 * Small builders make typed values, and two helpers carry a message through a memory stream in one
 * direction each. Later tests feed damaged, oversized and random bytes and expect the message with
 * code 5000 or a bounded result instead of an exception. The memory tests read in a forked child
 * under an address-space limit and report through its exit code.
 */
#include "core/Variant2Stream.h"
#include "core/InternalMessage.h"

#include "platform/files/Stream.h"
#include "platform/text/FormatSettings.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using core::Variant;

// Byte builders for fixtures typed from the format: a little-endian int32 and a counted text.
std::string i32(std::int32_t v)
{
    // Going through the unsigned type makes the shifts well defined for negative numbers too: -1
    // becomes FF FF FF FF, and 0x2011 becomes 11 20 00 00.
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u & 0xFF),
            static_cast<char>((u >> 8) & 0xFF),
            static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>(u >> 24)};
}
std::string txt(const std::string &s)
{
    // The length counts bytes, not characters, and no terminator follows. An empty text is
    // therefore just four zero bytes.
    return i32(static_cast<std::int32_t>(s.size())) + s;
}
// A typed value whose payload is a text.
std::string val(std::int32_t type, const std::string &s)
{
    // val(3, "42") gives 03000000 02000000 34 32, ten bytes in all. The size sums in the memory
    // tests further down rest on this layout of eight bytes plus the text.
    return i32(type) + txt(s);
}
// Takes pairs of hex digits with blanks allowed between pairs, not inside one. The loop bound
// needs two characters left, so a single trailing digit is dropped silently.
std::string fromHex(const std::string &hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

std::string written(const core::TInternalMessage &m)
{
    platform::MemoryStream s;
    core::WriteInternalMessage(m, s);
    return s.bytes();
}

core::TInternalMessage readBytes(const std::string &bytes)
{
    platform::MemoryStream s(bytes);
    return core::ReadInternalMessage(s);
}

// With an empty reason, a non-empty text in value 20 is enough; otherwise that text must match
// exactly. Callers in a loop set a SCOPED_TRACE first, since the failure is reported from here and
// not from their own line.
void expectUnreadable(const core::TInternalMessage &m, const std::string &reason = {})
{
    EXPECT_EQ(m.Code, 5000);
    EXPECT_EQ(m.Int1, 0);
    // Has to be an ASSERT, as the next lines index values 19 and 20. It leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(m.Values.size(), 21u);
    EXPECT_EQ(m.Values[19].toText(), "Fehler(V2S)");
    EXPECT_FALSE(m.Values[20].toText().empty());
    if (!reason.empty()) {
        EXPECT_EQ(m.Values[20].toText(), reason);
    }
}

// The upper bound is inclusive: seven header elements take the indices 0 to 6 and the 21 values
// take 7 to 27, which is the 1B in the root header. A change in the number or order of header
// fields shifts everything that follows.
TEST(Variant2StreamTest, NewMessageHasTheGoldenBytesAndReadsBack)
{
    // Root header (1, 0, 27), Code -1 as integer text "-1", identity ";;;", five empty header
    // texts with Int1 "0" in between, then 21 empty ANSI texts.
    std::string golden = fromHex("01000000 00000000 1B000000"
                                 "03000000 02000000 2D31"
                                 "00010000 03000000 3B3B3B"
                                 "00010000 00000000"
                                 "00010000 00000000"
                                 "03000000 01000000 30"
                                 "00010000 00000000"
                                 "00010000 00000000");
    for (int i = 0; i < 21; ++i)
        golden += fromHex("00010000 00000000");

    EXPECT_EQ(written(core::NewInternalMessage()), golden);

    const core::TInternalMessage m = readBytes(golden);
    EXPECT_EQ(m.Code, -1);
    EXPECT_EQ(m.Identity, core::TIdentity{});
    ASSERT_EQ(m.Values.size(), 21u);
    for (const Variant &v : m.Values)
        EXPECT_EQ(v, Variant::ofText(""));
}

TEST(Variant2StreamTest, RootWithoutValuesIsHeaderAndSevenTypedElements)
{
    core::TInternalMessage m = core::NewInternalMessage();
    m.Values.clear();
    m.Code = 6065;
    m.Str1 = "a";
    m.Int1 = -7;
    // Without values the upper bound falls to 6, the index of the last header element. In general
    // it is 6 plus the number of values.
    const std::string expected = i32(1) + i32(0) + i32(6) + val(3, "6065") + val(256, ";;;")
                                 + val(256, "a") + val(256, "") + val(3, "-7") + val(256, "")
                                 + val(256, "");
    EXPECT_EQ(written(m), expected);
    const core::TInternalMessage back = readBytes(expected);
    EXPECT_EQ(back.Code, 6065);
    EXPECT_EQ(back.Str1, "a");
    EXPECT_EQ(back.Int1, -7);
    EXPECT_TRUE(back.Values.empty());
}

// A message with every kind of value, typed byte by byte from the format.
struct Fixture
{
    // The two members describe the same message, so a test can write one and compare it with the
    // other, or read one and compare it with the other. A change to either needs the matching
    // change in its partner.
    std::string bytes;
    core::TInternalMessage message;
};

Fixture richFixture()
{
    Fixture f;
    // Bounds 0 to 15 hold seven header elements and nine values. The byte array (0x2011) has its
    // type code, dimension count and two bounds, then four raw bytes without types of their own.
    // The variant array (0x200C) has the same header, but each element brings its own type code.
    // Null and empty consist of the type code alone. Floats use a decimal comma, and the three
    // bytes of Str4 go out unchanged with length 3.
    f.bytes = i32(1) + i32(0) + i32(6 + 9)                  // root bounds
              + val(3, "42") + val(256, "A\tB;u;c;x")       // Code, identity
              + val(256, "s1") + val(256, "") + val(3, "7") // Str1, Str2, Int1
              + val(256, "") + val(256, "\xE4\xF6\xFC")     // Str3, Str4
              + val(3, "42")                                // value 0: integer
              + i32(0x2011) + i32(1) + i32(0) + i32(3) + std::string("\x01\x02\x03\xFF", 4)
              + i32(0x200C) + i32(1) + i32(0) + i32(1) + val(3, "1") + val(3, "2")
              + val(5, "1,5")                 // value 3: double
              + val(7, "15.03.2023 12:00:00") // value 4: date
              + val(11, "True")               // value 5: Boolean
              + i32(1)                        // value 6: null
              + i32(0)                        // value 7: empty
              + val(256, "Text mit <> drin"); // value 8
    core::TInternalMessage &m = f.message;
    m = core::NewInternalMessage();
    m.Code = 42;
    // The first text holds a semicolon, which the identity text carries as a tab because the
    // semicolon separates the fields. The fourth text is empty here since it is not transmitted; a
    // filled one would not survive the comparison after reading.
    m.Identity.Texts = {"A;B", "u", "c", "", "x"};
    m.Str1 = "s1";
    m.Int1 = 7;
    m.Str4 = "\xE4\xF6\xFC";
    // The order must follow the values in the bytes above. Noon is half a day, hence the 0.5 added
    // to the date.
    m.Values = {Variant::ofInt(42),
                Variant::ofBytes(std::string("\x01\x02\x03\xFF", 4)),
                Variant::ofArray({Variant::ofInt(1), Variant::ofInt(2)}),
                Variant::ofFloat(1.5),
                Variant::ofDate(platform::EncodeDate(2023, 3, 15) + 0.5),
                Variant::ofBool(true),
                Variant::null(),
                Variant(),
                Variant::ofText("Text mit <> drin")};
    return f;
}

TEST(Variant2StreamTest, HandWrittenMessageReadsAndIsWrittenByteExact)
{
    const Fixture f = richFixture();
    EXPECT_EQ(written(f.message), f.bytes);

    const core::TInternalMessage m = readBytes(f.bytes);
    EXPECT_EQ(m.Code, 42);
    EXPECT_EQ(m.Identity, f.message.Identity);
    EXPECT_EQ(m.Str1, "s1");
    EXPECT_EQ(m.Str2, "");
    EXPECT_EQ(m.Int1, 7);
    EXPECT_EQ(m.Str4, "\xE4\xF6\xFC");
    EXPECT_EQ(m.Values, f.message.Values);
    EXPECT_EQ(m.Values[0].type(), core::varInteger);
    EXPECT_EQ(m.Values[1].type(), 0x2011);
    // Bounds are inclusive and start at 0, so four bytes end at 3.
    EXPECT_EQ(m.Values[1].highBound(), 3);
    // A nested array comes back as an array of variants holding integers.
    EXPECT_EQ(m.Values[2].type(), 0x200C);
    EXPECT_EQ(m.Values[2].elements()[1].type(), core::varInteger);
    EXPECT_EQ(m.Values[2].elements()[1].toInt(), 2);
}

TEST(Variant2StreamTest, ValuesTravelAsTheirTexts)
{
    struct Case
    {
        Variant value;
        std::string bytes; // what the writer gives
        Variant readBack;  // what the reader makes of it
    };
    // A date at midnight is written without a time part, while the fixture above, with noon, has
    // one.
    const double date = platform::EncodeDate(2024, 2, 29);
    // Most values come back as they were, but a Single returns as the 15 digits of its text: 0.1
    // becomes 0.100000001490116. The empty array starts at 5 and so ends at 4, which gives 4 - 5 +
    // 1 = 0 elements and still keeps the lower bound.
    const Case cases[] = {
        {Variant::ofInt(-5, core::varSmallint),
         val(2, "-5"),
         Variant::ofInt(-5, core::varSmallint)},
        {Variant::ofInt(200, core::varByte), val(17, "200"), Variant::ofInt(200, core::varByte)},
        {Variant::ofInt(1LL << 40, core::varInt64),
         val(20, "1099511627776"),
         Variant::ofInt(1LL << 40, core::varInt64)},
        {Variant::ofFloat(0.1, core::varSingle),
         val(4, "0,100000001490116"),
         Variant::ofFloat(0.100000001490116)},
        {Variant::ofFloat(1234.5678, core::varCurrency),
         val(6, "1234,5678"),
         Variant::ofFloat(1234.5678)},
        {Variant::ofFloat(-2.5e-7), val(5, "-2,5E-7"), Variant::ofFloat(-2.5e-7)},
        {Variant::ofDate(date), val(7, "29.02.2024"), Variant::ofDate(date)},
        {Variant::ofBool(false), val(11, "False"), Variant::ofBool(false)},
        {Variant::ofText("x;y", core::varOleStr),
         val(8, "x;y"),
         Variant::ofText("x;y", core::varOleStr)},
        {Variant::ofArray({}, 5), i32(0x200C) + i32(1) + i32(5) + i32(4), Variant::ofArray({}, 5)},
    };
    for (const Case &c : cases) {
        platform::MemoryStream s;
        core::TVariant2StreamConverter conv;
        conv.Stream = &s;
        conv.WriteVariant("V", c.value);
        EXPECT_EQ(s.bytes(), c.bytes) << core::VarTypeName(c.value.type());
        // The same stream and converter serve for reading, so the position has to go back to the
        // start first.
        s.setPosition(0);
        Variant back;
        conv.ReadVariant("V", back);
        EXPECT_EQ(back, c.readBack) << core::VarTypeName(c.value.type());
        // The reader must stop exactly behind the value. One byte too many or too few would make
        // it misread the next element of an array.
        EXPECT_EQ(s.position(), static_cast<std::int64_t>(c.bytes.size()));
    }
}

TEST(Variant2StreamTest, FloatTextsFromAWriterWithADecimalPointAreRead)
{
    // Both values lie in one stream, and the second read begins where the first one stopped. The
    // writer itself uses a comma, so the decimal point is covered only by bytes typed here.
    platform::MemoryStream s(val(5, "3.25") + val(7, "01.02.2020 08:30:00"));
    core::TVariant2StreamConverter conv;
    conv.Stream = &s;
    Variant v;
    conv.ReadVariant("V", v);
    EXPECT_EQ(v, Variant::ofFloat(3.25));
    conv.ReadVariant("V", v);
    EXPECT_EQ(v.type(), core::varDate);
    // The day comes first in the text, so 01.02.2020 is the first of February; 08:30 is 8.5 of 24
    // hours.
    EXPECT_DOUBLE_EQ(v.toDouble(), platform::EncodeDate(2020, 2, 1) + 8.5 / 24);
}

TEST(Variant2StreamTest, IdentityTextKeepsSemicolonsAndDropsTheFourthText)
{
    core::TIdentity id;
    id.Texts = {"Firma; Nord", "user", "", "Anzeige", "5"};
    // Five texts give four fields: the tab replaces the semicolon in the first text, the empty
    // third text leaves two separators side by side, and "Anzeige" is left out.
    EXPECT_EQ(core::IdentityToText(id), "Firma\t Nord;user;;5");
    core::TInternalMessage m = core::NewInternalMessageFor(id);
    const core::TInternalMessage back = readBytes(written(m));
    EXPECT_EQ(back.Identity.Texts[0], "Firma; Nord");
    EXPECT_EQ(back.Identity.Texts[1], "user");
    EXPECT_EQ(back.Identity.Texts[3], "");
    EXPECT_EQ(back.Identity.Texts[4], "5");

    core::TIdentity parsed;
    // Filled beforehand to show that parsing clears the fourth text instead of leaving an old one
    // in place.
    parsed.Texts[3] = "stale";
    core::IdentityFromText("only", parsed);
    EXPECT_EQ(parsed.Texts, (std::array<std::string, 5>{"only", "", "", "", ""}));
    // The fourth field goes to index 4, because index 3 has no place in the text. Fields after the
    // fourth are ignored.
    core::IdentityFromText("a;b;c;d;e;f", parsed);
    EXPECT_EQ(parsed.Texts, (std::array<std::string, 5>{"a", "b", "c", "", "d"}));
}

TEST(Variant2StreamTest, ArrayOperationsRefuseOtherDimensions)
{
    platform::MemoryStream s;
    core::TVariant2StreamConverter conv;
    conv.Stream = &s;
    try {
        conv.WriteVariantArray("IMP", Variant::ofInt(1));
        FAIL() << "no exception";
    } catch (const core::EVariantStreamError &e) {
        EXPECT_STREQ(e.what(), "WriteVariantArray writes arrays of one dimension only.");
    }
    try {
        conv.WriteVariantByteArray("B", Variant::ofText("x"));
        FAIL() << "no exception";
    } catch (const core::EVariantStreamError &e) {
        EXPECT_STREQ(e.what(), "WriteVariantByteArray writes arrays of one dimension only.");
    }
    // The data starts with the dimension count, here 2, without a type code: this method expects
    // to be called once the type code has been read.
    s.setBytes(i32(2) + i32(0) + i32(0));
    Variant v;
    try {
        conv.ReadVariantByteArray("B", v);
        FAIL() << "no exception";
    } catch (const core::EVariantStreamError &e) {
        EXPECT_STREQ(e.what(), "ReadVariantByteArray only supports one dimension.");
    }

    // The same for a message root: the reader's text becomes value 20.
    expectUnreadable(readBytes(i32(2) + i32(0) + i32(6)),
                     "ReadVariantArray only supports one dimension.");
}

TEST(Variant2StreamTest, ShortRootKeepsTheDefaultsOfMissingFields)
{
    // The upper bound 1 announces Code and identity only. Everything after them keeps what a new
    // message starts with, including its 21 values.
    const core::TInternalMessage m
        = readBytes(i32(1) + i32(0) + i32(1) + val(3, "77") + val(256, "a;b;c;d"));
    EXPECT_EQ(m.Code, 77);
    EXPECT_EQ(m.Identity.Texts[4], "d");
    EXPECT_EQ(m.Int1, 0);
    EXPECT_EQ(m.Values.size(), 21u);
}

// The text "viel" is a valid element of type 256, so the stream itself is readable and only the
// conversion to Int1 fails. That ends the filling but keeps Code 9. An element of type 3 with a
// bad number is different: it makes the whole message unreadable, as the next test shows.
TEST(Variant2StreamTest, ConversionErrorKeepsWhatWasFilled)
{
    // Element 4 (Int1) is not a number.
    const core::TInternalMessage m
        = readBytes(i32(1) + i32(0) + i32(7) + val(3, "9") + val(256, "") + val(256, "x")
                    + val(256, "y") + val(256, "viel") + val(256, "") + val(256, "") + val(3, "1"));
    EXPECT_EQ(m.Code, 9);
    EXPECT_EQ(m.Str1, "x");
    EXPECT_EQ(m.Str2, "y");
    EXPECT_EQ(m.Int1, 0);
    EXPECT_EQ(m.Values.size(), 21u); // values not reached
}

TEST(Variant2StreamTest, HostileBytesGiveTheUnreadableMessage)
{
    // Each level is an array with bounds 0 to 0 whose single element is the next level. After 200
    // levels the data simply ends.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += i32(0x200C) + i32(1) + i32(0) + i32(0);
    const std::string root = i32(1) + i32(0) + i32(6);
    const std::string ok = written(core::NewInternalMessage());
    struct Case
    {
        const char *what;
        std::string bytes;
    };
    // Several cases aim at arithmetic. The bounds of "two billion elements" span 2^32 elements, a
    // count that no longer fits 32 bits. 0x10003 would pass for type 3 if it were cut to 16 bits.
    // 70000 is a number, but too large for the 16-bit type 2. Cutting three bytes off the valid
    // message splits the length field of its last, empty text.
    const Case cases[] = {
        {"nothing", ""},
        {"cut in the header", root.substr(0, 7)},
        {"cut in a value", ok.substr(0, ok.size() - 3)},
        {"text longer than the data", root + i32(3) + i32(0x7FFFFFF0) + "12"},
        {"negative text length", root + i32(3) + i32(-1)},
        {"two billion elements", i32(1) + i32(-2147483647 - 1) + i32(2147483647)},
        {"byte array beyond the data", root + i32(0x2011) + i32(1) + i32(0) + i32(100000) + "ab"},
        {"nesting without end", root + deep},
        {"unknown type code", root + val(9, "x")},
        {"type code above 16 bits", root + val(0x10003, "1")},
        {"integer that is no number", root + val(3, "4x2")},
        {"integer out of range", root + val(2, "70000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectUnreadable(readBytes(c.bytes));
    }
}

// Each level announces as many elements as the rest of the frame could hold and opens the next
// level as its first element, until the nesting is too deep; the rest is padding.
std::string nestedFrame(std::size_t size)
{
    // The size must exceed the headers, 12 bytes for the root and 16 for each level. Otherwise the
    // unsigned subtraction wraps around and the final resize cuts the headers off.
    std::string frame;
    // An element needs at least four bytes for its type code, so each count looks plausible by
    // itself. For 65536 bytes the root header ends at 12, and (65536 - 12) / 4 - 1 gives the upper
    // bound 16380, which is 16381 elements. The next level ends its header at 28 and announces up
    // to 16376. Memory reserved at every level for the announced count would add up to many times
    // the frame.
    const auto announce = [&](std::size_t afterHeader) {
        frame += i32(1) + i32(0) + i32(static_cast<std::int32_t>((size - afterHeader) / 4 - 1));
    };
    announce(frame.size() + 12);
    // The loop includes the limit itself, so there is one array level more than MaxVariantNesting
    // below the root.
    for (int level = 0; level <= core::MaxVariantNesting; ++level) {
        frame += i32(0x200C);
        announce(frame.size() + 12);
    }
    frame.resize(size, '\0');
    return frame;
}

TEST(Variant2StreamTest, NestedArraysCannotMultiplyMemory)
{
    for (const std::size_t size :
         {std::size_t{64} * 1024, std::size_t{1} << 20, std::size_t{4} << 20}) {
        SCOPED_TRACE(size);
        const std::string frame = nestedFrame(size);
        // The limit holds for a whole process and, with the hard limit lowered as well, cannot
        // normally be raised again, so it is set in a child. The child leaves through _exit, which
        // skips exit handlers and does not flush output buffers inherited from the test runner.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Address space for what is mapped now, 64 MB and the frame once more.
            long pages = 0;
            if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            // Without the current size the limit could lie below what is already mapped, and the
            // result would say nothing about the reader.
            if (pages == 0)
                ::_exit(10);
            const rlim_t limit
                = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (64u << 20) + size;
            const rlimit rl{limit, limit};
            if (::setrlimit(RLIMIT_AS, &rl) != 0)
                ::_exit(11);
            const auto start = std::chrono::steady_clock::now();
            const core::TInternalMessage m = readBytes(frame);
            const bool quick = std::chrono::steady_clock::now() - start < std::chrono::seconds(1);
            if (m.Values.size() != 21 || m.Values[19].toText() != "Fehler(V2S)")
                ::_exit(12);
            // Refused by the nesting or the memory budget; std::bad_alloc when the limit was hit.
            const std::string reason = m.Values[20].toText();
            if (reason != "Variant arrays are nested too deeply"
                && reason != "Variant data needs more memory than its stream allows")
                ::_exit(13);
            ::_exit(quick ? 0 : 14);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Fails when a signal ended the child, for example after a crash, in which case there is
        // no exit code to look at.
        ASSERT_TRUE(WIFEXITED(status)) << status;
        // The code names the step that failed: 10 for the process size, 11 for setting the limit,
        // 12 for a message that is not the unreadable one, 13 for another reason text, 14 for
        // taking a second or longer.
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// Kilobytes of a field of /proc/self/status ("VmRSS", "VmHWM"); -1 when it cannot be read.
long statusKiB(const char *field)
{
    long value = -1;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, status)) {
            // The colon check accepts only the full field name, not a longer one with the same
            // beginning. Looking at line[length] is within bounds because the comparison before it
            // has matched that many characters. strtol skips the blanks and stops at the unit.
            if (std::strncmp(line, field, length) == 0 && line[length] == ':')
                value = std::strtol(line + length + 1, nullptr, 10);
        }
        std::fclose(status);
    }
    return value;
}

// A root array of `count` elements, each `element` (a typed value), after the seven header
// values, filled up to `size` bytes (the filler lies behind the array and is never read).
std::string flatFrame(std::size_t size, const std::string &element, std::size_t count)
{
    std::string frame = i32(1) + i32(0) + i32(static_cast<std::int32_t>(6 + count));
    frame += val(3, "1") + val(256, "") + val(256, "") + val(256, "") + val(3, "0") + val(256, "")
             + val(256, "");
    for (std::size_t i = 0; i < count; ++i)
        frame += element;
    // The size is a minimum: a longer frame stays whole, and size 0 means no filler.
    if (frame.size() < size)
        frame.resize(size, '\0');
    return frame;
}

// Reading costs memory in proportion to the frame: a flat array of tiny values used to take
// about 45 times its frame. Under an address-space limit of what is in use plus 128 MB, every
// frame of 16 MB is read or refused with the unreadable message, and the peak of the resident
// memory grows by at most 4 times the frame (plus a little for the allocator).
TEST(Variant2StreamTest, LargeFramesCostMemoryInProportionToTheirBytes)
{
    constexpr std::size_t MB = std::size_t{1} << 20;
    const std::string budgetReason = "Variant data needs more memory than its stream allows";
    struct Case
    {
        const char *what;
        std::string frame;
        std::size_t values; // read in full: this many values; 0: refused
    };
    const std::string longText = val(256, std::string(4 * MB - 64, 'a'));
    const std::string shortText = val(256, std::string(100, 'b'));
    // The divisors are the encoded sizes: 4 bytes for an empty value, 9 for a one-letter text, 10
    // for the integer "42". Millions of such tiny values exceed the memory budget and are refused.
    // Texts of 100 letters take 108 bytes, so 1 MB holds 9709 of them, and these must be read in
    // full.
    const Case cases[] = {
        {"16 MB of empty values", flatFrame(16 * MB, i32(0), (16 * MB - 64) / 4), 0},
        {"16 MB of one-letter texts", flatFrame(16 * MB, val(256, "x"), (16 * MB - 64) / 9), 0},
        {"16 MB of integers", flatFrame(16 * MB, val(3, "42"), (16 * MB - 64) / 10), 0},
        {"four texts of 4 MB", flatFrame(0, longText, 4), 4},
        {"1 MB of texts of 100 letters",
         flatFrame(0, shortText, MB / shortText.size()),
         MB / shortText.size()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Built before any measurement, so the stream's own storage counts neither against the
            // limit nor as growth caused by reading.
            platform::MemoryStream stream(c.frame);
            const long rssKiB = statusKiB("VmRSS");
            long pages = 0;
            if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            if (pages == 0 || rssKiB < 0)
                ::_exit(10);
            const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + 128 * MB;
            const rlimit rl{limit, limit};
            if (::setrlimit(RLIMIT_AS, &rl) != 0)
                ::_exit(11);
            // Starting from the higher of peak and current size keeps memory that was resident
            // before the read out of the growth.
            const long beforeKiB = std::max(statusKiB("VmHWM"), statusKiB("VmRSS"));
            const core::TInternalMessage m = core::ReadInternalMessage(stream);
            const long grownKiB = statusKiB("VmHWM") - beforeKiB;
            if (c.values == 0) {
                if (m.Code != 5000 || m.Values.size() != 21
                    || m.Values[20].toText() != budgetReason)
                    ::_exit(12); // std::bad_alloc when the limit was hit
            } else if (m.Code != 1 || m.Values.size() != c.values) {
                ::_exit(13);
            }
            // For a frame of 16 MB this allows 65536 + 2048 = 67584 KiB.
            const long allowedKiB = static_cast<long>(4 * c.frame.size() / 1024) + 2048;
            ::_exit(grownKiB <= allowedKiB ? 0 : 14);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(Variant2StreamTest, GetMessageValueOutsideTheArrayIsNull)
{
    // A new message has the indices 0 to 20, so 21 is the first one outside. Null is distinct from
    // the empty text found at index 20.
    const auto values = core::NewInternalMessage().Values;
    EXPECT_TRUE(core::GetMessageValue(values, 21).isNull());
    EXPECT_TRUE(core::GetMessageValue(values, -1).isNull());
    EXPECT_TRUE(core::GetMessageValue({}, 0).isNull());
    EXPECT_EQ(core::GetMessageValue(values, 20), Variant::ofText(""));
    const core::TClientBackData back = core::NewClientBackData(values);
    EXPECT_EQ(back.Values, values);
}

// Bounded fuzzing: mutations of valid messages and plain random bytes must all be read without
// a crash, an exception or an allocation beyond the input.
TEST(Variant2StreamTest, RandomAndMutatedBytesNeverCrashTheReader)
{
    // Every unreadable input is logged; twenty thousand of them would bury a failure's output.
    const testsupport::LogRulesScope quiet(QStringLiteral("tarvo.core.warning=false"));
    // The fixed seed makes each run produce the same inputs, so a failing round can be repeated.
    // Adding or removing a call to rng changes all inputs after it.
    std::mt19937 rng(130599);
    const std::string seeds[] = {written(core::NewInternalMessage()), richFixture().bytes};
    // Extreme lengths and bounds, type codes the format uses, and 6, the upper bound of a root
    // without values.
    const std::int32_t interesting[]
        = {0, 1, -1, 6, 0x2011, 0x200C, 0x7FFFFFFF, -2147483647 - 1, 256, 7, 5};
    int unreadable = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes = seeds[round % 2];
        const int mutations = 1 + static_cast<int>(rng() % 4);
        // An earlier mutation may have cut the text to nothing, and the remainder by a size of 0
        // is undefined.
        for (int k = 0; k < mutations && !bytes.empty(); ++k) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0:
                bytes[at] = static_cast<char>(rng());
                break;
            case 1:
                bytes.resize(at);
                break;
            case 2: {
                // Rounding down to a multiple of four lets the value replace a whole field of the
                // root header, whose three numbers lie at 0, 4 and 8: position 10 becomes 8, the
                // upper bound. The check below keeps the replacement from lengthening the text at
                // its end.
                const std::size_t word = at & ~std::size_t{3};
                if (word + 4 <= bytes.size())
                    bytes.replace(word, 4, i32(interesting[rng() % std::size(interesting)]));
                break;
            }
            default:
                // Four extra bytes shift all that follows, so later lengths and type codes are
                // read from the wrong places.
                bytes.insert(at, i32(static_cast<std::int32_t>(rng())));
                break;
            }
        }
        // Every tenth round discards the mutated message for 0 to 63 random bytes.
        if (round % 10 == 0) {
            bytes.resize(rng() % 64);
            for (char &c : bytes)
                c = static_cast<char>(rng());
        }
        core::TInternalMessage m;
        ASSERT_NO_THROW(m = readBytes(bytes));
        // A value takes at least four bytes, which bounds the count by the input. The 21 covers
        // the unreadable message and defaults that were kept, both of which occur with very short
        // input.
        EXPECT_LE(m.Values.size(), std::max<std::size_t>(21, bytes.size() / 4));
        unreadable += m.Code == 5000 ? 1 : 0;
    }
    // Guards the test itself: if nearly all inputs were readable, the mutations would no longer
    // reach the error paths.
    EXPECT_GT(unreadable, 1000);
}

} // namespace
