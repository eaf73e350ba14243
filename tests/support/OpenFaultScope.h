#pragma once

#include "platform/files/SharedFile.h"

#include <atomic>
#include <string>
#include <string_view>
#include <utility>

namespace testsupport {

// Fails the file layer's opens of paths that end with `suffix` with `osError` for its scope, as
// the system would for a file without permission (also when the tests run as root) or on a
// read-only file system, and counts them. `writesOnly` spares opens for reading. `count` fails
// only that many opens and lets the later ones through (-1: all of them). An `osError` of 0
// fails none and only counts, so a test can tell how often a file was tried.
class OpenFaultScope final
{
public:
    OpenFaultScope(std::string suffix, int osError, bool writesOnly = false, int count = -1)
        : m_suffix(std::move(suffix))
    {
        m_left = count;
        platform::setOpenFaultForTests(
            [this, osError, writesOnly](std::string_view path, platform::OpenAccess access) {
                if (writesOnly && access == platform::OpenAccess::Read)
                    return 0;
                if (path.size() < m_suffix.size()
                    || path.substr(path.size() - m_suffix.size()) != m_suffix)
                    return 0;
                ++m_opens;
                if (osError == 0 || m_left == 0)
                    return 0;
                if (m_left > 0)
                    --m_left;
                ++m_failed;
                return osError;
            });
    }
    ~OpenFaultScope() { platform::setOpenFaultForTests(nullptr); }
    OpenFaultScope(const OpenFaultScope &) = delete;
    OpenFaultScope &operator=(const OpenFaultScope &) = delete;

    // How many opens were failed so far.
    int failed() const { return m_failed; }
    // How many opens of the path were tried so far, failed or not.
    int opens() const { return m_opens; }

private:
    std::string m_suffix;
    std::atomic<int> m_left{-1};
    std::atomic<int> m_failed{0};
    std::atomic<int> m_opens{0};
};

} // namespace testsupport
