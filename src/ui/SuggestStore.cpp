/*
 * Keeps entries in the order they were added and finds them by text without regard to case,
 * through a hash table probed slot by slot. IndexOf, Add and AddIfMissing hash the folded text and
 * let find walk the slots. The two adding methods call grow first, because find needs a table that
 * exists and has an empty slot to stop at. m_hashes runs parallel to m_entries, so both must
 * change together.
 */
#include "ui/SuggestStore.h"

#include "platform/text/Cp1252.h"

#include <array>

namespace widgets {

namespace {

// The codec's lower-casing of every byte, looked up instead of called per character.
const std::array<unsigned char, 256> &foldTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)]
                = static_cast<unsigned char>(platform::Cp1252::lower(static_cast<char>(i)));
        return t;
    }();
    return table;
}

std::uint64_t foldedHash(std::string_view text)
{
    const auto &fold = foldTable();
    // Texts that differ only in case must hash alike, so this folds with the same table that
    // sameFolded compares with; changing one alone would make find miss entries.
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a
    for (char c : text) {
        h ^= fold[static_cast<unsigned char>(c)];
        h *= 0x100000001b3ull;
    }
    // FNV's low bits mix poorly; the slot number comes from them
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return h;
}

bool sameFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const auto &fold = foldTable();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold[static_cast<unsigned char>(a[i])] != fold[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

std::uint32_t tagOf(std::uint64_t hash)
{
    return static_cast<std::uint32_t>(hash >> 32);
}

} // namespace

std::size_t TSuggestStore::find(std::string_view text, std::uint64_t hash) const
{
    // The mask stands in for a modulo only while the table size is a power of two: grow starts at
    // 64 and doubles.
    const std::size_t mask = m_slots.size() - 1;
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        if (s.Number == 0)
            return i;
        if (s.Tag == tag && sameFolded(m_entries[s.Number - 1].Text, text))
            return i;
    }
}

void TSuggestStore::grow()
{
    // at most half full, so probes stay short and an empty slot is always found
    if (!m_slots.empty() && (m_entries.size() + 1) * 2 <= m_slots.size())
        return;
    // The 32nd entry still fits 64 slots (32 * 2 = 64); the 33rd gives 66 and doubles the table to
    // 128.
    std::vector<Slot> table(m_slots.empty() ? std::size_t{64} : m_slots.size() * 2);
    const std::size_t mask = table.size() - 1;
    for (const Slot &s : m_slots) {
        if (s.Number == 0)
            continue;
        const std::uint64_t h = m_hashes[s.Number - 1];
        std::size_t i = h & mask;
        // Occupied slots stand for different texts, so moving one takes its stored hash and the
        // next free slot, no comparison.
        while (table[i].Number != 0)
            i = (i + 1) & mask;
        table[i] = s;
    }
    m_slots = std::move(table);
}

int TSuggestStore::IndexOf(std::string_view text) const
{
    if (m_slots.empty())
        return -1;
    const Slot &s = m_slots[find(text, foldedHash(text))];
    // An empty slot has Number 0 and so gives -1.
    return static_cast<int>(s.Number) - 1;
}

void TSuggestStore::Add(std::string text, int data)
{
    grow();
    const std::uint64_t h = foldedHash(text);
    Slot &s = m_slots[find(text, h)];
    if (s.Number == 0) // the first of equal entries is the one found
        s = {tagOf(h), static_cast<std::uint32_t>(m_entries.size() + 1)};
    m_hashes.push_back(h);
    m_entries.push_back({std::move(text), data});
}

bool TSuggestStore::AddIfMissing(std::string text, int data)
{
    grow();
    const std::uint64_t h = foldedHash(text);
    Slot &s = m_slots[find(text, h)];
    if (s.Number != 0)
        return false;
    s = {tagOf(h), static_cast<std::uint32_t>(m_entries.size() + 1)};
    m_hashes.push_back(h);
    m_entries.push_back({std::move(text), data});
    return true;
}

void TSuggestStore::Clear()
{
    m_entries.clear();
    m_hashes.clear();
    m_slots.clear();
}

} // namespace widgets
