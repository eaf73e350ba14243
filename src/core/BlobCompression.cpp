#include "core/BlobCompression.h"

#include "core/FastMemoryStream.h"
#include "core/Logging.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/DataSetBlobStream.h"
#include "platform/tables/DbTable.h"
#include "platform/text/Cp1252.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <span>

namespace core {

namespace {

constexpr std::size_t kWorkBuffer = std::size_t{64} * 1024;
constexpr int kLevel = 1;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 9;
// zlib's counts are 32 bits wide: larger inputs and outputs go to it in pieces of this size.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

using WorkBuffer = std::array<unsigned char, kWorkBuffer>;

// Ends a zlib stream (inflateEnd or deflateEnd) however the routine leaves.
class ZStreamGuard final
{
public:
    ZStreamGuard(z_stream &z, int (*end)(z_streamp))
        : m_z(z)
        , m_end(end)
    {}
    ~ZStreamGuard() { m_end(&m_z); }
    ZStreamGuard(const ZStreamGuard &) = delete;
    ZStreamGuard &operator=(const ZStreamGuard &) = delete;

private:
    z_stream &m_z;
    int (*m_end)(z_streamp);
};

struct InflateEnder
{
    void operator()(z_stream *z) const
    {
        inflateEnd(z);
        delete z;
    }
};
using InflateStream = std::unique_ptr<z_stream, InflateEnder>;

// The thread's spare inflate stream for raw data (negative bits) and for a zlib header.
InflateStream &spareInflater(int windowBits)
{
    thread_local std::array<InflateStream, 2> spares;
    return spares[windowBits < 0 ? 0 : 1];
}

// An inflate stream ready for new data. zlib allocates about 40 KB of state and window for
// every stream, and a search inflates a few small blobs per row: the thread's spare is reset
// and lent instead. A nested use while the spare is out gets a stream of its own.
class InflaterLease final
{
public:
    // `windowBits` as inflateInit2 takes it.
    explicit InflaterLease(int windowBits)
        : m_windowBits(windowBits)
    {
        InflateStream &spare = spareInflater(windowBits);
        if (spare && inflateReset(spare.get()) == Z_OK) {
            m_z = std::move(spare);
            // What the last use left would be taken for unread input.
            m_z->next_in = nullptr;
            m_z->avail_in = 0;
            m_z->next_out = nullptr;
            m_z->avail_out = 0;
            return;
        }
        spare.reset();
        auto *z = new z_stream{};
        if (inflateInit2(z, windowBits) != Z_OK) {
            delete z;
            return;
        }
        m_z.reset(z);
    }
    ~InflaterLease()
    {
        InflateStream &spare = spareInflater(m_windowBits);
        if (m_z && !spare)
            spare = std::move(m_z);
    }
    InflaterLease(const InflaterLease &) = delete;
    InflaterLease &operator=(const InflaterLease &) = delete;

