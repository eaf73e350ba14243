/*
 * Keeps the list of part groups and cleans the texts entered for them: group codes, price formulas
 * and names with a number prefix. The cleaning functions share no state with the list, but codes
 * and formulas depend on the decimal separator in the format settings at the time of the call.
 */
#include "shipping/records/PartsGroup.h"

#include "core/TextUtils.h"
#include "platform/Cp1252.h"
#include "platform/FormatSettings.h"
#include "shipping/records/TrimText.h"

#include <algorithm>

namespace records {

namespace {

char decimalSeparator()
{
    return platform::formatSettings().decimalSeparator;
}

// Compares plain characters, so the result does not depend on the locale and is defined for
// negative char values too.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// PENDING-WIRE: the amount mask of the currency formats.
std::string AmountText(double value)
{
    return platform::FloatToStrF(value, 2);
}

// Searching goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. `from` must not be empty.
void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
}

} // namespace

// A tab separates lines just like a line break: "a\tb" gives two items.
void TPartGroup::SetItemLines(std::string_view text)
{
    std::string t(text);
    std::replace(t.begin(), t.end(), '\t', '\n');
    ItemLines = core::TextToLines(t);
}

void TPartsGroup::Clear()
{
    m_groups.clear();
    Percentage = 100;
}

TPartGroup &TPartsGroup::Add()
{
    return m_groups.emplace_back();
}

void TPartsGroup::EnsureDefault()
{
    if (!m_groups.empty())
        return;
    TPartGroup &g = Add();
    g.Name = "Alle";
    g.Code = "2";
    g.Text.clear();
    g.Index = 0;
}

// The first group with the index wins; an unknown index gives an empty name.
std::string TPartsGroup::NameOfIndex(int index) const
{
    for (const TPartGroup &g : m_groups)
        if (g.Index == index)
            return g.Name;
    return {};
}

// With "," as separator and isSigned, "-1,5,0 x" becomes "-1,50": the second separator, the blank
// and the letter go. A minus anywhere wins over a plus, and digits without a sign get "*" in
// front.
std::string CleanGroupCode(std::string_view text, bool isSigned)
{
    const char sep = decimalSeparator();
    std::string result;
    bool separatorTaken = false;
    for (char c : text) {
        if (isDigit(c)) {
            result.push_back(c);
        } else if (c == sep && !separatorTaken) {
            result.push_back(c);
            separatorTaken = true;
        }
    }
    if (!isSigned)
        return result;
    if (text.find('-') != std::string_view::npos)
        return "-" + result;
    if (text.find('+') != std::string_view::npos)
        return "+" + result;
    return result.empty() ? result : "*" + result;
}

// Braces stand in for the two price words while letters are filtered out, so braces in the input
// go first. VKEK must be replaced before VK, which is its beginning.
std::string NormalizeGroupFormula(std::string_view text, int mode, double a, double b)
{
    std::string t = platform::Cp1252::upper(text);
    std::erase(t, '{');
    std::erase(t, '}');
    replaceAll(t, "VKEK", "}");
    replaceAll(t, "VK", "{");
    const char sep = decimalSeparator();
    std::string kept;
    for (char c : t) {
        if (isDigit(c) || c == sep || std::string_view(" ()*+-/{}").find(c) != std::string_view::npos)
            kept.push_back(c);
    }
    // Mode 0 restores the words and puts VKEK before a formula that names neither: "*2" becomes
    // "VKEK*2".
    if (mode == 0) {
        const bool marked = kept.find_first_of("{}") != std::string::npos;
        replaceAll(kept, "}", "VKEK");
        replaceAll(kept, "{", "VK");
        return marked ? kept : "VKEK" + kept;
    }
    // Mode 1 puts in amounts: with a = 10 and b = 25, VKEK becomes the text of 15 and VK that of
    // 25. In other modes the braces stay in the result.
    if (mode == 1) {
        replaceAll(kept, "}", AmountText(b - a));
        replaceAll(kept, "{", AmountText(b));
    }
    return kept;
}

// "#12Foo" gives "Foo", while "#12" and "#Foo" stay as they are, so a name is never emptied.
std::string StripNamePrefix(std::string_view text)
{
    if (text.size() < 2 || text[0] != '#' || !isDigit(text[1]))
        return std::string(text);
    std::size_t i = 1;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i == text.size())
        return std::string(text);
    return std::string(text.substr(i));
}

} // namespace records
