#include "sending/MappedFileStream.h"

#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "sending/NamedMappingView.h"
#include "sending/RuntimeFolder.h"

#include "core/FileAccess.h"
#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace office {

namespace {

std::string withCode(const std::string &text, int code)
{
    return text + "\r\nCode " + std::to_string(code);
}

} // namespace

TMemoryMappedFileStream::TMemoryMappedFileStream(std::string_view FileName,
                                                 std::uint16_t Mode,
                                                 std::string_view MapName)
    : m_fileName(FileName)
    , m_mapName(MapName)
{
    // Views are always mapped for writing, so the file is opened for writing whenever a mode
    // asks for it; share modes have no meaning between processes here.
    const bool create = Mode == fmCreate;
    m_openFlags = (create || (Mode & fmOpenReadWrite) || (Mode & fmOpenWrite)) ? O_RDWR : O_RDONLY;
    try {
        // The name is claimed before the file is touched: a refused duplicate must leave the
        // owner's file as it is.
        publishName();
        openFile(create);
        if (create) {
            m_size = GrowStep;
            m_capacity = GrowStep;
        } else {
            struct stat st
            {
            };
            if (::fstat(m_fd, &st) != 0)
                throw EFOpenError(withCode("Error opening " + m_fileName, errno));
            m_size = st.st_size;
            m_capacity = st.st_size;
        }
        createMapping();
        m_position = 0;
    } catch (...) {
        closeQuietly();
        throw;
    }
}

TMemoryMappedFileStream::~TMemoryMappedFileStream()
{
    closeQuietly();
}

void TMemoryMappedFileStream::openFile(bool create)
{
    const std::string path = platform::osPath(m_fileName);
    if (create) {
        // The table holds order and address data: for this user only, and never written
        // through a link planted in the file's place.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0 || ::fchmod(m_fd, 0600) != 0)
            throw core::EFCreateError(withCode("Error creating " + m_fileName, errno));
    } else {
        m_fd = ::open(path.c_str(), m_openFlags | O_CLOEXEC);
        if (m_fd < 0)
            throw EFOpenError(withCode("Error opening " + m_fileName, errno));
    }
}

void TMemoryMappedFileStream::publishName()
{
    const std::string mapError = "Error creating file mapping object " + m_mapName;
    if (!m_mapName.empty() && m_linkPath.empty()) {
        if (!IsValidRuntimeName(m_mapName))
            throw EFOpenError(withCode(mapError, EINVAL));
        std::string link;
        try {
            link = MappingLinkPath(m_mapName);
        } catch (const ERuntimeFolderError &e) {
            throw EFOpenError(mapError + "\r\n" + e.what());
        }
        const std::string folder = platform::ExtractFilePath(link);
        core::ForceFolder(folder);
        std::error_code ec;
        const std::string target
            = std::filesystem::absolute(platform::osPath(m_fileName), ec).string();
        if (ec)
            throw EFOpenError(withCode(mapError, ec.value()));
        // The link is made atomically: of two programs asking for one name only one succeeds.
        if (::symlink(target.c_str(), platform::osPath(link).c_str()) != 0)
            throw EFOpenError(withCode(mapError, errno));
        m_linkPath = link;
    }
}

