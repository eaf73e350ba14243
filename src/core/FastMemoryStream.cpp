#include "core/FastMemoryStream.h"

#include <algorithm>
#include <cstring>

namespace core {

std::size_t TMemoryStream::Read(void *buffer, std::size_t count)
{
    if (m_position >= m_size || count == 0)
        return 0;
    const std::size_t n = std::min(count, m_size - m_position);
    std::memcpy(buffer, m_memory.get() + m_position, n);
    m_position += n;
    return n;
}

std::size_t TMemoryStream::Write(const void *buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    const std::size_t end = m_position + count;
    if (end > m_size) {
        if (end > m_capacity)
            setCapacity(end);
        if (m_position > m_size)
            std::memset(m_memory.get() + m_size, 0, m_position - m_size);
        m_size = end;
    }
    std::memcpy(m_memory.get() + m_position, buffer, count);
    m_position = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = static_cast<std::int64_t>(m_position);
    else if (origin == SeekOrigin::End)
        base = static_cast<std::int64_t>(m_size);
    const std::int64_t target = base + offset;
    m_position = target < 0 ? 0 : static_cast<std::size_t>(target);
    return static_cast<std::int64_t>(m_position);
}

void TMemoryStream::SetSize(std::size_t size)
{
    const std::size_t old = m_size;
    setCapacity(size);
    if (size > old)
        std::memset(m_memory.get() + old, 0, size - old);
    m_size = size;
    if (m_position > size)
        m_position = size;
}

void TMemoryStream::Clear()
{
    setCapacity(0);
    m_size = 0;
    m_position = 0;
}

std::string_view TMemoryStream::RestView() const
{
    if (m_position >= m_size)
        return {};
    return {m_memory.get() + m_position, m_size - m_position};
}

void TMemoryStream::LoadFromBytes(std::string_view bytes)
{
    SetSize(bytes.size());
    if (!bytes.empty())
        std::memcpy(m_memory.get(), bytes.data(), bytes.size());
    m_position = 0;
}

std::size_t TMemoryStream::Realloc(std::size_t newCapacity)
{
    if (newCapacity == 0)
        return 0;
    return (newCapacity + (MemoryDelta - 1)) & ~(MemoryDelta - 1);
}

void TMemoryStream::setCapacity(std::size_t capacity)
{
    const std::size_t chosen = Realloc(capacity);
    if (chosen == m_capacity)
        return;
    if (chosen == 0) {
        m_memory.reset();
        m_capacity = 0;
        return;
    }
    auto block = std::make_unique_for_overwrite<char[]>(chosen);
    if (m_size > 0)
        std::memcpy(block.get(), m_memory.get(), std::min(m_size, chosen));
    m_memory = std::move(block);
    m_capacity = chosen;
}

std::size_t TFastMemoryStream::Realloc(std::size_t newCapacity)
{
    const std::size_t current = Capacity();
    constexpr std::size_t kMiB = 0x100000;
    if (newCapacity > current)
        newCapacity += current < kMiB ? current / 2 : kMiB;
    return TMemoryStream::Realloc(newCapacity);
}

} // namespace core
