#include "platform/tables/TableFileLock.h"

#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// SQLite's own locks: the pending byte at 1 GiB, the reserved byte and the shared range after
// it (510 bytes), all of them classic POSIX locks of the process that holds them.
constexpr off_t kSqliteLockStart = 0x40000000;
constexpr off_t kSqliteLockBytes = 512;

using FileKey = std::pair<std::uint64_t, std::uint64_t>; // device, inode

// This process's one open file description per locked table file.
struct Entry
{
    int fd = -1;
    int shared = 0;
    int exclusive = 0;
    bool lockable = true; // false on a file system without open-file-description locks
};

std::mutex g_mutex;
std::map<FileKey, Entry> g_entries; // guarded by g_mutex

FileKey keyOf(const struct stat &st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

struct flock range(short type, off_t start, off_t length)
{
    struct flock fl
    {
    };
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0; // required for open-file-description locks
    return fl;
}

// The open mark on the first byte; errno set on failure.
bool setMark(int fd, short type)
{
    struct flock fl = range(type, 0, 1);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool conflictingLockError(int err)
{
    return err == EAGAIN || err == EACCES;
}

// True when a connection of any process holds one of SQLite's locks on the file.
bool inSqliteTransaction(int fd)
{
    struct flock fl = range(F_WRLCK, kSqliteLockStart, kSqliteLockBytes);
    return ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

// True when the path still names the open file: a lock on a file that was replaced meanwhile
// marks nothing.
bool stillNamed(int fd, const std::string &os)
{
    struct stat byHandle
    {
    };
    struct stat byName
    {
    };
    return ::fstat(fd, &byHandle) == 0 && ::stat(os.c_str(), &byName) == 0
           && keyOf(byHandle) == keyOf(byName);
}

// Opens the file a stat found; Busy when the path names another file by now.
TableLock openFound(const std::string &os, const FileKey &key, int flags, int &fd)
{
    fd = ::open(os.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? TableLock::Busy : TableLock::Failed;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || keyOf(st) != key) {
        ::close(fd);
        fd = -1;
        return TableLock::Busy;
    }
    return TableLock::Held;
}

TableLock statFile(const std::string &os, FileKey &key)
{
    struct stat st
    {
    };
    if (::stat(os.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TableLock::Missing : TableLock::Failed;
    if (!S_ISREG(st.st_mode))
        return TableLock::Failed;
    key = keyOf(st);
    return TableLock::Held;
}

} // namespace

TableFileLock::TableFileLock(TableFileLock &&other) noexcept
    : m_device(other.m_device)
    , m_inode(other.m_inode)
    , m_exclusive(other.m_exclusive)
    , m_held(std::exchange(other.m_held, false))
{}

TableFileLock &TableFileLock::operator=(TableFileLock &&other) noexcept
{
    if (this != &other) {
        unlock();
        m_device = other.m_device;
        m_inode = other.m_inode;
        m_exclusive = other.m_exclusive;
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

TableLock TableFileLock::lockShared(std::string_view path)
{
    unlock();
    const std::string os = osPath(path);
    FileKey key;
    if (const TableLock found = statFile(os, key); found != TableLock::Held)
        return found;
    std::lock_guard guard(g_mutex);
    auto it = g_entries.find(key);
    if (it == g_entries.end()) {
        int fd = -1;
        if (const TableLock opened = openFound(os, key, O_RDONLY, fd); opened != TableLock::Held)
            return opened;
        Entry entry{fd, 0, 0, true};
        if (!setMark(fd, F_RDLCK)) {
            if (conflictingLockError(errno)) {
                ::close(fd);
                return TableLock::Busy;
            }
            entry.lockable = false; // the share keeps no locks: the table opens unmarked
        } else if (!stillNamed(fd, os)) {
            ::close(fd);
            return TableLock::Busy;
        }
        it = g_entries.emplace(key, entry).first;
    }
    ++it->second.shared;
    return hold(key.first, key.second, false);
}

TableLock TableFileLock::lockExclusive(std::string_view path)
{
    unlock();
    const std::string os = osPath(path);
    FileKey key;
    if (const TableLock found = statFile(os, key); found != TableLock::Held)
        return found;
    std::lock_guard guard(g_mutex);
    // Open in this process already: by another connection, or by another replacement.
    if (g_entries.count(key) != 0)
        return TableLock::Busy;
    int fd = -1;
    if (const TableLock opened = openFound(os, key, O_RDWR, fd); opened != TableLock::Held)
        return opened;
    TableLock result = TableLock::Held;
    if (!setMark(fd, F_WRLCK))
        result = conflictingLockError(errno) ? TableLock::Busy : TableLock::Failed;
    else if (inSqliteTransaction(fd) || !stillNamed(fd, os))
        result = TableLock::Busy;
    if (result != TableLock::Held) {
        ::close(fd);
        return result;
    }
    g_entries.emplace(key, Entry{fd, 0, 1, true});
    return hold(key.first, key.second, true);
}

TableLock TableFileLock::hold(std::uint64_t device, std::uint64_t inode, bool exclusive)
{
    m_device = device;
    m_inode = inode;
    m_exclusive = exclusive;
    m_held = true;
    return TableLock::Held;
}

void TableFileLock::unlock()
{
    if (!m_held)
        return;
    m_held = false;
    std::lock_guard guard(g_mutex);
    const auto it = g_entries.find({m_device, m_inode});
    if (it == g_entries.end())
        return;
    Entry &entry = it->second;
    --(m_exclusive ? entry.exclusive : entry.shared);
    if (entry.shared == 0 && entry.exclusive == 0) {
        ::close(entry.fd);
        g_entries.erase(it);
    } else if (m_exclusive && entry.exclusive == 0 && entry.lockable) {
        // The replacement is done and this process keeps the file open: others may open it
        // again. A conversion on the same description, so no moment passes without a lock.
        setMark(entry.fd, F_RDLCK);
    }
}

} // namespace platform
