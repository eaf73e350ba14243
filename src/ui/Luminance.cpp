/*
 * Converts colours to hue, luminance and saturation and back in whole numbers, and shifts a
 * colour's luminance by going through both conversions. ColorRGBToHLS and AdjustLuminance each
 * remember their last answer in a cache that belongs to the calling thread, so no lock is needed.
 * The integer steps round, so a colour may come back slightly changed.
 */
#include "ui/Luminance.h"

#include <algorithm>

namespace widgets {

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

// Gives one channel for a hue on a circle of 240: it climbs from n1 to n2 over 0 to 40, stays at
// n2 up to 120, falls back until 160 and is n1 from there on. The added 20 rounds the division by
// 40. The hue is wrapped only once, so it must lie within one turn of the range.
int hueToRgb(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + (((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6));
    return n1;
}

int clampChannel(int value)
{
    return std::clamp(value, 0, kRgbMax);
}

// The last request of each conversion on this thread; the dialogs ask for the same colour on
// every paint.
struct LuminanceCache
{
    // A flag is needed because the input 0 is black, a real colour.
    bool HlsValid = false;
    platform::TColor HlsInput = 0;
    HlsColor HlsResult;
    bool AdjustValid = false;
    platform::TColor AdjustInput = 0;
    int AdjustAmount = 0;
    platform::TColor AdjustResult = 0;
};

thread_local LuminanceCache tCache;

} // namespace

HlsColor ColorRGBToHLS(platform::TColor color)
{
    const std::uint32_t rgbValue = platform::ColorToRGB(color) & 0xFFFFFFu;
    if (tCache.HlsValid && tCache.HlsInput == static_cast<platform::TColor>(rgbValue))
        return tCache.HlsResult;
    const int r = static_cast<int>(rgbValue & 0xFF);
    const int g = static_cast<int>((rgbValue >> 8) & 0xFF);
    const int b = static_cast<int>((rgbValue >> 16) & 0xFF);
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    HlsColor hls;
    hls.Luminance = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // Grey is split off because delta is 0 and would be a divisor below; its saturation stays 0.
    if (cMax == cMin) {
        hls.Hue = kUndefinedHue;
    } else {
        const int sum = cMax + cMin;
        const int delta = cMax - cMin;
        if (hls.Luminance <= kHlsMax / 2)
            hls.Saturation = (delta * kHlsMax + sum / 2) / sum;
        else
            hls.Saturation = (delta * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
        const int rDelta = ((cMax - r) * (kHlsMax / 6) + delta / 2) / delta;
        const int gDelta = ((cMax - g) * (kHlsMax / 6) + delta / 2) / delta;
        const int bDelta = ((cMax - b) * (kHlsMax / 6) + delta / 2) / delta;
        if (r == cMax)
            hls.Hue = bDelta - gDelta;
        else if (g == cMax)
            hls.Hue = kHlsMax / 3 + rDelta - bDelta;
        else
            hls.Hue = 2 * kHlsMax / 3 + gDelta - rDelta;
        // Red 255, green 0 and blue 128 give 20 - 40 = -20, which becomes 220.
        if (hls.Hue < 0)
            hls.Hue += kHlsMax;
        if (hls.Hue > kHlsMax)
            hls.Hue -= kHlsMax;
    }
    tCache.HlsValid = true;
    tCache.HlsInput = static_cast<platform::TColor>(rgbValue);
    tCache.HlsResult = hls;
    return hls;
}

platform::TColor ColorHLSToRGB(HlsColor hls)
{
    int r = 0;
    int g = 0;
    int b = 0;
    const int l = hls.Luminance;
    const int s = hls.Saturation;
    // Without saturation the hue plays no part; a luminance of 120 gives 120 * 255 / 240 = 127 in
    // each channel.
    if (s == 0) {
        r = g = b = l * kRgbMax / kHlsMax;
    } else {
        // magic2 is the highest channel and magic1 the lowest, on the 240 scale with the luminance
        // midway. Luminance 120 and saturation 240 give 240 and 0. Red, green and blue then read
        // the same curve 80 apart, a third of the circle.
        const int magic2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                            : l + s - (l * s + kHlsMax / 2) / kHlsMax;
        const int magic1 = 2 * l - magic2;
        r = (hueToRgb(magic1, magic2, hls.Hue + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
        g = (hueToRgb(magic1, magic2, hls.Hue) * kRgbMax + kHlsMax / 2) / kHlsMax;
        b = (hueToRgb(magic1, magic2, hls.Hue - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    }
    return platform::RGBColor(clampChannel(r), clampChannel(g), clampChannel(b));
}

platform::TColor AdjustLuminance(platform::TColor color, int amount)
{
    // Cached by the resolved value, as a colour scheme may change what a system colour is.
    const auto rgbValue = static_cast<platform::TColor>(platform::ColorToRGB(color) & 0xFFFFFFu);
    if (tCache.AdjustValid && tCache.AdjustInput == rgbValue && tCache.AdjustAmount == amount)
        return tCache.AdjustResult;
    HlsColor hls = ColorRGBToHLS(rgbValue);
    // White has luminance 240, so an amount of 24 gives 264 and channels of 280, which
    // ColorHLSToRGB clamps to 255.
    hls.Luminance += amount;
    const platform::TColor result = ColorHLSToRGB(hls);
    tCache.AdjustValid = true;
    tCache.AdjustInput = rgbValue;
    tCache.AdjustAmount = amount;
    tCache.AdjustResult = result;
    return result;
}

} // namespace widgets
