#pragma once

#include "platform/paint/Canvas.h"
#include "ui/menus/MenuLook.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace widgets {

class TMenuItem;
struct ToxMenuData;

// What measuring gives back for one entry.
struct TMeasureItemStruct
{
    int itemWidth = 0;
    int itemHeight = 0;
};

// One entry to draw: its rectangle in the shown menu (changed in place), its state and the
// shown menu's identity and extent.
struct TDrawItemStruct
{
    platform::Rect rcItem;
    bool selected = false;
    bool grayed = false;
    std::uint64_t menuKey = 0;
    platform::Rect menuRect;
};

// Size of the data's current item as the menu will draw it (before the check-mark width that
// the shown menu adds to every entry).
void MeasureMenuItem(ToxMenuData &data, platform::Canvas &canvas, TMeasureItemStruct &measure);
// Draws the data's current item: banner, background, selection, check mark, glyph, caption,
// shortcut.
void DrawMenuItem(ToxMenuData &data, platform::Canvas &canvas, TDrawItemStruct &draw);

// Width times a frame with TopColor at the left and top and BottomColor at the right and
// bottom; with a positive Width, Rect is left shrunk by it. clNone edges are not drawn.
void DrawFrame3D(platform::Canvas &canvas,
                 platform::Rect &rect,
                 platform::TColor topColor,
                 platform::TColor bottomColor,
                 int width);
// Text with a 3-D effect in the canvas font colour; MaxWidth > 0 shortens it with "...".
void DrawText3D(platform::Canvas &canvas,
                const platform::Rect &rect,
                std::string text,
                T3DEffect effect,
                unsigned format,
                int maxWidth);
// Solid colour, picture (centred, stretched, tiled) or gradient from the gradient's start
// colour to Colour.
void PaintBackground(platform::Canvas &canvas,
                     const platform::Rect &rect,
                     ToxmBackStyle style,
                     TGradient &gradient,
                     const QImage &picture,
                     platform::TColor colour);
// Paints the dark pixels of a picture in Colour at (X, Y); the others stay.
void PaintDarkPixels(
    platform::Canvas &canvas, int x, int y, const QImage &picture, platform::TColor colour);
// The disabled look of a glyph: a shadow pass and, embossed, a highlight pass.
void DrawDisabledGlyph(platform::Canvas &canvas, int x, int y, const QImage &glyph, bool embossed);
// The 8 x 8 pattern of checked glyph boxes inverted over Rect.
void DrawCheckedPattern(platform::Canvas &canvas, const platform::Rect &rect);
// The check mark or radio bullet of a checked item in the font colour (grey when disabled).
void DrawCheckMark(
    ToxMenuData &data, platform::Canvas &canvas, int x, int y, TMenuItem *item, bool selected);
void DrawGlyph(
    ToxMenuData &data, platform::Canvas &canvas, int x, int y, TMenuItem *item, bool selected);

// The check-mark pictures: dark pixels on white, of the check-mark size.
int CheckMarkWidth();
int CheckMarkHeight();
const QImage &CheckMarkBitmap();
const QImage &RadioBulletBitmap();
// Makes the check-mark pictures anew for the current menu font.
void RebuildCheckMarkBitmaps();
// The application's menu font as a canvas font.
platform::Font SystemMenuFont();
// The text of a shortcut as menus show it ("Strg+C").
std::string ShortCutText(const class QKeySequence &shortcut);

// The two caches of painted backgrounds and banners, each for one shown menu at a time.
struct MenuCacheState
{
    std::uint64_t backgroundKey = 0;
    std::uint64_t bannerKey = 0;
    int backgroundPaints = 0;
    int bannerPaints = 0;
};
const MenuCacheState &MenuCaches();
void ClearMenuCacheKeys();
// The shown menu that has just opened: its first drawn entry paints the whole background.
void SetOpenedMenuKey(std::uint64_t key);

} // namespace widgets
