/*
 * Holds three small pictures as XPM text and turns the one asked for into an image. TextMenuBitmap
 * is the way in: the edit menu's constructor calls it once for each entry with a picture and hands
 * the result to the item. In each array the first string gives width, height, number of colours
 * and characters per pixel, then come the colour lines and 16 pixel rows, so a new colour needs
 * both its line and a higher count.
 */
#include "ui/menus/TextPopupMenu.h"

namespace widgets {
namespace {

// Scissors: two blades crossing above two round grips.
const char *const cutGlyph[] = {
    "16 16 3 1",        ". c None",         "b c #000080",      "g c #808080",
    "................", "....g.....g.....", "....g.....g.....", "....gg...gg.....",
    ".....g...g......", ".....gg.gg......", "......ggg.......", ".......g........",
    "......b.b.......", "....bbb.bbb.....", "...b..b.b..b....", "...b..b.b..b....",
    "...b..b.b..b....", "....bb...bb.....", "................", "................",
};

// Two sheets, the front one lying over the back one.
const char *const copyGlyph[] = {
    "16 16 4 1",        ". c None",         "k c #000000",      "w c #FFFFFF",
    "b c #000080",      "................", ".kkkkkk.........", ".kwwwwkk........",
    ".kwkkwkwk.......", ".kwwwwkkkk......", ".kwkkkwwwk......", ".kwwwbbbbbb.....",
    ".kwkkbwwwwbb....", ".kwwwbwkkwbwb...", ".kkkkbwwwwbbbb..", ".....bwkkkwwwb..",
    ".....bwwwwwwwb..", ".....bwkkkkkwb..", ".....bwwwwwwwb..", ".....bbbbbbbbb..",
    "................",
};

// A clipboard with its clip and a sheet on it.
const char *const pasteGlyph[] = {
    "16 16 5 1",        ". c None",         "k c #000000",      "y c #808000",
    "w c #FFFFFF",      "b c #000080",      "................", "....kkkkk.......",
    ".kkkk...kkkk....", ".kyk.kkk.kyk....", ".kyykkkkkyyk....", ".kyyyyyyyyyk....",
    ".kyyyybbbbbbb...", ".kyyyybwwwwwbb..", ".kyyyybwkkkwbwb.", ".kyyyybwwwwwbbbb",
    ".kyyyybwkkkkwwwb", ".kyyyybwwwwwwwwb", ".kyyyybwkkkkkkwb", ".kkkkkbwwwwwwwwb",
    "......bbbbbbbbbb", "................",
};

} // namespace

QImage TextMenuBitmap(const std::string &name)
{
    // The match is exact and case-sensitive; xpm stays null when no name fits.
    const char *const *xpm = nullptr;
    if (name == "UICUTTEXT0")
        xpm = cutGlyph;
    else if (name == "UICOPYTEXT0")
        xpm = copyGlyph;
    else if (name == "UIPASTETEXT0")
        xpm = pasteGlyph;
    if (!xpm)
        return {};
    // The conversion replaces palette entries by pixels with their own alpha, so the colour None
    // becomes full transparency.
    return QImage(xpm).convertToFormat(QImage::Format_ARGB32);
}

} // namespace widgets
