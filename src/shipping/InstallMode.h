#pragma once

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace shipping {

// Install mode: the suite's set-up starts a module with "INSTALL" to have it copy the active
// colour scheme into its own scheme file and register itself in the suite's module menu file.

// The first entry of every scheme list: no scheme.
inline constexpr const char *NoColorScheme = "Kein Farbschema";
// The suite's module menu file: one "program path;module name" line per module.
inline constexpr const char *MenuFileName = "ZS.MNU";
// The release the start check asks for when the module is started outside the suite.
inline constexpr int InstallerMinRelease = 12340;

// Appends "Kein Farbschema" and the name of every "COLORSHEMA*.DAT" file of the folder (empty:
// the program folder), the name taken from position 12 without the extension, so
// "COLORSHEMA_Blau.DAT" gives "Blau". Never raises.
void ListColorSchemes(std::vector<std::string> &list, std::string_view folder);
// The position in `list` of the scheme that "SHEMA.INI" of the folder names in [ASHEMA]
// VALUE, compared without regard to case; 0 when the name is not in the list, the key is
// missing or the file cannot be read.
int ReadActiveColorScheme(const std::vector<std::string> &list, std::string_view folder);
// Copies the active scheme's file of the scheme folder over the module's scheme file
// (program file name + ".SKM") in the target folder; empty folders are the program folder.
// Without an active scheme, or on any failure, the module's scheme file stays as it is.
void CopyColorScheme(std::string_view schemeFolder, std::string_view targetFolder);
// Splits a menu line at the first `separator`: `path` gets the part before it, `name` at most
// 200 characters after it, trimmed of blanks. Without the separator both stay unchanged.
void SplitMenuLine(std::string_view line,
                   std::string_view separator,
                   std::string &path,
                   std::string &name);
// With "INSTALL" as argument 1: writes this program's line into the menu file of the suite
// folder (the program folder with `subFolder` taken out), replacing the line whose name is
// exactly `name` or appending it, posts WM_CLOSE to `form` and returns true. Otherwise, and
// when the menu file cannot be read or written, the start check tells the user how to start
// the module (only when `form` is given), posts WM_CLOSE to it and returns false.
// `programPath` is not used: the line always holds the running program's own path.
bool RunModuleInstaller(const std::string &name,
                        const std::string &programPath,
                        const std::string &subFolder,
                        QWidget *form,
                        int minRelease);

} // namespace shipping
