#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Files that come from outside (a pasted or dropped file list, a picture file) are read to
// at most this many bytes; larger ones are not read.
inline constexpr qint64 kMaxInputFileBytes = qint64{64} << 20;

// The program's own settings and layout files (INI files, CSV lists, column and output
// layouts) are read to at most 16 MiB: the largest real one holds a few hundred KiB, and a
// bigger one is damaged or not what it claims to be.
inline constexpr std::int64_t kMaxSettingsFileBytes = std::int64_t{16} << 20;

enum class BoundedRead : std::uint8_t {
    Read,       // the whole file is in the bytes
    NotRegular, // a device, a pipe, a folder or a socket: nothing read
    TooLarge,   // more than the cap: nothing kept
    Failed,     // could not be opened or read
};

// Reads a regular file of at most `cap` bytes in chunks; a special file is never read (and a
// pipe never waited for), and a file that grows past the cap while it is read is refused.
// `error`, when given, says what went wrong, in German (Windows-1252): it is the reason the
// user's messages quote.
BoundedRead
ReadRegularFile(const QString &path, qint64 cap, QByteArray &bytes, QString *error = nullptr);

// The same for a file the caller opened already (to hold a share lock while reading): reads
// from the current position to the end. The descriptor should have been opened with
// O_NONBLOCK or be known not to be a pipe, or the open itself may have waited.
BoundedRead
ReadOpenFile(int fd, std::int64_t cap, std::string &bytes, std::string *error = nullptr);

// The one reader of the program's own settings and layout files (`path` in Windows-1252):
// opened through the file layer sharing everything (another program's exclusive hold refuses
// it), then read as ReadOpenFile with kMaxSettingsFileBytes. A file that is there but refused
// (a pipe, a device, a folder, too large, held, unreadable) is logged with its name, so the
// defaults the caller falls back to can be traced; a missing file is not logged.
BoundedRead
ReadSettingsFile(std::string_view path, std::string &bytes, std::string *error = nullptr);

// The log line for a settings file that was refused; for readers that open the file
// themselves and then use ReadOpenFile.
void LogRefusedSettingsFile(std::string_view path, std::string_view why);

} // namespace platform
