#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSet;
}

namespace records {

// A named group of articles with a code, a text, its item lines and a price formula.
struct TPartGroup
{
    std::string Name = "Alle";
    std::string Code = "2";
    std::string Text;
    int Index = 0;
    std::vector<std::string> ItemLines;

    // Tab characters become line breaks; the result is the item lines.
    void SetItemLines(std::string_view text);
};

// The part groups of the settings with their percentage, default code and mode.
class TPartsGroup final
{
public:
    int Percentage = 100;
    std::string DefaultCode = "2";
    int Mode = 0;

    // All groups freed, percentage 100.
    void Clear();
    int Count() const { return static_cast<int>(m_groups.size()); }
    const TPartGroup &Items(int index) const
    {
        return m_groups.at(static_cast<std::size_t>(index));
    }
    TPartGroup &Add();
    // One group "Alle" with code "2" when there is none.
    void EnsureDefault();
    // The name of the first group with that index; empty when none.
    std::string NameOfIndex(int index) const;
    // Settings 964, 219, 650, 651, 660, 661 and 663 of the settings table.
    void LoadFromSetup(platform::DataSet &table);

private:
    std::vector<TPartGroup> m_groups;
};

// The digits and the first decimal separator; signed: "-" anywhere puts "-" in front, else "+"
// puts "+", else a non-empty result gets "*".
std::string CleanGroupCode(std::string_view text, bool isSigned);
// Upper case, "VKEK"/"VK" marked, only formula characters kept. Mode 0: the marks back, and
// "VKEK" in front when there is none; mode 1: "VKEK" becomes b - a and "VK" b, as amounts.
std::string NormalizeGroupFormula(std::string_view text, int mode, double a = 0, double b = 0);
// "#" and digits dropped from the front of a name that goes on after them.
std::string StripNamePrefix(std::string_view text);

} // namespace records
