/*
 * Gives files Windows-like share modes on Linux by means of whole-file open-file-description
 * locks, and offers the file and folder operations that go with them. SharedFile::open checks for
 * foreign locks, takes its own and only then stores the descriptor; the other methods need that
 * descriptor and fail with EBADF without it. The locks are advisory, so they bind only programs
 * that ask for them, and for that reason removeFile and renameFile probe for a lock before they
 * act. System errors are sorted into FileError by fileErrorFromErrno, while SharedFile keeps the
 * errno next to it for the message text.
 */
#include "platform/files/SharedFile.h"

#include "platform/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Read locks get along with each other, so several DenyWrite readers can hold one file, while a
// write lock tolerates no other lock. DenyNone takes no lock, yet open still checks such an access
// against the locks of others.
int lockTypeOfShare(ShareMode share)
{
    switch (share) {
    case ShareMode::DenyWrite:
        return F_RDLCK;
    case ShareMode::Exclusive:
        return F_WRLCK;
    case ShareMode::DenyNone:
        break;
    }
    return F_UNLCK;
}

struct flock wholeFile(int type)
{
    struct flock fl
    {
    };
    fl.l_type = static_cast<short>(type);
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    // Length 0 means up to the end of the file however far it grows, so appended data is covered
    // as well.
    fl.l_len = 0;
    fl.l_pid = 0; // required for open-file-description locks
    return fl;
}

