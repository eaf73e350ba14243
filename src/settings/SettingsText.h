#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The small text conversions of the settings: numbers as the suite stores them in texts.

// The text as a 32-bit integer (decimal or "$"/"0x" hexadecimal, surrounding blanks
// allowed); `fallback` when it is none or out of range.
std::int32_t IntOrDefault(std::string_view text, std::int32_t fallback);
// The text cut to at most `length` characters.
std::string LeftText(std::string_view text, std::size_t length);
// The list filled up with empty lines to `count` lines.
void PadLines(std::vector<std::string> &lines, std::size_t count);

} // namespace settings
