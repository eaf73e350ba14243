/*
 * Checks the CSV reader, the control-character escapes, the field quoting and the six-bit encoding
 * against fixed texts. The reader is driven as a cursor: First loads the first record, the fields
 * are read by index, and Next moves on until Eof. Two readAll helpers run this loop and collect
 * the records, one for a reader that already exists and one for plain text. The quoting test feeds
 * its output back through the same helper, so writer and reader are held to one format.
 */
#include "core/CsvReader.h"
#include "core/FastMemoryStream.h"
#include "core/TextEscapes.h"

#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace core;

namespace {

using Records = std::vector<std::vector<std::string>>;

// The callers' loop: First, then fields and Next until Eof.
Records readAll(TCSVReader &reader)
{
    // First is called here, so the loop starts at the first record even if the reader has already
    // moved. The fields are copied before Next, which replaces the current record.
    Records out;
    reader.First();
    while (!reader.Eof()) {
        std::vector<std::string> fields;
        for (int i = 0; i < reader.FieldCount(); ++i)
            fields.push_back(reader.GetField(i));
        out.push_back(fields);
        reader.Next();
    }
    return out;
}

Records readAll(std::string_view data, char separator = ';')
{
    TCSVReader reader(data, separator);
    return readAll(reader);
}

} // namespace

TEST(CsvReader, RecordsAndFields)
{
    struct Case
    {
        const char *name;
        std::string data;
        Records expected;
    };
    // An empty line is a record with no fields, while empty data has no record at all. The last
    // cases fit a field that opens with a quote losing its first and last characters: "ab"x
    // becomes ab" and the unterminated field keeps its \r but not its \n.
    const Case cases[] = {
        {"quoted separator", "a;b\r\nc;\"d;e\"\r\n", {{"a", "b"}, {"c", "d;e"}}},
        {"doubled quote and line break inside quotes",
         "\"say \"\"hi\"\"\";\"x\r\ny\"\r\n",
         {{"say \"hi\"", "x\r\ny"}}},
        {"empty line gives no fields", "a\r\n\r\nb\r\n", {{"a"}, {}, {"b"}}},
        {"line ending in a separator", "a;\r\n", {{"a", ""}}},
        {"last line without a line break", "a;b\r\nc;d", {{"a", "b"}, {"c", "d"}}},
        {"single line without a line break", "x", {{"x"}}},
        {"empty data", "", {}},
        {"text after the closing quote stays raw", "\"ab\"x;c\r\n", {{"ab\"", "c"}}},
        {"zero bytes are data", std::string("a\0b;c\r\n", 7), {{std::string("a\0b", 3), "c"}}},
        {"unterminated quote ends with the data", "a;\"bc;d\r\n", {{"a", "bc;d\r"}}},
        {"lone quote", "\"", {{""}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readAll(c.data), c.expected) << c.name;
}

TEST(CsvReader, ManyFieldsGrowTheSlots)
{
    // The loop writes 250 numbers, each with a comma after it, and "end" makes field 251 at index
    // 250.
    std::string line;
    for (int i = 0; i < 250; ++i)
        line += std::to_string(i) + ",";
    line += "end\r\n";
    const Records r = readAll(line, ',');
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].size(), 251u);
    EXPECT_EQ(r[0][199], "199");
    EXPECT_EQ(r[0][250], "end");
}

TEST(CsvReader, EofAndReadingPastIt)
{
    // The last record must behave the same with and without a closing line break. Eof is still
    // false while that record is current and turns true only on the Next after it.
    for (const std::string data : {"a;b\r\nc\r\n", "a;b\r\nc"}) {
        SCOPED_TRACE(data);
        TCSVReader reader(data, ';');
        reader.First();
        EXPECT_EQ(reader.FieldCount(), 2);
        reader.Next();
        EXPECT_FALSE(reader.Eof());
        EXPECT_EQ(reader.GetField(0), "c");
        reader.Next();
        EXPECT_TRUE(reader.Eof());
        EXPECT_EQ(reader.FieldCount(), 0);
        // The exception is caught by hand because its text is checked too, not just its type.
        try {
            reader.Next();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "Try to read past eof");
        }
    }
}

