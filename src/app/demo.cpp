// Writes the demo database that scripts/run.sh starts the module on:
//   paketlisten-demo <folder> [--server <URI>]
// The folder is made when missing; a folder (or, with --server, a database) that already holds
// the tables is left alone (exit code 1). With --server the tables go to that PostgreSQL
// database (a libpq URI without password) and the folder's "DBSERVER.INI" names it. Its program
// folder "program/" gets the output program under the names the module starts ("ZAPR1.EXE",
// "ZAPR2.EXE"): links to paketlisten-output beside this program.
#include "platform/text/Cp1252.h"
#include "shipping/DemoDatabase.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Links the output program into the demo's program folder; an existing link stays.
void linkOutputProgram(const std::filesystem::path &folder)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return;
    const std::filesystem::path program = self.parent_path() / "paketlisten-output";
    const std::filesystem::path programFolder = folder / "program";
    std::filesystem::create_directories(programFolder, ec);
    for (const char *name : {"ZAPR1.EXE", "ZAPR2.EXE"}) {
        const std::filesystem::path link = programFolder / name;
        if (!std::filesystem::exists(std::filesystem::symlink_status(link)))
            std::filesystem::create_symlink(program, link, ec);
        if (ec)
            std::fprintf(stderr, "%s: %s\n", link.c_str(), ec.message().c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool server = argc == 4 && std::strcmp(argv[2], "--server") == 0;
    if (argc != 2 && !server) {
        std::fprintf(stderr, "usage: %s <folder> [--server <URI>]\n", argv[0]);
        return 2;
    }
    try {
        shipping::DemoDatabase::Create(platform::Cp1252::fromUtf8(argv[1]),
                                       server ? std::string(argv[3]) : std::string());
        linkOutputProgram(argv[1]);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", platform::Cp1252::toUtf8(error.what()).c_str());
        return 1;
    }
    if (server)
        std::printf("Demo database written to %s, DBSERVER.INI written to %s\n", argv[3], argv[1]);
    else
        std::printf("Demo database written to %s\n", argv[1]);
    return 0;
}
