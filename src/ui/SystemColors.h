#pragma once

#include "platform/paint/CanvasColors.h"

#include <QColor>

#include <cstdlib>

namespace widgets {

// The suite's system colours as QColors, from the one system colour table (a colour scheme
// may change its entries), so every painted control uses the same values.
inline QColor clBtnFace()
{
    return platform::toQColor(platform::clBtnFace);
}
inline QColor clBtnHighlight()
{
    return platform::toQColor(platform::clBtnHighlight);
}
inline QColor clBtnShadow()
{
    return platform::toQColor(platform::clBtnShadow);
}
inline QColor clGrayText()
{
    return platform::toQColor(platform::clGrayText);
}
inline QColor clHighlight()
{
    return platform::toQColor(platform::clHighlight);
}
inline QColor clHighlightText()
{
    return platform::toQColor(platform::clHighlightText);
}
inline QColor clBtnText()
{
    return platform::toQColor(platform::clBtnText);
}
inline QColor clWindowText()
{
    return platform::toQColor(platform::clWindowText);
}

// The text colour for a face: the suite's own text colour, unless the face (the desktop's
// dark palette, a scheme's dark colour) is too close to it; then black or white, whichever
// stands out. So a caption never vanishes into its face whatever the palette.
inline QColor ReadableTextOn(const QColor &face, const QColor &preferred)
{
    const int faceGray = qGray(face.rgb());
    if (std::abs(qGray(preferred.rgb()) - faceGray) >= 96)
        return preferred;
    return faceGray >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace widgets
