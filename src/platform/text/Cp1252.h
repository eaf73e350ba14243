#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform {

// The one codec between the program's Windows-1252 text and the outside (Qt, file system,
// SQLite): the suite stores and measures text in these bytes, so conversion happens only here.
class Cp1252 final
{
public:
    Cp1252() = delete;

    static char32_t toUnicode(unsigned char byte);
    // The byte for a code point, or -1 when Windows-1252 has none.
    static int fromUnicode(char32_t codePoint);

    static QString toQString(std::string_view text);
    // Characters without a Windows-1252 byte become '?'.
    static std::string fromQString(const QString &text);

    static std::string toUtf8(std::string_view text);
    // Invalid UTF-8 sequences and characters without a byte become '?'.
    static std::string fromUtf8(std::string_view utf8);
    // Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
    // beyond U+10FFFF); plain ASCII is.
    static bool isUtf8(std::string_view bytes);

    // Case folding as the suite's upper-casing does it: ASCII, the accented letters
    // 0xE0..0xFE (not 0xF7) and the four letters of the 0x80 block.
    static char upper(char c);
    static char lower(char c);
    static std::string upper(std::string_view text);
    static std::string lower(std::string_view text);
    static bool sameText(std::string_view a, std::string_view b);
    // <0, 0, >0 comparing the upper-cased bytes.
    static int compareText(std::string_view a, std::string_view b);
};

} // namespace platform
