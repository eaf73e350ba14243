#pragma once

namespace widgets {

// Loads Qt's German translation (qt6-translations-l10n) into the application, so the parts
// of Qt's own dialogs (file dialog buttons and labels, the overwrite question) read in
// German like the rest of the program. False, with a warning, when it is not installed.
bool InstallQtGermanTranslation();

} // namespace widgets
