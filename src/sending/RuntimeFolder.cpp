#include "sending/RuntimeFolder.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1252.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace office {

namespace {

std::string g_fallbackBase;

std::string envFolder(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? platform::Cp1252::fromUtf8(value) : std::string();
}

[[noreturn]] void refuse(const std::string &folder, const std::string &why)
{
    throw ERuntimeFolderError("Der Ordner \"" + folder
                              + "\" kann nicht f\xFCr die Verbindungen zu anderen Programmen "
                                "benutzt werden: "
                              + why);
}

// The shared temporary folder is open to every user: whoever makes "tarvo-<uid>" first would
// receive our pipe messages and could redirect our mapping names, so only a folder that is
// ours alone is used.
std::string privateFallback()
{
    const std::string base = g_fallbackBase.empty() ? std::string("/tmp/") : g_fallbackBase;
    const std::string folder
        = core::AddTrailingBackslash(base) + "tarvo-" + std::to_string(::geteuid());
    const std::string path = platform::osPath(folder);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        refuse(folder, std::string("Fehler ") + std::to_string(errno));
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        refuse(folder, std::string("Fehler ") + std::to_string(errno));
    if (S_ISLNK(st.st_mode))
        refuse(folder, "er ist eine Verkn\xFCpfung.");
    if (!S_ISDIR(st.st_mode))
        refuse(folder, "er ist kein Ordner.");
    if (st.st_uid != ::geteuid())
        refuse(folder, "er geh\xF6rt einem anderen Benutzer.");
    if ((st.st_mode & 077) != 0)
        refuse(folder, "andere Benutzer haben Zugriff darauf.");
    return folder;
}

} // namespace

std::string RuntimeFolder()
{
    std::string folder = envFolder("TARVO_RUNTIME_DIR");
    if (folder.empty())
        folder = envFolder("XDG_RUNTIME_DIR");
    if (folder.empty())
        return core::AddTrailingBackslash(privateFallback());
    // A folder that cannot be made shows up as a failing connect or mapping.
    core::ForceFolder(folder);
    return core::AddTrailingBackslash(folder);
}

void setRuntimeFallbackBaseForTests(std::string_view folder)
{
    g_fallbackBase = folder;
}

bool IsValidRuntimeName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

} // namespace office
