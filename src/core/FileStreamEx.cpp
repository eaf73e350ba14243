#include "core/FileStreamEx.h"

#include "platform/AtomicFile.h"
#include "platform/FileUpdate.h"

namespace core {

TFileStreamEx::TFileStreamEx(std::string fileName, Mode mode)
    : m_fileName(std::move(fileName))
    , m_mode(mode)
{
    const bool create = m_mode == Mode::Create;
    // The reader denies writing; the writer holds the old file exclusively while it replaces it.
    if (platform::openWhenFree(m_file,
                               m_fileName,
                               create ? platform::OpenAccess::Write : platform::OpenAccess::Read,
                               create ? platform::ShareMode::Exclusive
                                      : platform::ShareMode::DenyWrite,
                               platform::Disposition::OpenExisting,
                               RetryTimeMs))
        return;
    // A file that is not there yet holds nobody up; the replace creates it.
    if (!create || m_file.error() != platform::FileError::NotFound)
        throw EFileStreamError(failureText());
}

TFileStreamEx::~TFileStreamEx() = default;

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
