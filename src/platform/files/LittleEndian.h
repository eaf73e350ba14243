#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The suite's binary formats keep numbers least significant byte first, on any machine.

// Appends the `count` (up to 8) low bytes of `value`, least significant first.
inline void appendLittleEndian(std::string &out, std::uint64_t value, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<char>(value & 0xFF));
        value >>= 8;
    }
}

// The number held by `count` (up to 8) bytes at `data`, least significant first.
inline std::uint64_t readLittleEndian(const void *data, std::size_t count)
{
    const auto *p = static_cast<const unsigned char *>(data);
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | p[i];
    return value;
}

inline std::uint64_t readLittleEndian(std::string_view bytes)
{
    return readLittleEndian(bytes.data(), bytes.size());
}

} // namespace platform
