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

int removeStaleTempFiles(std::string_view path, int minAgeSeconds)
{
    std::string folder;
    std::string name;
    splitOsPath(osPath(path), folder, name);
    return removeAgedOwnFiles(
        folder, name + std::string(kTempMark), kTempRandomChars, minAgeSeconds);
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
    ::close(m_fd);
    ::unlink(m_temp.c_str());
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
    removeStaleTempFiles(path, StaleTempFileAgeSeconds);
    m_temp = m_target + std::string(kTempMark) + std::string(kTempRandomChars, 'X');
    // mkstemp creates the file 0600 whatever the umask; narrowing happens before any byte.
    m_fd = mkstemp(m_temp.data());
    if (m_fd < 0)
        return false;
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

bool AtomicFileWriter::commit()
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
    const int saved = errno;
    ok = (::close(m_fd) == 0) && ok;
    m_fd = -1;
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) == 0) {
        std::string folder;
        std::string name;
        splitOsPath(m_target, folder, name);
        syncFolder(folder);
        return true;
    }
    const int err = ok ? errno : saved;
    ::unlink(m_temp.c_str());
    errno = err;
    return false;
}

bool writeFileAtomic(std::string_view path, std::string_view bytes, unsigned newFileMode)
{
    AtomicFileWriter writer;
    return writer.open(path, newFileMode) && writer.write(bytes) && writer.commit();
}

} // namespace platform
