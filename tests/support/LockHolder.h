#pragma once

#include <QProcess>

#include <string>

namespace testsupport {

// Runs the test peer "lock_holder" as a second process that holds a share lock on a file for
// a given time; the constructor returns once the lock is held.
class LockHolder final
{
public:
    enum class Kind { Exclusive, DenyWrite };

    LockHolder(const std::string &file, Kind kind, int holdMs);
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    // Waits until the peer released the lock and ended; its exit code.
    int wait();

private:
    QProcess m_process;
};

} // namespace testsupport
