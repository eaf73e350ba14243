#include "core/ProcessStart.h"

#include "core/FileAccess.h"
#include "platform/files/Process.h"
#include "platform/paint/PaintPump.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace core {

namespace {

constexpr int PollIntervalMs = 100;

} // namespace

int RunProgram(std::string_view program, std::string_view parameters, bool wait)
{
    std::vector<std::string> argv;
    if (!program.empty() && program.front() != '"' && FileExistsShared(program)) {
        // A program path with blanks that names an existing file is taken whole, as the
        // system's own start does when it finds that file.
        argv.emplace_back(program);
        for (std::string &arg : platform::splitCommandLine(parameters))
            argv.push_back(std::move(arg));
    } else {
        std::string line(program);
        if (!parameters.empty())
            line += " " + std::string(parameters);
        argv = platform::splitCommandLine(line);
    }
    const int pid = platform::spawnProcess(argv);
    if (pid == 0)
        return 0;
    if (wait)
        WaitForProcessExit(pid);
    else
        platform::detachProcess(pid);
    return pid;
}

int WaitForProcessExit(int pid)
{
    int exitCode = -1;
    while (!platform::pollProcessExit(pid, &exitCode)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PollIntervalMs));
        platform::processPaintEvents();
    }
    return exitCode;
}

} // namespace core
