#include "platform/files/AtomicFile.h"
#include "platform/files/AtomicFileWriter.h"

#include "platform/files/SharedFile.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempRandomChars = 6; // mkstemp's "XXXXXX"

// Makes a rename in `folder` durable: without this a power cut may bring back the old name.
void syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The folder part of a file-system path ("." for a bare name) and the name part.
void splitOsPath(const std::string &path, std::string &folder, std::string &name)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// The lock a writer holds on its temporary file from creating it to renaming it: a write
// lock on the whole file, kept by the open file description, so it ends with the writer
// however the writer ends, and a share passes it on to the other machines.
enum class TempLock { Held, Busy, Unsupported };

TempLock lockTempFile(int fd)
{
    struct flock fl
    {
    };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    fl.l_pid = 0; // required for open-file-description locks
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return TempLock::Held;
    return errno == EAGAIN || errno == EACCES ? TempLock::Busy : TempLock::Unsupported;
}

// True when `name` in the folder still names the open file.
bool namesTheFile(int fd, int folderFd, const char *name)
{
    struct stat byHandle
    {
    };
    struct stat byName
    {
    };
    return ::fstat(fd, &byHandle) == 0
           && ::fstatat(folderFd, name, &byName, AT_SYMLINK_NOFOLLOW) == 0
           && byHandle.st_dev == byName.st_dev && byHandle.st_ino == byName.st_ino;
}

// Puts the finished temporary file at the target without replacing one that is there.
int publishIfMissing(const char *temp, const char *target)
{
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // File systems without the exclusive rename (network shares among them) still refuse a
    // link over an existing name.
    if (::link(temp, target) != 0)
        return errno;
    ::unlink(temp);
    return 0;
}

} // namespace

std::string osPath(std::string_view path)
{
    return Cp1252::toUtf8(path);
}

