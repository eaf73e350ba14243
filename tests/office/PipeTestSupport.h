#pragma once

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace officetest {

// Pumps the UI thread's events until `done` holds or `timeoutMs` has passed.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool onUiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A private runtime folder (where pipes and mapping names live) and a program folder for the
// duration of a test; the hub program can be installed there as "linkhub.exe". Hubs started
// from that folder or by the test are ended afterwards.
class PipeEnvironment final
{
public:
    PipeEnvironment();
    ~PipeEnvironment();
    PipeEnvironment(const PipeEnvironment &) = delete;
    PipeEnvironment &operator=(const PipeEnvironment &) = delete;

    const std::string &runtimeFolder() const { return m_runtime.path(); }
    const std::string &programFolder() const { return m_program.path(); }
    // Copies the built hub into the program folder as "linkhub.exe".
    void installHub();
    // Starts the hub directly (not from the program folder); its process id.
    int startHub();
    // Processes of the hub from the program folder, or the one started directly.
    std::vector<int> hubProcesses() const;
    // Kills every hub of this test at once (SIGKILL, the socket stays behind).
    void killHubs();
    // A plain socket connected to the pipe of that name, -1 when none answers.
    int connectRaw(const std::string &pipeName = "TarvoPipeServer001") const;

private:
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_program;
    std::vector<int> m_started;
};

// Sends one frame (32-bit length, then the bytes) on a plain socket.
void sendFrame(int fd, const std::string &bytes);
std::string le32(std::int32_t value);

} // namespace officetest
