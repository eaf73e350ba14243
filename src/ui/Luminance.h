#pragma once

#include "platform/paint/CanvasColors.h"

namespace widgets {

// Hue, luminance and saturation on the 0..240 scale of the Windows colour functions; a grey
// has hue 160.
struct HlsColor
{
    int Hue = 0;
    int Luminance = 0;
    int Saturation = 0;
    bool operator==(const HlsColor &) const = default;
};

HlsColor ColorRGBToHLS(platform::TColor color);
// Channels beyond 0..255 (a luminance past 240) are clamped.
platform::TColor ColorHLSToRGB(HlsColor hls);

// The colour with its luminance raised by `amount` (no upper limit before the conversion
// back). A system colour is resolved first.
platform::TColor AdjustLuminance(platform::TColor color, int amount);

} // namespace widgets
