#pragma once

#include "platform/files/Stream.h"
#include "platform/tables/DbForward.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {
class DataSet;
} // namespace platform

namespace core {

// Compressed blob fields: what this program writes is one zlib stream made with level 1,
// window bits 15 and memory level 9 (it begins with 78 01); what it reads may be a zlib stream
// of any level, a gzip stream, raw deflate data or the plain bytes. Checksums are not verified;
// bytes after the deflate data are left unread.

// The most that one blob may unpack to, far above any real blob of the suite: a stream that
// would unpack to more is damaged data (a few kilobytes of zlib can ask for gigabytes).
inline constexpr std::size_t MaxInflatedSize = std::size_t{64} << 20;

// Deflates all of `source` into `target` from target's position; both end at position 0.
// Failures are swallowed (target keeps what was written).
void CompressStream(platform::Stream &source, platform::Stream &target);

// Inflates all of `source` (zlib, then gzip, then raw deflate) into `target` at its position
// and gives true. When none inflates to its final block within MaxInflatedSize bytes of output,
// the result is false and target gets source's plain bytes instead: a memory stream as its
// whole new contents, any other stream in place of the partial output from where it started.
// Both end at position 0. Never throws.
bool DecompressStream(platform::Stream &source, platform::Stream &target);

// Inflates a zlib stream (only that form) into a new buffer: it starts with `outEstimate`
// bytes (or the step when 0) and grows by the input size rounded up to 256. It stops at the end
// of the stream or at the first error (damage, no zlib header, input cut short, a preset
// dictionary asked for); the result holds the bytes produced so far: complete, partial or empty
// (so the Adler-32 sum at the end is not checked: all bytes are there before it).
// A stream that would unpack to more than MaxInflatedSize bytes gives an empty result; the
// buffer never grows past that bound, and a failed allocation also gives an empty result.
std::string InflateToBuffer(const void *data, std::size_t size, std::size_t outEstimate);
// The same into `buffer`, whose room is used as it is and grown as needed (never shrunk, so a
// buffer kept for many small blobs is allocated once); returns the bytes produced, within it.
std::string_view
InflateInto(std::string &buffer, const void *data, std::size_t size, std::size_t outEstimate);
// InflateToBuffer with an estimate of size + 2,048, written to `stream` at its position (a
// TFastMemoryStream written at its end is inflated into in place, reserved for that estimate);
// nothing happens for a size of 0.
void InflateToStream(const void *data, std::size_t size, platform::Stream &stream);

// Writes `source`, compressed, into the blob field of the current record, replacing its old
// contents (the caller puts the record into edit or insert mode before and posts it after);
// when compressing fails the plain bytes are stored. A missing field raises the data set's
// error (platform::DataSetError).
void SaveCompressedBlob(platform::DataSet &table,
                        platform::Stream &source,
                        std::string_view fieldName);
// Fills `stream` from the blob field of the current record of any data set, inflated when it
// inflates (DecompressStream). Never throws: a missing field leaves the stream as it was; an
// error after the stream was cleared leaves it empty or partly filled.
void LoadCompressedBlob(platform::DataSet &dataSet,
                        std::string_view fieldName,
                        platform::Stream &stream);

// The field of the current record as stored in the table file, byte for byte. Raises the
// table's error (platform::DataSetError) when the read fails.
std::string ReadAdsFieldRaw(platform::DbTable &table, std::string_view fieldName);
// ReadAdsFieldRaw then InflateToStream into the cleared stream, left at position 0: only the
// zlib form inflates; gzip, raw deflate and plain contents give an empty stream, damaged or cut
// data the part inflated before the damage, data past MaxInflatedSize an empty stream. Read
// failures raise as ReadAdsFieldRaw does.
void ReadCompressedAdsField(platform::DbTable &table,
                            std::string_view fieldName,
                            platform::Stream &stream);

} // namespace core
