/*
 * Converts text between single-byte Windows-1252, UTF-16 QStrings and UTF-8, and folds and
 * compares it by case. Decoding and encoding meet at single code points: toUnicode and fromUnicode
 * share the table for 0x80..0x9F, and the string conversions are loops over them. What has no byte
 * turns into '?' on the way in, so that direction can lose text. Case folding works on the bytes
 * directly and keeps the length, which the comparisons build on through a table of folded bytes
 * made once.
 */
#include "platform/text/Cp1252.h"

#include <array>

namespace platform {

namespace {

// 0x80..0x9F; undefined bytes map to the same code point as the Windows code page does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Picks the shortest UTF-8 form by the size of the code point, six payload bits per continuation
// byte. The euro sign 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char byteFor(char32_t cp)
{
    // The -1 has to be caught before the cast: as a char it would be byte 0xFF, a valid letter.
    const int b = Cp1252::fromUnicode(cp);
    return b < 0 ? '?' : static_cast<char>(b);
}

} // namespace

char32_t Cp1252::toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

int Cp1252::fromUnicode(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // A reverse search of the decoding table, so both directions agree: 0x20AC sits at index 0 and
    // gives 0x80. The code point 0x80 itself is not in the table and ends at -1, while 0x81 is and
    // maps to itself.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == cp)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

QString Cp1252::toQString(std::string_view text)
{
    QString out;
    // Every byte decodes to one UTF-16 unit, so the size is known beforehand and the loop can
    // write by index.
    out.resize(static_cast<qsizetype>(text.size()));
    QChar *data = out.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        data[i] = QChar(static_cast<char16_t>(toUnicode(static_cast<unsigned char>(text[i]))));
    return out;
}

std::string Cp1252::fromQString(const QString &text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Both halves of a pair are consumed for a single '?'. A lone surrogate falls through to
        // byteFor, which gives '?' too.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // a character outside the BMP has no byte
            out += '?';
            continue;
        }
        out += byteFor(c.unicode());
    }
    return out;
}

std::string Cp1252::toUtf8(std::string_view text)
{
    std::string out;
    // The extra eighth is only a guess at the share of non-ASCII characters, which take two or
    // three bytes; the string still grows when there are more.
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text)
        appendUtf8(out, toUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Cp1252::fromUtf8(std::string_view utf8)
{
    // Most texts are plain ASCII, which both encodings write alike: taken over in one piece.
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    while (i < n && static_cast<unsigned char>(utf8[i]) < 0x80)
        ++i;
    std::string out(utf8.substr(0, i));
    if (i == n)
        return out;
    out.reserve(n);
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            out += static_cast<char>(b0);
            ++i;
            continue;
        }
        // A length of 0 marks a byte that cannot start a sequence, such as a stray continuation
        // byte 0x80..0xBF.
        int len = 0;
        char32_t cp = 0;
        if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
        }
        // The length is tested against the end first, so the loop never reads past a truncated
        // sequence.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += byteFor(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

bool Cp1252::isUtf8(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        char32_t cp = 0;
        char32_t least = 0;
        // C0 and C1 could only start overlong forms of ASCII.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
            least = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
            least = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Catches what the lead byte alone cannot: E0 80 80 is overlong, ED A0 80 is the surrogate
        // 0xD800 and F4 90 80 80 is 0x110000.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

char Cp1252::upper(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 0x20);
    // 0xF7 is the division sign; 0x20 below it lies the multiplication sign, not its capital.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 0x20);
    switch (b) {
    case 0x9A:
        return static_cast<char>(0x8A); // š
    case 0x9C:
        return static_cast<char>(0x8C); // œ
    case 0x9E:
        return static_cast<char>(0x8E); // ž
    // The capital lies in the 0x80 block; subtracting 0x20 would give 0xDF, the sharp s.
    case 0xFF:
        return static_cast<char>(0x9F); // ÿ
    default:
        return c;
    }
}

char Cp1252::lower(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
        return static_cast<char>(b + 0x20);
    // The same range as in upper, moved down by 0x20; 0xD7 is the multiplication sign. The sharp s
    // 0xDF lies outside both ranges and stays as it is.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<char>(b + 0x20);
    switch (b) {
    case 0x8A:
        return static_cast<char>(0x9A);
    case 0x8C:
        return static_cast<char>(0x9C);
    case 0x8E:
        return static_cast<char>(0x9E);
    case 0x9F:
        return static_cast<char>(0xFF);
    default:
        return c;
    }
}

std::string Cp1252::upper(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = upper(c);
    return out;
}

std::string Cp1252::lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = lower(c);
    return out;
}

namespace {

// upper() of every byte: names are compared for every field and stream property passed.
const std::array<unsigned char, 256> &upperBytes()
{
    // Built on the first call; the language makes the initialization of a local static run once
    // even when threads race for it.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(
                Cp1252::upper(static_cast<char>(static_cast<unsigned char>(b))));
        return t;
    }();
    return table;
}

} // namespace

bool Cp1252::sameText(std::string_view a, std::string_view b)
{
    // One byte per character both ways: texts of different lengths never match.
    if (a.size() != b.size())
        return false;
    const auto &up = upperBytes();
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // Equal bytes skip the table; only differing ones need folding.
        if (x != y && up[x] != up[y])
            return false;
    }
    return true;
}

int Cp1252::compareText(std::string_view a, std::string_view b)
{
    const auto &up = upperBytes();
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The order is that of the unsigned folded bytes, not of a dictionary: accented letters
        // follow Z, and '_' (0x5F) follows the letters because they fold to capitals.
        const auto x = up[static_cast<unsigned char>(a[i])];
        const auto y = up[static_cast<unsigned char>(b[i])];
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With a common beginning the shorter text comes first: "AB" before "abc".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace platform
