#pragma once

#include <QImage>

#include <string_view>

namespace widgets {

// The program's small named pictures (the grid's indicator glyphs, index arrows, check marks,
// the bubble's error sign), drawn here instead of loaded from a resource file. Unknown names
// give a null image, as a failed resource load does.
QImage LoadGlyphResource(std::string_view name);
// Adds or replaces a named picture (other controls bring their own).
void RegisterGlyphResource(std::string_view name, const QImage &image);

} // namespace widgets
