#pragma once

#include "platform/Stream.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// Compressed blob fields: what this program writes is one zlib stream made with level 1,
// window bits 15 and memory level 9 (it begins with 78 01); what it reads may be a zlib stream
// of any level, a gzip stream, raw deflate data or the plain bytes. Checksums are not verified;
// bytes after the deflate data are left unread.

// Deflates all of `source` into `target` from target's position; both end at position 0.
// Failures are swallowed (target keeps what was written).
void CompressStream(platform::Stream &source, platform::Stream &target);

// Inflates all of `source` (zlib, then gzip, then raw deflate) into `target` at its position
// and gives true. When none inflates to its final block the result is false and target gets
// source's plain bytes instead: a memory stream as its whole new contents, any other stream
// in place of the partial output from where it started. Both end at position 0. Never throws.
bool DecompressStream(platform::Stream &source, platform::Stream &target);

// Inflates a zlib stream (only that form) into a new buffer: it starts with `outEstimate`
// bytes (or the step when 0) and grows by the input size rounded up to 256. It stops at the end
// of the stream or at the first error (damage, no zlib header, input cut short, a preset
// dictionary asked for); the result holds the bytes produced so far: complete, partial or empty.
std::string InflateToBuffer(const void *data, std::size_t size, std::size_t outEstimate);
// InflateToBuffer with an estimate of size + 2,048, written to `stream` at its position;
// nothing happens for a size of 0.
void InflateToStream(const void *data, std::size_t size, platform::Stream &stream);

} // namespace core
