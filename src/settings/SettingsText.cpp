/*
 * Converts and shapes the short texts in which settings are stored.
 */
#include "settings/SettingsText.h"

#include "core/TextUtils.h"
#include "platform/text/FormatSettings.h"

#include <limits>

namespace settings {

std::int32_t IntOrDefault(std::string_view text, std::int32_t fallback)
{
    // Parsed with 64 bits, so 3000000000 is seen as out of range and gives the fallback instead of
    // wrapping in the cast.
    const std::optional<std::int64_t> value = platform::TryStrToInt(core::TrimView(text));
    if (!value || *value < std::numeric_limits<std::int32_t>::min()
        || *value > std::numeric_limits<std::int32_t>::max())
        return fallback;
    return static_cast<std::int32_t>(*value);
}

std::string LeftText(std::string_view text, std::size_t length)
{
    return std::string(text.substr(0, length));
}

// A longer list is never shortened.
void PadLines(std::vector<std::string> &lines, std::size_t count)
{
    if (lines.size() < count)
        lines.resize(count);
}

} // namespace settings
