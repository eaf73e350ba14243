#pragma once

#include "platform/files/PathNames.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Folder names end with one "/", and file names are built by appending to them. These
// routines say where the suite keeps its files: next to the program, in the plug-in folder,
// in the temporary folder and in the client folder under the shared documents.

// The client folder's name under the client root.
inline constexpr const char *ClientName = "default";

// Special folder numbers the suite asks for.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;

// The path-name routines live in platform; the suite's code calls them by these names too.
using platform::AddTrailingBackslash;
using platform::RemoveFileExt;
using platform::RemoveTrailingDelimiter;

// The folder of the running program, or the folder the environment variable
// TARVO_PROGRAM_DIR names; never fails.
std::string ProgramFolder();
// ProgramFolder() + "PLUGINS/TMP/", created when missing.
std::string PluginsTempFolder();
// The system's temporary path as it is given ($TMPDIR, else "/tmp/").
std::string WindowsTempPath();
// WindowsTempPath() with one trailing "/".
std::string TempPath();
// TempPath() + "QZTempDir-<user>/" [+ sub + "/"], created when missing; the folder of the
// user is 0700 and owned by the user. When another user owns that name, the user's cache
// folder + "QZTempDir/" is taken instead.
std::string TempFolder(std::string_view sub = {});
// The user's name as it appears in the temporary folder's name (the user id when it has none).
std::string TempUserName();
// TempFolder() + a fresh decimal number, no extension; a number whose name exists already is
// drawn again.
std::string UniqueTempName();
// Seam: replaces the number drawn for temporary names (nullptr restores NewGuidNumber); for
// tests.
void setTempNumberSourceForTests(std::function<std::uint32_t()> source);
// SpecialFolderPath(CSIDL_COMMON_DOCUMENTS) + "QZ-ClientRoot/default/", created when missing.
std::string ClientRootFolder();

// The path of a special folder (no trailing "/" added). A folder the system cannot give is
// reported once ("Systemfehler:") and replaced by the program folder, or the home folder.
std::string SpecialFolderPath(int folderId);
// The lookup behind SpecialFolderPath: the folder, or "" when the system has none. Callers
// with a fallback of their own use it directly.
std::string LookupSpecialFolder(int folderId);
// Seam: replaces the system lookup (nullptr restores it); for tests.
void setSpecialFolderSourceForTests(std::function<std::string(int folderId)> source);

// Clears `list` and adds prefix + name for each ordinary file matching `mask` ("folder/*.txt";
// "*" and "?", without regard to case); hidden files (a leading ".") and folders are left out.
// Names are upper-cased when `upperCase` is set. Never raises.
void ListFiles(std::string_view mask,
               std::vector<std::string> &list,
               bool upperCase,
               std::string_view prefix);
// The Windows wildcard match of a file name against a mask ("*", "?"), without regard to case.
bool MatchesFileMask(std::string_view name, std::string_view mask);

// -1 when missing or a folder.
std::int64_t FileSize64(std::string_view fileName);
// Local date-time in whole even seconds; 0 when missing, a folder or not convertible.
double FileCreationTime(std::string_view fileName);
double FileLastWriteTime(std::string_view fileName);

// Deletes the folder's contents (and the folder with `removeFolder`); entries whose names
// begin with "." are passed over. True only when everything went. Never raises.
bool DeleteFolderTree(std::string_view folder, bool removeFolder);

} // namespace core
