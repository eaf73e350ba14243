/*
 * Moves bytes between a caller and either a string in memory or an open file, behind one
 * interface. The concrete read and write calls report how many bytes they moved; the shared
 * readBuffer() and writeBuffer() turn a short count into a StreamError. Reads, writes and seeks of
 * a stream share one position.
 */
#include "platform/files/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char *kReadError = "Stream-Lesefehler";
constexpr const char *kWriteError = "Stream-Schreibfehler";

} // namespace

// Measures by seeking to the end, so the old position is taken first and restored last.
std::int64_t Stream::size()
{
    const std::int64_t pos = seek(0, SeekOrigin::Current);
    const std::int64_t end = seek(0, SeekOrigin::End);
    seek(pos, SeekOrigin::Begin);
    return end;
}

// A throw can come after a partial read: with 4 of 10 bytes left, those 4 are already in the
// buffer.
void Stream::readBuffer(char *buffer, std::int64_t count)
{
    if (count > 0 && read(buffer, count) != count)
        throw StreamError(kReadError);
}

void Stream::writeBuffer(const char *data, std::int64_t count)
{
    if (count > 0 && write(data, count) != count)
        throw StreamError(kWriteError);
}

std::int64_t MemoryStream::read(char *buffer, std::int64_t count)
{
    const auto size = static_cast<std::int64_t>(m_data.size());
    if (count <= 0 || m_pos >= size)
        return 0;
    // With 10 bytes, position 7 and a count of 5, n is 3.
    const std::int64_t n = std::min(count, size - m_pos);
    std::memcpy(buffer, m_data.data() + m_pos, static_cast<std::size_t>(n));
    m_pos += n;
    return n;
}

std::int64_t MemoryStream::write(const char *data, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // With 4 bytes, position 6 and a count of 2, the string grows to 8 and bytes 4 and 5 become
    // zero.
    const auto end = static_cast<std::size_t>(m_pos + count);
    if (end > m_data.size())
        m_data.resize(end, '\0');
    std::memcpy(m_data.data() + m_pos, data, static_cast<std::size_t>(count));
    m_pos += count;
    return count;
}

std::int64_t MemoryStream::seek(std::int64_t offset, SeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = m_pos;
    else if (origin == SeekOrigin::End)
        base = static_cast<std::int64_t>(m_data.size());
    // A target before the first byte is refused and the position stays as it was.
    if (base + offset < 0)
        return -1;
    m_pos = base + offset; // past the end is allowed; a write there fills the gap with zeros
    return m_pos;
}

void MemoryStream::setSize(std::int64_t size)
{
    if (size < 0)
        throw StreamError(kWriteError);
    m_data.resize(static_cast<std::size_t>(size), '\0');
    // Cutting to 5 bytes from position 9 moves the position to 5.
    m_pos = std::min(m_pos, size);
}

void MemoryStream::setBytes(std::string bytes)
{
    m_data = std::move(bytes);
    m_pos = 0;
}

FileStream::FileStream(std::string_view path, FileMode mode)
{
    if (!m_file.open(path, mode.access, mode.share, mode.disposition)) {
        throw FileOpenError("Datei " + std::string(path)
                                + " kann nicht ge\xF6"
                                  "ffnet werden. "
                                + fileErrorText(m_file.error(), m_file.osError()),
                            m_file.error(),
                            m_file.osError());
    }
}

std::int64_t FileStream::read(char *buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    const std::int64_t n = m_file.read(buffer, count);
    // A failed read looks like the end of the file here; readBuffer() throws for both.
    return n < 0 ? 0 : n;
}

std::int64_t FileStream::write(const char *data, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // A write that fails part way counts as 0 bytes.
    return m_file.write(data, count) ? count : 0;
}

std::int64_t FileStream::seek(std::int64_t offset, SeekOrigin origin)
{
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    const off_t pos = m_file.isOpen() ? ::lseek(m_file.handle(), offset, whence) : -1;
    return pos;
}

void FileStream::setSize(std::int64_t size)
{
    if (!m_file.truncate(size))
        throw StreamError(kWriteError);
}

} // namespace platform
