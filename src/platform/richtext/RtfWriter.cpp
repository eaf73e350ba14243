/*
 * Builds the RTF by appending to one string: Write emits a fixed header with one font and one
 * colour, then cuts the text at its line breaks and passes each line through Escape. The cutting
 * has to come first, because Escape drops CR and LF like other control characters. The font name
 * is escaped too, so a brace in it cannot unbalance the font table's group.
 */
#include "platform/richtext/RtfWriter.h"

#include "platform/paint/CanvasColors.h"

#include <cstdint>

namespace platform {

namespace {

void appendHex(std::string &out, unsigned char c)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[c >> 4];
    out += digits[c & 0x0F];
}

} // namespace

TRtfWriter::TRtfWriter(const Font &font)
    : m_font(font)
{}

std::string TRtfWriter::Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xE4 is negative and would fail both range tests
        // below, so it would be dropped instead of written as \'e4.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '{' || ch == '}') {
            out += '\\';
            out += ch;
        } else if (ch == '\t') {
            out += "\\tab ";
        } else if (c >= 0x80) {
            appendHex(out, c);
        } else if (c >= 0x20) {
            out += ch;
        }
    }
    return out;
}

std::string TRtfWriter::Write(std::string_view text) const
{
    const std::uint32_t rgb = ColorToRGB(m_font.Color());
    std::string out
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 ";
    out += Escape(m_font.Name());
    out += ";}}\r\n{\\colortbl ;\\red" + std::to_string(rgb & 0xFF) + "\\green"
           + std::to_string((rgb >> 8) & 0xFF) + "\\blue" + std::to_string((rgb >> 16) & 0xFF)
           + ";}\r\n\\viewkind4\\uc1\\pard\\cf1";
    if (m_font.hasStyle(fsBold))
        out += "\\b";
    if (m_font.hasStyle(fsItalic))
        out += "\\i";
    // \fs counts half points, so size 10 becomes \fs20. The blank ends the control word; without
    // it a text beginning with a digit would extend the number.
    out += "\\f0\\fs" + std::to_string(2 * m_font.Size()) + " ";
    // CR LF, a lone CR or a lone LF each end a paragraph.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != '\r' && text[i] != '\n')
            continue;
        out += Escape(text.substr(start, i - start));
        if (end)
            break;
        out += "\\par\r\n";
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    out += "\r\n}\r\n";
    return out;
}

bool IsRtfText(std::string_view text)
{
    return text.rfind("{\\rtf", 0) == 0;
}

} // namespace platform
