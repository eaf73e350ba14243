#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace widgets {

// The suite's system colour names, read from the application palette so the painted controls
// follow the desktop's colours the way the originals followed the Windows scheme.
inline QColor clBtnFace()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}
inline QColor clBtnHighlight()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Light);
}
inline QColor clBtnShadow()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Dark);
}
inline QColor clGrayText()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
}
inline QColor clHighlight()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}
inline QColor clHighlightText()
{
    return QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}

// A Windows colour value (0x00BBGGRR) as a QColor.
inline QColor colorFromTColor(unsigned value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace widgets
