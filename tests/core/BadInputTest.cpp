/*
 * Feeds generated and cut-off input to the inflating functions, the CSV reader and the lenient
 * date parser. As the right result for such input is mostly unknown, the tests check what must
 * hold for any input: output is a prefix of the original, a failed unpacking hands back its input,
 * reading comes to an end, a date lies in range. The fixed seeds make each run use the same data,
 * so a failure can be repeated.
 */
#include "core/BlobCompression.h"
#include "core/CsvReader.h"
#include "core/DateParsing.h"
#include "core/FastMemoryStream.h"

#include "platform/text/Clock.h"
#include "platform/text/FormatSettings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

using namespace core;

// Random and cut-off bytes must never crash the readers (run under the asan preset too).

namespace {

std::string randomBytes(std::mt19937 &rng, std::size_t n, const std::string &alphabet = {})
{
    std::string s(n, '\0');
    for (char &c : s) {
        const auto r = rng();
        c = alphabet.empty() ? static_cast<char>(r & 0xFF) : alphabet[r % alphabet.size()];
    }
    return s;
}

void readEverything(const std::string &data)
{
    TCSVReader reader(data, ';');
    reader.First();
    int records = 0;
    while (!reader.Eof()) {
        // Goes one index past either end, so out-of-range fields are asked for as well.
        for (int i = -1; i <= reader.FieldCount(); ++i)
            (void)reader.GetField(i);
        reader.Next();
        // The inputs here are far too short for so many records; reaching the limit means that
        // Next no longer advances.
        ASSERT_LT(++records, 100000);
    }
    EXPECT_THROW(reader.Next(), std::runtime_error);
}

} // namespace

TEST(BadInput, InflateOfRandomAndCutBytes)
{
    std::mt19937 rng(4711);
    const std::string plain
        = testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR) + "blob_source.bin");
    TFastMemoryStream source;
    source.loadFromBytes(plain);
    TFastMemoryStream packedStream;
    CompressStream(source, packedStream);
    const std::string packed = packedStream.bytes();

    for (std::size_t cut = 0; cut <= packed.size(); ++cut) {
        const std::string part = packed.substr(0, cut);
        const std::string out = InflateToBuffer(part.data(), part.size(), 0);
        // Holds for empty output as well, and fails if out is longer than plain.
        ASSERT_EQ(plain.compare(0, out.size(), out), 0) << cut;
        TFastMemoryStream s;
        s.loadFromBytes(part);
        TFastMemoryStream t;
        if (!DecompressStream(s, t)) {
            ASSERT_EQ(t.bytes(), part) << cut;
        }
    }
    for (int round = 0; round < 2000; ++round) {
        std::string data = randomBytes(rng, rng() % 300);
        // Round 3 gets 78 9C, and 0x789C = 30876 = 31 * 996 passes zlib's header check; round 6
        // gets the gzip mark 1F 8B. The bytes behind stay random.
        if (round % 3 == 0 && data.size() >= 2) { // a valid zlib or gzip header in front
            data[0] = round % 2 ? '\x78' : '\x1F';
            data[1] = round % 2 ? '\x9C' : '\x8B';
        }
        if (round % 5 == 0) { // damage a real stream
            data = packed;
            data[rng() % data.size()] = static_cast<char>(rng());
        }
        (void)InflateToBuffer(data.data(), data.size(), rng() % 4);
        TFastMemoryStream s;
        s.loadFromBytes(data);
        TFastMemoryStream t;
        if (!DecompressStream(s, t)) {
            ASSERT_EQ(t.bytes(), data);
        }
    }
}

TEST(BadInput, CsvReaderOfRandomBytes)
{
    std::mt19937 rng(815);
    for (int round = 0; round < 3000; ++round) {
        const std::string data = round % 2 ? randomBytes(rng, rng() % 200)
                                           : randomBytes(rng, rng() % 200, "ab;\"\r\n\0");
        readEverything(data);
    }
    // Endings that stop the reader at an awkward place, such as just after an opening quote or a
    // lone CR.
    for (const std::string tail : {"\"", "\"\"", "a;\"", "\r", "\r\n\"", ";"})
        readEverything("x;y\r\n" + tail);
}

TEST(BadInput, LenientDateOfRandomTexts)
{
    // Keeps results that depend on today's date the same from run to run.
    platform::Clock::setFixed(platform::EncodeDate(2026, 3, 15));
    std::mt19937 rng(42);
    for (int round = 0; round < 5000; ++round) {
        const std::string text = round % 2 ? randomBytes(rng, rng() % 16)
                                           : randomBytes(rng, rng() % 16, "0123456789.-/ x");
        const double d = ParseLenientDate(text);
        // A NaN fails too, since every comparison with it is false. EXPECT instead of ASSERT lets
        // a failed round go on to the reset below.
        EXPECT_TRUE(
            d == 0
            || (d >= platform::EncodeDate(1, 1, 1) && d <= platform::EncodeDate(9999, 12, 31)))
            << text;
    }
    platform::Clock::reset();
}
