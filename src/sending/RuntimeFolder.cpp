#include "sending/RuntimeFolder.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace office {

namespace {

std::string envFolder(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? platform::Cp1252::fromUtf8(value) : std::string();
}

} // namespace

std::string RuntimeFolder()
{
    std::string folder = envFolder("TARVO_RUNTIME_DIR");
    if (folder.empty())
        folder = envFolder("XDG_RUNTIME_DIR");
    if (folder.empty()) {
        folder = "/tmp/tarvo-" + std::to_string(::getuid());
        // Only this user may reach the sockets and mappings in it.
        ::mkdir(platform::osPath(folder).c_str(), 0700);
    } else {
        // A folder that cannot be made shows up as a failing connect or mapping.
        core::ForceFolder(folder);
    }
    return core::AddTrailingBackslash(folder);
}

bool IsValidRuntimeName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

} // namespace office
