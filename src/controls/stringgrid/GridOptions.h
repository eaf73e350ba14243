#pragma once

#include <cstdint>

namespace widgets {

// The options of the suite's string grids. Unlike the library grid's GridOption there is no
// range selection, so every element from goDrawFocusSelected on sits one bit lower: the two
// sets are distinct types and never passed for each other.
enum class TGridOption : std::uint16_t {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goDrawFocusSelected = 1u << 4,
    goRowSizing = 1u << 5,
    goColSizing = 1u << 6,
    goRowMoving = 1u << 7,
    goColMoving = 1u << 8,
    goEditing = 1u << 9,
    goTabs = 1u << 10,
    goRowSelect = 1u << 11,
    goAlwaysShowEditor = 1u << 12,
    goThumbTracking = 1u << 13,
};

// A set of TGridOption, stored as the 16-bit word the grids stream (bit n for element n).
class TGridOptions final
{
public:
    constexpr TGridOptions() = default;
    constexpr TGridOptions(TGridOption option)
        : m_bits(static_cast<std::uint16_t>(option))
    {}
    static constexpr TGridOptions fromWord(std::uint16_t bits)
    {
        TGridOptions o;
        o.m_bits = bits;
        return o;
    }
    constexpr std::uint16_t word() const { return m_bits; }
    constexpr bool contains(TGridOption option) const
    {
        return (m_bits & static_cast<std::uint16_t>(option)) != 0;
    }
    constexpr TGridOptions &operator+=(TGridOptions other)
    {
        m_bits = static_cast<std::uint16_t>(m_bits | other.m_bits);
        return *this;
    }
    constexpr TGridOptions &operator-=(TGridOptions other)
    {
        m_bits = static_cast<std::uint16_t>(m_bits & ~other.m_bits);
        return *this;
    }
    friend constexpr TGridOptions operator|(TGridOptions a, TGridOptions b) { return a += b; }
    friend constexpr TGridOptions operator-(TGridOptions a, TGridOptions b) { return a -= b; }
    friend constexpr bool operator==(TGridOptions, TGridOptions) = default;

private:
    std::uint16_t m_bits = 0;
};

constexpr TGridOptions operator|(TGridOption a, TGridOption b)
{
    return TGridOptions(a) | TGridOptions(b);
}

// The library grid's options (CellGridCore's GridOption bits) for a string grid's set.
unsigned LibraryGridOptions(TGridOptions options);

} // namespace widgets
