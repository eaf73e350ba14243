/*
 * Turns a grid's size text into a font size and factor, and scales sizes and row heights.
 * ParseAdjustGrid reads the text, GridDpiSize adapts a size to the pixel density that
 * GridScreenPixelsPerInch reports, and GridScaledSize applies the factor on top. A provider set
 * for the density is shared by the whole process and wins over the primary screen.
 */
#include "controls/grid/GridFontScaling.h"

#include "platform/text/FormatSettings.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace widgets {

namespace {

std::function<int()> &ppiProvider()
{
    static std::function<int()> provider;
    return provider;
}

// The factor of a size text; "1.5" and "1,5" both read as one and a half.
std::optional<double> readFactor(std::string text)
{
    for (char &c : text)
        if (c == ',')
            c = '.';
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text, so "1.5x" is refused instead of being read as 1.5.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()
        || !std::isfinite(value)) // "nan" and "inf" are no factor
        return std::nullopt;
    return value;
}

} // namespace

std::optional<AdjustGridValue> ParseAdjustGrid(const std::string &text)
{
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return std::nullopt;
    const auto size = platform::TryStrToInt(text.substr(0, blank));
    if (!size || *size < 0 || *size > 1000)
        return std::nullopt;
    std::string rest = text.substr(blank + 1);
    // Text after a second blank is ignored, but two blanks in a row leave an empty factor and so
    // no value.
    rest = rest.substr(0, rest.find(' '));
    const auto factor = readFactor(rest);
    if (!factor)
        return std::nullopt;
    return AdjustGridValue{static_cast<int>(*size), *factor};
}

void setGridScreenPixelsPerInchProvider(std::function<int()> provider)
{
    ppiProvider() = std::move(provider);
}

int GridScreenPixelsPerInch()
{
    if (ppiProvider())
        return ppiProvider()();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return 96;
}

int GridDpiSize(int size)
{
    const int ppi = GridScreenPixelsPerInch();
    if (ppi <= 0)
        return size;
    // At 72 dots per inch a size of 9 becomes 9 / 0.75 = 12; at 120 the division gives 7, so 9
    // stays.
    return std::max(size, static_cast<int>(std::floor(size / (ppi / 96.0))));
}

int GridScaledSize(int size, double factor)
{
    // Size 9 at 96 dots per inch with factor 1.5 gives 13.5, cut to 13.
    const double scaled = std::floor(factor * GridDpiSize(size));
    // A huge factor gives the largest size a font takes rather than an overflow.
    return std::max(size, static_cast<int>(std::min(scaled, 1000.0)));
}

int GridRowHeightFor(const platform::Font &font, int size)
{
    platform::Canvas canvas;
    canvas.font().Assign(font);
    canvas.font().setSize(size);
    return static_cast<int>(std::ceil(1.6 * canvas.TextHeight("Wg")));
}

} // namespace widgets
