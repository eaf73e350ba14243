#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// What taking a table file's lock found.
enum class TableLock {
    Held,    // the lock is this object's now
    Busy,    // another process (or another open of this one) holds a lock that conflicts
    Missing, // there is no such file
    Failed,  // the file cannot be locked: no regular file, no permission, no locks on the share
};

// The mark that a table file is open, seen by every process of the suite on every machine of
// a share: a process that has the file attached holds a read lock on its first byte (SQLite
// never locks it; its own locks lie at 1 GiB), and a process that replaces the file holds the
// write lock on that byte instead, which it gets only while no other process has the file
// open and which keeps every other process from opening it meanwhile. The locks are
// open-file-description locks on one description per process and file, shared by every
// connection of the process; that description is closed only when the last holder lets go, so
// closing it never drops SQLite's own locks of a connection that still has the file open.
class TableFileLock final
{
public:
    TableFileLock() = default;
    ~TableFileLock() { unlock(); }
    TableFileLock(TableFileLock &&other) noexcept;
    TableFileLock &operator=(TableFileLock &&other) noexcept;
    TableFileLock(const TableFileLock &) = delete;
    TableFileLock &operator=(const TableFileLock &) = delete;

    // The open mark for the file `path` names (Windows-1252). Held also when this process
    // holds the file exclusively; Held without a lock on a file system that has none, so a
    // table there opens as before. Busy while another process replaces the file.
    TableLock lockShared(std::string_view path);
    // The replacing mark: Busy while any other process, or another connection of this one,
    // has the file open, or while a program outside the suite's file layer is inside a
    // transaction on it. While held, this process's own opens of the file share it.
    TableLock lockExclusive(std::string_view path);
    void unlock();
    bool held() const { return m_held; }

private:
    TableLock hold(std::uint64_t device, std::uint64_t inode, bool exclusive);

    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    bool m_exclusive = false;
    bool m_held = false;
};

} // namespace platform
