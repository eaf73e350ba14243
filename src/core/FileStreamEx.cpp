#include "core/FileStreamEx.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/FileUpdate.h"

namespace core {

TFileStreamEx::TFileStreamEx(std::string fileName, Mode mode)
    : m_fileName(std::move(fileName))
    , m_mode(mode)
{
    const bool create = m_mode == Mode::Create;
    // A pipe or a device under a settings file's name is refused before it is opened, and
    // again by the read once it is open (it may have been put there in between).
    platform::FileInfo info;
    if (!create && platform::statPath(m_fileName, info) == platform::FileError::None
        && !info.regular) {
        platform::LogRefusedSettingsFile(m_fileName, "not a regular file");
        throw EFileStreamError(failureText());
    }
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
    std::string why;
    if (platform::ReadOpenFile(m_file.handle(), platform::kMaxSettingsFileBytes, bytes, &why)
        != platform::BoundedRead::Read) {
        platform::LogRefusedSettingsFile(m_fileName, why);
        throw EFileStreamError(failureText());
    }
    return bytes;
}

void TFileStreamEx::Replace(std::string_view bytes)
{
    if (m_mode != Mode::Create || !platform::writeFileAtomic(m_fileName, bytes))
        throw EFileStreamError(failureText());
}

} // namespace core
