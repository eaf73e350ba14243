#include "platform/AtomicFile.h"

#include "platform/Cp1252.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string osPath(std::string_view path)
{
    return Cp1252::toUtf8(path);
}

bool writeFileAtomic(std::string_view path, std::string_view bytes)
{
    const std::string target = osPath(path);
    std::string tmp = target + ".tmp-XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    const bool existed = ::stat(target.c_str(), &st) == 0;
    bool ok = true;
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
    ok = ok && ::fchmod(fd, existed ? (st.st_mode & 07777) : 0644) == 0;
    ok = ok && ::fsync(fd) == 0;
    const int saved = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmp.c_str(), target.c_str()) == 0)
        return true;
    const int err = ok ? errno : saved;
    ::unlink(tmp.c_str());
    errno = err;
    return false;
}

} // namespace platform
