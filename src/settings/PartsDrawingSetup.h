#pragma once

namespace settings {

class TSettings;

// The parts-drawing set-up of the output takes the settings' part groups, the article colours
// of the workstation file (unless 0) and the captions of the second currency.
void UpdatePartsDrawingSetup(const TSettings &settings);

} // namespace settings
