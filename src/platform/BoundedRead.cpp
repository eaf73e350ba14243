/*
 * Reads a whole file into memory under a size limit and reports the outcome as a BoundedRead.
 * ReadRegularFile() opens first and checks type and size on the open descriptor, so the file
 * tested is the file read. The caller's buffer is filled only after the last chunk; each failure
 * leaves through failWith(), while Descriptor closes the handle on every path.
 */
#include "platform/BoundedRead.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

BoundedRead failWith(BoundedRead result, QString *error, const QString &text)
{
    if (error)
        *error = text;
    return result;
}

// Owns one file descriptor. Copying is deleted because two owners would close the same number
// twice.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

BoundedRead ReadRegularFile(const QString &path, qint64 cap, QByteArray &bytes, QString *error)
{
    // Cleared first, so every result other than Read leaves the caller with an empty array.
    bytes.clear();
    const QByteArray os = QFile::encodeName(path);
    // Non-blocking, so opening a pipe without a writer does not wait; a regular file reads
    // the same either way.
    const Descriptor fd(::open(os.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return failWith(BoundedRead::Failed, error, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0)
        return failWith(BoundedRead::Failed, error, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return failWith(BoundedRead::NotRegular, error, QStringLiteral("not a regular file"));
    // A file of exactly cap bytes still passes.
    if (st.st_size > cap)
        return failWith(BoundedRead::TooLarge,
                        error,
                        QStringLiteral("%1 bytes, more than %2").arg(st.st_size).arg(cap));
    QByteArray read;
    // The size only reserves memory; the loop reads until end of file, whatever fstat reported.
    read.reserve(qsizetype(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        // A signal interrupted the call before any byte arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failWith(
                BoundedRead::Failed, error, QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        // A file that grows while it is read is held to the cap too.
        if (read.size() + n > cap)
            return failWith(BoundedRead::TooLarge,
                            error,
                            QStringLiteral("grew past %1 bytes while read").arg(cap));
        read.append(chunk, qsizetype(n));
    }
    bytes = std::move(read);
    return BoundedRead::Read;
}

} // namespace platform
