/*
 * Opens a mapping published by name and maps the whole file behind it for shared reading and
 * writing. The constructor does all the work in order: check the name, check the link, open its
 * target, check that file, map it. A step that fails goes through fail, so the caller sees
 * EFOpenError and never a half-open view. The descriptor and the view then live until the
 * destructor.
 */
#include "sending/NamedMappingView.h"

#include "sending/MappedFileStream.h"
#include "sending/RuntimeFolder.h"

#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1252.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace office {

namespace {

[[noreturn]] void fail(std::string_view mapName, int code)
{
    throw EFOpenError("Error opening file mapping object " + std::string(mapName) + "\r\nCode "
                      + std::to_string(code));
}

} // namespace

std::string MappingLinkPath(std::string_view mapName)
{
    return RuntimeFolder() + "tarvo-map/" + std::string(mapName);
}

NamedMappingView::NamedMappingView(std::string_view mapName)
{
    if (!IsValidRuntimeName(mapName))
        fail(mapName, EINVAL);
    // The name is a link, made by this user, to the mapped file; the file itself is opened
    // without following a further link, and must be a plain file of this user, so a planted
    // name cannot lead our writes into another file.
    std::string link;
    try {
        link = platform::osPath(MappingLinkPath(mapName));
    } catch (const ERuntimeFolderError &) {
        fail(mapName, EACCES);
    }
    struct stat entry
    {
    };
    if (::lstat(link.c_str(), &entry) != 0)
        fail(mapName, errno);
    if (!S_ISLNK(entry.st_mode) || entry.st_uid != ::geteuid())
        fail(mapName, EPERM);
    // readlink adds no terminating zero and cuts a long target without an error, so a result that
    // fills the buffer counts as cut: 4095 bytes pass, 4096 give ENAMETOOLONG.
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        fail(mapName, length < 0 ? errno : ENAMETOOLONG);
    target.resize(static_cast<std::size_t>(length));
    m_fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
        fail(mapName, errno);
    struct stat st
    {
    };
    const bool statFailed = ::fstat(m_fd, &st) != 0;
    if (statFailed || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size <= 0) {
        // The code is taken before close, which may change errno. The descriptor is closed by hand
        // because the destructor does not run when a constructor throws. An empty file ends here
        // with EINVAL, since a mapping of length 0 is impossible.
        const int code = statFailed ? errno : (st.st_uid != ::geteuid() ? EPERM : EINVAL);
        ::close(m_fd);
        fail(mapName, code);
    }
    m_length = st.st_size;
    void *view = ::mmap(
        nullptr, static_cast<std::size_t>(m_length), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (view == MAP_FAILED) {
        const int code = errno;
        ::close(m_fd);
        fail(mapName, code);
    }
    m_view = static_cast<char *>(view);
}

NamedMappingView::~NamedMappingView()
{
    ::munmap(m_view, static_cast<std::size_t>(m_length));
    ::close(m_fd);
}

void NamedMappingView::flush()
{
    ::msync(m_view, static_cast<std::size_t>(m_length), MS_SYNC);
}

} // namespace office
