#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How an open file shares itself with other opens, kept as open-file-description locks that
// every project open path takes (outside programs are not bound by them).
enum class ShareMode {
    DenyNone,  // takes no lock
    DenyWrite, // a read lock: others may read, nobody may open for writing
    Exclusive, // a write lock: nobody else may open the file
};

enum class OpenAccess { Read, Write, ReadWrite };

enum class Disposition {
    OpenExisting, // fails when the file is missing
    OpenAlways,   // creates the file when missing
    CreateAlways, // creates the file or truncates it (only once the share check passed)
    CreateNew,    // fails when the file exists
};

// Why a file operation failed, in the terms the suite's file rules ask about.
enum class FileError {
    None,
    NotFound,         // the entry is missing
    PathNotFound,     // a folder of the path is no folder
    InvalidName,      // empty or too long a name
    SharingViolation, // another open holds a conflicting lock
    AccessDenied,     // permissions, a read-only file, a read-only file system
    AlreadyExists,
    IsDirectory,
    Other,
};

FileError fileErrorFromErrno(int err);
// True when a failed file operation may succeed if tried again a moment later: another process
// holds a conflicting lock or the file is busy (EAGAIN, EBUSY, ETXTBSY, EINTR), or the cause
// is none known to last. A missing entry or folder, missing permission, a read-only file system,
// a folder where a file is meant and a bad name last: trying again only costs the user time.
bool isRetryableFileError(int osError);
// True when a lock call failed because the file system keeps no locks at all (a share mounted
// without lock support): ENOLCK, EOPNOTSUPP, and EINVAL, which the open-file-description lock
// calls give where they are not supported. Waiting does not mend it.
bool isLockUnsupportedError(int osError);
// True when the file system of `path` (the file, or its folder when the file is missing)
// refuses to say whether the file is locked: it keeps no locks, and every locked open there
// fails with ENOLCK.
bool fileSystemRefusesLocks(std::string_view path);
// The reason of a failed file operation as the user reads it inside the suite's German
// messages (Windows-1252): the C library's texts are English, whatever the user reads.
std::string fileErrorText(FileError error, int osError);
// The same for a bare errno value.
std::string osErrorText(int osError);

// Test seam: called with the path and access before every open of SharedFile and every
// writeFileAtomic; an errno it returns fails that open as the system would have (0: go on).
// nullptr removes it. Lets tests meet permission errors also when they run as root.
using OpenFault = std::function<int(std::string_view path, OpenAccess access)>;
void setOpenFaultForTests(OpenFault fault);
// The seam's errno for this open, 0 without a seam.
int injectedOpenFault(std::string_view path, OpenAccess access);

// A file opened with an access and a share mode; the lock is held as long as the file is open.
// Moving transfers the open file; the destructor closes it.
class SharedFile final
{
public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(SharedFile &&other) noexcept;
    SharedFile &operator=(SharedFile &&other) noexcept;
    SharedFile(const SharedFile &) = delete;
    SharedFile &operator=(const SharedFile &) = delete;

    // Opens `path` (Windows-1252); false with error() set on failure. A conflicting lock of
    // another open gives FileError::SharingViolation, and then nothing was created or truncated.
    // A file system that keeps no locks fails a locked open at once with osError() ENOLCK.
    bool open(std::string_view path, OpenAccess access, ShareMode share, Disposition disposition);
    void close();

    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; }
    const std::string &path() const { return m_path; }
    FileError error() const { return m_error; }
    int osError() const { return m_osError; }

    // -1 on failure.
    std::int64_t size();
    std::int64_t position();
    bool seek(std::int64_t position);
    // Reads up to `count` bytes at the position: the number read (0 at the end), -1 on failure.
    std::int64_t read(char *buffer, std::int64_t count);
    // Writes all bytes at the position or fails.
    bool write(const char *data, std::int64_t count);
    bool write(std::string_view bytes) { return write(bytes.data(), std::int64_t(bytes.size())); }
    bool truncate(std::int64_t size);
    // The whole file from its first byte.
    bool readAll(std::string &bytes);

private:
    bool fail(int err);

    int m_fd = -1;
    std::string m_path;
    FileError m_error = FileError::None;
    int m_osError = 0;
};

// True when another open of the file holds a lock that conflicts with an open for writing
// (`forWrite`) or for reading. A file that cannot be opened to ask counts as unlocked.
// Caution: the probe opens and closes the file, which drops this process's classic POSIX
// locks on it (SQLite's), so it is not used on open database files.
bool hasConflictingLock(std::string_view path, bool forWrite);

// Deletes a file the Windows way: not while another open holds a lock on it, and not while it
// is read-only (no write permission). FileError::None on success.
FileError removeFile(std::string_view path);
// Renames a file or folder; a locked source (or, with `replace`, a locked target) is a sharing
// violation; without `replace` an existing target is FileError::AlreadyExists.
FileError renameFile(std::string_view from, std::string_view to, bool replace);

// What the file system tells about one entry.
struct FileInfo
{
    bool directory = false;
    bool regular = false;
    bool symlink = false;  // the entry itself is a link (only when links are not followed)
    bool readOnly = false; // the owner may not write
    std::uint32_t mode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSec = 0; // UTC seconds since 1970
    std::int64_t createdSec = 0;  // birth time where the file system keeps one, else 0
};

// FileError::None and `info` filled, or why the entry cannot be read.
FileError statPath(std::string_view path, FileInfo &info, bool followLinks = true);
// The read-only attribute: clears all write permission bits, or gives the owner write access.
bool setReadOnly(std::string_view path, bool readOnly);
// Sets the permission bits (to give saved attributes back).
bool setMode(std::string_view path, std::uint32_t mode);
// Creates one folder; FileError::None also when it exists as a folder already.
FileError makeFolder(std::string_view path);
FileError removeFolder(std::string_view path);

struct DirEntry
{
    std::string name; // Windows-1252
    bool directory = false;
    bool regular = false;
    // False when the file system's name has no Windows-1252 spelling (another script, a
    // decomposed umlaut, bytes that are no UTF-8): `name` then names no file, and `osName`
    // holds the name's own bytes.
    bool exact = true;
    std::string osName;
};

// The entries of a folder in directory order, without "." and ".."; false when the folder
// cannot be read (the entries read so far stay in `entries`).
bool listFolder(std::string_view folder, std::vector<DirEntry> &entries);

} // namespace platform
