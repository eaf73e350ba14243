#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace core {

enum class SeekOrigin { Beginning, Current, End };

// A block of memory read and written like a file: size, position and a capacity that grows in
// steps of 8,192 bytes. Derived streams choose a different growth in Realloc.
class TMemoryStream
{
public:
    TMemoryStream() = default;
    virtual ~TMemoryStream() = default;
    TMemoryStream(const TMemoryStream &) = delete;
    TMemoryStream &operator=(const TMemoryStream &) = delete;

    static constexpr std::size_t MemoryDelta = 8192;

    // Both return the number of bytes moved.
    std::size_t Read(void *buffer, std::size_t count);
    std::size_t Write(const void *buffer, std::size_t count);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // The new position; a position before the start counts as 0, one beyond the end is kept
    // (the next write fills the gap with zeros).
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin);

    std::size_t Size() const { return m_size; }
    std::size_t Position() const { return m_position; }
    void SetPosition(std::size_t position) { m_position = position; }
    std::size_t Capacity() const { return m_capacity; }
    // Cuts or extends (with zeros) the contents; the position stays unless beyond the new end.
    void SetSize(std::size_t size);
    // Size, capacity and position 0.
    void Clear();

    const char *Memory() const { return m_memory.get(); }
    char *Memory() { return m_memory.get(); }
    // The whole contents, and the bytes from the position to the end.
    std::string_view View() const { return {m_memory.get(), m_size}; }
    std::string_view RestView() const;
    std::string ToString() const { return std::string(View()); }
    // Replaces the contents with `bytes`; position 0.
    void LoadFromBytes(std::string_view bytes);

protected:
    // Turns a requested capacity into the one to allocate; the base rounds up to MemoryDelta.
    virtual std::size_t Realloc(std::size_t newCapacity);

private:
    void setCapacity(std::size_t capacity);

    std::unique_ptr<char[]> m_memory;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
    std::size_t m_capacity = 0;
};

// The memory stream for large blobs and long texts: a growing stream gains half its capacity
// (1 MiB at a time from 1 MiB on) instead of one 8 KiB step, so writing byte by byte does not
// copy the whole block again and again.
class TFastMemoryStream final : public TMemoryStream
{
protected:
    std::size_t Realloc(std::size_t newCapacity) override;
};

} // namespace core
