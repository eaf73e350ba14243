#pragma once

#include "controls/edits/EditTools.h"
#include "platform/paint/Canvas.h"

#include <QImage>

namespace widgets {

// The two colours of the gradient behind edit-button glyphs and in the typed grid.
constexpr platform::TColor GradientStartColor = 0xFFFFFF;
constexpr platform::TColor GradientEndColor = 0xC0C0C0;

enum class TGlyphEffect { Disabled, Selected, Negative, Hatched };

// Bands of colour from StartColor to EndColor across (Horizontal) or down the rectangle.
void DrawGradient(platform::Canvas &canvas,
                  platform::TColor startColor,
                  platform::TColor endColor,
                  int steps,
                  const platform::Rect &rect,
                  bool horizontal);
// The button-like frame of edits and fixed grid cells in one of the four styles.
void DrawEditFrame(platform::Canvas &canvas,
                   const platform::Rect &rect,
                   TControlStyle style,
                   int down,
                   platform::TColor color);
// Dest gets Source's picture with the effect applied pixel by pixel (Dest may be Source).
void ApplyGlyphEffect(QImage &dest,
                      const QImage &source,
                      TGlyphEffect effect,
                      platform::TColor color);
// Dest gets Source blended toward Color by Percent.
void BlendBitmap(const QImage &source, QImage &dest, platform::TColor color, int percent);
// Draws a picture at its own size (or stretched); transparent pictures leave out the colour
// of their bottom-left pixel.
void DrawBitmapAt(platform::Canvas &canvas,
                  const QImage &bitmap,
                  const platform::Rect &rect,
                  bool stretch,
                  bool transparent);
// Draws a picture leaving out TransparentColor ($FFFFFF: the bottom-left pixel's colour).
void DrawTransparentBitmap(platform::Canvas &canvas,
                           const QImage &bitmap,
                           const platform::Rect &rect,
                           platform::TColor transparentColor,
                           bool stretch);
// Inverts rings of Width pixels inside the given rectangles; drawing the same frames again
// removes them.
void InvertDragFrames(platform::Canvas &canvas,
                      const platform::Rect *newRect,
                      const platform::Rect *oldRect,
                      int width);

} // namespace widgets