// True when a lock of another open file description conflicts with `type` on fd.
bool conflicts(int fd, int type)
{
    struct flock fl = wholeFile(type);
    // F_OFD_GETLK takes no lock; it sets l_type to F_UNLCK when the asked lock could be placed.
    // Asking with F_RDLCK finds only write locks, with F_WRLCK any lock. A failed query counts as
    // no conflict, so a file system without locks does not block the open here.
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

int openForProbe(const std::string &os)
{
    // O_NONBLOCK keeps a pipe of that name from holding up the probe. A file that may be written
    // but not read is tried again for writing, since the lock query does not depend on the kind of
    // open.
    int fd = ::open(os.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == EACCES)
        fd = ::open(os.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    return fd;
}

// The probe opens the file anew, so a lock held by a SharedFile of this same program counts as a
// conflict too. Closing the probe leaves that lock alone, because it belongs to its own open file
// description. A file that cannot be opened counts as unlocked, and the caller's next system call
// reports the real error.
bool probeLock(const std::string &os, bool forWrite)
{
    const int fd = openForProbe(os);
    if (fd < 0)
        return false;
    const bool locked = conflicts(fd, forWrite ? F_WRLCK : F_RDLCK);
    ::close(fd);
    return locked;
}

std::mutex g_faultMutex;
OpenFault g_fault;                   // guarded by g_faultMutex
std::atomic<bool> g_faultSet{false}; // spares every open the mutex while no seam is set

} // namespace

void setOpenFaultForTests(OpenFault fault)
{
    std::lock_guard lock(g_faultMutex);
    // Read before the move, which may leave fault empty. An empty fault switches the seam off.
    g_faultSet = static_cast<bool>(fault);
    g_fault = std::move(fault);
}

int injectedOpenFault(std::string_view path, OpenAccess access)
{
    if (!g_faultSet)
        return 0;
    // The copy is called after the mutex is released, so a fault may itself call
    // setOpenFaultForTests without a deadlock. It is tested again because the seam can be cleared
    // between the flag check and the copy.
    OpenFault fault;
    {
        std::lock_guard lock(g_faultMutex);
        fault = g_fault;
    }
    return fault ? fault(path, access) : 0;
}

// Codes without a case, ENOSPC and ENOLCK among them, become Other, and fileErrorText then chooses
// its words by the errno. EAGAIN stands for a foreign lock; SharedFile::open passes it on purpose.
FileError fileErrorFromErrno(int err)
{
    switch (err) {
    case 0:
        return FileError::None;
    case ENOENT:
        return FileError::NotFound;
    case ENOTDIR:
    case ELOOP:
        return FileError::PathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
        return FileError::InvalidName;
    case EAGAIN:
        return FileError::SharingViolation;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return FileError::AccessDenied;
    case EEXIST:
    case ENOTEMPTY:
        return FileError::AlreadyExists;
    case EISDIR:
        return FileError::IsDirectory;
    default:
        return FileError::Other;
    }
}

namespace {

void logLocksUnsupportedOnce(std::string_view path)
{
    static std::atomic<bool> logged{false};
    // exchange returns the old value, so of several threads arriving together just one writes the
    // warning.
    if (!logged.exchange(true))
        qCWarning(lcPlatform) << "The file system keeps no file locks; files such as"
                              << Cp1252::toQString(path) << "are read without one";
}

} // namespace

bool isLockUnsupportedError(int osError)
{
    return osError == ENOLCK || osError == EOPNOTSUPP || osError == EINVAL;
}

bool fileSystemRefusesLocks(std::string_view path)
{
    std::string os = osPath(path);
    int fd = openForProbe(os);
    if (fd < 0) {
        // A file that cannot be opened, such as one not yet created, is judged by its folder:
        // "/a/b.txt" asks "/a", "/b" asks "/", and "b.txt" asks ".".
        const std::size_t slash = os.rfind('/');
        os = slash == std::string::npos ? std::string(".")
             : slash == 0               ? std::string("/")
                                        : os.substr(0, slash);
        fd = ::open(os.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    struct flock fl = wholeFile(F_RDLCK);
    // errno is evaluated within this expression, before the close below can change it.
    const bool refused = ::fcntl(fd, F_OFD_GETLK, &fl) != 0 && isLockUnsupportedError(errno);
    ::close(fd);
    return refused;
}

// False for errors that waiting does not cure. Codes not listed, such as EAGAIN from a foreign
// lock or EBUSY, return true, so a new permanent error has to be added here.
bool isRetryableFileError(int osError)
{
    switch (osError) {
    case ENOLCK: // a file system without locks keeps refusing them
    case EOPNOTSUPP:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EINVAL:
    case EACCES:
    case EPERM:
    case EROFS:
        return false;
    default:
        return true;
    }
}

// The texts are Windows-1252 bytes. A \x escape swallows every hex digit after it, so a letter
// from a to f directly behind one needs a split literal.
std::string fileErrorText(FileError error, int osError)
{
    // The reasons stand inside the suite's German messages ("Datei ... kann nicht gespeichert
    // werden: ..."); the C library's texts are English whatever the user reads.
    switch (error) {
    case FileError::None:
        return "kein Fehler";
    case FileError::NotFound:
        return "Datei nicht gefunden";
    case FileError::PathNotFound:
        return "Pfad nicht gefunden";
    case FileError::InvalidName:
        return "ung\xFCltiger Name";
    case FileError::SharingViolation:
        return "von einem anderen Programm gesperrt";
    case FileError::AccessDenied:
        return "Zugriff verweigert";
    case FileError::AlreadyExists:
        return "ist bereits vorhanden";
    case FileError::IsDirectory:
        return "ist ein Ordner";
    case FileError::Other:
        break;
    }
    // Reached for Other, where the errno is all that tells the cases apart: ENOSPC maps to Other
    // and gets its own words here, an unlisted code gets its number.
    switch (osError) {
    case ENOSPC:
        return "kein Platz mehr auf dem Datentr\xE4ger";
    case EDQUOT:
        return "Speicherkontingent ersch\xF6pft";
    case EFBIG:
        return "Datei zu gro\xDF";
    case EROFS:
        return "Datentr\xE4ger ist schreibgesch\xFCtzt";
    case EIO:
        return "Ein-/Ausgabefehler des Datentr\xE4gers";
    case ENAMETOOLONG:
        return "Name zu lang";
    case ENOTDIR:
        return "ein Teil des Pfads ist kein Ordner";
    case EMFILE:
    case ENFILE:
        return "zu viele offene Dateien";
    case ENOMEM:
        return "nicht gen\xFCgend Speicher";
    case ELOOP:
        return "zu viele Verkn\xFCpfungen im Pfad";
    case EXDEV:
        return "Ziel liegt auf einem anderen Datentr\xE4ger";
    case ENOTEMPTY:
        return "Ordner ist nicht leer";
    case EBUSY:
        return "wird gerade verwendet";
    case ENOLCK:
        return "der Ordner unterst\xFCtzt keine Dateisperren";
    default:
        return "Systemfehler " + std::to_string(osError);
    }
}

std::string osErrorText(int osError)
{
    return fileErrorText(fileErrorFromErrno(osError), osError);
}

SharedFile::~SharedFile()
{
    close();
}

SharedFile::SharedFile(SharedFile &&other) noexcept
    : m_fd(other.m_fd)
    , m_path(std::move(other.m_path))
    , m_error(other.m_error)
    , m_osError(other.m_osError)
{
    // The descriptor and its lock change owner without a reopen. Without the -1 the destructor of
    // other would close the file under its new owner.
    other.m_fd = -1;
}

SharedFile &SharedFile::operator=(SharedFile &&other) noexcept
{
    if (this != &other) {
        // The file held so far is closed first, or its descriptor and lock would leak. The self
        // check above keeps an object from closing what it is about to take over.
        close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_error = other.m_error;
        m_osError = other.m_osError;
        other.m_fd = -1;
    }
    return *this;
}

// Keeps both forms of the error and returns false so that callers can leave with "return
// fail(errno)". Where a close comes first, errno must be saved before it.
bool SharedFile::fail(int err)
{
    m_osError = err;
    m_error = fileErrorFromErrno(err);
    return false;
}

// The steps have a fixed order: open without emptying, refuse folders, look for foreign locks,
// take the own lock, then truncate. The descriptor stays local until all of them succeed, so after
// a failure the object is closed and holds only the error.
bool SharedFile::open(std::string_view path,
                      OpenAccess access,
                      ShareMode share,
                      Disposition disposition)
{
    close();
    m_path = std::string(path);
    m_error = FileError::None;
    m_osError = 0;
    if (path.empty()) {
        m_error = FileError::InvalidName;
        // Set by hand, because fail(ENOENT) would report NotFound instead of InvalidName.
        m_osError = ENOENT;
        return false;
    }
    if (const int fault = injectedOpenFault(path, access); fault != 0)
        return fail(fault);
    const std::string os = osPath(path);
    int lockType = lockTypeOfShare(share);
    // A lock needs an open of its own kind: a read lock a readable, a write lock a writable one.
    const bool needRead = access != OpenAccess::Write || lockType == F_RDLCK;
    const bool needWrite = access != OpenAccess::Read || lockType == F_WRLCK;
    // Non-blocking for the open only, so a pipe put where a file belongs never holds the
    // program up waiting for its other end; the readers of such a name refuse it afterwards.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Reading with Exclusive, for example, needs both kinds and opens with O_RDWR, as does Write
    // with DenyWrite.
    flags |= needRead && needWrite ? O_RDWR : needWrite ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case Disposition::OpenExisting:
        break;
    case Disposition::OpenAlways:
    // CreateAlways does not use O_TRUNC: the open would then empty a file that another program has
    // locked. ftruncate does it further down, after the lock checks.
    case Disposition::CreateAlways:
        flags |= O_CREAT;
        break;
    case Disposition::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    }
    int fd = ::open(os.c_str(), flags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS) && access == OpenAccess::Read
        && lockType == F_WRLCK) {
        // A read-only file opened exclusively for reading: the strongest lock a reading open
        // can take is a read lock, which still keeps every writer out.
        lockType = F_RDLCK;
        flags = (flags & ~O_ACCMODE) | O_RDONLY;
        fd = ::open(os.c_str(), flags, 0666);
    }
    if (fd < 0)
        return fail(errno);
    struct stat st
    {
    };
    // Linux opens a folder for reading without complaint, so it has to be refused here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(EISDIR);
    }
    if (const int status = ::fcntl(fd, F_GETFL); status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    const bool writes = access != OpenAccess::Read;
    // A DenyNone reader asks with F_RDLCK and is stopped only by a foreign write lock. A DenyNone
    // writer asks with F_WRLCK and is stopped by a DenyWrite reader's read lock too. Opens that
    // take no lock of their own thus still respect the others.
    const int probe = (writes || share == ShareMode::Exclusive) ? F_WRLCK : F_RDLCK;
    if (conflicts(fd, probe)) {
        ::close(fd);
        return fail(EAGAIN);
    }
    if (lockType != F_UNLCK) {
        struct flock fl = wholeFile(lockType);
        // Another program may have taken its lock since the check above, so this call can still
        // fail; it does not wait.
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            const int err = errno;
            if (isLockUnsupportedError(err) && access == OpenAccess::Read && lockType == F_RDLCK) {
                // A folder that keeps no locks cannot keep writers out, but the suite's writers
                // replace whole files by renaming, so a read still sees a whole file: the
                // settings there are read, only their writes fail.
                logLocksUnsupportedOnce(path);
                m_fd = fd;
                return true;
            }
            ::close(fd);
            if (isLockUnsupportedError(err))
                return fail(ENOLCK); // one error however the file system words it
            // The system may report a held lock as EACCES or EAGAIN. Both become EAGAIN, or a
            // locked file would be shown as access denied.
            return fail(err == EACCES ? EAGAIN : err);
        }
    }
    if (disposition == Disposition::CreateAlways && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    m_fd = fd;
    return true;
}

void SharedFile::close()
{
    // -1 marks the closed state, so a second close, or one after a move, does nothing. The last
    // error stays readable.
    if (m_fd >= 0) {
        ::close(m_fd); // the open-file-description lock goes with the last descriptor
        m_fd = -1;
    }
}

std::int64_t SharedFile::size()
{
    struct stat st
    {
    };
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        fail(m_fd < 0 ? EBADF : errno);
        return -1;
    }
    return st.st_size;
}

