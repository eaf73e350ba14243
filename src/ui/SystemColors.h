#pragma once

#include "platform/CanvasColors.h"

#include <QColor>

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

} // namespace widgets
