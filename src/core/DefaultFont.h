#pragma once

#include "platform/paint/CanvasColors.h"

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

    // "ARIAL", 10 points, no style, black.
    void Reset() { *this = TDefaultFont{}; }

    std::string Name = "ARIAL";
    int Size = 10;
    int Style = 0; // fsBold | fsItalic | fsUnderline
    platform::TColor Color = platform::clBlack;
};

} // namespace core
