#include "platform/text/FormattedNumber.h"

#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

bool isPastedBlank(char c)
{
    // copied amounts often carry a no-break space (0xA0) before the currency
    return c == ' ' || c == '\t' || c == '\xA0';
}

std::string_view trimPastedBlanks(std::string_view s)
{
    while (!s.empty() && isPastedBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isPastedBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The text without one currency text at its front or back.
std::string_view withoutCurrency(std::string_view s, const FormatSettings &fs)
{
    // the process's currency text may carry a mask's quotes (" SFr\".\"")
    std::string own;
    for (const char c : fs.currencyString)
        if (c != '"' && c != '\'')
            own += c;
    for (const std::string_view sign :
         {trimPastedBlanks(own), std::string_view("EUR"), std::string_view("\x80")}) {
        if (sign.empty() || s.size() <= sign.size())
            continue;
        if (Cp1252::sameText(s.substr(0, sign.size()), sign))
            return trimPastedBlanks(s.substr(sign.size()));
        if (Cp1252::sameText(s.substr(s.size() - sign.size()), sign))
            return trimPastedBlanks(s.substr(0, s.size() - sign.size()));
    }
    return s;
}

// The integer part without its thousands separators, when each one stands before a group of
// three digits and the first group has one to three.
std::optional<std::string> ungrouped(std::string_view integer, char separator)
{
    std::string digits;
    std::size_t group = 0;
    bool grouped = false;
    for (const char c : integer) {
        if (c == separator) {
            if (group == 0 || group > 3 || (grouped && group != 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            ++group;
        } else {
            return std::nullopt;
        }
    }
    if (grouped && group != 3)
        return std::nullopt;
    return digits;
}

} // namespace

std::optional<double> TryStrToFormattedFloat(std::string_view text)
{
    const FormatSettings &fs = formatSettings();
    const std::string_view s = withoutCurrency(trimPastedBlanks(text), fs);
    if (fs.thousandSeparator == fs.decimalSeparator
        || s.find(fs.thousandSeparator) == std::string_view::npos)
        return TryStrToFloat(s, fs);
    const std::size_t signs = !s.empty() && (s.front() == '-' || s.front() == '+') ? 1 : 0;
    const std::size_t decimals = std::min(s.find(fs.decimalSeparator), s.size());
    const auto integer = ungrouped(s.substr(signs, decimals - signs), fs.thousandSeparator);
    if (!integer || integer->empty())
        return std::nullopt;
    return TryStrToFloat(
        std::string(s.substr(0, signs)) + *integer + std::string(s.substr(decimals)), fs);
}

} // namespace platform
