#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shipping {

// Results by the bytes they were decoded from, so they cannot go stale: a record changed by
// another program brings other bytes. Bounded, since a search may meet every address. Most
// bytes a search meets are new, so a miss costs little: the bytes go into one buffer and the
// results into one list, found through a table of their hashes.
template<class Value>
class ResultsByBytes final
{
public:
    static constexpr std::size_t kMaxEntries = 4096;

    // The result for `bytes`, decoded now when they are new. The reference holds until the
    // next get.
    template<class Decode>
    const Value &get(std::string_view bytes, Decode &&decode)
    {
        const std::size_t hash = std::hash<std::string_view>()(bytes);
        std::size_t slot = 0;
        if (!m_slots.empty()) {
            const std::size_t mask = m_slots.size() - 1;
            for (slot = hash & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
                const Entry &e = m_entries[m_slots[slot] - 1];
                if (e.hash == hash && std::string_view(m_bytes).substr(e.offset, e.size) == bytes)
                    return e.value;
            }
        }
        Value value = decode();
        if (m_entries.size() >= kMaxEntries) {
            m_entries.clear();
            m_bytes.clear();
            m_slots.clear();
        }
        m_entries.push_back({hash, m_bytes.size(), bytes.size(), std::move(value)});
        m_bytes.append(bytes);
        // At most half the slots used, so a probe ends soon.
        if (m_entries.size() * 2 > m_slots.size())
            rehash();
        else
            m_slots[slot] = static_cast<std::uint32_t>(m_entries.size());
        return m_entries.back().value;
    }

private:
    struct Entry
    {
        std::size_t hash, offset, size;
        Value value;
    };

    void rehash()
    {
        m_slots.assign(std::max<std::size_t>(64, m_slots.size() * 2), 0);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            std::size_t slot = m_entries[i].hash & mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & mask;
            m_slots[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<Entry> m_entries;
    std::string m_bytes;
    std::vector<std::uint32_t> m_slots; // an entry's index + 1, 0: free
};

} // namespace shipping
