/*
 * Walks the sector tables of a compound file held in memory and reports the first inconsistency,
 * without extracting a stream. The header gives the sector size and the starting points; from
 * these the allocation table is loaded, then the small-stream table, and last the directory, whose
 * entries are checked against both. The order is needed because chain follows m_fat, while
 * miniChain follows m_miniFat and needs the size stored in the root entry.
 */
#include "platform/sheet/CompoundFileCheck.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::sheet {

namespace {

// kFreeSector and kNoStream share a value but belong to different fields: the first marks a sector
// number, the second a directory entry's link.
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kEntrySize = 128;

std::uint32_t le16(std::string_view b, std::size_t at)
{
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the other
    // bits. The caller must make sure that both bytes exist.
    return std::uint32_t(static_cast<unsigned char>(b[at]))
           | std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::uint32_t le32(std::string_view b, std::size_t at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

bool fail(std::string *why, const char *reason)
{
    if (why)
        *why = reason;
    return false;
}

class Checker
{
public:
    Checker(std::string_view bytes, std::string *why)
        : m_b(bytes)
        , m_why(why)
    {}

    bool run()
    {
        // The size test comes first because the header fields are read at fixed offsets without
        // further checks; the last index entry, at 76 + 4 * 108, ends exactly at byte 512.
        if (m_b.size() < 512
            || m_b.substr(0, 8) != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            return fail(m_why, "no compound file header");
        const std::uint32_t major = le16(m_b, 26);
        const std::uint32_t shift = le16(m_b, 30);
        if (le16(m_b, 28) != 0xFFFE || le16(m_b, 32) != 6 || le32(m_b, 56) != 4096
            || !((major == 3 && shift == 9) || (major == 4 && shift == 12)))
            return fail(m_why, "the header's sector sizes are not the format's");
        m_sectorSize = std::size_t(1) << shift;
        if (m_b.size() < m_sectorSize)
            return fail(m_why, "the file is shorter than its header sector");
        // The header takes the first sector's place.
        m_sectors = (m_b.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        return readFat() && readMiniFat() && readDirectory();
    }

private:
    // The sector count is rounded up, so a cut-off last sector counts as in the file. With
    // 512-byte sectors, 700 bytes after the header make two sectors, the second holding 188 bytes.
    bool inFile(std::uint32_t sector) const { return sector < m_sectors; }

    std::string_view sector(std::uint32_t s) const
    {
        // Sector 0 follows the header, hence the plus one. The number must have passed inFile, or
        // the start would lie beyond the data; the view may be shorter than a sector at the end of
        // the file.
        const std::size_t at = (std::size_t(s) + 1) * m_sectorSize;
        return m_b.substr(at, std::min(m_sectorSize, m_b.size() - at));
    }

    bool readFat()
    {
        const std::uint32_t fatSectors = le32(m_b, 44);
        const std::uint32_t perSector = std::uint32_t(m_sectorSize / 4);
        // Tested before the table is reserved, so a huge count in the header cannot ask for memory
        // out of proportion to the file.
        if (fatSectors > m_sectors)
            return fail(m_why, "more allocation sectors than the file has");
        std::vector<std::uint32_t> index;
        for (std::size_t i = 0; i < 109 && index.size() < fatSectors; ++i)
            index.push_back(le32(m_b, 76 + 4 * i));
        std::uint32_t next = le32(m_b, 68);
        std::uint32_t difatSectors = le32(m_b, 72);
        if (difatSectors > m_sectors)
            return fail(m_why, "more index sectors than the file has");
        while (index.size() < fatSectors) {
            // The declared number of index sectors is a budget that shrinks with each step, so an
            // index chain that loops still ends.
            if (difatSectors-- == 0 || !inFile(next))
                return fail(m_why, "the allocation index leaves the file");
            const std::string_view s = sector(next);
            if (s.size() < m_sectorSize)
                return fail(m_why, "an index sector is cut off");
            // The last number of an index sector is the link to the next one, so a 512-byte sector
            // supplies 127 entries, not 128.
            for (std::uint32_t i = 0; i + 1 < perSector && index.size() < fatSectors; ++i)
                index.push_back(le32(s, 4 * i));
            next = le32(s, 4 * (perSector - 1));
        }
        m_fat.reserve(std::size_t(fatSectors) * perSector);
        for (const std::uint32_t s : index) {
            if (!inFile(s) || sector(s).size() < m_sectorSize)
                return fail(m_why, "an allocation sector lies outside the file");
            const std::string_view bytes = sector(s);
            for (std::uint32_t i = 0; i < perSector; ++i)
                m_fat.push_back(le32(bytes, 4 * i));
        }
        return true;
    }

    // The small streams' allocation table, in regular sectors.
    bool readMiniFat()
    {
        const std::uint32_t start = le32(m_b, 60);
        // Without a table m_miniFat stays empty, and a small stream that is not empty then fails
        // in miniChain.
        if (start == kEndOfChain || start == kFreeSector)
            return true;
        std::vector<std::uint32_t> sectors;
        if (!chain(start, sectors))
            return fail(m_why, "the small-stream table leaves the file");
        for (const std::uint32_t s : sectors) {
            const std::string_view bytes = sector(s);
            for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
                m_miniFat.push_back(le32(bytes, i));
        }
        return true;
    }

    // A small stream's chain of 64-byte sectors must stay within the mini stream and the
    // table, and not loop.
    bool miniChain(std::uint32_t start, std::uint64_t size) const
    {
        std::uint64_t count = 0;
        // The body checks s before the loop header uses it as an index. Counting the steps against
        // the table's size ends a loop. A stream of 100 bytes needs two sectors, as 64 is too
        // little and 128 is enough.
        for (std::uint32_t s = start; s != kEndOfChain; s = m_miniFat[s]) {
            if (s >= m_miniFat.size() || (std::uint64_t(s) + 1) * 64 > m_miniStreamSize
                || ++count > m_miniFat.size())
                return false;
        }
        return count * 64 >= size;
    }

    // The sectors of a chain; false when it leaves the file or the table, or loops.
    bool chain(std::uint32_t start, std::vector<std::uint32_t> &sectors) const
    {
        sectors.clear();
        std::uint32_t s = start;
        while (s != kEndOfChain) {
            // A chain without repeats cannot have more sectors than the file, so reaching that
            // number with more to follow means a loop.
            if (!inFile(s) || s >= m_fat.size() || sectors.size() >= m_sectors)
                return false;
            sectors.push_back(s);
            s = m_fat[s];
        }
        return true;
    }

    bool readDirectory()
    {
        std::vector<std::uint32_t> dir;
        if (!chain(le32(m_b, 48), dir) || dir.empty())
            return fail(m_why, "the directory chain leaves the file or loops");
        const std::size_t entries = dir.size() * (m_sectorSize / kEntrySize);
        std::vector<std::uint32_t> sectors;
        for (std::size_t e = 0; e < entries; ++e) {
            // With 512-byte sectors four entries fit in one, so entry 5 is found in the chain's
            // second sector at offset 128.
            const std::string_view s = sector(dir[e / (m_sectorSize / kEntrySize)]);
            const std::size_t at = (e % (m_sectorSize / kEntrySize)) * kEntrySize;
            if (at + kEntrySize > s.size())
                return fail(m_why, "a directory sector is cut off");
            const std::string_view entry = s.substr(at, kEntrySize);
            const std::uint32_t nameBytes = le16(entry, 64);
            const unsigned kind = static_cast<unsigned char>(entry[66]);
            if (nameBytes > 64 || nameBytes % 2 != 0)
                return fail(m_why, "a directory entry's name is longer than its field");
            if (kind != 0 && kind != 1 && kind != 2 && kind != 5)
                return fail(m_why, "a directory entry of unknown kind");
            // Root kind and first position must go together, so a second root is refused as well.
            // It also ensures that m_miniStreamSize is set before a small stream is checked
            // against it.
            if ((e == 0) != (kind == 5))
                return fail(m_why, "the directory does not begin with its root");
            for (const std::size_t link : {68, 72, 76}) {
                const std::uint32_t id = le32(entry, link);
                if (id != kNoStream && id >= entries)
                    return fail(m_why, "a directory entry links outside the directory");
            }
            const std::uint32_t start = le32(entry, 116);
            // With 512-byte sectors the upper half of the size field is ignored, as it may hold
            // leftover data in files of that version.
            const std::uint64_t size = std::uint64_t(le32(entry, 120))
                                       | (major3() ? 0 : std::uint64_t(le32(entry, 124)) << 32);
            if (kind == 5)
                m_miniStreamSize = size;
            // An unused or empty entry has no sectors to follow, so its start field is not looked
            // at.
            if (kind == 0 || size == 0)
                continue;
            // Small streams live in the mini stream: the root's stream, the first entry.
            if (kind == 2 && size < 4096) {
                if (!miniChain(start, size))
                    return fail(m_why, "a small stream's sectors leave its container");
                continue;
            }
            // The root comes here whatever its size, because the mini stream itself lies in
            // regular sectors.
            if (size > m_b.size())
                return fail(m_why, "a stream is larger than the file");
            // The chain may be longer than needed but not shorter: 5000 bytes in 512-byte sectors
            // take at least 10.
            if (!chain(start, sectors) || std::uint64_t(sectors.size()) * m_sectorSize < size)
                return fail(m_why, "a stream's sectors leave the file");
        }
        return true;
    }

    bool major3() const { return m_sectorSize == 512; }

    // The view does not own the bytes, so the caller's buffer must outlive the checker.
    std::string_view m_b;
    std::string *m_why;
    std::size_t m_sectorSize = 512;
    std::size_t m_sectors = 0;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::uint64_t m_miniStreamSize = 0;
};

} // namespace

bool CheckCompoundFile(std::string_view bytes, std::string *why)
{
    return Checker(bytes, why).run();
}

} // namespace platform::sheet
