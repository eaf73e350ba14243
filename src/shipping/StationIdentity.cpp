/*
 * Builds the mark that tells which user on which computer wrote a spool job. The system's user and
 * host names pass through CleanIdentityName, are joined once per process by StationIdentity and
 * are written into a record by WriteStationIdentity.
 */
#include "shipping/StationIdentity.h"

#include "platform/files/Process.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"

#include <pwd.h>
#include <unistd.h>

#include <array>

namespace shipping {

namespace {

// The system's buffers for both names hold 260 characters.
constexpr std::size_t NameBufferSize = 260;

} // namespace

// A "-" in a name is kept, so the joined identity cannot always be split again: "Anna-B" and "PC1"
// give "Anna-B-PC1".
std::string CleanIdentityName(std::string_view name)
{
    static constexpr std::string_view removed = " \\/:?*<>,|'\"";
    std::string out;
    for (char c : name) {
        if (removed.find(c) == std::string_view::npos)
            out += c;
    }
    return out;
}

std::string CleanComputerName()
{
    return CleanIdentityName(platform::computerName());
}

std::string CleanUserName()
{
    // The strings of the passwd entry lie in this buffer, so the name is copied out before the
    // function returns.
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_name)
        return {};
    std::string name = platform::Cp1252::fromUtf8(found->pw_name);
    // Cut before cleaning, so characters removed afterwards count towards the 260.
    if (name.size() > NameBufferSize)
        name.resize(NameBufferSize);
    return CleanIdentityName(name);
}

std::string BuildStationIdentity(std::string_view userName, std::string_view computerName)
{
    return CleanIdentityName(userName) + "-" + CleanIdentityName(computerName);
}

const std::string &StationIdentity()
{
    // Built at the first call; a host name changed later is not seen by the running process.
    static const std::string identity = CleanUserName() + "-" + CleanComputerName();
    return identity;
}

void WriteStationIdentity(platform::DataSet &table)
{
    if (StationIdentity().empty())
        return;
    if (platform::DataSetField *field = table.findField("COMPUTER"))
        field->setAsString(StationIdentity());
}

} // namespace shipping