TEST(CsvReader, FieldBeyondAShortRecordIsEmpty)
{
    TCSVReader reader("a;b;c\r\nd\r\n", ';');
    reader.First();
    EXPECT_EQ(reader.GetField(2), "c");
    reader.Next();
    EXPECT_EQ(reader.FieldCount(), 1);
    // The previous record had "c" at this index, so an empty result shows that old fields do not
    // leak into a shorter record. Record numbers count from 0.
    EXPECT_EQ(reader.GetField(2), "");
    EXPECT_EQ(reader.GetField(-1), "");
    EXPECT_EQ(reader.RecordNumber(), 1);
    reader.First(); // from the start again
    EXPECT_EQ(reader.GetField(1), "b");
}

TEST(CsvReader, ZeroSeparatorTakesTheListSeparator)
{
    // The format settings are process-wide. They are put back before the check, so a failure
    // cannot leave '|' behind for other tests.
    platform::FormatSettings saved = platform::formatSettings();
    platform::formatSettings().listSeparator = '|';
    const Records r = readAll("a|b;c\r\n", 0);
    platform::formatSettings() = saved;
    EXPECT_EQ(r, (Records{{"a", "b;c"}}));
}

TEST(CsvReader, ReadsTheRestOfAStream)
{
    TFastMemoryStream s;
    s.writeBuffer(std::string_view("skip\r\nx;y\r\n"));
    // Position 6 is just past "skip\r\n". First then goes back to this point and not to the start
    // of the stream.
    s.setPosition(6);
    TCSVReader reader(s, ';');
    EXPECT_EQ(readAll(reader), (Records{{"x", "y"}}));
}

TEST(TextEscapes, EscapesAndBack)
{
    struct Case
    {
        std::string text;
        std::string escaped;
        std::string escapedWithQuotes;
    };
    // The two forms differ only in the quote, which becomes %| in the second. The length of 5
    // keeps the zero byte inside the text.
    const Case cases[] = {
        {"a\r\nb 100%", "a%c%nb 100%%", "a%c%nb 100%%"},
        {std::string("x\0y\"z", 5), "x%0y\"z", "x%0y%|z"},
        {"plain", "plain", "plain"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EscapeControlChars(c.text), c.escaped);
        EXPECT_EQ(UnescapeControlChars(c.escaped), c.text);
        EXPECT_EQ(EscapeControlCharsAndQuotes(c.text), c.escapedWithQuotes);
        EXPECT_EQ(UnescapeControlCharsAndQuotes(c.escapedWithQuotes), c.text);
    }
}

TEST(TextEscapes, UnknownEscapesAndATrailingPercent)
{
    EXPECT_EQ(UnescapeControlChars("a%xb"), "axb"); // the character after "%" is copied
    EXPECT_EQ(UnescapeControlChars("a%|b"), "a|b"); // "%|" is an escape of the quote form only
    EXPECT_EQ(UnescapeControlCharsAndQuotes("a%|b"), "a\"b");
    EXPECT_EQ(UnescapeControlChars("end%"), "end");
    EXPECT_EQ(UnescapeControlChars("%"), "");
}

TEST(TextEscapes, CsvQuoteField)
{
    EXPECT_EQ(CsvQuoteField("a\"b;c", true), "\"a\"\"b;c\"");
    EXPECT_EQ(CsvQuoteField("", true), "\"\"");
    EXPECT_EQ(CsvQuoteField("a\"b", false), "a\"b");
    // What the quoting writes, the reader reads back.
    const std::string field = "x;\"y\"\r\nz";
    EXPECT_EQ(readAll(CsvQuoteField(field, true) + ";2\r\n"), (Records{{field, "2"}}));
}

TEST(TextEscapes, SixBit)
{
    struct Case
    {
        std::string text;
        std::string encoded;
    };
    // Three bytes give four characters, lowest six bits first, each value raised by 32. "A" is
    // 0x41: its low six bits are 1 and the remaining two bits are 1, hence "!!". A short group is
    // not padded, so two bytes give three characters and four zero bytes give six blanks.
    const Case cases[] = {
        {"", ""},
        {"A", "!!"},
        {"abc", "A)V8"},
        {"ab", "A)&"},
        {std::string("\xFF\xFF\xFF", 3), "____"},
        {std::string("\0\0\0\0", 4), "      "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeSixBit(c.text), c.encoded) << c.text;
}
