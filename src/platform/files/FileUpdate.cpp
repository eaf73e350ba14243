#include "platform/files/FileUpdate.h"

#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace platform {

namespace {

// True when the open file is still the one the path names.
bool stillTheFile(int fd, const std::string &osName)
{
    struct stat byHandle
    {
    };
    struct stat byName
    {
    };
    return ::fstat(fd, &byHandle) == 0 && ::stat(osName.c_str(), &byName) == 0
           && byHandle.st_dev == byName.st_dev && byHandle.st_ino == byName.st_ino;
}

bool fail(FileFailure &failure, std::string_view path, FileError error, int osError)
{
    failure.path = std::string(path);
    failure.error = error;
    failure.osError = osError;
    // Only a wait that ran out while other writers kept replacing the file fails without an
    // error of its own.
    if (error == FileError::None) {
        failure.error = FileError::SharingViolation;
        failure.osError = EAGAIN;
    }
    return false;
}

bool failWith(FileFailure &failure, std::string_view path, int osError)
{
    return fail(failure, path, fileErrorFromErrno(osError), osError);
}

} // namespace

bool openWhenFree(SharedFile &file,
                  std::string_view path,
                  OpenAccess access,
                  ShareMode share,
                  Disposition disposition,
                  int waitMs)
{
    using Clock = std::chrono::steady_clock;
    const auto first = Clock::now();
    const std::string os = osPath(path);
    for (;;) {
        if (file.open(path, access, share, disposition)) {
            if (stillTheFile(file.handle(), os))
                return true;
            file.close();
        } else if (!isRetryableFileError(file.osError())) {
            return false;
        }
        if (Clock::now() - first > std::chrono::milliseconds(waitMs)) {
            if (file.isOpen())
                file.close();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(FileWaitIntervalMs));
    }
}

std::string FileFailure::saveMessage() const
{
    return "Datei " + path + " kann nicht gespeichert werden: " + fileErrorText(error, osError);
}

bool readWholeFile(std::string_view path,
                   std::int64_t maxBytes,
                   std::string &bytes,
                   bool &missing,
                   FileFailure &failure,
                   int waitMs)
{
    bytes.clear();
    missing = false;
    failure = {};
    SharedFile file;
    // Other programs of the suite write in place under their exclusive lock: a read that did
    // not wait for it would see the file empty or half written.
    if (!openWhenFree(file,
                      path,
                      OpenAccess::Read,
                      ShareMode::DenyWrite,
                      Disposition::OpenExisting,
                      waitMs)) {
        if (file.error() == FileError::NotFound) {
            missing = true;
            return true;
        }
        return fail(failure, path, file.error(), file.osError());
    }
    const std::int64_t size = file.size();
    if (size < 0)
        return fail(failure, path, file.error(), file.osError());
    if (size > maxBytes)
        return failWith(failure, path, EFBIG);
    if (!file.readAll(bytes))
        return fail(failure, path, file.error(), file.osError());
    return true;
}

bool updateFile(std::string_view path,
                std::int64_t maxBytes,
                const std::function<bool(std::string &bytes)> &change,
                FileFailure &failure)
{
    failure = {};
    SharedFile file;
    // Read and write access: a file without write permission is read-only and stays unchanged.
    if (!openWhenFree(
            file, path, OpenAccess::ReadWrite, ShareMode::Exclusive, Disposition::OpenAlways))
        return fail(failure, path, file.error(), file.osError());
    struct stat st
    {
    };
    if (::fstat(file.handle(), &st) != 0)
        return failWith(failure, path, errno);
    // A pipe or a device in the file's place would be read for ever or replaced by a file.
    if (!S_ISREG(st.st_mode))
        return failWith(failure, path, EINVAL);
    // The read-only attribute is the owner's write bit, which binds also a process run as root.
    if ((st.st_mode & S_IWUSR) == 0)
        return failWith(failure, path, EACCES);
    if (st.st_size > maxBytes)
        return failWith(failure, path, EFBIG);
    std::string bytes;
    if (!file.readAll(bytes))
        return fail(failure, path, file.error(), file.osError());
    if (!change(bytes))
        return true;
    // Written while the old file is still held: the next process to lock it waits until the
    // new one is in place and then finds it through the name.
    if (!writeFileAtomic(path, bytes))
        return failWith(failure, path, errno);
    return true;
}

} // namespace platform
