#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

// The entries of a suggestion list in their order, each with a datum, and a hash table over
// their case-folded texts, so that a merge asks "is it there already" without walking the
// list. The table holds only a tag of the hash and the entry's number in flat slots: a look-up
// touches one slot and, on a tag match, the entry itself, however long the list grows.
class TSuggestStore final
{
public:
    struct Entry
    {
        std::string Text;
        int Data = 0;
    };

    int Count() const { return static_cast<int>(m_entries.size()); }
    const Entry &operator[](int index) const { return m_entries[static_cast<std::size_t>(index)]; }
    const std::vector<Entry> &Entries() const { return m_entries; }
    // The first entry of that text without regard to case, -1 when none.
    int IndexOf(std::string_view text) const;
    // Appends the entry, also when an equal one is there already (files may hold doubles).
    void Add(std::string text, int data);
    // Appends the entry unless an equal one is there; true when it was added.
    bool AddIfMissing(std::string text, int data);
    void Clear();

private:
    struct Slot
    {
        std::uint32_t Tag = 0;
        std::uint32_t Number = 0; // the entry's number + 1; 0 = empty
    };

    // The slot of an equal entry, or the empty slot where it would go.
    std::size_t find(std::string_view text, std::uint64_t hash) const;
    void grow();

    std::vector<Entry> m_entries;
    std::vector<std::uint64_t> m_hashes; // per entry, for growing the table
    std::vector<Slot> m_slots;
};

} // namespace widgets
