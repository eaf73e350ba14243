#include "core/BlobCompression.h"
#include "core/FastMemoryStream.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace core;

namespace {

std::string fixture(const char *name)
{
    return testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR) + name);
}

std::string compress(const std::string &bytes)
{
    TMemoryStream source;
    source.LoadFromBytes(bytes);
    TMemoryStream target;
    CompressStream(source, target);
    return target.ToString();
}

} // namespace

TEST(BlobCompression, WritesLevelOneZlibAndReadsItBack)
{
    const std::string plain = fixture("blob_source.bin");
    const std::string packed = compress(plain);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x01);
    EXPECT_LT(packed.size(), plain.size());

    TMemoryStream source;
    source.LoadFromBytes(packed);
    TFastMemoryStream target;
    EXPECT_TRUE(DecompressStream(source, target));
    EXPECT_EQ(target.ToString(), plain);
    EXPECT_EQ(target.Position(), 0u);
    EXPECT_EQ(source.Position(), 0u);
    // The zlib-only reader takes it too.
    TMemoryStream raw;
    InflateToStream(packed.data(), packed.size(), raw);
    EXPECT_EQ(raw.ToString(), plain);
}

TEST(BlobCompression, CompressAppendsAtTargetPosition)
{
    TMemoryStream source;
    source.LoadFromBytes("abcabcabc");
    TMemoryStream target;
    target.Write(std::string_view("HEAD"));
    CompressStream(source, target);
    EXPECT_EQ(target.Position(), 0u);
    const std::string all = target.ToString();
    ASSERT_GT(all.size(), 6u);
    EXPECT_EQ(all.substr(0, 4), "HEAD");
    EXPECT_EQ(all.substr(4, 2), std::string("\x78\x01"));
}

// Every form a blob field may hold, written by another tool, through both readers.
TEST(BlobCompression, ReadersAcceptTheFormsTheyShould)
{
    const std::string plain = fixture("blob_source.bin");
    struct Case
    {
        const char *file;
        bool inflates;        // DecompressStream's result
        std::string loaded;   // what DecompressStream gives
        std::string zlibOnly; // what InflateToStream gives
    };
    const std::string plainText = fixture("blob_plain.txt");
    const Case cases[] = {
        {"blob_zlib9.bin", true, plain, plain},
        {"blob_gzip.bin", true, plain, ""},
        {"blob_raw.bin", true, plain, ""},
        {"blob_plain.txt", false, plainText, ""},
        {"blob_zlib_cut.bin", false, fixture("blob_zlib_cut.bin"),
         fixture("blob_zlib_cut_expected.bin")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = fixture(c.file);
        TMemoryStream source;
        source.LoadFromBytes(bytes);
        TFastMemoryStream target;
        EXPECT_EQ(DecompressStream(source, target), c.inflates);
        EXPECT_EQ(target.ToString(), c.loaded);

        TMemoryStream raw;
        InflateToStream(bytes.data(), bytes.size(), raw);
        EXPECT_EQ(raw.ToString(), c.zlibOnly);
    }
}

TEST(BlobCompression, TruncatedZlibGivesThePrefixInflatedSoFar)
{
    const std::string plain = fixture("blob_source.bin");
    const std::string packed = compress(plain);
    for (std::size_t cut : {packed.size() / 2, packed.size() / 3, std::size_t{3}}) {
        const std::string out = InflateToBuffer(packed.data(), cut, 0);
        EXPECT_LT(out.size(), plain.size()) << cut;
        EXPECT_EQ(plain.compare(0, out.size(), out), 0) << cut;
    }
    // Without the Adler-32 trailer all the data is there: checksums are not needed.
    TMemoryStream source;
    source.LoadFromBytes(packed.substr(0, packed.size() - 4));
    TMemoryStream target;
    EXPECT_TRUE(DecompressStream(source, target));
    EXPECT_EQ(target.ToString(), plain);
}

TEST(BlobCompression, EmptyBlobGivesEmptyStream)
{
    TMemoryStream source;
    TMemoryStream target;
    EXPECT_FALSE(DecompressStream(source, target));
    EXPECT_EQ(target.Size(), 0u);
    TMemoryStream raw;
    InflateToStream("", 0, raw);
    EXPECT_EQ(raw.Size(), 0u);
    EXPECT_EQ(InflateToBuffer(nullptr, 0, 0), "");
}

TEST(BlobCompression, PlainFallbackReplacesPartialOutputAndOldContents)
{
    TMemoryStream source;
    source.LoadFromBytes(fixture("blob_zlib_cut.bin"));
    TMemoryStream target;
    target.Write(std::string_view("old contents"));
    EXPECT_FALSE(DecompressStream(source, target));
    EXPECT_EQ(target.ToString(), fixture("blob_zlib_cut.bin"));
}

TEST(BlobCompression, PresetDictionaryEndsTheData)
{
    // A zlib header with the dictionary flag (78 BB) and some bytes behind it.
    const std::string data("\x78\xBB\x00\x00\x00\x01\x4B\x04\x00", 9);
    EXPECT_EQ(InflateToBuffer(data.data(), data.size(), 0), "");
    TMemoryStream source;
    source.LoadFromBytes(data);
    TMemoryStream target;
    EXPECT_FALSE(DecompressStream(source, target));
    EXPECT_EQ(target.ToString(), data);
}

TEST(BlobCompression, LargeOutputGrowsPastTheEstimate)
{
    const std::string plain(3 * 1024 * 1024, 'x'); // compresses about 1000:1
    const std::string packed = compress(plain);
    const std::string out = InflateToBuffer(packed.data(), packed.size(), 16);
    EXPECT_EQ(out, plain);
}

TEST(FastMemoryStream, CapacityGrowsByHalfThenByOneMebibyte)
{
    TFastMemoryStream s;
    s.Write(std::string(10, 'a'));
    EXPECT_EQ(s.Capacity(), 8192u);
    s.Write(std::string(20000, 'b')); // asks 20,010, grows by 4,096 to 24,106
    EXPECT_EQ(s.Capacity(), 24576u);
    EXPECT_EQ(s.Size(), 20010u);

    TFastMemoryStream big;
    big.SetSize(0x100000);
    EXPECT_EQ(big.Capacity(), 0x100000u); // from an empty stream nothing is added
    big.SetPosition(big.Size());
    big.Write(std::string_view("x"));
    EXPECT_EQ(big.Capacity(), 0x202000u); // 0x100001 + 1 MiB, rounded up to 8 KiB
    // Shrinking passes unchanged.
    big.SetSize(100);
    EXPECT_EQ(big.Capacity(), 8192u);

    TMemoryStream plain; // the base grows in 8 KiB steps
    plain.Write(std::string(10, 'a'));
    plain.Write(std::string(20000, 'b'));
    EXPECT_EQ(plain.Capacity(), 24576u);
    plain.Write(std::string(5000, 'c'));
    EXPECT_EQ(plain.Capacity(), 32768u);
}

TEST(FastMemoryStream, ReadWriteSeek)
{
    TFastMemoryStream s;
    s.Write(std::string_view("Hallo"));
    EXPECT_EQ(s.Seek(-2, SeekOrigin::Current), 3);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, sizeof buf), 2u);
    EXPECT_EQ(std::string(buf, 2), "lo");
    EXPECT_EQ(s.Seek(-10, SeekOrigin::Beginning), 0);
    s.Seek(2, SeekOrigin::End);
    s.Write(std::string_view("!"));
    EXPECT_EQ(s.ToString(), std::string("Hallo\0\0!", 8));
    s.Clear();
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_EQ(s.Capacity(), 0u);
}
