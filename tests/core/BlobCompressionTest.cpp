#include "core/BlobCompression.h"
#include "core/FastMemoryStream.h"

#include "support/TempDir.h"
#include "support/ZlibBomb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace core;

namespace {

std::string fixture(const char *name)
{
    return testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR) + name);
}

std::string compress(const std::string &bytes)
{
    TFastMemoryStream source;
    source.loadFromBytes(bytes);
    TFastMemoryStream target;
    CompressStream(source, target);
    return target.bytes();
}

// The process's address space in bytes, from /proc/self/status.
std::size_t addressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            std::size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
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

    TFastMemoryStream source;
    source.loadFromBytes(packed);
    TFastMemoryStream target;
    EXPECT_TRUE(DecompressStream(source, target));
    EXPECT_EQ(target.bytes(), plain);
    EXPECT_EQ(target.position(), 0);
    EXPECT_EQ(source.position(), 0);
    // The zlib-only reader takes it too.
    TFastMemoryStream raw;
    InflateToStream(packed.data(), packed.size(), raw);
    EXPECT_EQ(raw.bytes(), plain);
}

TEST(BlobCompression, CompressAppendsAtTargetPosition)
{
    TFastMemoryStream source;
    source.loadFromBytes("abcabcabc");
    TFastMemoryStream target;
    target.writeBuffer(std::string_view("HEAD"));
    CompressStream(source, target);
    EXPECT_EQ(target.position(), 0);
    const std::string all = target.bytes();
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
        {"blob_zlib_cut.bin",
         false,
         fixture("blob_zlib_cut.bin"),
         fixture("blob_zlib_cut_expected.bin")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = fixture(c.file);
        TFastMemoryStream source;
        source.loadFromBytes(bytes);
        TFastMemoryStream target;
        EXPECT_EQ(DecompressStream(source, target), c.inflates);
        EXPECT_EQ(target.bytes(), c.loaded);

        TFastMemoryStream raw;
        InflateToStream(bytes.data(), bytes.size(), raw);
        EXPECT_EQ(raw.bytes(), c.zlibOnly);
    }
}

// The in-place inflate into a memory stream writes at the position as any stream gets it:
// over what stands there, behind a gap filled with zeros, and across several growth steps.
TEST(BlobCompression, InflateToStreamWritesAtThePositionLikeAnyStream)
{
    const std::string plain = fixture("blob_source.bin");
    const std::string packed = compress(plain + plain + plain);
    struct Case
    {
        const char *name;
        std::string before;
        std::int64_t position;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"behind the contents", "HEAD", 4},
        {"over the contents", "HEAD-AND-MORE", 2},
        {"behind a gap", "AB", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFastMemoryStream fast;
        platform::MemoryStream plainStream;
        for (platform::Stream *s : {static_cast<platform::Stream *>(&fast),
                                    static_cast<platform::Stream *>(&plainStream)}) {
            s->writeBuffer(std::string_view(c.before));
            s->setPosition(c.position);
            InflateToStream(packed.data(), packed.size(), *s);
        }
        EXPECT_EQ(fast.position(), plainStream.position());
        EXPECT_EQ(fast.bytes(), plainStream.bytes());
        EXPECT_EQ(fast.size(), std::max<std::int64_t>(c.position, 0) + 3 * plain.size());
    }
    // What would pass the cap is taken back from behind the contents, too.
    const std::string bomb = testsupport::ZeroBomb(static_cast<int>(MaxInflatedSize >> 20) + 1);
    TFastMemoryStream fast;
    fast.writeBuffer(std::string_view("HEAD"));
    InflateToStream(bomb.data(), bomb.size(), fast);
    EXPECT_EQ(fast.bytes(), "HEAD");
    EXPECT_EQ(fast.position(), 4);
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
    TFastMemoryStream source;
    source.loadFromBytes(packed.substr(0, packed.size() - 4));
    TFastMemoryStream target;
    EXPECT_TRUE(DecompressStream(source, target));
    EXPECT_EQ(target.bytes(), plain);
}

TEST(BlobCompression, EmptyBlobGivesEmptyStream)
{
    TFastMemoryStream source;
    TFastMemoryStream target;
    EXPECT_FALSE(DecompressStream(source, target));
    EXPECT_EQ(target.size(), 0);
    TFastMemoryStream raw;
    InflateToStream("", 0, raw);
    EXPECT_EQ(raw.size(), 0);
    EXPECT_EQ(InflateToBuffer(nullptr, 0, 0), "");
}

