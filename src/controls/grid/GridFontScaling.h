#pragma once

#include "platform/paint/Canvas.h"

#include <functional>
#include <optional>
#include <string>

namespace widgets {

// The font size and factor of a grid's size text ("9 1.5" or "9 1,5"), which both grid families
// take to scale their fonts and row heights to the screen.
struct AdjustGridValue
{
    int size = 0;
    double factor = 1.0;
};

// The size and factor of a size text; none when it is not "<integer> <number>".
std::optional<AdjustGridValue> ParseAdjustGrid(const std::string &text);

// The screen's dots per inch, replaceable for tests (empty: the primary screen's).
void setGridScreenPixelsPerInchProvider(std::function<int()> provider);
int GridScreenPixelsPerInch();

// A font size for the screen's dots per inch, never below the size asked for.
int GridDpiSize(int size);
// That size times the factor, never below the size asked for.
int GridScaledSize(int size, double factor);
// The row height for a font at a size: 1.6 times the height of "Wg", rounded up.
int GridRowHeightFor(const platform::Font &font, int size);

} // namespace widgets
