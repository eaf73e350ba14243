#pragma once

#include "platform/files/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace core {

// The memory stream for large blobs and long texts: one block of memory whose capacity grows by
// half (by 1 MiB at a time from 1 MiB on) and is rounded up to 8,192 bytes, so writing byte by
// byte does not copy the whole block again on every 8 KiB step. Shrinking takes the size asked.
class TFastMemoryStream final : public platform::Stream
{
public:
    TFastMemoryStream() = default;
    TFastMemoryStream(const TFastMemoryStream &) = delete;
    TFastMemoryStream &operator=(const TFastMemoryStream &) = delete;

    static constexpr std::size_t MemoryDelta = 8192;
    static constexpr std::size_t GrowthLimit = 0x100000;

    std::int64_t read(char *buffer, std::int64_t count) override;
    std::int64_t write(const char *data, std::int64_t count) override;
    using platform::Stream::size;
    // A position before the start gives -1 and moves nothing; one beyond the end is kept (the
    // next write fills the gap with zeros).
    std::int64_t seek(std::int64_t offset, platform::SeekOrigin origin) override;
    void setSize(std::int64_t size) override;

    std::size_t capacity() const { return m_capacity; }
    // Size, capacity and position 0.
    void clear();
    const char *memory() const { return m_memory.get(); }
    // The whole contents, and the bytes from the position to the end.
    std::string_view view() const { return {m_memory.get(), m_size}; }
    std::string_view restView() const;
    std::string bytes() const { return std::string(view()); }
    // Replaces the contents; position 0.
    void loadFromBytes(std::string_view bytes);

    // For a producer that writes in place (an inflater): the memory from the position to the
    // end of the capacity, at least `count` bytes (grown as a write of `count` bytes grows it).
    // `commit` then makes the first `used` bytes written there part of the contents, as a
    // write of them would.
    std::span<char> writableRoom(std::size_t count);
    void commit(std::size_t used);

private:
    void setCapacity(std::size_t requested);

    struct FreeBlock
    {
        void operator()(char *p) const noexcept { std::free(p); }
    };
    // A malloc'ed block, so growing can extend it in place (realloc) instead of copying.
    std::unique_ptr<char, FreeBlock> m_memory;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
    std::size_t m_capacity = 0;
};

} // namespace core