TEST(BlobCompression, PlainFallbackReplacesPartialOutputAndOldContents)
{
    TFastMemoryStream source;
    source.loadFromBytes(fixture("blob_zlib_cut.bin"));
    TFastMemoryStream target;
    target.writeBuffer(std::string_view("old contents"));
    EXPECT_FALSE(DecompressStream(source, target));
    EXPECT_EQ(target.bytes(), fixture("blob_zlib_cut.bin"));
}

TEST(BlobCompression, PresetDictionaryEndsTheData)
{
    // A zlib header with the dictionary flag (78 BB) and some bytes behind it.
    const std::string data("\x78\xBB\x00\x00\x00\x01\x4B\x04\x00", 9);
    EXPECT_EQ(InflateToBuffer(data.data(), data.size(), 0), "");
    TFastMemoryStream source;
    source.loadFromBytes(data);
    TFastMemoryStream target;
    EXPECT_FALSE(DecompressStream(source, target));
    EXPECT_EQ(target.bytes(), data);
}

TEST(BlobCompression, LargeOutputGrowsPastTheEstimate)
{
    const std::string plain(3 * 1024 * 1024, 'x'); // compresses about 1000:1
    const std::string packed = compress(plain);
    const std::string out = InflateToBuffer(packed.data(), packed.size(), 16);
    EXPECT_EQ(out, plain);
}

// One buffer kept for many blobs (the rows of a search): each gives what a new buffer gives,
// whatever a blob before left in it, whole, cut short or damaged, smaller or larger.
TEST(BlobCompression, AKeptBufferGivesWhatANewOneGives)
{
    const std::string plain = fixture("blob_source.bin");
    const std::string packed = compress(plain);
    const std::string big = compress(std::string(300'000, 'y'));
    const std::string dictionary("\x78\xBB\x00\x00\x00\x01\x4B\x04\x00", 9);
    const std::string small = compress("kurz");
    std::string buffer;
    for (const std::string &blob : {big,
                                    packed,
                                    packed.substr(0, packed.size() / 2),
                                    small,
                                    dictionary,
                                    std::string(),
                                    big,
                                    small}) {
        const std::string_view out = InflateInto(buffer, blob.data(), blob.size(), 16);
        EXPECT_EQ(out, InflateToBuffer(blob.data(), blob.size(), 16)) << blob.size();
        EXPECT_GE(buffer.size(), out.size());
    }
}

// What zlib itself produces from a zlib stream in one call, error or not.
std::string zlibProduces(const std::string &stream)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return out;
}

// The header is read as zlib reads it and the data behind it inflated alike, whatever is wrong
// with either; a wrong or missing sum at the end keeps the bytes.
TEST(BlobCompression, UnpackedBytesAreWhatZlibProduces)
{
    const std::string plain = fixture("blob_source.bin");
    const std::string good = compress(plain);
    const auto withByte = [&good](std::size_t at, unsigned char byte) {
        std::string s = good;
        s[at] = static_cast<char>(byte);
        return s;
    };
    // A stream written with a 1 KiB window names it in its header.
    std::string smallWindow(compressBound(static_cast<uLong>(plain.size())), '\0');
    {
        z_stream z{};
        ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 10, 8, Z_DEFAULT_STRATEGY), Z_OK);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = reinterpret_cast<Bytef *>(smallWindow.data());
        z.avail_out = static_cast<uInt>(smallWindow.size());
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        smallWindow.resize(z.total_out);
        deflateEnd(&z);
    }
    std::string wrongSum = good;
    wrongSum.back() = static_cast<char>(wrongSum.back() ^ 0x55);
    const struct
    {
        const char *what;
        std::string stream;
        bool whole;
    } cases[] = {
        {"good", good, true},
        {"a small window", smallWindow, true},
        {"wrong sum", wrongSum, true},
        {"no sum", good.substr(0, good.size() - 4), true},
        {"cut in the data", good.substr(0, good.size() / 2), false},
        {"damaged data", withByte(good.size() / 3, 0xFF), false},
        {"header check fails", withByte(1, static_cast<unsigned char>(good[1] + 1)), false},
        {"not deflate", withByte(0, 0x77), false},
        {"window too large", std::string("\x88\x1C", 2) + good.substr(2), false},
        {"preset dictionary", std::string("\x78\xBB\x00\x00\x00\x01", 6) + good.substr(2), false},
        {"header only", good.substr(0, 2), false},
        {"one byte", good.substr(0, 1), false},
        {"raw deflate", good.substr(2), false},
    };
    std::string kept;
    for (const auto &c : cases) {
        const std::string expected = zlibProduces(c.stream);
        EXPECT_EQ(expected == plain, c.whole) << c.what;
        EXPECT_EQ(InflateToBuffer(c.stream.data(), c.stream.size(), 0), expected) << c.what;
        EXPECT_EQ(InflateInto(kept, c.stream.data(), c.stream.size(), 0), expected) << c.what;
        TFastMemoryStream appended; // inflated into in place
        InflateToStream(c.stream.data(), c.stream.size(), appended);
        EXPECT_EQ(appended.bytes(), expected) << c.what;
    }
}

