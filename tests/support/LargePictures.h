#pragma once

#include <QByteArray>
#include <QRgb>

#include <array>
#include <cstdint>
#include <functional>

namespace testsupport {

// JPEG bytes of a picture in one colour, encoded row by row, so even a picture far beyond
// the decoder's caps is made in little memory (and, being flat, stays small).
QByteArray FlatJpeg(int width, int height, QRgb color);

// One pixel of a 16-bit RGB PNG: red, green, blue.
using Rgb16 = std::array<std::uint16_t, 3>;
// A non-interlaced 16-bit RGB PNG whose pixels the function gives, deflated row by row.
QByteArray Png16(int width, int height, const std::function<Rgb16(int x, int y)> &pixel);
// The same in one colour, its row made once (a large picture is made quickly).
QByteArray FlatPng16(int width, int height, Rgb16 color);

} // namespace testsupport
