/*
 * Works out where the installation keeps things: the server type from a small file beside the
 * program, and the folders for shared documents and spooling. The folder functions try to create
 * the folder on every call and return its path even when that failed, so a caller cannot take the
 * result as proof that it exists.
 */
#include "core/SetupFolders.h"

#include "core/FileAccess.h"
#include "core/Logging.h"
#include "core/ProgramFolders.h"
#include "platform/text/Cp1252.h"

#include "platform/text/FormatSettings.h"

#include <cstdint>
#include <vector>

namespace core {

TServertype::TServertype(std::string_view programFolder)
{
    const std::string path = AddTrailingBackslash(programFolder) + "SERVER.INI";
    try {
        if (!FileExists(path))
            return;
        std::vector<std::string> lines;
        LoadStringsFromFileRetry(lines, path);
        if (!lines.empty()) {
            // Text that is no number and numbers outside 32 bits both end as 0: "abc" and
            // "3000000000" give 0, "2" gives 2. The early return above and an empty file keep the
            // member's initial 1.
            const auto value = platform::TryStrToInt(lines.front());
            ServerType = value && *value >= INT32_MIN && *value <= INT32_MAX
                             ? static_cast<std::int32_t>(*value)
                             : 0;
        }
    } catch (...) {
        // An unreadable file must not stop the start: the local server is the safe guess.
        qCWarning(lcCore) << "Reading the server type from" << platform::Cp1252::toQString(path)
                          << "failed, taking the local server:" << platform::currentExceptionText();
        ServerType = 1;
    }
}

const TServertype &Servertype()
{
    // Built once, on the first call; a later change to the file has no effect until the program
    // restarts.
    static const TServertype servertype(ProgramFolder());
    return servertype;
}

std::string CommonFolderPath(int csidl, std::string_view subFolder)
{
    // The fallback is set first, so it stands when the lookup throws or finds nothing; subFolder
    // is not appended to it. If only the creation fails, the common path is still returned.
    std::string path = ProgramFolder();
    try {
        const std::string common = LookupSpecialFolder(csidl);
        if (!common.empty())
            path = AddTrailingBackslash(AddTrailingBackslash(common) + std::string(subFolder));
        ForceFolder(path);
    } catch (...) {
        // The folder shows its absence at the first write into it.
        qCWarning(lcCore) << "Creating the common folder" << platform::Cp1252::toQString(path)
                          << "failed:" << platform::currentExceptionText();
    }
    return path;
}

std::string PdfFilesFolder()
{
    return CommonFolderPath(CSIDL_COMMON_DOCUMENTS, "PDF-Dateien");
}

std::string SpoolerFolder()
{
    std::string folder = ProgramFolder() + "SPOOLER/";
    try {
        ForceFolder(folder);
    } catch (...) {
        // Shows at the first write into it.
        qCWarning(lcCore) << "Creating the spooler folder" << platform::Cp1252::toQString(folder)
                          << "failed:" << platform::currentExceptionText();
    }
    return folder;
}

} // namespace core
