// Compressed blob fields as other programs or damaged tables hold them: inflated by both
// readers, within the inflated-size bound.
#include "FuzzSupport.h"

#include "core/BlobCompression.h"
#include "platform/files/Stream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string inflated = core::InflateToBuffer(data, size, 0);
    if (inflated.size() > core::MaxInflatedSize)
        std::abort();

    platform::MemoryStream source{std::string(fuzz::AsText(data, size))};
    platform::MemoryStream target;
    const bool unpacked = core::DecompressStream(source, target);
    if (target.bytes().size() > core::MaxInflatedSize)
        std::abort();
    // What does not inflate is kept as it was.
    if (!unpacked && target.bytes() != source.bytes())
        std::abort();
    return 0;
}
