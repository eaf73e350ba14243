#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {

// Files that come from outside (a pasted or dropped file list, a picture file) are read to
// at most this many bytes; larger ones are not read.
inline constexpr qint64 kMaxInputFileBytes = qint64{64} << 20;

enum class BoundedRead : std::uint8_t {
    Read,       // the whole file is in the bytes
    NotRegular, // a device, a pipe, a folder or a socket: nothing read
    TooLarge,   // more than the cap: nothing kept
    Failed,     // could not be opened or read
};

// Reads a regular file of at most `cap` bytes in chunks; a special file is never read (and a
// pipe never waited for), and a file that grows past the cap while it is read is refused.
// `error`, when given, says what went wrong.
BoundedRead
ReadRegularFile(const QString &path, qint64 cap, QByteArray &bytes, QString *error = nullptr);

} // namespace platform
