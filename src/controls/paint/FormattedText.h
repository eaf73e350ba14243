#pragma once

#include "platform/paint/Canvas.h"

#include <QImage>
#include <QPoint>

#include <string_view>

namespace widgets {

class ImageList;

// Draws (draw true) or only measures a text with the inline format codes of the suite
// ("/b" bold, "/b0" bold off, "/c{clRed}" colour, "/s{+2}" size, "/#" line break, pictures
// "/im{name}" ... and "/{" ... "/}" for text shown as it stands). Every text piece goes to the
// canvas's DrawText with Format; measuring only honours DT_WORDBREAK. Returns the extent:
// X = Rect.Left + the widest line, Y = the sum of the line heights. The canvas font is the
// same afterwards (also when drawing fails); a pen colour set by "/l" stays.
QPoint DrawFormattedText(platform::Canvas &canvas,
                         std::string_view text,
                         const platform::Rect &rect,
                         bool draw,
                         unsigned format,
                         const ImageList *images = nullptr);
// A null text draws nothing and returns (0, 0).
QPoint DrawFormattedText(platform::Canvas &canvas,
                         const char *text,
                         const platform::Rect &rect,
                         bool draw,
                         unsigned format,
                         const ImageList *images = nullptr);

// The shared work picture of inline pictures; its contents do not survive between calls.
QImage &GlyphBitmap();

// Font metrics: the widest character and the height of a font; the height of a text in a
// font (on the canvas when given, else on a measuring canvas).
int GetFontMaxCharWidth(const platform::Font &font);
int GetFontHeight(const platform::Font &font);
int GetTextHeight(const platform::Font &font, std::string_view text, platform::Canvas *canvas);

} // namespace widgets
