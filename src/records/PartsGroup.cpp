/*
 * Loads the part groups from parallel lists in the settings and brings their codes and formulas
 * into a uniform form. LoadFromSetup joins the lists by line number, sends each code through
 * CleanGroupCode and each formula through NormalizeGroupFormula, and ends with at least one group
 * even after a failure. Both cleaners recognise only the decimal separator of the current format
 * settings, so texts must pass withDecimalSeparator first.
 */
#include "records/PartsGroup.h"

#include "core/CurrencyFormats.h"
#include "core/SetupReaders.h"
#include "core/TextUtils.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/FormatSettings.h"
#include "records/Logging.h"
#include "records/TrimText.h"

#include <algorithm>

namespace records {

namespace {

char decimalSeparator()
{
    return platform::formatSettings().decimalSeparator;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string AmountText(double value)
{
    return platform::FormatFloat(core::AmountFormatMask(), value);
}

// Points and commas both become the current separator: with a comma set, "1.2" turns into "1,2".
// Thousands separators are not told apart.
std::string withDecimalSeparator(std::string text)
{
    const char sep = decimalSeparator();
    std::replace(text.begin(), text.end(), '.', sep);
    std::replace(text.begin(), text.end(), ',', sep);
    return text;
}

void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    // The search goes on behind the inserted text, so a replacement that contains the search text
    // is not replaced again. The search text must not be empty, as the loop would then not end.
    for (std::size_t p = text.find(from); p != std::string::npos;
         p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
}

} // namespace

void TPartGroup::SetItemLines(std::string_view text)
{
    std::string t(text);
    std::replace(t.begin(), t.end(), '\t', '\n');
    ItemLines = core::TextToLines(t);
}

// DefaultCode and Mode are left alone; LoadFromSetup assigns them itself.
void TPartsGroup::Clear()
{
    m_groups.clear();
    Percentage = 100;
}

// The reference is valid only until the next Add or Clear, since the vector may move its groups.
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

std::string TPartsGroup::NameOfIndex(int index) const
{
    for (const TPartGroup &g : m_groups)
        if (g.Index == index)
            return g.Name;
    return {};
}

void TPartsGroup::LoadFromSetup(platform::DataSet &table)
{
    Clear();
    try {
        std::string text;
        core::ReadSetupString(table, 964, DefaultCode, "2");
        core::ReadSetupString(table, 219, text, "");
        const auto mode = platform::TryStrToInt(TrimText(text));
        // Only 0 to 2 are accepted; "3", "-1" and text that is no number give 0.
        Mode = mode && *mode >= 0 && *mode <= 2 ? static_cast<int>(*mode) : 0;

        std::vector<std::string> names, codes, texts, formulas;
        core::ReadSetupLines(table, 650, names, true);
        core::ReadSetupLines(table, 651, codes, true);
        core::ReadSetupLines(table, 660, texts, true);
        core::ReadSetupLines(table, 663, formulas, true);
        if (core::ReadSetupString(table, 661, text, "")) {
            const auto pct = platform::TryStrToInt(TrimText(text));
            // Clamping happens before the cast to int: "250" gives 100, "-5" gives 0, and
            // unreadable text gives 100.
            Percentage = static_cast<int>(std::clamp<std::int64_t>(pct.value_or(100), 0, 100));
        }

        // The names decide how many groups there are. Shorter lists are filled up with empty lines
        // and surplus lines are ignored, so a name without a code gets an empty code, and one
        // without a formula gets "VKEK".
        const std::size_t n = names.size();
        codes.resize(std::max(codes.size(), n));
        texts.resize(std::max(texts.size(), n));
        formulas.resize(std::max(formulas.size(), n));
        for (std::size_t i = 0; i < n; ++i) {
            TPartGroup &g = Add();
            g.Name = names[i];
            g.Code = CleanGroupCode(withDecimalSeparator(TrimText(codes[i])), true);
            g.Text = texts[i];
            g.Index = static_cast<int>(i);
            // The separators are made decimal before the formula is cleaned, so a "1.2" typed
            // with a point keeps its fraction instead of turning into 12.
            g.SetItemLines(
                withDecimalSeparator(NormalizeGroupFormula(withDecimalSeparator(formulas[i]), 0)));
        }
    } catch (const std::exception &e) {
        // The groups read so far stay; the default below fills an empty list.
        qCWarning(lcRecords) << "Reading the part groups from the settings failed:"
                             << platform::exceptionText(e);
    }
    EnsureDefault();
    // Done after the catch block, so groups read before a failure lose their prefix too.
    for (TPartGroup &g : m_groups)
        g.Name = StripNamePrefix(g.Name);
}

// The sign is looked up in the original text because the loop drops it. With a comma as separator,
// "1,5-" gives "-1,5", a signed "12" gives "*12", and an empty text stays empty.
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

std::string NormalizeGroupFormula(std::string_view text, int mode, double a, double b)
{
    std::string t = platform::Cp1252::upper(text);
    // Braces in the input are removed first because they serve below as one-character marks for
    // "VK" and "VKEK".
    std::erase(t, '{');
    std::erase(t, '}');
    // The longer word must go first; otherwise "VKEK" would be marked as "VK" and its remaining
    // "EK" dropped by the filter.
    replaceAll(t, "VKEK", "}");
    replaceAll(t, "VK", "{");
    const char sep = decimalSeparator();
    std::string kept;
    for (char c : t) {
        if (isDigit(c) || c == sep
            || std::string_view(" ()*+-/{}").find(c) != std::string_view::npos)
            kept.push_back(c);
    }
    if (mode == 0) {
        // Has to be determined before the marks are turned back into words. "vk*2" becomes "VK*2",
        // while "*2" has no mark and becomes "VKEK*2".
        const bool marked = kept.find_first_of("{}") != std::string::npos;
        replaceAll(kept, "}", "VKEK");
        replaceAll(kept, "{", "VK");
        return marked ? kept : "VKEK" + kept;
    }
    if (mode == 1) {
        // With a = 4 and b = 10, "VKEK" is replaced by the amount 6 and "VK" by the amount 10.
        replaceAll(kept, "}", AmountText(b - a));
        replaceAll(kept, "{", AmountText(b));
    }
    // Modes other than 0 and 1 return the text with the braces still in place of the words.
    return kept;
}

std::string StripNamePrefix(std::string_view text)
{
    if (text.size() < 2 || text[0] != '#' || !isDigit(text[1]))
        return std::string(text);
    std::size_t i = 1;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    // A name made up only of the prefix is kept, as it would otherwise become empty: "#12" stays,
    // "#12Holz" gives "Holz".
    if (i == text.size())
        return std::string(text);
    return std::string(text.substr(i));
}

} // namespace records
