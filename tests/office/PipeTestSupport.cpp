/*
 * Gives pipe tests a private world: two temporary folders, announced through environment
 * variables, and hub processes that live no longer than the PipeEnvironment. Hubs started here are
 * remembered by process id, while hubs run from the installed copy are found by their path, and
 * both kinds are ended together. The free functions build and send length-prefixed frames for
 * tests that speak to a socket directly.
 */
#include "PipeTestSupport.h"

#include "platform/files/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace officetest {

PipeEnvironment::PipeEnvironment()
{
    ::setenv("TARVO_RUNTIME_DIR", m_runtime.path().c_str(), 1);
    ::setenv("TARVO_PROGRAM_DIR", m_program.path().c_str(), 1);
}

PipeEnvironment::~PipeEnvironment()
{
    for (int pid : hubProcesses())
        platform::terminateProcess(pid, 2000);
    for (int pid : m_started)
        platform::waitProcessExit(pid);
    ::unsetenv("TARVO_RUNTIME_DIR");
    ::unsetenv("TARVO_PROGRAM_DIR");
}

void PipeEnvironment::installHub()
{
    // The copy has a path of its own in this environment's folder, and hubProcesses recognises
    // hubs run from it by exactly that path.
    std::filesystem::copy_file(testsupport::testProgramDir() + "linkhub",
                               m_program.file("linkhub.exe"),
                               std::filesystem::copy_options::overwrite_existing);
}

int PipeEnvironment::startHub()
{
    const int pid = platform::spawnProcess({testsupport::testProgramDir() + "linkhub"});
    if (pid == 0)
        throw std::runtime_error("cannot start the hub");
    // Remembered before the wait, so that the destructor ends the hub even when the wait below
    // throws.
    m_started.push_back(pid);
    // Ready once its socket answers.
    const auto start = std::chrono::steady_clock::now();
    while (true) {
        // Each attempt is a real connection, which the hub sees open and close.
        const int fd = connectRaw();
        if (fd >= 0) {
            ::close(fd);
            return pid;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            throw std::runtime_error("the hub does not answer");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<int> PipeEnvironment::hubProcesses() const
{
    std::vector<int> pids;
    const std::string installed = m_program.file("linkhub.exe");
    for (const platform::ProcessInfo &p : platform::listProcesses()) {
        if (p.exePath == installed)
            pids.push_back(p.pid);
    }
    // These run from the test program folder and not from the installed copy, so the loop above
    // does not list them and no process id appears twice.
    for (int pid : m_started) {
        if (!platform::pollProcessExit(pid))
            pids.push_back(pid);
    }
    return pids;
}

void PipeEnvironment::killHubs()
{
    for (int pid : hubProcesses())
        ::kill(pid, SIGKILL);
    for (int pid : m_started)
        platform::waitProcessExit(pid);
    // Once waited for, a process id may be given to another process; keeping it could make a later
    // call signal a stranger.
    m_started.clear();
    // Detached hubs are reaped in the background. A dying hub loses its /proc/<pid>/exe link
    // before the kernel closes its files, so its socket may still accept for a moment: it is
    // gone only once the socket refuses.
    const auto start = std::chrono::steady_clock::now();
    const auto gone = [this] {
        if (!hubProcesses().empty())
            return false;
        const int fd = connectRaw();
        if (fd < 0)
            return true;
        ::close(fd);
        return false;
    };
    while (!gone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The caller owns the returned descriptor and must close it; -1 means that nothing accepts
// connections at that name.
int PipeEnvironment::connectRaw(const std::string &pipeName) const
{
    const std::string path = m_runtime.path() + pipeName;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string le32(std::int32_t value)
{
    // The conversion wraps modulo 2^32, so negative numbers get their two's complement bytes: -3
    // is 0xFFFFFFFD and gives FD FF FF FF.
    const auto u = static_cast<std::uint32_t>(value);
    return {static_cast<char>(u & 0xFF),
            static_cast<char>((u >> 8) & 0xFF),
            static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>((u >> 24) & 0xFF)};
}

void sendFrame(int fd, const std::string &bytes)
{
    // The length counts only the payload: "ok" becomes 02 00 00 00 6F 6B, and an empty string just
    // four zero bytes.
    const std::string frame = le32(static_cast<std::int32_t>(bytes.size())) + bytes;
    std::size_t at = 0;
    while (at < frame.size()) {
        // send may take only part of the frame, so the loop goes on from `at` until the rest is
        // out.
        const ssize_t n = ::send(fd, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("cannot send a frame");
        at += static_cast<std::size_t>(n);
    }
}

} // namespace officetest
