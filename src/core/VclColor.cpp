/*
 * Translates between textual colour names or numbers, packed integer colour values and Qt colours.
 * Text is matched against a fixed name table first and parsed as an integer only if no name fits.
 * Painting code then turns the integer into a QColor, where the top byte decides the route: zero
 * means a literal colour, 0xFF an index resolved through the application palette or a fixed
 * fallback, anything else an invalid QColor. The way back from QColor yields literal colours only.
 * No state is kept between calls.
 */
#include "core/VclColor.h"

#include "platform/Cp1252.h"
#include "platform/FormatSettings.h"

#include <QGuiApplication>
#include <QPalette>

#include <cstdint>

namespace core {

namespace {

struct NamedColor
{
    const char *name;
    std::uint32_t value;
};

// The low byte under this marker is the index that systemColor switches on, so an entry here and a
// case there must use the same number.
constexpr std::uint32_t sys = 0xFF000000u;

// Lookup goes by name, so two names may share a value, as clSilver and clLtGray do. Index 25 has
// no name here and no case in systemColor.
constexpr NamedColor namedColors[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},   {"clGreen", 0x008000},
    {"clOlive", 0x008080},      {"clNavy", 0x800000},     {"clPurple", 0x800080},
    {"clTeal", 0x808000},       {"clGray", 0x808080},     {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},        {"clLime", 0x00FF00},     {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF},  {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},      {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},  {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},     {"clNone", 0x1FFFFFFF},   {"clDefault", 0x20000000},
    {"clScrollBar", sys | 0},   {"clBackground", sys | 1}, {"clActiveCaption", sys | 2},
    {"clInactiveCaption", sys | 3}, {"clMenu", sys | 4},  {"clWindow", sys | 5},
    {"clWindowFrame", sys | 6}, {"clMenuText", sys | 7},  {"clWindowText", sys | 8},
    {"clCaptionText", sys | 9}, {"clActiveBorder", sys | 10}, {"clInactiveBorder", sys | 11},
    {"clAppWorkSpace", sys | 12}, {"clHighlight", sys | 13}, {"clHighlightText", sys | 14},
    {"clBtnFace", sys | 15},    {"clBtnShadow", sys | 16}, {"clGrayText", sys | 17},
    {"clBtnText", sys | 18},    {"clInactiveCaptionText", sys | 19}, {"clBtnHighlight", sys | 20},
    {"cl3DDkShadow", sys | 21}, {"cl3DLight", sys | 22},  {"clInfoText", sys | 23},
    {"clInfoBk", sys | 24},     {"clHotLight", sys | 26}, {"clGradientActiveCaption", sys | 27},
    {"clGradientInactiveCaption", sys | 28}, {"clMenuHighlight", sys | 29}, {"clMenuBar", sys | 30},
};

// Red sits in the lowest byte, the reverse of the usual RGB notation: 0xF0CAA6 gives red 166,
// green 202, blue 240. The top byte is ignored, so callers sort out special values first.
QColor bgr(std::uint32_t value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// System colours follow the application's palette where Qt has a role for them, and the
// classic desktop colours otherwise.
QColor systemColor(int index)
{
    // Fetched on each call, so a changed palette shows at the next conversion; a QColor obtained
    // earlier keeps its old value.
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 0: return palette.color(QPalette::Button);
    case 1: return bgr(0x000000);
    case 2: return bgr(0xD1B499);
    case 3: return bgr(0xDBCDBF);
    case 4: return palette.color(QPalette::Window);
    case 5: return palette.color(QPalette::Base);
    case 6: return bgr(0x646464);
    case 7: return palette.color(QPalette::WindowText);
    case 8: return palette.color(QPalette::Text);
    case 9: return bgr(0x000000);
    case 10: return bgr(0xB4B4B4);
    case 11: return bgr(0xFCF7F4);
    case 12: return bgr(0xABABAB);
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);
    case 16: return palette.color(QPalette::Dark);
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: return palette.color(QPalette::ButtonText);
    case 19: return bgr(0x000000);
    case 20: return palette.color(QPalette::Light);
    case 21: return palette.color(QPalette::Shadow);
    case 22: return palette.color(QPalette::Midlight);
    case 23: return palette.color(QPalette::ToolTipText);
    case 24: return palette.color(QPalette::ToolTipBase);
    case 26: return palette.color(QPalette::Link);
    case 27: return bgr(0xEAD1B9);
    case 28: return bgr(0xF2E4D7);
    case 29: return palette.color(QPalette::Highlight);
    case 30: return palette.color(QPalette::Window);
    // An index without a case gives an invalid QColor.
    default: return {};
    }
}

} // namespace

std::optional<TColor> StringToColor(std::string_view text)
{
    for (const NamedColor &named : namedColors)
        if (platform::Cp1252::sameText(text, named.name))
            return static_cast<TColor>(named.value);
    const std::optional<std::int64_t> number = platform::TryStrToInt(text);
    // Hexadecimal values up to $FFFFFFFF wrap into the signed range, as the suite stores them.
    if (!number || *number < INT32_MIN || *number > static_cast<std::int64_t>(UINT32_MAX))
        return std::nullopt;
    // "$FF00000F" parses as 4278190095 and wraps to -16777201, the value of clBtnFace; the text
    // "-16777201" gives the same result.
    return static_cast<TColor>(static_cast<std::uint32_t>(*number));
}

QColor ColorToQColor(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    // This test must precede the next one, which would reject system colours for their nonzero top
    // byte. Only the low byte selects the colour; the middle two are ignored.
    if ((value & 0xFF000000u) == sys)
        return systemColor(static_cast<int>(value & 0xFF));
    // clNone (top byte 0x1F) and clDefault (0x20) end here.
    if ((value & 0xFF000000u) != 0)
        return {};
    return bgr(value);
}

// Alpha is dropped, and a system colour comes back as the literal colour it resolved to. An
// invalid QColor has zero components and so becomes 0, the same as clBlack; callers that care must
// check validity first.
TColor QColorToColor(const QColor &color)
{
    return static_cast<TColor>(static_cast<std::uint32_t>(color.red())
                               | static_cast<std::uint32_t>(color.green()) << 8
                               | static_cast<std::uint32_t>(color.blue()) << 16);
}

} // namespace core
