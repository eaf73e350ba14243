#include "shipping/OutputPrograms.h"

#include "core/ProcessStart.h"
#include "core/ProgramFolders.h"
#include "core/SetupFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"
#include "shipping/Logging.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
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

// The path with the links of its folders resolved as far as they exist, but not a link that
// the path itself names: a link in a program folder is that folder's program wherever it
// leads. The path itself when that fails.
std::string resolvedFolder(const std::string &path)
{
    const std::filesystem::path os = platform::osPath(path);
    if (!os.has_parent_path() || !os.has_filename())
        return path;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(os.parent_path(), ec);
    return ec ? path : Cp1252::fromUtf8((folder / os.filename()).string());
}

// The processes of this user started under `path` (ProgramPathsOf).
std::vector<platform::ProcessInfo> startedUnder(std::string_view path)
{
    std::vector<platform::ProcessInfo> found;
    const std::string wanted = resolvedFolder(std::string(path));
    for (platform::ProcessInfo &p : scopedProcesses()) {
        // Another user's copy takes no jobs of ours.
        if (p.uid != static_cast<int>(::geteuid()))
            continue;
        for (const std::string &started : ProgramPathsOf(p)) {
            if (Cp1252::sameText(started, wanted)) {
                found.push_back(std::move(p));
                break;
            }
        }
    }
    return found;
}

std::string endMarkPath(const std::string &spoolFolder, int pid)
{
    return spoolFolder + "OUTPUT/" + platform::machineProcessTag(pid) + ".END";
}

struct flock wholeFile(short type)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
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
    // A program that has begun to end takes no more jobs: it counts as gone.
    const std::string spoolFolder = core::SpoolerFolder();
    for (const platform::ProcessInfo &p : startedUnder(path)) {
        if (!TOutputProgramEnd::Marked(spoolFolder, p.pid))
            return;
    }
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
            return false;
        std::string full = path;
        if (full.front() != '/') {
            if ((searched && full.find('/') == std::string::npos) || process.workingFolder.empty())
                return false;
            full = process.workingFolder + "/" + full;
        }
        paths.push_back(resolvedFolder(full));
        return true;
    };
    // The executable is where a link leads; only a program started by a bare name tells no
    // other path.
    if (process.arguments.empty() || !add(process.arguments[0], true))
        add(process.exePath, false);
    if (process.arguments.size() > 1)
        add(process.arguments[1], false);
    return paths;
}

bool IsProcessRunning(std::string_view name, bool fullPath)
{
    try {
        if (fullPath)
            return !startedUnder(name).empty();
        for (const std::string &path : ListProcesses()) {
            if (Cp1252::sameText(platform::ExtractFileName(path), name))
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

TOutputProgramEnd::~TOutputProgramEnd()
{
    // A mark that was taken stays until the process is gone: the lock goes with it.
    if (m_fd >= 0 && !m_begun)
        ::close(m_fd);
}

bool TOutputProgramEnd::Begin(const std::string &spoolFolder)
{
    if (m_begun)
        return true;
    m_path = endMarkPath(spoolFolder, static_cast<int>(::getpid()));
    const std::string os = platform::osPath(m_path);
    std::error_code ec;
    std::filesystem::create_directories(platform::osPath(spoolFolder + "OUTPUT/"), ec);
    // Another program's sweep of stale marks may remove the file between its making and its
    // lock: then it is made again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        m_fd = ::open(os.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock lock = wholeFile(F_WRLCK);
        if (m_fd < 0 || ::fcntl(m_fd, F_OFD_SETLK, &lock) != 0)
            break;
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (::fstat(m_fd, &held) == 0 && ::stat(os.c_str(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_begun = true;
            return true;
        }
        ::close(m_fd);
        m_fd = -1;
    }
    qCWarning(lcShipping) << "The end mark" << Cp1252::toQString(m_path)
                          << "cannot be taken:" << std::strerror(errno);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    return false;
}

void TOutputProgramEnd::Cancel()
{
    if (!m_begun)
        return;
    // Removed while still held, so a module never finds the file without its lock.
    ::unlink(platform::osPath(m_path).c_str());
    ::close(m_fd);
    m_fd = -1;
    m_begun = false;
}

bool TOutputProgramEnd::Marked(const std::string &spoolFolder, int pid)
{
    const int fd
        = ::open(platform::osPath(endMarkPath(spoolFolder, pid)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

void TOutputProgramEnd::RemoveStale(const std::string &spoolFolder)
{
    std::error_code ec;
    for (const auto &entry :
         std::filesystem::directory_iterator(platform::osPath(spoolFolder + "OUTPUT/"), ec)) {
        if (entry.path().extension() != ".END")
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Nobody holds it: its program is gone. Removed while held, so a live mark stays.
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            ::unlink(entry.path().c_str());
        ::close(fd);
    }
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
