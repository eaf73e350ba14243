#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// One info line of an order's end text: the id of a linked record and up to eight texts.
struct TAddInfoLine
{
    int ORG_ID = 0;
    std::array<std::string, 8> Texts; // the properties _1 .. _8
    bool Forcedelete = false;
    // The first field of the line in the comma-separated form (the component form has none).
    std::string Caption;

    bool operator==(const TAddInfoLine &) const = default;
};

// The info lines of an order's end text ("Endtext"), read from either stored form (a component
// stream or comma-separated lines) and kept sorted by ORG_ID.
class TAddInfoLines final
{
public:
    std::string Info1;
    int Info2 = 0;
    bool Changed = false; // loading sets it to false

    // Empties the list, reads the form that the first bytes name and sorts; a damaged stream
    // gives no lines.
    void LoadFromStream(std::string_view stream);
    // The ORG_ID of every line LoadFromStream would read, in its order: what a search needs of
    // an end text, read without the lines' texts.
    static std::vector<int> LinkedIds(std::string_view stream);

    void Clear();
    void Assign(const TAddInfoLines &source);
    TAddInfoLine &Add();
    int Count() const { return static_cast<int>(m_items.size()); }
    const TAddInfoLine &Items(int index) const
    {
        return m_items.at(static_cast<std::size_t>(index));
    }
    TAddInfoLine &Items(int index) { return m_items.at(static_cast<std::size_t>(index)); }
    // By ORG_ID ascending.
    void Sort();

private:
    bool loadComponent(std::string_view stream);
    void loadCsv(std::string_view stream);

    std::vector<TAddInfoLine> m_items;
};

} // namespace records
