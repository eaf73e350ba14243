#pragma once

#include <string>
#include <string_view>

namespace platform {
class DataSet;
}

namespace shipping {

// The station identity marks every spool job with the user and the computer that wrote it:
// the cleaned user name, "-", the cleaned computer name.

// The name without blanks and the characters \ / : ? * < > , | ' ".
std::string CleanIdentityName(std::string_view name);
// The computer's host name, cleaned; empty when the system cannot give it.
std::string CleanComputerName();
// The user name of the process, cleaned; empty when the system cannot give it.
std::string CleanUserName();
// Both names cleaned and joined by "-".
std::string BuildStationIdentity(std::string_view userName, std::string_view computerName);
// This process's identity, built once.
const std::string &StationIdentity();
// Sets the table's field "COMPUTER" (when it has one) to the station identity of this process.
void WriteStationIdentity(platform::DataSet &table);

} // namespace shipping
