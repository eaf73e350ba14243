#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace office {

// Choosing files with a folder memory per purpose, for attachments and link fields.

// The folder last used for `key` ("DIRS_" + key in the user-mode settings); "" when none.
std::string GetStoredFolder(std::string_view key);
void SetStoredFolder(std::string_view key, std::string_view folder);
// The Ctrl key is down now (also with other modifiers).
bool IsCtrlDown();

// The files in their alias link form (one per line) replace the selection of the edit whose
// window id is `handleText` in decimal; nothing happens when no such edit exists.
void InsertLinksIntoEdit(std::string_view handleText, const std::vector<std::string> &list);

// Lets the user choose files. With Ctrl held the registered "TDocumentProvider" chooses (and
// without one nothing is chosen); otherwise the open dialog starts in the stored folder of
// `key`. With `handleText` naming an edit the choice goes into it, else `result` holds the
// chosen files one per line. The folder of the first choice is stored for `key`.
void InsertFiles(std::string_view handleText,
                 std::string_view currentText,
                 std::string_view key,
                 std::string &result,
                 bool multiSelect,
                 int addressId,
                 std::string_view filter);

// Adds the chosen files to `files` (in the alias form with `asAlias`, else when not listed
// yet); true when at least one file was chosen.
bool PickFiles(std::string_view key,
               std::string_view filter,
               std::vector<std::string> &files,
               bool asAlias);

// The name the provider class is registered under.
inline constexpr const char *DocumentProviderClass = "TDocumentProvider";

} // namespace office
