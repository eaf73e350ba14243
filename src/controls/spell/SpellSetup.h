#pragma once

#include <string>

namespace platform::spell {
class SpellChecker;
}

namespace widgets {

// The suite's German word list: "DIC/German.txt" in the program folder.
std::string GermanWordListFile();

// Configures the spell checker for the suite: identity "Tarvo", learning store, default custom
// dictionary, configuration file, the dictionary folder "DIC/" in the program folder (created
// with its parents), automatic replacement, the internal word list "IG_EX.DIC", and the
// dictionary folder in the configuration's folders when it is not there yet. A folder that
// cannot be created raises std::runtime_error.
void SetupSpellChecker(platform::spell::SpellChecker &spell);

} // namespace widgets