    bool ok() const { return m_z != nullptr; }
    z_stream &z() { return *m_z; }

private:
    int m_windowBits;
    InflateStream m_z;
};

// Hands zlib the next piece of the input once it has used up the last one.
void feedInput(z_stream &z, const unsigned char *data, std::size_t size, std::size_t &offset)
{
    if (z.avail_in != 0 || offset >= size)
        return;
    const std::size_t piece = std::min(size - offset, kMaxPiece);
    z.next_in = const_cast<unsigned char *>(data + offset);
    z.avail_in = static_cast<uInt>(piece);
    offset += piece;
}

// Lets zlib write into the whole work buffer.
void offerOutput(z_stream &z, WorkBuffer &out)
{
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
}

// Writes what zlib put into the work buffer since offerOutput to `target`; the byte count.
std::size_t writeOutput(const z_stream &z, const WorkBuffer &out, platform::Stream &target)
{
    const std::size_t produced = out.size() - z.avail_out;
    if (produced > 0)
        target.writeBuffer(reinterpret_cast<const char *>(out.data()),
                           static_cast<std::int64_t>(produced));
    return produced;
}

// Where the deflate data begins behind a zlib header, or npos when there is no such header
// (a header asking for a preset dictionary counts as none: the suite never uses one).
std::size_t zlibDataStart(const unsigned char *p, std::size_t n)
{
    if (n < 2)
        return std::string::npos;
    const unsigned cmf = p[0];
    const unsigned flg = p[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20))
        return std::string::npos;
    return 2;
}

// Where the deflate data begins behind a gzip header (RFC 1952), or npos.
std::size_t gzipDataStart(const unsigned char *p, std::size_t n)
{
    if (n < 10 || p[0] != 0x1F || p[1] != 0x8B || p[2] != 8)
        return std::string::npos;
    const unsigned flags = p[3];
    if (flags & 0xE0)
        return std::string::npos;
    std::size_t pos = 10;
    if (flags & 0x04) { // FEXTRA
        if (pos + 2 > n)
            return std::string::npos;
        pos += 2 + (p[pos] | (static_cast<std::size_t>(p[pos + 1]) << 8));
    }
    for (const unsigned bit : {0x08u, 0x10u}) { // FNAME, FCOMMENT: zero-terminated
        if (flags & bit) {
            while (pos < n && p[pos] != 0)
                ++pos;
            ++pos;
        }
    }
    if (flags & 0x02) // FHCRC
        pos += 2;
    return pos <= n ? pos : std::string::npos;
}

void warnPastTheCap()
{
    qCWarning(lcCore) << "A blob would unpack to more than" << MaxInflatedSize
                      << "bytes; it is taken as damaged data";
}

// Gives `buffer` `newSize` bytes, keeping its first `keep`. Its block grows geometrically as
// std::string's would, but never past `limit` bytes (std::string's own growth may double past
// any bound), so a bounded inflation never holds more than its bound.
void growBounded(std::string &buffer, std::size_t keep, std::size_t newSize, std::size_t limit)
{
    if (newSize > buffer.capacity()) {
        std::string next;
        next.reserve(std::min(std::max(newSize, 2 * buffer.capacity()), limit));
        next.assign(buffer.data(), keep);
        buffer.swap(next);
    }
    buffer.resize(newSize);
}

// Inflates raw deflate data up to its final block and writes it to target in one piece; false
// when it does not get there or would produce more than MaxInflatedSize bytes, and target is
// then untouched. (Collecting first spares a growing stream a copy per block, and a failure
// writes nothing the caller has to take back.)
bool inflateRaw(const unsigned char *data, std::size_t size, platform::Stream &target)
{
    InflaterLease lease(-kWindowBits);
    if (!lease.ok())
        return false;
    z_stream &z = lease.z();
    WorkBuffer out;
    std::string collected;
    std::size_t offset = 0;
    std::size_t total = 0;
    for (;;) {
        feedInput(z, data, size, offset);
        offerOutput(z, out);
        const int rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = out.size() - z.avail_out;
        if (produced > MaxInflatedSize - total) {
            warnPastTheCap();
            return false;
        }
        if (produced > 0) {
            growBounded(collected, total, total + produced, MaxInflatedSize);
            std::memcpy(collected.data() + total, out.data(), produced);
            total += produced;
        }
        if (rc == Z_STREAM_END) {
            target.writeBuffer(collected);
            return true;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            return false;
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && offset >= size)
            return false; // the data ends before the final block
        if (produced == 0 && z.avail_in == 0 && offset >= size)
            return false;
    }
}

// The whole contents of a stream in one piece: memory streams lend their block, others are
// read into `holder`.
std::string_view wholeContents(platform::Stream &stream, std::string &holder)
{
    if (auto *fast = dynamic_cast<TFastMemoryStream *>(&stream))
        return fast->view();
    if (auto *mem = dynamic_cast<platform::MemoryStream *>(&stream))
        return mem->bytes();
    const std::int64_t size = stream.size();
    holder.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    stream.setPosition(0);
    holder.resize(
        static_cast<std::size_t>(std::max<std::int64_t>(stream.read(holder.data(), size), 0)));
    return holder;
}

bool isMemoryStream(platform::Stream &stream)
{
    return dynamic_cast<TFastMemoryStream *>(&stream) != nullptr
           || dynamic_cast<platform::MemoryStream *>(&stream) != nullptr;
}

// Deflates all of source into target at its position; false when zlib or the target failed.
bool compressInto(platform::Stream &source, platform::Stream &target)
{
    try {
        source.setPosition(0);
        std::string holder;
        const std::string_view contents = wholeContents(source, holder);
        z_stream z{};
        if (deflateInit2(&z, kLevel, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY)
            != Z_OK)
            return false;
        ZStreamGuard guard(z, deflateEnd);
        WorkBuffer out;
        const auto *data = reinterpret_cast<const unsigned char *>(contents.data());
        const std::size_t size = contents.size();
        std::size_t offset = 0;
        int rc = Z_OK;
        do {
            feedInput(z, data, size, offset);
            offerOutput(z, out);
            rc = deflate(&z, offset >= size ? Z_FINISH : Z_NO_FLUSH);
            writeOutput(z, out, target);
        } while (rc == Z_OK || (rc == Z_BUF_ERROR && z.avail_out == 0));
        return rc == Z_STREAM_END;
    } catch (const std::exception &e) {
        qCWarning(lcCore) << "Compressing a stream failed:" << platform::exceptionText(e);
        return false;
    }
}

} // namespace

