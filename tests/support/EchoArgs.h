#pragma once

#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The test program "echo_args": it writes its arguments, each ended by a zero byte, to the
// file named in ECHO_ARGS_OUT (see tests/platform/programs/echo_args.cpp).
inline std::string echoArgsProgram()
{
    return testProgramDir() + "echo_args";
}

// The arguments an echo_args run recorded in `file`.
inline std::vector<std::string> recordedArgs(const std::string &file)
{
    std::vector<std::string> args;
    const std::string bytes = readFileBytes(file);
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return args;
}

// A stub desktop opener while it lives: "xdg-open" in the folder's "bin/", first in PATH, is
// echo_args recording its arguments in the folder's file `record` (read with `opened`).
class StubDesktopOpener
{
public:
    explicit StubDesktopOpener(const TempDir &dir, const std::string &record = "args")
        : m_record(dir.file(record))
        , m_path("PATH", install(dir))
        , m_out("ECHO_ARGS_OUT", m_record)
    {}
    bool ran() const { return std::filesystem::exists(m_record); }
    std::vector<std::string> opened() const { return recordedArgs(m_record); }
    const std::string &record() const { return m_record; }

private:
    static std::string install(const TempDir &dir)
    {
        std::filesystem::create_directories(dir.file("bin"));
        std::filesystem::copy_file(echoArgsProgram(),
                                   dir.file("bin/xdg-open"),
                                   std::filesystem::copy_options::overwrite_existing);
        const char *path = std::getenv("PATH");
        return dir.file("bin") + ":" + (path ? path : "");
    }

    std::string m_record;
    EnvScope m_path;
    EnvScope m_out;
};

} // namespace testsupport
