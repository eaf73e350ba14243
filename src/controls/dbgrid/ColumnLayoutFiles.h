#pragma once

#include <string>
#include <string_view>

namespace widgets {

class TI_CustomDBGrid;

// Where the column layouts of the data-aware grids live: ".COL" (the columns) and ".COX" (four
// grid settings) files in "USERDEFCOLUMNS/" of the program folder, named after the program
// file, the grid and its layout key; files left beside the program by older versions are
// moved in at the first look-up.

// A folder that replaces the program folder as the parent of the layout folder, and a
// sub-folder for per-user layouts; both empty unless code sets them.
void setColumnsRootFolder(std::string folder);
void setColumnsUserFolder(std::string folder);
const std::string &ColumnsRootFolder();
const std::string &ColumnsUserFolder();

// The layout folder ("USERDEFCOLUMNS/" of the root or program folder).
std::string UserColumnsFolder();
// The user folder (the layout folder itself unless a user folder is set).
std::string UserColumnsSubFolder();
// The column file of a grid: a layout name that is a full path gives that path + ".COL",
// else the legacy name mapped into the user folder (UserColumnsFileName). With `fallBack` a
// missing file in the user folder gives the same name in the layout folder.
std::string ColumnsFileName(TI_CustomDBGrid &grid, bool fallBack);
// The name a grid's layout had beside the program: program folder + program file name +
// grid name + layout name + ".COL".
std::string LegacyColumnsFileName(TI_CustomDBGrid &grid);
// Maps a legacy name into the user folder; moves a ".COL" and ".COX" of that stem lying
// beside the program in, first. Failures of the folders and the moves are ignored.
std::string UserColumnsFileName(std::string_view path, bool fallBack);
// The settings file that goes with a column file.
std::string ColumnsSettingsFileName(std::string_view columnsFileName);
// A layout name is a full path when it is absolute.
bool IsFullLayoutPath(std::string_view layoutName);

// Creates a folder and its missing parents; failures are not reported.
void ForceColumnsFolder(std::string_view folder);
// Moves a file over an existing target; false when the target cannot be replaced or the move
// fails. A move onto the same file does nothing and succeeds.
bool MoveFileReplacing(std::string_view source, std::string_view target, bool replace);
// Copies a file, replacing the target; copying a file onto itself does nothing (it must not
// empty the file) and reports false, as the copy did not happen.
bool CopyFileOverwriting(std::string_view source, std::string_view target);

// The four lines of a ".COX" file: vertical lines, horizontal lines, the current column's
// field name, automatic sizing. Written through a temporary file, so a failed write keeps the
// old settings; raises core::EFCreateError when the file cannot be written.
void WriteColumnSettingsFile(std::string_view fileName,
                             bool vertLines,
                             bool horzLines,
                             std::string_view currentFieldName,
                             bool autoSize);

} // namespace widgets
