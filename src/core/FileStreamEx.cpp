#include "core/FileStreamEx.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace core {

namespace {

bool lockWhole(int fd, short type)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when the descriptor still refers to the file the path names: a writer may have
// renamed a new file over the path between our open and our lock.
bool stillTheFile(int fd, const std::string &osName)
{
    struct stat byHandle{};
    struct stat byName{};
    return ::fstat(fd, &byHandle) == 0 && ::stat(osName.c_str(), &byName) == 0
           && byHandle.st_dev == byName.st_dev && byHandle.st_ino == byName.st_ino;
}

} // namespace

TFileStreamEx::TFileStreamEx(std::string fileName, Mode mode)
    : m_fileName(std::move(fileName))
    , m_mode(mode)
{
    using Clock = std::chrono::steady_clock;
    const auto first = Clock::now();
    while (!tryOpen()) {
        if (Clock::now() - first > std::chrono::milliseconds(RetryTimeMs))
            throw EFileStreamError(failureText());
        std::this_thread::sleep_for(std::chrono::milliseconds(RetryIntervalMs));
    }
}

TFileStreamEx::~TFileStreamEx()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

bool TFileStreamEx::tryOpen()
{
    const std::string osName = platform::osPath(m_fileName);
    const bool create = m_mode == Mode::Create;
    const int fd = ::open(osName.c_str(), (create ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        // A file that is not there yet holds nobody up; the replace creates it.
        return create && errno == ENOENT;
    }
    if (!lockWhole(fd, create ? F_WRLCK : F_RDLCK) || !stillTheFile(fd, osName)) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

std::string TFileStreamEx::failureText() const
{
    return "Datei " + m_fileName
           + (m_mode == Mode::Create ? " kann nicht erstellt werden"
                                     : " kann nicht ge\xF6" "ffnet werden");
}

std::string TFileStreamEx::ReadAll()
{
    std::string bytes;
    if (m_handle < 0)
        return bytes;
    // One buffer of the file's size, grown only when the file grew meanwhile.
    struct stat st{};
    std::size_t size = ::fstat(m_handle, &st) == 0 && st.st_size > 0
                           ? static_cast<std::size_t>(st.st_size)
                           : 0;
    bytes.resize(size + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(m_handle, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EFileStreamError(failureText());
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

void TFileStreamEx::Replace(std::string_view bytes)
{
    if (m_mode != Mode::Create || !platform::writeFileAtomic(m_fileName, bytes))
        throw EFileStreamError(failureText());
}

} // namespace core
