#include "core/FileStreamEx.h"

#include "platform/AtomicFile.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace core {

namespace {

// True when the open file is still the one the path names: a writer may have renamed a new
// file over the path between our open and our lock.
bool stillTheFile(int fd, const std::string &osName)
{
    struct stat byHandle
    {
    };
    struct stat byName
    {
    };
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
        // Waiting helps only while another process holds the file, not against a lasting
        // failure: an unreadable "UserMode.INI" would cost 10 s per key.
        const bool lasting = m_file.error() != platform::FileError::None
                             && !platform::isRetryableFileError(m_file.osError());
        if (lasting || Clock::now() - first > std::chrono::milliseconds(RetryTimeMs))
            throw EFileStreamError(failureText());
        std::this_thread::sleep_for(std::chrono::milliseconds(RetryIntervalMs));
    }
}

TFileStreamEx::~TFileStreamEx() = default;

bool TFileStreamEx::tryOpen()
{
    const bool create = m_mode == Mode::Create;
    // The reader denies writing; the writer holds the old file exclusively while it replaces it.
    if (!m_file.open(m_fileName,
                     create ? platform::OpenAccess::Write : platform::OpenAccess::Read,
                     create ? platform::ShareMode::Exclusive : platform::ShareMode::DenyWrite,
                     platform::Disposition::OpenExisting)) {
        // A file that is not there yet holds nobody up; the replace creates it.
        return create && m_file.error() == platform::FileError::NotFound;
    }
    if (!stillTheFile(m_file.handle(), platform::osPath(m_fileName))) {
        m_file.close();
        return false;
    }
    return true;
}

std::string TFileStreamEx::failureText() const
{
    return "Datei " + m_fileName
           + (m_mode == Mode::Create ? " kann nicht erstellt werden"
                                     : " kann nicht ge\xF6"
                                       "ffnet werden");
}

std::string TFileStreamEx::ReadAll()
{
    std::string bytes;
    if (!m_file.isOpen())
        return bytes;
    // One buffer of the file's size, grown only when the file grew meanwhile.
    const std::int64_t size = m_file.size();
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) + 1 : 4096);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() * 2);
        const std::int64_t n
            = m_file.read(bytes.data() + done, static_cast<std::int64_t>(bytes.size() - done));
        if (n < 0)
            throw EFileStreamError(failureText());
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