std::int64_t SharedFile::position()
{
    const off_t pos = m_fd < 0 ? -1 : ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        fail(m_fd < 0 ? EBADF : errno);
    return pos;
}

bool SharedFile::seek(std::int64_t position)
{
    if (m_fd < 0)
        return fail(EBADF);
    if (::lseek(m_fd, position, SEEK_SET) < 0)
        return fail(errno);
    return true;
}

// Reads on until count bytes are there or the file ends, so a result below count means the end was
// reached. After -1 the position may have moved by what was already read.
std::int64_t SharedFile::read(char *buffer, std::int64_t count)
{
    if (m_fd < 0) {
        fail(EBADF);
        return -1;
    }
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, buffer + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool SharedFile::write(const char *data, std::int64_t count)
{
    if (m_fd < 0)
        return fail(EBADF);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, data + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            // A signal may interrupt the call before anything is written; the same rest is then
            // tried again. After any other error, part of the data may already be in the file.
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += n;
    }
    return true;
}

bool SharedFile::truncate(std::int64_t size)
{
    if (m_fd < 0)
        return fail(EBADF);
    // The file position does not move, so after a cut it can lie behind the new end.
    if (::ftruncate(m_fd, size) != 0)
        return fail(errno);
    return true;
}

bool SharedFile::readAll(std::string &bytes)
{
    const std::int64_t total = size();
    if (total < 0 || !seek(0))
        return false;
    std::string data(static_cast<std::size_t>(total), '\0');
    // The size is taken once. A file cut from 10 to 6 bytes in between yields 6, and what is
    // appended later is not read. The caller's bytes are replaced only on success.
    const std::int64_t got = read(data.data(), total);
    if (got < 0)
        return false;
    data.resize(static_cast<std::size_t>(got));
    bytes = std::move(data);
    return true;
}

