#pragma once

#include "platform/paint/Canvas.h"

class QWidget;

namespace platform {

// The platform's font dialog over Qt's own (non-native) one: name, size and style of Font are
// offered and, on OK, taken back; its colour and character set stay.
class TFontDialog
{
public:
    platform::Font Font;

    bool Execute(QWidget *parent = nullptr);
};

} // namespace platform
