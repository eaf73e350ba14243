#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace testsupport {

// A zlib stream of `mebibytes` MiB of zeros, made without compressing them all: after a full
// flush the deflater starts afresh, so every further MiB of zeros gives the same bytes, which
// are repeated. About 1 KiB per MiB (1,024 MiB make a 1 MB blob); the stream has no end
// (readers that stop at a size cap never get there).
inline std::string ZeroBomb(int mebibytes)
{
    const std::string zeros(std::size_t{1} << 20, '\0');
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    const auto deflateOne = [&] {
        std::string out(8192, '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        if (deflate(&z, Z_FULL_FLUSH) != Z_OK || z.avail_in != 0)
            throw std::runtime_error("deflate failed");
        out.resize(out.size() - z.avail_out);
        return out;
    };
    std::string bomb = deflateOne(); // with the zlib header
    const std::string next = deflateOne();
    deflateEnd(&z);
    for (int i = 1; i < mebibytes; ++i)
        bomb += next;
    return bomb;
}

} // namespace testsupport