void TMemoryMappedFileStream::createMapping()
{
    const std::string mapError = "Error creating file mapping object " + m_mapName;
    if (m_capacity <= 0)
        throw EFOpenError(withCode(mapError, EINVAL));
    // The mapping's size grows the file when it is shorter.
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
        throw EFOpenError(withCode(mapError, errno));
    if (st.st_size < m_capacity && ::ftruncate(m_fd, m_capacity) != 0)
        throw EFOpenError(withCode(mapError, errno));
    void *view = ::mmap(
        nullptr, static_cast<std::size_t>(m_capacity), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (view == MAP_FAILED)
        throw EFOpenError(withCode("Error mapping file " + m_fileName, errno));
    m_view = static_cast<char *>(view);
    m_viewLength = m_capacity;
}

void TMemoryMappedFileStream::Flush()
{
    if (m_view && ::msync(m_view, static_cast<std::size_t>(m_viewLength), MS_SYNC) != 0)
        throw platform::StreamError(withCode("Error flushing", errno));
}

void TMemoryMappedFileStream::closeAll(bool keepName)
{
    if (m_view) {
        Flush();
        if (::munmap(m_view, static_cast<std::size_t>(m_viewLength)) != 0)
            throw platform::StreamError(withCode("Error unmapping view", errno));
        m_view = nullptr;
        m_viewLength = 0;
    }
    if (!keepName && !m_linkPath.empty()) {
        const std::string link = std::move(m_linkPath);
        m_linkPath.clear();
        if (::unlink(platform::osPath(link).c_str()) != 0 && errno != ENOENT)
            throw platform::StreamError(withCode("Error closing map " + m_mapName, errno));
    }
    if (m_fd >= 0) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            throw platform::StreamError(withCode("Error closing file " + m_fileName, errno));
    }
}

void TMemoryMappedFileStream::closeQuietly()
{
    // Each step is tried even when an earlier one failed, so nothing stays behind.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            closeAll(false);
            return;
        } catch (...) {
            qCWarning(lcOffice) << "Closing mapping" << platform::Cp1252::toQString(m_mapName)
                                << "of file" << platform::Cp1252::toQString(m_fileName)
                                << "failed, trying again:" << platform::currentExceptionText();
            if (m_view) {
                ::munmap(m_view, static_cast<std::size_t>(m_viewLength));
                m_view = nullptr;
            }
        }
    }
}

void TMemoryMappedFileStream::rebuild(std::int64_t newSize)
{
    if (m_fileName.empty())
        throw EFOpenError("Cannot change size of an open mapping object " + m_mapName);
    if (newSize == 0) {
        Flush();
        m_size = 0;
        m_capacity = 0;
        return;
    }
    try {
        // The name stays ours while the file is remade.
        closeAll(true);
        openFile(false);
        m_capacity = newSize + GrowStep;
        createMapping();
    } catch (...) {
        // Without a view the stream holds nothing; a later write tries the mapping again.
        closeQuietly();
        m_size = 0;
        m_capacity = 0;
        m_position = 0;
        throw;
    }
    m_position = 0;
}

std::int64_t TMemoryMappedFileStream::read(char *buffer, std::int64_t count)
{
    if (m_position < 0 || count < 0 || m_position >= m_size)
        return 0;
    // Read through the file, not the view: another program may have cut the file shorter,
    // and touching a mapped page beyond its end kills the process with SIGBUS.
    const std::int64_t wanted = std::min(count, m_size - m_position);
    std::int64_t n = 0;
    while (n < wanted) {
        const ssize_t got = ::pread(m_fd,
                                    buffer + n,
                                    static_cast<std::size_t>(wanted - n),
                                    static_cast<off_t>(m_position + n));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        n += got;
    }
    m_position += n;
    return n;
}

std::int64_t TMemoryMappedFileStream::write(const char *data, std::int64_t count)
{
    if (m_position < 0 || count < 0 || m_position + count <= 0)
        return 0;
    const std::int64_t start = m_position;
    const std::int64_t end = start + count;
    if (end > m_size) {
        if (end > m_capacity)
            rebuild(end);
        m_size = end;
    }
    if (count > 0)
        std::memcpy(m_view + start, data, static_cast<std::size_t>(count));
    m_position = end;
    return count;
}

std::int64_t TMemoryMappedFileStream::seek(std::int64_t offset, platform::SeekOrigin origin)
{
    switch (origin) {
    case platform::SeekOrigin::Begin:
        m_position = offset;
        break;
    case platform::SeekOrigin::Current:
        m_position += offset;
        break;
    case platform::SeekOrigin::End:
        m_position = m_size + offset;
        break;
    }
    return m_position;
}

void TMemoryMappedFileStream::setSize(std::int64_t size)
{
    if (size < 0)
        throw platform::StreamError("Stream-Schreibfehler");
    if (size < m_size || size > m_capacity)
        rebuild(size);
    m_size = size;
}

} // namespace office