void CompressStream(platform::Stream &source, platform::Stream &target)
{
    (void)compressInto(source, target); // failures are swallowed: target keeps what was written
    source.setPosition(0);
    target.setPosition(0);
}

bool DecompressStream(platform::Stream &source, platform::Stream &target)
{
    bool ok = false;
    try {
        source.setPosition(0);
        std::string holder;
        const std::string_view contents = wholeContents(source, holder);
        const auto *data = reinterpret_cast<const unsigned char *>(contents.data());
        const std::size_t size = contents.size();
        const std::int64_t start = std::max<std::int64_t>(target.position(), 0);

        std::size_t behind = zlibDataStart(data, size);
        if (behind == std::string::npos)
            behind = gzipDataStart(data, size);
        if (behind == std::string::npos)
            behind = 0; // raw deflate data
        if (size > 0)
            ok = inflateRaw(data + behind, size - behind, target);
        if (!ok) {
            if (isMemoryStream(target)) {
                // The plain contents; the partial output goes with the old contents.
                target.setSize(0);
                target.setPosition(0);
            } else {
                // Not behind the partial output: in its place.
                target.setPosition(start);
                target.setSize(start);
            }
            target.writeBuffer(contents.data(), static_cast<std::int64_t>(size));
        }
    } catch (const std::exception &e) {
        qCWarning(lcCore) << "Decompressing a stream failed:" << platform::exceptionText(e);
        ok = false;
    }
    source.setPosition(0);
    target.setPosition(0);
    return ok;
}

std::string InflateToBuffer(const void *data, std::size_t size, std::size_t outEstimate)
{
    std::string buffer;
    buffer.resize(InflateInto(buffer, data, size, outEstimate).size());
    return buffer;
}

std::string_view
InflateInto(std::string &buffer, const void *data, std::size_t size, std::size_t outEstimate)
{
    // One byte past the cap tells a stream that would unpack to more than it.
    constexpr std::size_t limit = MaxInflatedSize + 1;
    try {
        // The header is checked here as zlib checks it, and the data behind it inflated raw:
        // what was produced is kept whether or not the Adler-32 sum at the end matches, so it
        // is not computed.
        const auto *in = static_cast<const unsigned char *>(data);
        std::size_t offset = zlibDataStart(in, size);
        if (offset == std::string::npos)
            return {};
        const std::size_t step = (size + 255) & ~static_cast<std::size_t>(255);
        InflaterLease lease(-kWindowBits);
        if (!lease.ok())
            return {};
        z_stream &z = lease.z();
        const std::size_t first = outEstimate != 0 ? outEstimate : (step != 0 ? step : 256);
        // A buffer used before keeps its room: nothing to allocate or clear.
        if (buffer.size() < std::min(first, limit))
            growBounded(buffer, 0, std::min(first, limit), limit);
        std::size_t produced = 0;
        for (;;) {
            feedInput(z, in, size, offset);
            if (produced == buffer.size()) {
                if (produced >= limit) {
                    // Damaged data: nothing of it is kept.
                    warnPastTheCap();
                    return {};
                }
                growBounded(buffer, produced, std::min(buffer.size() + step, limit), limit);
            }
            const std::size_t room = std::min(buffer.size() - produced, kMaxPiece);
            z.next_out = reinterpret_cast<unsigned char *>(buffer.data() + produced);
            z.avail_out = static_cast<uInt>(room);
            // With all input given, zlib keeps no window of what it unpacked when the stream
            // ends within the room: small blobs (a search's addresses) skip that copy.
            const bool allGiven = offset >= size;
            const int rc = inflate(&z, allGiven ? Z_FINISH : Z_NO_FLUSH);
            produced += room - z.avail_out;
            if (produced > MaxInflatedSize) {
                warnPastTheCap();
                return {};
            }
            if (rc == Z_BUF_ERROR && allGiven && z.avail_out == 0)
                continue; // more room wanted
            if (rc != Z_OK)
                break; // the end, an error, a dictionary asked for, or no progress possible
            if (z.avail_in == 0 && offset >= size && z.avail_out != 0)
                break; // the input ended early
        }
        return std::string_view(buffer.data(), produced);
    } catch (const std::bad_alloc &) {
        qCWarning(lcCore) << "No memory to unpack a blob of" << size << "bytes";
        return {}; // even the capped buffer could not be had: no data, as for damage
    }
}

