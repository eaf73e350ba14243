#pragma once

#include <string>
#include <string_view>

namespace office {

// The folder where the suite's programs of one user meet: the sockets of the named pipes and
// the published names of file mappings. TARVO_RUNTIME_DIR names it when set (tests run
// their own), else $XDG_RUNTIME_DIR, else "/tmp/tarvo-<uid>/" (private to the user). Created
// when missing; one trailing "/".
std::string RuntimeFolder();

// True when `name` can stand as one file name in the runtime folder: not empty, no "/" or NUL,
// not "." or "..".
bool IsValidRuntimeName(std::string_view name);

} // namespace office
