/*
 * Walks the structure of PNG, JPEG, GIF and BMP bytes without decoding them and refuses lengths or
 * dimensions that do not fit. CheckPictureBytes chooses a walker by signature and returns its
 * verdict. The walkers share one view of the bytes, ask it whether a range is present before
 * reading there, and stop at the first fault with a reason. The first check also sets Qt's
 * allocation limit.
 */
#include "platform/picture/PictureCheck.h"

#include <QImageReader>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace platform::picture {

namespace {

// Reads the bytes with bounds: a read beyond them fails the check rather than the program.
class Bytes
{
public:
    // Keeps a pointer into the array, which must outlive this view and stay unchanged.
    explicit Bytes(const QByteArray &bytes)
        : m_data(reinterpret_cast<const unsigned char *>(bytes.constData()))
        , m_size(std::size_t(bytes.size()))
    {}

    std::size_t size() const { return m_size; }
    bool has(std::size_t at, std::size_t count) const
    {
        // Written as a subtraction because at + count could wrap. With 26 bytes and `at` 10, a
        // count of 16 fits and 17 does not.
        return at <= m_size && count <= m_size - at;
    }
    // The readers from here on index without a test of their own: has() must first cover one, two
    // or four bytes from `at`.
    unsigned u8(std::size_t at) const { return m_data[at]; }
    std::uint32_t be16(std::size_t at) const { return std::uint32_t(u8(at)) << 8 | u8(at + 1); }
    std::uint32_t le16(std::size_t at) const { return std::uint32_t(u8(at + 1)) << 8 | u8(at); }
    std::uint32_t be32(std::size_t at) const { return be16(at) << 16 | be16(at + 2); }
    std::uint32_t le32(std::size_t at) const { return le16(at + 2) << 16 | le16(at); }
    bool startsWith(std::string_view prefix) const
    {
        return has(0, prefix.size())
               && std::string_view(reinterpret_cast<const char *>(m_data), prefix.size()) == prefix;
    }

private:
    const unsigned char *m_data;
    std::size_t m_size;
};

// Returns false so that a walker can give its reason and leave in one statement; a null `why`
// drops the reason.
bool fail(std::string *why, const char *reason)
{
    if (why)
        *why = reason;
    return false;
}

bool pixelsFit(qint64 width, qint64 height, qint64 maxPixels)
{
    // The width is held to the cap before multiplying, so the product stays within 64 bits: a
    // width up to 2^28 times a height below 2^32 is below 2^60.
    return width > 0 && height > 0 && width <= maxPixels && width * height <= maxPixels;
}

bool checkPng(const Bytes &b, qint64 maxPixels, std::string *why)
{
    std::size_t at = 8;
    bool header = false;
    while (b.has(at, 8)) {
        const std::uint32_t length = b.be32(at);
        const std::uint32_t type = b.be32(at + 4);
        // Length, type, data and CRC must all be there; the format caps a length at 2^31-1.
        if (length > 0x7FFFFFFFu || !b.has(at + 8, std::size_t(length) + 4))
            return fail(why, "a PNG chunk claims more bytes than the picture holds");
        if (type == 0x49484452u) { // IHDR
            // Width and height fill the first eight data bytes. A second header is refused, so the
            // size checked is the one size named.
            if (header || length < 8)
                return fail(why, "the PNG header is damaged");
            header = true;
            if (!pixelsFit(b.be32(at + 8), b.be32(at + 12), maxPixels))
                return fail(why, "the PNG picture is larger than the pixel limit");
        } else if (!header) {
            return fail(why, "the PNG picture does not begin with its header");
        }
        // Length, type and CRC take 12 bytes beside the data: a 13-byte header chunk at 8 puts the
        // next chunk at 33.
        at += 12 + std::size_t(length);
        if (type == 0x49454E44u) // IEND
            return true;
    }
    if (!header)
        return fail(why, "the PNG picture has no header");
    // A cut-off end is left to the decoder: what it has is bounded by the header.
    return true;
}

bool checkJpeg(const Bytes &b, qint64 maxPixels, std::string *why)
{
    std::size_t at = 2;
    bool frame = false;
    while (b.has(at, 2)) {
        // Stray bytes between segments are skipped, as decoders do.
        if (b.u8(at) != 0xFF) {
            ++at;
            continue;
        }
        const unsigned marker = b.u8(at + 1);
        if (marker == 0xFF) { // fill byte
            // Moves one byte, not two, since the second FF may itself begin the marker.
            ++at;
            continue;
        }
        // These markers stand alone, with no length field behind them.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9)
            break;
        if (!b.has(at + 2, 2))
            return fail(why, "a JPEG segment is cut off");
        // The length counts its own two bytes but not the marker's. A segment at 2 with length 16
        // therefore ends at 20, where the next one starts.
        const std::uint32_t length = b.be16(at + 2);
        if (length < 2 || !b.has(at + 2, length))
            return fail(why, "a JPEG segment claims more bytes than the picture holds");
        // C4, C8 and CC lie in the frame range but are no frame headers: C4 and CC define coding
        // tables, and C8 is reserved.
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4
                                  && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // Eight bytes reach past the height at at + 5 and the width at at + 7, which come in
            // that order.
            if (length < 8)
                return fail(why, "the JPEG frame header is damaged");
            if (!pixelsFit(b.be16(at + 7), b.be16(at + 5), maxPixels))
                return fail(why, "the JPEG picture is larger than the pixel limit");
            frame = true;
        }
        // After the scan header comes the entropy-coded data, which the decoder bounds by
        // the frame size.
        if (marker == 0xDA)
            return frame ? true : fail(why, "the JPEG scan comes before its frame header");
        at += 2 + length;
    }
    return frame ? true : fail(why, "the JPEG picture has no frame header");
}

