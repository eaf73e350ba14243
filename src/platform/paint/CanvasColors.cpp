/*
 * Turns stored colour values into drawable ones and converts them to and from text. Resolving goes
 * through ColorToRGB: a value with the top bit set is looked up in one process-wide table of
 * system colours, other values are cut to their low 24 bits. Changes made by setSystemColor
 * therefore show at the next lookup, while QColors made earlier keep their old channels. Text
 * conversion works on the unresolved value, so a system colour keeps its identity when written and
 * read back.
 */
#include "platform/paint/CanvasColors.h"

#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <array>

namespace platform {

namespace {

// Windows' default colours (the "Windows" scheme) as $00BBGGRR, by system colour index.
constexpr std::array<std::uint32_t, 31> kDefaultSystemColors = {
    0xC8C8C8, // scroll bar
    0x000000, // background
    0xD1B499, // active caption
    0xDBCDBF, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xFCF7F4, // inactive border
    0xABABAB, // application workspace
    0xD77800, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x000000, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3-D dark shadow
    0xE3E3E3, // 3-D light
    0x000000, // info text
    0xE1FFFF, // info background
    0xB5B5B5, // (unused index 25)
    0xCC6600, // hot light
    0xEAD1B9, // gradient active caption
    0xF2E4D7, // gradient inactive caption
    0xFF9933, // menu highlight
    0xF0F0F0, // menu bar
};

// The working copy of the defaults, made at the first call, so code that runs during static
// initialisation can already use it. It is returned by reference because setSystemColor and
// resetSystemColors write through it.
std::array<std::uint32_t, 31> &systemTable()
{
    static std::array<std::uint32_t, 31> table = kDefaultSystemColors;
    return table;
}

struct ColorName
{
    TColor color;
    const char *name;
};

// The order decides which name ColorToIdent gives for a value that has two.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

} // namespace

// An index outside 0 to 30 gives black. ColorToRGB relies on this, since the low byte it passes
// can be as high as 255.
std::uint32_t systemColor(int index)
{
    if (index < 0 || index >= static_cast<int>(systemTable().size()))
        return 0;
    return systemTable()[static_cast<std::size_t>(index)];
}

void setSystemColor(int index, std::uint32_t rgb)
{
    // An index out of range is ignored. The mask keeps entries to 24 bits, so ColorToRGB never
    // returns anything in the top byte.
    if (index >= 0 && index < static_cast<int>(systemTable().size()))
        systemTable()[static_cast<std::size_t>(index)] = rgb & 0xFFFFFF;
}

void resetSystemColors()
{
    systemTable() = kDefaultSystemColors;
}

std::uint32_t ColorToRGB(TColor color)
{
    if (color == clNone)
        return 0xFFFFFF;
    if (color == clDefault)
        return 0;
    // Unsigned, because system colours are negative as TColor.
    const auto bits = static_cast<std::uint32_t>(color);
    // Example: clBtnFace is 0x8000000F, so index 15 is read, by default 0xF0F0F0.
    if (bits & 0x80000000u)
        return systemColor(static_cast<int>(bits & 0xFF));
    return bits & 0xFFFFFF;
}

QColor toQColor(TColor color)
{
    const std::uint32_t rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// The result is always a plain colour without alpha: clBtnFace sent through toQColor and back
// becomes the fixed value 0xF0F0F0 and no longer follows the table.
TColor fromQColor(const QColor &color)
{
    return RGBColor(color.red(), color.green(), color.blue());
}

std::optional<TColor> IdentToColor(std::string_view name)
{
    for (const ColorName &entry : kColorNames) {
        if (Cp1252::sameText(name, entry.name))
            return entry.color;
    }
    return std::nullopt;
}

std::optional<std::string> ColorToIdent(TColor color)
{
    for (const ColorName &entry : kColorNames) {
        // Compares the stored value, not the resolved one: 0xF0F0F0 finds no name although
        // clBtnFace resolves to it by default.
        if (entry.color == color)
            return std::string(entry.name);
    }
    return std::nullopt;
}

std::optional<TColor> StringToColor(std::string_view text)
{
    if (auto named = IdentToColor(text))
        return named;
    if (auto number = TryStrToInt(text)) {
        // Accepts the signed and the unsigned spelling of the same 32 bits: -2147483633 and
        // 2147483663 both give clBtnFace. Anything wider is refused instead of being truncated to
        // some other colour.
        if (*number < INT32_MIN || *number > static_cast<std::int64_t>(UINT32_MAX))
            return std::nullopt;
        return static_cast<TColor>(static_cast<std::uint32_t>(*number));
    }
    return std::nullopt;
}

std::string ColorToString(TColor color)
{
    if (auto name = ColorToIdent(color))
        return *name;
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "$";
    // Eight nibbles from the highest down, leading zeros included: 0x123456 gives "$00123456". An
    // unnamed system value such as 0x80000019 gives "$80000019", which StringToColor can read back
    // because its range reaches UINT32_MAX.
    for (int shift = 28; shift >= 0; shift -= 4)
        text += digits[(static_cast<std::uint32_t>(color) >> shift) & 0xF];
    return text;
}

} // namespace platform