// With forWrite any foreign lock counts, without it only a write lock. The answer holds for the
// moment of the call, as no lock is kept.
bool hasConflictingLock(std::string_view path, bool forWrite)
{
    return !path.empty() && probeLock(osPath(path), forWrite);
}

FileError removeFile(std::string_view path)
{
    if (path.empty())
        return FileError::InvalidName;
    const std::string os = osPath(path);
    struct stat st
    {
    };
    // lstat looks at a link itself, so a link is removed without regard to the locks or mode of
    // its target.
    if (::lstat(os.c_str(), &st) != 0)
        return fileErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return FileError::IsDirectory;
    if (S_ISREG(st.st_mode)) {
        // unlink asks only for rights on the folder, so a file without any write bit, such as mode
        // 0444, would go; it is refused here as a read-only file is on Windows.
        if ((st.st_mode & 0222) == 0)
            return FileError::AccessDenied;
        // Linux would delete a file another program holds open; the suite's programs rely on
        // a locked file staying.
        if (probeLock(os, true))
            return FileError::SharingViolation;
    }
    if (::unlink(os.c_str()) != 0)
        return fileErrorFromErrno(errno);
    return FileError::None;
}

FileError renameFile(std::string_view from, std::string_view to, bool replace)
{
    if (from.empty() || to.empty())
        return FileError::InvalidName;
    const std::string osFrom = osPath(from);
    const std::string osTo = osPath(to);
    struct stat st
    {
    };
    if (::lstat(osFrom.c_str(), &st) != 0)
        return fileErrorFromErrno(errno);
    if (S_ISREG(st.st_mode) && probeLock(osFrom, true))
        return FileError::SharingViolation;
    if (replace) {
        // A missing target cannot be opened and thus counts as unlocked, so replacing also works
        // when there is nothing to replace.
        if (probeLock(osTo, true))
            return FileError::SharingViolation;
        if (::rename(osFrom.c_str(), osTo.c_str()) != 0)
            return fileErrorFromErrno(errno);
        return FileError::None;
    }
    // RENAME_NOREPLACE lets the kernel check and rename in one step, so a target created at the
    // last moment is not overwritten; it comes back as AlreadyExists.
    if (::renameat2(AT_FDCWD, osFrom.c_str(), AT_FDCWD, osTo.c_str(), RENAME_NOREPLACE) != 0)
        return fileErrorFromErrno(errno);
    return FileError::None;
}

