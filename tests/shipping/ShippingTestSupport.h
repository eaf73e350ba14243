#pragma once

#include "shipping/CommandLine.h"
#include "shipping/SpoolDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace shippingtest {

// Gives the module a command line for the scope (argument 0 first); the old one comes back
// as the application's own arguments.
class CommandLineScope final
{
public:
    explicit CommandLineScope(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "prog");
        shipping::SetCommandLine(std::move(arguments));
    }
    ~CommandLineScope() { shipping::SetCommandLine({"prog"}); }
    CommandLineScope(const CommandLineScope &) = delete;
    CommandLineScope &operator=(const CommandLineScope &) = delete;
};

// The spool tables in "SPOOLER/" of a program folder, as an installed suite has them. A program
// started on a folder without them rebuilds them and first ends the output programs of the
// user, which could be another test's: programs started by tests get them made beforehand.
inline void createSpoolDatabase(const std::string &programFolder)
{
    std::filesystem::create_directories(programFolder + "SPOOLER/");
    shipping::CreateSpoolTables(programFolder + "SPOOLER/", false);
}

} // namespace shippingtest
