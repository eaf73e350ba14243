#include "platform/AtomicFile.h"

#include "platform/Cp1252.h"
#include "platform/SharedFile.h"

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
                       const std::function<bool(int folderFd, const char *name)> &stillInUse)
{
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.size() != prefix.size() + randomChars
            || entryName.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat st
        {
        };
        // Only this user's plain files, and only those nobody can still be busy with.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || now - st.st_mtime < minAgeSeconds
            || (stillInUse && stillInUse(::dirfd(dir), entry->d_name)))
            continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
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

bool writeFileAtomic(std::string_view path, std::string_view bytes, unsigned newFileMode)
{
    const std::string target = osPath(path);
    if (const int fault = injectedOpenFault(path, OpenAccess::Write); fault != 0) {
        errno = fault;
        return false;
    }
    // Leftovers of writers that died between writing and renaming.
    removeStaleTempFiles(path, StaleTempFileAgeSeconds);
    std::string tmp = target + std::string(kTempMark) + std::string(kTempRandomChars, 'X');
    // mkstemp creates the file 0600 whatever the umask; narrowing happens before any byte.
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    const bool existed = ::stat(target.c_str(), &st) == 0;
    const mode_t mode = existed ? (st.st_mode & 07777) : static_cast<mode_t>(newFileMode & 07777);
    bool ok = ::fchmod(fd, mode & 0600) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    ok = ok && ::fchmod(fd, mode) == 0;
    // The data reaches the disk before the name does, so a power cut leaves old or new.
    ok = ok && ::fsync(fd) == 0;
    const int saved = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmp.c_str(), target.c_str()) == 0) {
        std::string folder;
        std::string name;
        splitOsPath(target, folder, name);
        syncFolder(folder);
        return true;
    }
    const int err = ok ? errno : saved;
    ::unlink(tmp.c_str());
    errno = err;
    return false;
}

} // namespace platform