// Skips a GIF's data sub-blocks from `at`; false when one runs past the bytes.
bool skipSubBlocks(const Bytes &b, std::size_t &at)
{
    while (b.has(at, 1)) {
        const unsigned size = b.u8(at);
        ++at;
        // A zero size closes the chain and leaves `at` just behind it; bytes that end without one
        // fail.
        if (size == 0)
            return true;
        if (!b.has(at, size))
            return false;
        at += size;
    }
    return false;
}

bool checkGif(const Bytes &b, qint64 maxPixels, std::string *why)
{
    if (!b.has(0, 13))
        return fail(why, "the GIF header is cut off");
    if (!pixelsFit(b.le16(6), b.le16(8), maxPixels))
        return fail(why, "the GIF picture is larger than the pixel limit");
    std::size_t at = 13;
    // The low three bits n stand for 2^(n+1) colours of three bytes: n = 7 gives 3 << 8 = 768
    // bytes. A table running past the end stops the loop below before any frame is counted, which
    // fails the check.
    if (b.u8(10) & 0x80)
        at += std::size_t(3) << ((b.u8(10) & 7) + 1);
    int frames = 0;
    while (b.has(at, 1)) {
        const unsigned kind = b.u8(at);
        if (kind == 0x3B) // trailer
            break;
        if (kind == 0x21) {
            // Passes the introducer and the label; what follows is read as sized sub-blocks.
            at += 2;
            if (!skipSubBlocks(b, at))
                return fail(why, "a GIF extension claims more bytes than the picture holds");
        } else if (kind == 0x2C) {
            if (!b.has(at, 10))
                return fail(why, "a GIF image descriptor is cut off");
            // A frame names its own size apart from the screen's, so it is held to the cap too.
            if (!pixelsFit(b.le16(at + 5), b.le16(at + 7), maxPixels))
                return fail(why, "a GIF frame is larger than the pixel limit");
            const unsigned flags = b.u8(at + 9);
            at += 10;
            if (flags & 0x80)
                at += std::size_t(3) << ((flags & 7) + 1);
            ++at; // the LZW code size
            if (!skipSubBlocks(b, at))
                return fail(why, "a GIF frame claims more bytes than the picture holds");
            ++frames;
        } else {
            return fail(why, "the GIF picture holds an unknown block");
        }
    }
    return frames > 0 ? true : fail(why, "the GIF picture holds no frame");
}

bool checkBmp(const Bytes &b, qint64 maxPixels, std::string *why)
{
    // 26 bytes are the 14-byte file header and the shortest info header of 12; they also cover the
    // longer headers' 32-bit width and height at 18 and 22.
    if (!b.has(0, 26))
        return fail(why, "the BMP header is cut off");
    const std::uint32_t offset = b.le32(10);
    const std::uint32_t headerSize = b.le32(14);
    if (headerSize < 12 || !b.has(14, headerSize) || offset > b.size())
        return fail(why, "the BMP header claims more bytes than the picture holds");
    qint64 width = 0;
    qint64 height = 0;
    if (headerSize == 12) {
        width = b.le16(18);
        height = b.le16(20);
    } else {
        // Read as signed, so a negative width fails pixelsFit. The height is widened before its
        // sign is dropped, since 2^31 does not fit 32 signed bits.
        width = std::int32_t(b.le32(18));
        // A negative height is a top-down picture.
        height = std::llabs(qint64(std::int32_t(b.le32(22))));
    }
    if (!pixelsFit(width, height, maxPixels))
        return fail(why, "the BMP picture is larger than the pixel limit");
    return true;
}

} // namespace

void InstallPictureAllocationLimit()
{
    QImageReader::setAllocationLimit(kPictureAllocationLimitMiB);
}

bool CheckPictureBytes(const QByteArray &bytes, qint64 maxPixels, std::string *why)
{
    // A static local is initialised once, even when threads arrive together, so later checks leave
    // the limit alone.
    static const bool installed = (InstallPictureAllocationLimit(), true);
    (void)installed;
    const Bytes b(bytes);
    if (b.startsWith("\x89PNG\r\n\x1A\n"))
        return checkPng(b, maxPixels, why);
    if (b.startsWith("\xFF\xD8\xFF"))
        return checkJpeg(b, maxPixels, why);
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return checkGif(b, maxPixels, why);
    if (b.startsWith("BM"))
        return checkBmp(b, maxPixels, why);
    return true;
}

} // namespace platform::picture
