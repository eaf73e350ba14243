#pragma once

#include "platform/paint/CanvasColors.h"

#include <array>

class QWidget;

namespace platform {

// The platform's colour dialog: a starting and chosen colour and sixteen custom colours that
// the user may change; shown modal over Qt's own (non-native) colour dialog.
class TColorDialog
{
public:
    TColor Color = clBlack;
    std::array<TColor, 16> CustomColors;

    TColorDialog();
    // True when the user chose a colour with OK: Color and CustomColors then hold the choice.
    bool Execute(QWidget *parent = nullptr);
};

} // namespace platform
