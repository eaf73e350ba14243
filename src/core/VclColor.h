#pragma once

#include <QColor>

#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

// The suite's colour values: integers in BGR order ($00BBGGRR), or, with the top byte $FF,
// one of the system colours (clBtnFace, clWindow...), which the current palette resolves.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A colour identifier ("clRed", "clBtnFace", any case) or an integer (decimal, "$" or "0x"
// hexadecimal); nothing for any other text.
std::optional<TColor> StringToColor(std::string_view text);
// The colour to paint with; invalid for clNone, clDefault and values that name no colour.
QColor ColorToQColor(TColor color);
// The BGR value of a plain colour.
TColor QColorToColor(const QColor &color);

} // namespace core
