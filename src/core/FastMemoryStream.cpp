/*
 * Holds a growable byte buffer with a stream position. Data occupies the first m_size bytes of a
 * block of m_capacity bytes; the position may lie beyond the size after a seek, and the next write
 * zeroes the bytes in between. Capacity changes go through setCapacity, which may move the block,
 * so views handed out earlier do not outlast them. writableRoom and commit form a pair: the caller
 * fills the room directly, then reports how much it used.
 */
#include "core/FastMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace core {

std::int64_t TFastMemoryStream::read(char *buffer, std::int64_t count)
{
    // The second test also keeps m_size - m_position from wrapping when the position is past the
    // end.
    if (count <= 0 || m_position >= m_size)
        return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(count), m_size - m_position);
    std::memcpy(buffer, m_memory.get() + m_position, n);
    m_position += n;
    return static_cast<std::int64_t>(n);
}

std::int64_t TFastMemoryStream::write(const char *data, std::int64_t count)
{
    if (count <= 0)
        return 0;
    const std::size_t end = m_position + static_cast<std::size_t>(count);
    if (end > m_size) {
        if (end > m_capacity)
            setCapacity(end);
        if (m_position > m_size)
            std::memset(m_memory.get() + m_size, 0, m_position - m_size);
        m_size = end;
    }
    std::memcpy(m_memory.get() + m_position, data, static_cast<std::size_t>(count));
    m_position = end;
    return count;
}

std::int64_t TFastMemoryStream::seek(std::int64_t offset, platform::SeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == platform::SeekOrigin::Current)
        base = static_cast<std::int64_t>(m_position);
    else if (origin == platform::SeekOrigin::End)
        base = static_cast<std::int64_t>(m_size);
    // A target before the start leaves the position as it was; one past the end is accepted.
    if (base + offset < 0)
        return -1;
    m_position = static_cast<std::size_t>(base + offset);
    return static_cast<std::int64_t>(m_position);
}

void TFastMemoryStream::setSize(std::int64_t size)
{
    if (size < 0)
        throw platform::StreamError("Stream-Schreibfehler");
    const auto newSize = static_cast<std::size_t>(size);
    const std::size_t old = m_size;
    setCapacity(newSize);
    if (newSize > old)
        std::memset(m_memory.get() + old, 0, newSize - old);
    m_size = newSize;
    m_position = std::min(m_position, newSize);
}

void TFastMemoryStream::clear()
{
    setCapacity(0);
    m_size = 0;
    m_position = 0;
}

std::string_view TFastMemoryStream::restView() const
{
    if (m_position >= m_size)
        return {};
    return {m_memory.get() + m_position, m_size - m_position};
}

void TFastMemoryStream::loadFromBytes(std::string_view bytes)
{
    setSize(static_cast<std::int64_t>(bytes.size()));
    // After setSize(0) the block is null, which memcpy must not be given.
    if (!bytes.empty())
        std::memcpy(m_memory.get(), bytes.data(), bytes.size());
    m_position = 0;
}

std::span<char> TFastMemoryStream::writableRoom(std::size_t count)
{
    if (m_position + count > m_capacity)
        setCapacity(m_position + count);
    // commit only moves position and size, so the gap has to be zeroed here.
    if (m_position > m_size)
        std::memset(m_memory.get() + m_size, 0, m_position - m_size);
    return {m_memory.get() + m_position, m_capacity - m_position};
}

void TFastMemoryStream::commit(std::size_t used)
{
    // Without this exit, commit(0) at a position past the end would raise the size.
    if (used == 0)
        return;
    m_position += std::min(used, m_capacity - m_position);
    m_size = std::max(m_size, m_position);
}

void TFastMemoryStream::setCapacity(std::size_t requested)
{
    // Growth by half the capacity (1 MiB from 1 MiB on); a request at or below the capacity
    // (shrinking, clearing) passes unchanged. Then rounded up to whole 8 KiB blocks.
    if (requested > m_capacity)
        requested += m_capacity < GrowthLimit ? m_capacity / 2 : GrowthLimit;
    // Capacity 8192 and a request of 10000 give 10000 + 4096 = 14096, rounded up to 16384.
    const std::size_t chosen = (requested + (MemoryDelta - 1)) & ~(MemoryDelta - 1);
    if (chosen == m_capacity)
        return;
    if (chosen == 0) {
        m_memory.reset();
        m_capacity = 0;
        return;
    }
    // realloc keeps the contents and, for large blocks, moves pages rather than bytes.
    char *block = static_cast<char *>(std::realloc(m_memory.get(), chosen));
    if (!block)
        throw std::bad_alloc();
    (void)m_memory.release();
    // realloc has already dealt with the old block, so ownership was released first; reset alone
    // would free it again.
    m_memory.reset(block);
    m_capacity = chosen;
}

} // namespace core
