// Writes the demo database that scripts/run.sh starts the module on:
//   paketlisten-demo <folder>
// The folder is made when missing; a folder that already holds the tables is left alone
// (exit code 1). Its program folder "program/" gets the output program under the names the
// module starts ("ZAPR1.EXE", "ZAPR2.EXE"): links to paketlisten-output beside this program.
#include "platform/text/Cp1252.h"
#include "shipping/DemoDatabase.h"

#include <cstdio>
#include <exception>
#include <filesystem>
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try {
        shipping::DemoDatabase::Create(platform::Cp1252::fromUtf8(argv[1]));
        linkOutputProgram(argv[1]);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", platform::Cp1252::toUtf8(error.what()).c_str());
        return 1;
    }
    std::printf("Demo database written to %s\n", argv[1]);
    return 0;
}
