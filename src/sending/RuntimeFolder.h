#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace office {

// The runtime folder cannot be used: another user could read or redirect what passes there.
class ERuntimeFolderError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The folder where the suite's programs of one user meet: the sockets of the named pipes and
// the published names of file mappings. TARVO_RUNTIME_DIR names it when set (tests run
// their own), else $XDG_RUNTIME_DIR, else "/tmp/tarvo-<uid>/", created 0700 and used only
// when it is a real folder of this user with no access for others (ERuntimeFolderError
// otherwise). Created when missing; one trailing "/".
std::string RuntimeFolder();

// Where the fallback folder is made instead of "/tmp/", so tests can plant a foreign one;
// an empty text restores "/tmp/".
void setRuntimeFallbackBaseForTests(std::string_view folder);

// True when `name` can stand as one file name in the runtime folder: not empty, no "/" or NUL,
// not "." or "..".
bool IsValidRuntimeName(std::string_view name);

} // namespace office
