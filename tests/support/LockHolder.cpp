/*
 * Starts the peer and then polls for the file's ".held" marker, whose appearance tells that the
 * lock is taken; a peer that ends early or needs over 30 seconds makes the constructor throw. The
 * destructor kills a peer that is still running.
 */
#include "support/LockHolder.h"

#include "support/TempDir.h"

#include <QElapsedTimer>
#include <QStringList>

#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace testsupport {

LockHolder::LockHolder(const std::string &file, Kind kind, int holdMs)
{
    // A marker left by an earlier run would end the wait below before this peer holds the lock.
    const std::string marker = file + ".held";
    ::unlink(marker.c_str());
    m_process.start(
        QString::fromStdString(testProgramDir() + "lock_holder"),
        {QString::fromStdString(file),
         kind == Kind::Exclusive ? QStringLiteral("exclusive") : QStringLiteral("denywrite"),
         QString::number(holdMs)});
    if (!m_process.waitForStarted(30000))
        throw std::runtime_error("lock_holder does not start");
    QElapsedTimer timer;
    timer.start();
    while (::access(marker.c_str(), F_OK) != 0) {
        if (timer.elapsed() > 30000 || m_process.state() == QProcess::NotRunning)
            throw std::runtime_error("lock_holder took no lock");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

LockHolder::~LockHolder()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

int LockHolder::wait()
{
    m_process.waitForFinished(30000);
    return m_process.exitCode();
}

} // namespace testsupport