int removeAgedOwnFiles(const std::string &folder,
                       std::string_view prefix,
                       std::size_t randomChars,
                       int minAgeSeconds,
                       const std::function<bool(int folderFd, const char *name)> &stillInUse,
                       const std::vector<std::string_view> &companions)
{
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    const int fd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    const std::size_t ownerSize = prefix.size() + randomChars;
    // Only this user's plain files, and only those nobody can still be busy with.
    const auto removable = [&](const char *name) {
        struct stat st
        {
        };
        return ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
               && st.st_uid == ::geteuid() && now - st.st_mtime >= minAgeSeconds
               && !(stillInUse && stillInUse(fd, name));
    };
    const auto isCompanion = [&](std::string_view rest) {
        return std::any_of(companions.begin(), companions.end(), [&](std::string_view mark) {
            return !mark.empty() && rest.substr(0, mark.size()) == mark;
        });
    };
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.size() < ownerSize || entryName.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view rest = entryName.substr(ownerSize);
        if (rest.empty()) {
            if (!removable(entry->d_name))
                continue;
        } else {
            if (!isCompanion(rest))
                continue;
            // A companion is never in use by itself: its owner decides, and one whose owner is
            // gone (removed by an earlier pass) would otherwise stay for ever. It must not be
            // left behind for a new file that happens to get the same name.
            struct stat companion
            {
            };
            if (::fstatat(fd, entry->d_name, &companion, AT_SYMLINK_NOFOLLOW) != 0
                || !S_ISREG(companion.st_mode) || companion.st_uid != ::geteuid()
                || now - companion.st_mtime < minAgeSeconds)
                continue;
            const std::string owner(entryName.substr(0, ownerSize));
            struct stat ownerStat
            {
            };
            const bool ownerGone
                = ::fstatat(fd, owner.c_str(), &ownerStat, AT_SYMLINK_NOFOLLOW) != 0
                  && errno == ENOENT;
            if (!ownerGone && !removable(owner.c_str()))
                continue;
        }
        if (::unlinkat(fd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

int removeStaleTempFiles(std::string_view path)
{
    std::string folder;
    std::string name;
    splitOsPath(osPath(path), folder, name);
    const std::string prefix = name + std::string(kTempMark);
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    const int folderFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.size() != prefix.size() + kTempRandomChars
            || entryName.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat st
        {
        };
        if (::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(
            folderFd, entry->d_name, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        // Removed only while this sweep holds the writer's lock itself: a writer that created
        // the file a moment ago and has not locked it yet cannot lock it now, and makes
        // another one.
        if (lockTempFile(fd) == TempLock::Held && namesTheFile(fd, folderFd, entry->d_name)
            && ::unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

unsigned replacementFileMode(std::string_view path)
{
    struct stat st
    {
    };
    if (::stat(osPath(path).c_str(), &st) == 0)
        return st.st_mode & 07777;
    // /proc reads the umask without changing it, which umask() cannot do safely while other
    // threads create files.
    unsigned mask = 0;
    bool known = false;
    if (std::FILE *status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        while (!known && std::fgets(line, sizeof line, status))
            known = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
    }
    if (!known) {
        const mode_t old = ::umask(022);
        ::umask(old);
        mask = old;
    }
    return 0666U & ~mask;
}

AtomicFileWriter::~AtomicFileWriter()
{
    abandon();
}

void AtomicFileWriter::abandon()
{
    if (m_fd < 0)
        return;
    const int saved = errno;
    // Removed while still locked, so no sweep can have taken the name for another file.
    ::unlink(m_temp.c_str());
    ::close(m_fd);
    m_fd = -1;
    errno = saved;
}

bool AtomicFileWriter::open(std::string_view path, unsigned newFileMode)
{
    abandon();
    m_failed = false;
    m_target = osPath(path);
    if (const int fault = injectedOpenFault(path, OpenAccess::Write); fault != 0) {
        errno = fault;
        return false;
    }
    // Leftovers of writers that died between writing and renaming.
    removeStaleTempFiles(path);
    std::string folder;
    std::string name;
    splitOsPath(m_target, folder, name);
    // A sweep of another writer may hold a file this writer has just made before this writer
    // locks it, and removes it then: such a file is left to the sweep and another one made.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temp = m_target + std::string(kTempMark) + std::string(kTempRandomChars, 'X');
        // mkstemp creates the file 0600 whatever the umask; narrowing happens before any byte.
        m_fd = mkstemp(m_temp.data());
        if (m_fd < 0)
            return false;
        const TempLock lock = lockTempFile(m_fd);
        const bool mine
            = lock == TempLock::Unsupported
              || (lock == TempLock::Held && namesTheFile(m_fd, AT_FDCWD, m_temp.c_str()));
        if (mine)
            break;
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0) {
        errno = EAGAIN;
        return false;
    }
    struct stat st
    {
    };
    const bool existed = ::stat(m_target.c_str(), &st) == 0;
    m_mode = existed ? (st.st_mode & 07777) : (newFileMode & 07777);
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode & 0600)) != 0) {
        abandon();
        return false;
    }
    return true;
}

bool AtomicFileWriter::write(std::string_view bytes)
{
    if (m_fd < 0 || m_failed)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_failed = true;
            m_errno = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::commit(Publish how)
{
    if (m_fd < 0)
        return false;
    if (m_failed) {
        abandon();
        errno = m_errno;
        return false;
    }
    bool ok = ::fchmod(m_fd, static_cast<mode_t>(m_mode)) == 0;
    // The data reaches the disk before the name does, so a power cut leaves old or new.
    ok = ok && ::fsync(m_fd) == 0;
    int err = ok ? 0 : errno;
    // Renamed while the lock is held: until the name is gone no sweep may take the file.
    if (ok) {
        if (how == Publish::Replace)
            err = ::rename(m_temp.c_str(), m_target.c_str()) == 0 ? 0 : errno;
        else
            err = publishIfMissing(m_temp.c_str(), m_target.c_str());
    }
    if (err != 0) {
        abandon();
        errno = err;
        return false;
    }
    // The file is in place and synced: a late close error changes nothing.
    ::close(m_fd);
    m_fd = -1;
    std::string folder;
    std::string name;
    splitOsPath(m_target, folder, name);
    syncFolder(folder);
    return true;
}

bool writeFileAtomic(std::string_view path, std::string_view bytes, unsigned newFileMode)
{
    AtomicFileWriter writer;
    return writer.open(path, newFileMode) && writer.write(bytes) && writer.commit();
}

} // namespace platform