TEST(FastMemoryStream, CapacityGrowsByHalfThenByOneMebibyte)
{
    TFastMemoryStream s;
    s.writeBuffer(std::string(10, 'a'));
    EXPECT_EQ(s.capacity(), 8192u);
    s.writeBuffer(std::string(20000, 'b')); // asks 20,010, grows by 4,096 to 24,106
    EXPECT_EQ(s.capacity(), 24576u);
    EXPECT_EQ(s.size(), 20010);
    s.writeBuffer(std::string(5000, 'c')); // asks 25,010 + 12,288
    EXPECT_EQ(s.capacity(), 40960u);

    TFastMemoryStream big;
    big.setSize(0x100000);
    EXPECT_EQ(big.capacity(), 0x100000u); // from an empty stream nothing is added
    big.setPosition(big.size());
    big.writeBuffer(std::string_view("x"));
    EXPECT_EQ(big.capacity(), 0x202000u); // 0x100001 + 1 MiB, rounded up to 8 KiB
    // Shrinking passes unchanged.
    big.setSize(100);
    EXPECT_EQ(big.capacity(), 8192u);
    EXPECT_EQ(big.size(), 100);
}

TEST(FastMemoryStream, ReadWriteSeek)
{
    TFastMemoryStream s;
    s.writeBuffer(std::string_view("Hallo"));
    EXPECT_EQ(s.seek(-2, platform::SeekOrigin::Current), 3);
    char buf[8] = {};
    EXPECT_EQ(s.read(buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf, 2), "lo");
    EXPECT_EQ(s.seek(-10, platform::SeekOrigin::Begin), -1);
    EXPECT_EQ(s.position(), 5);
    s.seek(2, platform::SeekOrigin::End);
    s.writeBuffer(std::string_view("!"));
    EXPECT_EQ(s.bytes(), std::string("Hallo\0\0!", 8));
    s.clear();
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.capacity(), 0u);
}

TEST(BlobCompression, OtherStreamKinds)
{
    const std::string plain = fixture("blob_source.bin");
    const std::string packed = compress(plain);
    // The platform's memory stream, both ways.
    platform::MemoryStream source(packed);
    platform::MemoryStream target;
    EXPECT_TRUE(DecompressStream(source, target));
    EXPECT_EQ(target.bytes(), plain);
    platform::MemoryStream again;
    CompressStream(target, again);
    EXPECT_EQ(again.bytes().substr(0, 2), std::string("\x78\x01"));

    // A file target that held something: the plain fallback replaces the partial output in
    // place instead of following it.
    testsupport::TempDir dir;
    const std::string cut = fixture("blob_zlib_cut.bin");
    {
        platform::FileStream file(dir.file("out.bin"), platform::FileMode::create());
        file.writeBuffer(std::string_view("HEAD"));
        platform::MemoryStream damaged(cut);
        EXPECT_FALSE(DecompressStream(damaged, file));
        EXPECT_EQ(file.position(), 0);
    }
    EXPECT_EQ(testsupport::readFileBytes(dir.file("out.bin")), "HEAD" + cut);
    {
        platform::FileStream file(dir.file("in.gz"), platform::FileMode::create());
        file.writeBuffer(fixture("blob_gzip.bin"));
        TFastMemoryStream out;
        EXPECT_TRUE(DecompressStream(file, out));
        EXPECT_EQ(out.bytes(), plain);
    }
}

