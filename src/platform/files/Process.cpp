/*
 * Starts child processes and lists, watches and ends processes through /proc, waitpid and signals.
 * Both spawn functions go through spawnWith, and the pid they return then goes to detachProcess,
 * pollProcessExit, waitProcessExit or terminateProcess. The kernel hands out an exit status once,
 * so whichever of these reaps the child first uses it up. For a process that is not an own child,
 * polling falls back on processExists. Text read from the system is turned into Windows-1252
 * before it is returned.
 */
#include "platform/files/Process.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>

extern char **environ;

namespace platform {

namespace {

// Folds a waitpid status into one number: exit(3) gives 3, an end by SIGKILL (9) gives 128 + 9 =
// 137. A status that is neither gives -1.
int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// The state letter of /proc/<pid>/stat, 0 when the process is gone.
char processState(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return 0;
    // The program name stands in parentheses and may itself hold blanks and ")", so the last ")"
    // counts: in "42 (a) b) S 1" the letter two places after it is S.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

} // namespace

std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        // A quote only toggles this state and is not copied, so a"b c"d becomes ab cd. Without a
        // closing quote the argument runs to the end of the line.
        bool quoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                // The pair is checked before the toggle: "x""y" yields x"y, the extra ++i stepping
                // over the second quote.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else if (!quoted && blank(c)) {
                break;
            } else {
                arg += c;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

namespace {

// spawnProcess with the child's standard error on `errorFd` when that is not -1.
int spawnWith(const std::vector<std::string> &argv,
              int *error,
              std::string_view workingFolder,
              int errorFd)
{
    if (argv.empty() || argv[0].empty()) {
        if (error)
            *error = ENOENT;
        return 0;
    }
    std::vector<std::string> osArgs;
    osArgs.reserve(argv.size());
    for (const std::string &arg : argv)
        osArgs.push_back(osPath(arg));
    // These pointers lead into osArgs, which must stay alive and unchanged until the spawn call is
    // over.
    std::vector<char *> cargv;
    cargv.reserve(osArgs.size() + 1);
    for (std::string &arg : osArgs)
        cargv.push_back(arg.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs the file actions in the order they are added. The pipe has to be copied onto
    // 2 before everything from 3 up is closed, or its source would be gone.
    if (errorFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3); // no inherited handles
    const std::string osFolder = workingFolder.empty() ? std::string() : osPath(workingFolder);
    if (!osFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, osFolder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Blocked and ignored signals survive an exec. With an empty mask and default handling the
    // child does not start deaf to a SIGTERM because of this program's settings.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const bool search = osArgs[0].find('/') == std::string::npos;
    // These calls return the error number itself instead of setting errno, so rc is what goes out
    // through error.
    const int rc
        = search ? ::posix_spawnp(&pid, osArgs[0].c_str(), &actions, &attr, cargv.data(), environ)
                 : ::posix_spawn(&pid, osArgs[0].c_str(), &actions, &attr, cargv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error)
            *error = rc;
        return 0;
    }
    if (error)
        *error = 0;
    return static_cast<int>(pid);
}

} // namespace

int spawnProcess(const std::vector<std::string> &argv, int *error, std::string_view workingFolder)
{
    return spawnWith(argv, error, workingFolder, -1);
}

int spawnProcessReadingErrors(const std::vector<std::string> &argv, int *errorOutput, int *error)
{
    *errorOutput = -1;
    int fds[2];
    // O_CLOEXEC keeps both ends out of programs started at the same moment by other threads; the
    // child's copy on descriptor 2 does not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        if (error)
            *error = errno;
        return 0;
    }
    // The parent's writing end is closed after success and failure alike; while it stayed open,
    // the reader would never see the end of the output.
    const int pid = spawnWith(argv, error, {}, fds[1]);
    ::close(fds[1]);
    if (pid == 0) {
        ::close(fds[0]);
        return 0;
    }
    *errorOutput = fds[0];
    return pid;
}

void detachProcess(int pid)
{
    if (pid <= 0)
        return;
    // The thread blocks in waitpid so that the child does not stay a zombie. The exit code is
    // dropped.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool pollProcessExit(int pid, int *exitCode)
{
    if (exitCode)
        *exitCode = -1;
    // To waitpid, 0 and negative ids mean groups of children, so a poll could reap an unrelated
    // one.
    if (pid <= 0)
        return true;
    int status = 0;
    const pid_t rc = ::waitpid(pid, &status, WNOHANG);
    if (rc == pid) {
        if (exitCode)
            *exitCode = exitCodeOf(status);
        return true;
    }
    if (rc == 0)
        return false;
    // Not our child (or reaped elsewhere): it has ended when it is gone or a zombie.
    return !processExists(pid);
}

int waitProcessExit(int pid)
{
    int status = 0;
    while (true) {
        const pid_t rc = ::waitpid(pid, &status, 0);
        if (rc == pid)
            return exitCodeOf(status);
        // ECHILD, for a process that is not our child or was already reaped, ends the wait with
        // -1.
        if (rc < 0 && errno != EINTR)
            return -1;
    }
}

std::vector<ProcessInfo> listProcesses()
{
    std::vector<ProcessInfo> result;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return result;
    while (const dirent *e = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        // Only names that are a number to the last character are processes; "self" parses as 0 and
        // is skipped.
        if (pid <= 0 || !end || *end != '\0')
            continue;
        ProcessInfo info;
        info.pid = static_cast<int>(pid);
        const std::string base = "/proc/" + std::string(e->d_name);
        std::string exe(4096, '\0');
        const ssize_t n = ::readlink((base + "/exe").c_str(), exe.data(), exe.size());
        if (n > 0) {
            exe.resize(static_cast<std::size_t>(n));
            // The kernel appends this once the program file has been deleted or replaced: "/opt/a
            // (deleted)" has 16 characters, less 10 leaves "/opt/a".
            const std::string deleted = " (deleted)";
            if (exe.size() > deleted.size()
                && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
                exe.resize(exe.size() - deleted.size());
            info.exePath = Cp1252::fromUtf8(exe);
            info.name = ExtractFileName(info.exePath);
        } else {
            std::ifstream comm(base + "/comm");
            std::string name;
            if (!std::getline(comm, name))
                continue; // gone meanwhile
            info.name = Cp1252::fromUtf8(name);
        }
        struct stat st
        {
        };
        if (::stat(base.c_str(), &st) == 0)
            info.uid = static_cast<int>(st.st_uid);
        std::ifstream cmdline(base + "/cmdline", std::ios::binary);
        std::string argument;
        // Zero bytes end the arguments, so an empty argument between two others is kept.
        while (std::getline(cmdline, argument, '\0'))
            info.arguments.push_back(Cp1252::fromUtf8(argument));
        std::string cwd(4096, '\0');
        const ssize_t cwdLength = ::readlink((base + "/cwd").c_str(), cwd.data(), cwd.size());
        if (cwdLength > 0) {
            cwd.resize(static_cast<std::size_t>(cwdLength));
            info.workingFolder = Cp1252::fromUtf8(cwd);
        }
        result.push_back(std::move(info));
    }
    ::closedir(proc);
    return result;
}

bool processExists(int pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only checks the pid. EPERM still proves that the process exists, so just ESRCH
    // settles it here; otherwise the state letter decides, and a zombie (Z) counts as ended.
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    const char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

bool terminateProcess(int pid, int graceMs)
{
    if (pid <= 0)
        return false;
    // Polling also reaps an own child, so its exit code is lost to later callers. With a graceMs
    // of 0 the first loop does not run and SIGKILL follows SIGTERM at once.
    if (pollProcessExit(pid))
        return true;
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pollProcessExit(pid))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    // The wait after SIGKILL is limited to 200 times 10 ms, about 2 seconds, since a process stuck
    // in the kernel may not end at once.
    for (int i = 0; i < 200; ++i) {
        if (pollProcessExit(pid))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string executablePath()
{
    std::string exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0)
        return {};
    exe.resize(static_cast<std::size_t>(n));
    return Cp1252::fromUtf8(exe);
}

std::string computerName()
{
    // Room for the 260 characters a suite's name buffer holds, and its end.
    std::array<char, 262> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return Cp1252::fromUtf8(name.data());
}

std::string machineProcessTag()
{
    return machineProcessTag(static_cast<int>(::getpid()));
}

std::string machineProcessTag(int pid)
{
    std::string host = computerName();
    for (char &c : host) {
        const auto u = static_cast<unsigned char>(c);
        // isalnum depends on the locale, so bytes from 0x80 up are ruled out separately: host
        // büro.pc1 with pid 42 gives b_ro.pc1-42.
        if (!std::isalnum(u) || u >= 0x80)
            c = (c == '-' || c == '.') ? c : '_';
    }
    if (host.empty())
        host = "host";
    return host + "-" + std::to_string(pid);
}

} // namespace platform