FileError statPath(std::string_view path, FileInfo &info, bool followLinks)
{
    // Reset first, so after a failure info holds defaults and nothing from an earlier call.
    info = FileInfo{};
    if (path.empty())
        return FileError::InvalidName;
    const std::string os = osPath(path);
    struct statx sx
    {
    };
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(AT_FDCWD, os.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return fileErrorFromErrno(errno);
    info.directory = S_ISDIR(sx.stx_mode);
    info.regular = S_ISREG(sx.stx_mode);
    info.symlink = S_ISLNK(sx.stx_mode);
    // Looks at the owner's write bit alone; whether this user may write is not tested.
    info.readOnly = (sx.stx_mode & S_IWUSR) == 0;
    info.mode = sx.stx_mode & 07777;
    info.size = static_cast<std::int64_t>(sx.stx_size);
    info.modifiedSec = sx.stx_mtime.tv_sec;
    // Not every file system records a creation time. stx_mask tells whether one was delivered, and
    // 0 stands for unknown.
    info.createdSec = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : 0;
    return FileError::None;
}

bool setReadOnly(std::string_view path, bool readOnly)
{
    struct stat st
    {
    };
    const std::string os = osPath(path);
    if (path.empty() || ::stat(os.c_str(), &st) != 0)
        return false;
    // The two directions do not mirror each other: 0664 made read-only becomes 0444, and made
    // writable again 0644, because only the owner's bit returns.
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t(0222)) : (st.st_mode | S_IWUSR);
    return ::chmod(os.c_str(), mode & 07777) == 0;
}

bool setMode(std::string_view path, std::uint32_t mode)
{
    return !path.empty() && ::chmod(osPath(path).c_str(), mode & 07777) == 0;
}

FileError makeFolder(std::string_view path)
{
    if (path.empty())
        return FileError::InvalidName;
    const std::string os = osPath(path);
    if (::mkdir(os.c_str(), 0777) == 0)
        return FileError::None;
    // Saved because the stat below may overwrite it. A folder that is already there, even through
    // a link, counts as success; missing parent folders are not created.
    const int err = errno;
    struct stat st
    {
    };
    if (err == EEXIST && ::stat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return FileError::None;
    return fileErrorFromErrno(err);
}

FileError removeFolder(std::string_view path)
{
    if (path.empty())
        return FileError::InvalidName;
    // rmdir takes only empty folders; ENOTEMPTY for a filled one comes back as AlreadyExists.
    if (::rmdir(osPath(path).c_str()) != 0)
        return fileErrorFromErrno(errno);
    return FileError::None;
}

// Entries are appended and the vector is not cleared. When reading fails halfway, the result is
// false and the entries found so far remain.
bool listFolder(std::string_view folder, std::vector<DirEntry> &entries)
{
    const std::string os = osPath(folder.empty() ? std::string_view(".") : folder);
    DIR *dir = ::opendir(os.c_str());
    if (!dir)
        return false;
    const int dirFd = ::dirfd(dir);
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared here and after each entry, since calls in the loop body may set it.
    errno = 0;
    bool ok = true;
    while (const dirent *e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..")
            continue;
        DirEntry entry;
        entry.name = Cp1252::fromUtf8(name);
        // Plain ASCII names, most of them, are spelt alike in both.
        const bool ascii = std::all_of(
            name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // A name that does not survive the way to Windows-1252 and back could not be opened by its
        // converted form, so its original bytes are kept in osName.
        if (!ascii && Cp1252::toUtf8(entry.name) != name) {
            entry.exact = false;
            entry.osName = name;
        }
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            // Links count as what they point to, as the Windows directory search sees them.
            struct stat st
            {
            };
            // When the target of a link is missing, type stays as it was and the entry is listed
            // as neither folder nor regular file.
            if (::fstatat(dirFd, e->d_name, &st, 0) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        entry.directory = type == DT_DIR;
        entry.regular = type == DT_REG;
        entries.push_back(std::move(entry));
        errno = 0;
    }
    if (errno != 0)
        ok = false;
    ::closedir(dir);
    return ok;
}

} // namespace platform
