/*
 * Trims blanks and control characters from both ends by narrowing a view, so the text is copied
 * only once.
 */
#include "shipping/records/TrimText.h"

namespace records {

std::string TrimText(std::string_view text)
{
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace records
