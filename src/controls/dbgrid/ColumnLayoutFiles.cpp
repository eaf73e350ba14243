/*
 * Works out the file a grid's column layout is read from or written to, and brings older files to
 * that place on the way. ColumnsFileName is the entry: an absolute layout name is used as it
 * stands, while another name goes through LegacyColumnsFileName and then UserColumnsFileName,
 * which creates the folder and moves the files before it answers. A look-up can therefore change
 * the disk. The root and user folder are process-wide strings read afresh at each look-up, so they
 * must be set before the first one, or files land under the program folder.
 */
#include "controls/dbgrid/ColumnLayoutFiles.h"

#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace widgets {

namespace {

// A static inside the function is built at the first call, so the setters also work when called
// during the start-up of other translation units.
std::string &rootFolder()
{
    static std::string folder;
    return folder;
}

std::string &userFolder()
{
    static std::string folder;
    return folder;
}

// stat follows links, so a link to a regular file counts; a folder, a missing file or an
// unreadable path gives false.
bool regularFile(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(platform::osPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Both names lead to one file (the same path, or links to one inode).
bool sameFile(std::string_view a, std::string_view b)
{
    // Equal names count as one file even when nothing exists under them, which stat alone could
    // not tell.
    if (a == b)
        return true;
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    if (::stat(platform::osPath(a).c_str(), &sa) != 0
        || ::stat(platform::osPath(b).c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

void setColumnsRootFolder(std::string folder)
{
    rootFolder() = std::move(folder);
}

void setColumnsUserFolder(std::string folder)
{
    userFolder() = std::move(folder);
}

const std::string &ColumnsRootFolder()
{
    return rootFolder();
}

const std::string &ColumnsUserFolder()
{
    return userFolder();
}

// The program folder is joined as it is and must already end in a separator; a root that was set
// gets one here.
std::string UserColumnsFolder()
{
    const std::string &root = rootFolder();
    return (root.empty() ? core::ProgramFolder() : core::AddTrailingBackslash(root))
           + "USERDEFCOLUMNS/";
}

// With "u1" as the user folder the result ends in "USERDEFCOLUMNS/u1/".
std::string UserColumnsSubFolder()
{
    const std::string folder = UserColumnsFolder();
    return userFolder().empty() ? folder : folder + userFolder() + "/";
}

bool IsFullLayoutPath(std::string_view layoutName)
{
    return !layoutName.empty() && layoutName.front() == '/';
}

// The parts are joined without separators: program "app", grid "Grid1" and layout "Main" give
// "appGrid1Main.COL".
std::string LegacyColumnsFileName(TI_CustomDBGrid &grid)
{
    return core::ProgramFolder() + platform::ExtractFileName(platform::executablePath())
           + platform::Cp1252::fromQString(grid.objectName()) + grid.LayoutName + ".COL";
}

std::string ColumnsFileName(TI_CustomDBGrid &grid, bool fallBack)
{
    if (IsFullLayoutPath(grid.LayoutName))
        return grid.LayoutName + ".COL";
    return UserColumnsFileName(LegacyColumnsFileName(grid), fallBack);
}

std::string ColumnsSettingsFileName(std::string_view columnsFileName)
{
    return platform::ChangeFileExt(columnsFileName, ".COX");
}

// Only the file name of `path` goes into the result; its folder merely says where an old file may
// lie.
std::string UserColumnsFileName(std::string_view path, bool fallBack)
{
    const std::string name = platform::ExtractFileName(path);
    const std::string user = UserColumnsSubFolder();
    const std::string layout = UserColumnsFolder();
    std::string result = user + name;
    const std::string layoutName = layout + name;
    try {
        // Creating the user folder creates its parents too, and the layout folder is one of them,
        // so the copy below has a place to go.
        ForceColumnsFolder(user);
        const std::string stem = core::RemoveFileExt(path);
        const std::string targetStem = core::RemoveFileExt(result);
        const std::string layoutStem = core::RemoveFileExt(layoutName);
        for (const char *ext : {".COL", ".COX"}) {
            // Names are matched exactly: a legacy file of another spelling is not ours.
            const std::string legacy = stem + ext;
            if (!regularFile(legacy))
                continue;
            // An old file wins over one already in the user folder. Once moved it is gone, so
            // later look-ups skip this step. The copy gives `fallBack` something to find for other
            // user folders; without a user folder both names are the same and the copy does
            // nothing.
            if (MoveFileReplacing(legacy, targetStem + ext, true))
                CopyFileOverwriting(targetStem + ext, layoutStem + ext);
        }
    } catch (...) {
        // The names are given all the same; a layout that could not move is simply not found.
        qCWarning(lcWidgets) << "Moving the column layout" << platform::Cp1252::toQString(path)
                             << "into" << platform::Cp1252::toQString(user)
                             << "failed:" << platform::currentExceptionText();
    }
    // The layout folder's name is returned without checking that it exists, so callers must still
    // expect a missing file.
    if (fallBack && !regularFile(result))
        result = layoutName;
    return result;
}

// Works from the deepest folder upwards until one exists, then creates on the way back: for
// "/a/b/c" with only "/a" present it makes "/a/b", then "/a/b/c". An empty name or "/" ends at
// once.
void ForceColumnsFolder(std::string_view folder)
{
    const std::string name = platform::RemoveTrailingDelimiter(folder);
    if (name.size() <= 1 || core::DirectoryExistsEx(name))
        return;
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = name.substr(0, slash);
        if (parent != name)
            ForceColumnsFolder(parent);
    }
    ::mkdir(platform::osPath(name).c_str(), 0777);
}

bool MoveFileReplacing(std::string_view source, std::string_view target, bool replace)
{
    if (sameFile(source, target))
        return true;
    if (!replace && regularFile(std::string(target)))
        return false;
    // rename replaces the target in one step; across file systems the bytes are copied.
    if (std::rename(platform::osPath(source).c_str(), platform::osPath(target).c_str()) == 0)
        return true;
    // Only a move across file systems goes on to the copy; another error leaves both files as they
    // were.
    if (errno != EXDEV)
        return false;
    std::error_code ec;
    std::filesystem::copy_file(platform::osPath(source),
                               platform::osPath(target),
                               std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec)
        return false;
    // If the source cannot be removed the result is false although the target is already complete.
    return ::unlink(platform::osPath(source).c_str()) == 0;
}

bool CopyFileOverwriting(std::string_view source, std::string_view target)
{
    // A literal copy onto itself would truncate the file before reading it.
    if (sameFile(source, target))
        return false;
    std::error_code ec;
    std::filesystem::copy_file(platform::osPath(source),
                               platform::osPath(target),
                               std::filesystem::copy_options::overwrite_existing,
                               ec);
    return !ec;
}

// The lines are told apart by position alone, so an empty field name still writes its line: true,
// false, "" and true give "1", "0", an empty line and "1".
void WriteColumnSettingsFile(std::string_view fileName,
                             bool vertLines,
                             bool horzLines,
                             std::string_view currentFieldName,
                             bool autoSize)
{
    std::string text;
    text += vertLines ? "1\r\n" : "0\r\n";
    text += horzLines ? "1\r\n" : "0\r\n";
    text += std::string(currentFieldName) + "\r\n";
    text += autoSize ? "1\r\n" : "0\r\n";
    if (!platform::writeFileAtomic(fileName, text))
        throw core::EFCreateError("Datei " + std::string(fileName) + " kann nicht erstellt werden");
}

} // namespace widgets
