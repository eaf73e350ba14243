#pragma once

#include "platform/paint/Canvas.h"

namespace widgets::rowmarks {

// A row's mark is the first character of its first cell. The cells and the cell editor show a
// marked row's text alike, so both take the font from here.
inline constexpr char kCode129 = '\x81';
inline constexpr platform::TColor kGrey = 0x808080;
inline constexpr platform::TColor kBlue = 0xFF0000;

// Rows marked "t", "-" or 129 show in bold.
inline void applyWeight(platform::Font &font, char mark)
{
    if (mark == 't' || mark == '-' || mark == kCode129)
        font.setStyle(font.Style() | platform::fsBold);
}

// Rows marked "t" show red, "a" grey, 129 blue; other rows keep the column's colour.
inline void applyColour(platform::Font &font, char mark)
{
    if (mark == 't')
        font.setColor(platform::clRed);
    else if (mark == 'a')
        font.setColor(kGrey);
    else if (mark == kCode129)
        font.setColor(kBlue);
}

// Rows marked "-", "a" or 129 are editable even in a read-only column.
inline bool editableInReadOnlyColumn(char mark)
{
    return mark == '-' || mark == 'a' || mark == kCode129;
}

} // namespace widgets::rowmarks
