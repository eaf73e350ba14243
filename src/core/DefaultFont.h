#pragma once

#include "platform/CanvasColors.h"

#include <string>

namespace core {

// The plain description of the default font of rich texts, as the workstation settings keep
// it: name, size in points, style bits and colour.
class TDefaultFont final
{
public:
    static constexpr int fsBold = 1;
    static constexpr int fsItalic = 2;
    static constexpr int fsUnderline = 4;

    TDefaultFont() { Reset(); }

    // "ARIAL", 10 points, no style, black.
    void Reset()
    {
        Name = "ARIAL";
        Size = 10;
        Style = 0;
        Color = 0;
    }

    std::string Name;
    int Size = 10;
    int Style = 0; // fsBold | fsItalic | fsUnderline
    platform::TColor Color = platform::clBlack;
};

} // namespace core
