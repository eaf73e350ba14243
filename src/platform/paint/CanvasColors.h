#pragma once

#include <QColor>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A colour as the suite stores it: $00BBGGRR for plain colours, 0x80000000 + index for a
// system colour (clBtnFace...), and the two markers clNone and clDefault.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours, numbered as the Windows colour indexes.
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

// The resolved $00BBGGRR value: system colours from the system colour table, clNone as
// white, clDefault as black (callers that give clDefault a meaning test for it first).
std::uint32_t ColorToRGB(TColor color);
QColor toQColor(TColor color);
TColor fromQColor(const QColor &color);
// Builds a plain colour from channels.
constexpr TColor RGBColor(int r, int g, int b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr int GetRValue(std::uint32_t rgb)
{
    return static_cast<int>(rgb & 0xFF);
}
constexpr int GetGValue(std::uint32_t rgb)
{
    return static_cast<int>((rgb >> 8) & 0xFF);
}
constexpr int GetBValue(std::uint32_t rgb)
{
    return static_cast<int>((rgb >> 16) & 0xFF);
}

// The system colour table (Windows' default scheme); a colour scheme may change entries.
std::uint32_t systemColor(int index);
void setSystemColor(int index, std::uint32_t rgb);
void resetSystemColors();

// The one table of colour names ("clRed", "clBtnFace"...), matched without regard to case.
std::optional<TColor> IdentToColor(std::string_view name);
std::optional<std::string> ColorToIdent(TColor color);
// A colour name, a decimal number or a "$" hexadecimal number; none for anything else.
std::optional<TColor> StringToColor(std::string_view text);
// The name when the colour has one, else "$00BBGGRR" with eight hex digits.
std::string ColorToString(TColor color);

} // namespace platform
