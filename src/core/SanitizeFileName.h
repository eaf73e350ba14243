#pragma once

#include <string>
#include <string_view>

namespace core {

// The file-name-safe form of a text (a caption or a name that becomes part of a file name):
// every control character is removed, each of \ ? | > < : / * " becomes "_", everything else
// stays; with maxLength > 0 the result is cut to at most that many characters.
void SanitizeFileName(std::string_view text, int maxLength, std::string &result);
std::string SanitizeFileName(std::string_view text, int maxLength = 0);

// True for the characters a file name may not hold: \ ? | > < : / * and the double quote.
bool IsFileNameReservedChar(char c);

} // namespace core
