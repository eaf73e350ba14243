#pragma once

#include <string>
#include <string_view>

namespace core {

// The suite's escape form for values in its small separated-value lists: "%0" the zero
// character, "%c" carriage return, "%n" line feed, "%%" the percent sign; the quote form adds
// "%|" for the double quote. Unescaping drops a "%" at the very end and copies the character
// after a "%" that forms no escape.
std::string EscapeControlChars(std::string_view text);
std::string UnescapeControlChars(std::string_view text);
std::string EscapeControlCharsAndQuotes(std::string_view text);
std::string UnescapeControlCharsAndQuotes(std::string_view text);

// One field as written into a CSV line: in double quotes with inner quotes doubled when
// `quote` is set, else unchanged.
std::string CsvQuoteField(std::string_view text, bool quote);

// Packs bytes into printable characters: 6 bits per character, least significant bits first,
// plus 32 (blank to "_"); n bytes give (4n + 2) / 3 characters.
std::string EncodeSixBit(std::string_view text);

} // namespace core