void InflateToStream(const void *data, std::size_t size, platform::Stream &stream)
{
    if (size == 0 || data == nullptr)
        return;
    auto *fast = dynamic_cast<TFastMemoryStream *>(&stream);
    if (!fast || fast->position() < fast->size()) {
        const std::string out = InflateToBuffer(data, size, size + 2048);
        stream.writeBuffer(out);
        return;
    }
    // Appending to a memory stream: straight into its block, reserved for the expected size,
    // with no zero-filled buffer and no copy of the result. The same header check, raw data,
    // steps, stops and cap as InflateToBuffer; what would pass the cap is taken back, so
    // nothing of it stays.
    const std::int64_t startSize = fast->size();
    const std::int64_t startPosition = fast->position();
    const auto takeBack = [&] {
        fast->setSize(startSize);
        fast->setPosition(startPosition);
    };
    constexpr std::size_t limit = MaxInflatedSize + 1;
    const std::size_t step = (size + 255) & ~static_cast<std::size_t>(255);
    try {
        const auto *in = static_cast<const unsigned char *>(data);
        std::size_t offset = zlibDataStart(in, size);
        if (offset == std::string::npos)
            return;
        InflaterLease lease(-kWindowBits);
        if (!lease.ok())
            return;
        z_stream &z = lease.z();
        std::size_t produced = 0;
        std::size_t want = std::min(size + 2048, limit);
        for (;;) {
            feedInput(z, in, size, offset);
            const std::span<char> room = fast->writableRoom(want);
            const std::size_t offered = std::min({room.size(), kMaxPiece, limit - produced});
            z.next_out = reinterpret_cast<unsigned char *>(room.data());
            z.avail_out = static_cast<uInt>(offered);
            const int rc = inflate(&z, Z_NO_FLUSH);
            fast->commit(offered - z.avail_out);
            produced += offered - z.avail_out;
            if (produced > MaxInflatedSize) {
                warnPastTheCap();
                takeBack();
                return;
            }
            if (rc != Z_OK)
                break; // the end, an error, a dictionary asked for, or no progress possible
            if (z.avail_in == 0 && offset >= size && z.avail_out != 0)
                break; // the input ended early
            want = z.avail_out == 0 ? std::min(step, limit - produced) : 1;
        }
    } catch (const std::bad_alloc &) {
        qCWarning(lcCore) << "No memory to unpack a blob of" << size << "bytes";
        takeBack(); // no data, as for damage
    }
}

void SaveCompressedBlob(platform::DataSet &table,
                        platform::Stream &source,
                        std::string_view fieldName)
{
    platform::DataSetField &field = table.fieldByName(fieldName);
    auto blob = table.createBlobStream(field, platform::BlobStreamMode::Write);
    source.setPosition(0);
    blob->setPosition(0);
    if (!compressInto(source, *blob)) {
        blob->setPosition(0);
        blob->setSize(0);
        source.setPosition(0);
        std::string holder;
        blob->writeBuffer(wholeContents(source, holder));
    }
    source.setPosition(0);
    blob->flush();
}

void LoadCompressedBlob(platform::DataSet &dataSet,
                        std::string_view fieldName,
                        platform::Stream &stream)
{
    try {
        platform::DataSetField *field = dataSet.findField(fieldName);
        if (field == nullptr)
            return;
        auto blob = dataSet.createBlobStream(*field, platform::BlobStreamMode::Read);
        stream.setSize(0);
        stream.setPosition(0);
        DecompressStream(*blob, stream);
    } catch (const std::exception &e) {
        // never raises: the stream keeps what it got
        qCWarning(lcCore) << "Loading compressed blob field"
                          << platform::Cp1252::toQString(fieldName)
                          << "failed:" << platform::exceptionText(e);
    }
}

std::string ReadAdsFieldRaw(platform::DbTable &table, std::string_view fieldName)
{
    return table.readFieldRaw(fieldName).bytes;
}

void ReadCompressedAdsField(platform::DbTable &table,
                            std::string_view fieldName,
                            platform::Stream &stream)
{
    stream.setSize(0);
    stream.setPosition(0);
    const std::string raw = ReadAdsFieldRaw(table, fieldName);
    InflateToStream(raw.data(), raw.size(), stream);
    stream.setPosition(0);
}

} // namespace core
