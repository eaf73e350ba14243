/*
 * Finds and deletes the files that make up one table, whatever case their names have on disk.
 * DeleteTableFiles resolves each extension through FileInFolder and stops at the first file that
 * cannot be deleted.
 */
#include "shipping/TableFiles.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "platform/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "shipping/Logging.h"

#include <filesystem>

namespace shipping {

namespace {

using platform::Cp1252;

// Turns an exception into a logged false, so the caller has a single kind of failure to handle.
bool deleteFile(const std::string &path, bool retry)
{
    try {
        return retry ? core::DeleteFileRetry(path) : core::DeleteFileIfExists(path);
    } catch (...) {
        qCWarning(lcShipping) << "Deleting" << Cp1252::toQString(path)
                              << "failed:" << platform::currentExceptionText();
        return false;
    }
}

} // namespace

std::string FileInFolder(const std::string &folder, const std::string &name)
{
    std::error_code ec;
    // A folder that cannot be read ends the scan like one without a match. If several names differ
    // only in case, the first in directory order is taken.
    for (auto it = std::filesystem::directory_iterator(platform::osPath(folder), ec);
         !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string entry = Cp1252::fromUtf8(it->path().filename().string());
        if (Cp1252::sameText(entry, name))
            return folder + entry;
    }
    return folder + name;
}

bool DeleteTableFiles(std::string_view folder, std::string_view tableName, bool retry)
{
    const std::string dir = core::AddTrailingBackslash(folder);
    for (const char *ext : TableFileExtensions) {
        // Files deleted before a failure stay deleted; the journal comes last in the list.
        if (!deleteFile(FileInFolder(dir, std::string(tableName) + ext), retry))
            return false;
    }
    return true;
}

} // namespace shipping