// A 1 MB blob that unpacks to 1 GiB (a customer's EXTB made a one-row search take 44 s and
// 2.1 GB): every reader stops at the cap and gives its result for damaged data.
TEST(BlobCompression, DecompressionBombIsDamagedData)
{
    const std::string bomb = testsupport::ZeroBomb(1024);
    ASSERT_GT(bomb.size(), 900'000u);
    ASSERT_LT(bomb.size(), 1'500'000u);

    EXPECT_EQ(InflateToBuffer(bomb.data(), bomb.size(), bomb.size() + 2048), "");
    TFastMemoryStream zlibOnly;
    InflateToStream(bomb.data(), bomb.size(), zlibOnly);
    EXPECT_EQ(zlibOnly.size(), 0);

    // The reader of every form gives the plain bytes, as for any data that does not inflate.
    platform::MemoryStream source(bomb);
    platform::MemoryStream target;
    EXPECT_FALSE(DecompressStream(source, target));
    EXPECT_EQ(target.bytes(), bomb);

    // Up to the cap a stream is data like any other.
    const std::string atCap = testsupport::ZeroBomb(static_cast<int>(MaxInflatedSize >> 20));
    EXPECT_EQ(InflateToBuffer(atCap.data(), atCap.size(), 0).size(), MaxInflatedSize);
}

// The readers never hold much more than the cap: in a child process whose address space may
// grow by four times the cap (a buffer, its grown copy, a stream's spare capacity), far below
// the GiB the bomb asks for, it is read without a failed allocation, and a stream just below
// the cap still inflates whole.
TEST(BlobCompression, BombStaysWithinTheCapUnderAnAddressSpaceLimit)
{
    const std::string bomb = testsupport::ZeroBomb(1024);
    const std::string belowCap = testsupport::ZeroBomb(static_cast<int>(MaxInflatedSize >> 20) - 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlim_t limit = addressSpace() + 4 * MaxInflatedSize + (std::size_t{48} << 20);
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_AS, &rl) != 0)
            ::_exit(2);
        try {
            if (!InflateToBuffer(bomb.data(), bomb.size(), bomb.size() + 2048).empty())
                ::_exit(3);
            platform::MemoryStream source(bomb);
            platform::MemoryStream target;
            if (DecompressStream(source, target) || target.bytes() != bomb)
                ::_exit(4);
            if (InflateToBuffer(belowCap.data(), belowCap.size(), 0).size()
                != MaxInflatedSize - (std::size_t{1} << 20))
                ::_exit(5);
        } catch (...) {
            ::_exit(6);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// One thread inflating one blob after another: whatever a blob leaves behind (cut short,
// damaged, bytes after its end) must not reach the next.
TEST(BlobCompression, EachInflateStartsAfreshWhateverTheLastLeft)
{
    const std::string large = fixture("blob_source.bin");
    const std::string small = "Lieferanschrift";
    const std::string packedLarge = compress(large);
    const std::string packedSmall = compress(small);
    std::string damaged = packedLarge;
    for (std::size_t i = damaged.size() / 3; i < damaged.size() / 2; i += 7)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    struct Step
    {
        std::string packed;
        const std::string *expected; // null: any result, as long as nothing breaks
    };
    const std::vector<Step> steps = {
        {packedLarge.substr(0, packedLarge.size() / 2), nullptr},
        {packedSmall, &small},
        {damaged, nullptr},
        {packedLarge, &large},
        {packedSmall + "trailing bytes", &small},
        {packedSmall, &small},
        {packedLarge + "more", &large},
        {packedLarge, &large},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        const std::string buffer = InflateToBuffer(step.packed.data(), step.packed.size(), 0);
        TFastMemoryStream source;
        source.loadFromBytes(step.packed);
        TFastMemoryStream viaStream;
        DecompressStream(source, viaStream);
        if (step.expected) {
            EXPECT_EQ(buffer, *step.expected) << "step " << i;
            EXPECT_EQ(viaStream.bytes(), *step.expected) << "step " << i;
        }
    }
}
