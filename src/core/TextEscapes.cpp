/*
 * Converts text to and from a percent-escaped form, quotes CSV fields and packs bytes into
 * printable characters. The four public escape functions share one escape and one unescape routine
 * and differ only in the flag for double quotes. Text comes back unchanged when both directions
 * use the same flag, since a "%" in the input is doubled.
 */
#include "core/TextEscapes.h"

#include <cstdint>

namespace core {

namespace {

std::string escape(std::string_view text, bool quotes)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        switch (c) {
        case '\0':
            out += "%0";
            break;
        case '\r':
            out += "%c";
            break;
        case '\n':
            out += "%n";
            break;
        case '%':
            out += "%%";
            break;
        case '"':
            if (quotes)
                out += "%|";
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Works in one pass from left to right, so a character produced by an escape is not read again:
// "%%n" gives "%n", not a percent sign and a line feed. Without the quote flag "%|" gives a plain
// "|".
std::string unescape(std::string_view text, bool quotes)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i == text.size())
            break; // a lone "%" at the end
        switch (const char e = text[i]) {
        case '0':
            out += '\0';
            break;
        case 'c':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case '|':
            out += quotes ? '"' : '|';
            break;
        default:
            out += e; // "%%" and every sequence that is no escape
        }
    }
    return out;
}

} // namespace

std::string EscapeControlChars(std::string_view text)
{
    return escape(text, false);
}

std::string UnescapeControlChars(std::string_view text)
{
    return unescape(text, false);
}

std::string EscapeControlCharsAndQuotes(std::string_view text)
{
    return escape(text, true);
}

std::string UnescapeControlCharsAndQuotes(std::string_view text)
{
    return unescape(text, true);
}

std::string CsvQuoteField(std::string_view text, bool quote)
{
    if (!quote)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The accumulator keeps unread bits at its low end; a new byte goes in above them once fewer than
// 6 are left, so it holds at most 12 bits. "A" (65) gives two characters: the low six bits are 1
// and the high two bits are 1, each plus 32, hence "!!".
std::string EncodeSixBit(std::string_view text)
{
    const std::size_t n = text.size();
    if (n == 0)
        return {};
    const std::size_t outLength = (4 * n + 2) / 3;
    std::string out;
    out.reserve(outLength);
    std::uint32_t acc = 0;
    int held = 0; // input bits in the accumulator
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < outLength; ++k) {
        if (k > 0) {
            acc >>= 6;
            held -= 6;
        }
        if (held < 6 && next < n) {
            acc |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[next++])) << held;
            held += 8;
        }
        out += static_cast<char>((acc & 63) + 32);
    }
    // The last character takes the bits left above the previous six; no byte remains to be loaded,
    // and missing high bits are zero.
    out += static_cast<char>(((acc >> 6) & 63) + 32);
    return out;
}

} // namespace core
