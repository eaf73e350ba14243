#include "shipping/OutputPrograms.h"

#include "core/ProcessStart.h"
#include "core/ProgramFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"
#include "shipping/Logging.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace shipping {

namespace {

using platform::Cp1252;

constexpr int CloseRounds = 5;
constexpr int RoundPauseMs = 50;
constexpr int TerminateWaitMs = 5000;

std::mutex g_seamMutex;
std::string g_programPath; // guarded by g_seamMutex
std::string g_scope;       // guarded by g_seamMutex

// Keeps two start jobs of the same program from both finding it not running.
std::mutex g_startMutex;

std::string scope()
{
    std::lock_guard lock(g_seamMutex);
    return g_scope;
}

std::vector<platform::ProcessInfo> scopedProcesses()
{
    std::vector<platform::ProcessInfo> list = platform::listProcesses();
    const std::string folder = scope();
    if (folder.empty())
        return list;
    std::vector<platform::ProcessInfo> inside;
    for (platform::ProcessInfo &p : list) {
        for (const std::string &path : ProgramPathsOf(p)) {
            if (path.rfind(folder, 0) == 0) {
                inside.push_back(std::move(p));
                break;
            }
        }
    }
    return inside;
}

// The path with its links resolved as far as it exists; the path itself when that fails.
std::string resolved(const std::string &path)
{
    std::error_code ec;
    const std::filesystem::path real
        = std::filesystem::weakly_canonical(platform::osPath(path), ec);
    return ec ? path : Cp1252::fromUtf8(real.string());
}

bool ownProcess(int pid)
{
    struct stat st
    {
    };
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0)
        return false;
    return st.st_uid == ::geteuid();
}

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

const std::array<TSpoolerItem, 3> &OutputProgramItems()
{
    static const std::array<TSpoolerItem, 3> items = {
        TSpoolerItem{"TF_OP", "ZAPR1.EXE"},
        TSpoolerItem{"TF_OPM8", "ZAPR2.EXE"},
        TSpoolerItem{"TF_OPE", "ZAPR3.EXE"},
    };
    return items;
}

TSpoolerRun::TSpoolerRun(TSpoolerItem item)
    : m_item(std::move(item))
{}

void TSpoolerRun::Execute()
{
    const std::string path = ProgramFolderOfProcess() + m_item.ExeName;
    std::lock_guard lock(g_startMutex);
    if (!IsProcessRunning(path, true))
        core::RunProgram(path, {}, false);
}

void StartOutputPrograms(core::TclThreadPool &pool, bool withPDF)
{
    pool.AddJob(std::make_unique<TSpoolerRun>(OutputProgramItems()[0]));
    if (withPDF)
        pool.AddJob(std::make_unique<TSpoolerRun>(OutputProgramItems()[1]));
}

void StopOutputPrograms()
{
    const auto &items = OutputProgramItems();
    for (int round = 0; round < CloseRounds; ++round) {
        CloseTopLevelWindow(items[2].WindowClass);
        CloseTopLevelWindow(items[0].WindowClass);
        CloseTopLevelWindow(items[1].WindowClass);
        pause(RoundPauseMs);
    }
    TerminateProcessByName(items[2].ExeName);
    TerminateProcessByName(items[0].ExeName);
    TerminateProcessByName(items[1].ExeName);
    for (int round = 0; round < CloseRounds; ++round) {
        pause(RoundPauseMs);
        RefreshTrayIcons();
    }
}

void CloseTopLevelWindow(std::string_view) {}

void RefreshTrayIcons() {}

std::vector<std::string> ListProcesses()
{
    std::vector<std::string> paths;
    for (const platform::ProcessInfo &p : scopedProcesses()) {
        if (!p.exePath.empty())
            paths.push_back(p.exePath);
    }
    return paths;
}

std::vector<std::string> ProgramPathsOf(const platform::ProcessInfo &process)
{
    std::vector<std::string> paths;
    // A bare program name was found through PATH; a bare argument names a file in the
    // working folder.
    const auto add = [&](const std::string &path, bool searched) {
        if (path.empty())
            return;
        std::string full = path;
        if (full.front() != '/') {
            if ((searched && full.find('/') == std::string::npos) || process.workingFolder.empty())
                return;
            full = process.workingFolder + "/" + full;
        }
        paths.push_back(resolved(full));
    };
    add(process.exePath, false);
    if (!process.arguments.empty())
        add(process.arguments[0], true);
    if (process.arguments.size() > 1)
        add(process.arguments[1], false);
    return paths;
}

bool IsProcessRunning(std::string_view name, bool fullPath)
{
    try {
        if (fullPath) {
            const std::string wanted = resolved(std::string(name));
            for (const platform::ProcessInfo &p : scopedProcesses()) {
                // Another user's copy takes no jobs of ours.
                if (p.uid != static_cast<int>(::geteuid()))
                    continue;
                for (const std::string &path : ProgramPathsOf(p)) {
                    if (Cp1252::sameText(path, wanted))
                        return true;
                }
            }
            return false;
        }
        for (const std::string &path : ListProcesses()) {
            const std::string entry = fullPath ? path : platform::ExtractFileName(path);
            if (Cp1252::sameText(entry, name))
                return true;
        }
    } catch (...) {
        // Any failure counts as not running.
        qCWarning(lcShipping) << "Looking for the running program" << Cp1252::toQString(name)
                              << "failed:" << platform::currentExceptionText();
    }
    return false;
}

bool TerminateProcessByName(std::string_view name)
{
    try {
        for (const platform::ProcessInfo &p : scopedProcesses()) {
            if (Cp1252::lower(p.name) == Cp1252::lower(name)
                && TerminateProcessById(p.pid, TerminateWaitMs) == 0)
                return true;
        }
    } catch (...) {
        // A process list that cannot be read ends nothing.
        qCWarning(lcShipping) << "Ending the program" << Cp1252::toQString(name)
                              << "failed:" << platform::currentExceptionText();
    }
    return false;
}

int TerminateProcessById(int processId, int milliseconds)
{
    if (!platform::processExists(processId))
        return ESRCH;
    if (!ownProcess(processId))
        return EPERM;
    return platform::terminateProcess(processId, milliseconds) ? 0 : WaitTimeout;
}

std::string ProgramFolderOfProcess()
{
    return core::ProgramFolder();
}

std::string ThisProgramPath()
{
    {
        std::lock_guard lock(g_seamMutex);
        if (!g_programPath.empty())
            return g_programPath;
    }
    return platform::executablePath();
}

int CountProcessesOfProgram(std::string_view path)
{
    int count = 0;
    for (const std::string &p : ListProcesses()) {
        if (Cp1252::sameText(p, path))
            ++count;
    }
    return count;
}

void setThisProgramPathForTests(std::string path)
{
    std::lock_guard lock(g_seamMutex);
    g_programPath = std::move(path);
}

void setProcessScopeForTests(std::string folder)
{
    std::lock_guard lock(g_seamMutex);
    g_scope = std::move(folder);
}

} // namespace shipping
