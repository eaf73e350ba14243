#include "platform/files/BoundedRead.h"

#include "platform/Logging.h"
#include "platform/files/SharedFile.h"
#include "platform/text/Cp1252.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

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

// The reasons stand inside the suite's German messages, as those of the file layer.
std::string errnoText()
{
    return osErrorText(errno);
}

std::string bytesText(std::int64_t bytes)
{
    return std::to_string(bytes) + " Bytes";
}

// The chunked read behind both kinds of result buffer; `error` is the reason in German.
template<typename Bytes>
BoundedRead readDescriptor(int fd, std::int64_t cap, Bytes &bytes, std::string &error)
{
    bytes.clear();
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        error = errnoText();
        return BoundedRead::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "keine gew\xF6hnliche Datei";
        return BoundedRead::NotRegular;
    }
    if (st.st_size > cap) {
        error = "zu gro\xDF (" + bytesText(st.st_size) + ", erlaubt sind " + bytesText(cap) + ")";
        return BoundedRead::TooLarge;
    }
    Bytes read;
    read.reserve(static_cast<decltype(read.size())>(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errnoText();
            return BoundedRead::Failed;
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the cap too.
        if (static_cast<std::int64_t>(read.size()) + n > cap) {
            error = "w\xE4hrend des Lesens \xFC"
                    "ber "
                    + bytesText(cap) + " gewachsen";
            return BoundedRead::TooLarge;
        }
        read.append(chunk, static_cast<decltype(read.size())>(n));
    }
    bytes = std::move(read);
    return BoundedRead::Read;
}

// Non-blocking, so opening a pipe without a writer does not wait; a regular file reads the
// same either way.
int openForReading(const char *osName)
{
    return ::open(osName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

} // namespace

BoundedRead ReadRegularFile(const QString &path, qint64 cap, QByteArray &bytes, QString *error)
{
    bytes.clear();
    const Descriptor fd(openForReading(QFile::encodeName(path).constData()));
    std::string why;
    BoundedRead result = BoundedRead::Failed;
    if (fd.get() < 0)
        why = errnoText();
    else
        result = readDescriptor(fd.get(), cap, bytes, why);
    if (error)
        *error = result == BoundedRead::Read ? QString() : Cp1252::toQString(why);
    return result;
}

BoundedRead ReadOpenFile(int fd, std::int64_t cap, std::string &bytes, std::string *error)
{
    std::string why;
    const BoundedRead result = readDescriptor(fd, cap, bytes, why);
    if (error)
        *error = result == BoundedRead::Read ? std::string() : why;
    return result;
}

BoundedRead ReadSettingsFile(std::string_view path, std::string &bytes, std::string *error)
{
    bytes.clear();
    // Through the file layer, so another program's exclusive hold is honoured as everywhere
    // (a sharing violation) and the open never waits on a pipe.
    SharedFile file;
    std::string why;
    BoundedRead result = BoundedRead::Failed;
    if (!file.open(path, OpenAccess::Read, ShareMode::DenyNone, Disposition::OpenExisting)) {
        why = fileErrorText(file.error(), file.osError());
        if (file.error() == FileError::IsDirectory)
            result = BoundedRead::NotRegular;
        if (file.error() != FileError::NotFound && file.error() != FileError::PathNotFound)
            LogRefusedSettingsFile(path, why);
    } else {
        result = readDescriptor(file.handle(), kMaxSettingsFileBytes, bytes, why);
        if (result != BoundedRead::Read)
            LogRefusedSettingsFile(path, why);
    }
    if (error)
        *error = result == BoundedRead::Read ? std::string() : why;
    return result;
}

void LogRefusedSettingsFile(std::string_view path, std::string_view why)
{
    qCWarning(lcPlatform).noquote()
        << "Settings file" << Cp1252::toQString(path)
        << "is not read, its defaults are used:" << Cp1252::toQString(why);
}

} // namespace platform
