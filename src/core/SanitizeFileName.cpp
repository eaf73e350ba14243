#include "core/SanitizeFileName.h"

namespace core {

namespace {

// A lone CR or LF (or any other control byte) in a file name makes a name the desktop cannot
// show and other programs cannot open, so all of them go, not only CR LF pairs and tabs.
bool isControlChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

bool IsFileNameReservedChar(char c)
{
    switch (c) {
    case '\\':
    case '?':
    case '|':
    case '>':
    case '<':
    case ':':
    case '/':
    case '*':
    case '"':
        return true;
    default:
        return false;
    }
}

void SanitizeFileName(std::string_view text, int maxLength, std::string &result)
{
    result.clear();
    result.reserve(text.size());
    for (const char c : text) {
        if (isControlChar(c))
            continue;
        result.push_back(IsFileNameReservedChar(c) ? '_' : c);
    }
    if (maxLength > 0 && result.size() > static_cast<std::size_t>(maxLength))
        result.resize(static_cast<std::size_t>(maxLength));
}

std::string SanitizeFileName(std::string_view text, int maxLength)
{
    std::string result;
    SanitizeFileName(text, maxLength, result);
    return result;
}

} // namespace core
