#pragma once

#include "core/Variant.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {
class Stream;
}

namespace core {

// Bytes that do not form a valid variant stream, or a value the format cannot carry.
class EVariantStreamError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Arrays nested deeper than this are refused, so hostile bytes cannot exhaust the stack.
inline constexpr int MaxVariantNesting = 32;
// Memory one read may take: this many bytes per byte left in the stream when it starts, or
// the allowance below for small messages, whichever is more. A variant takes far more room than its
// few bytes in the stream (an empty one 4 bytes there), so a flat array of small values could
// otherwise ask for tens of times its frame.
inline constexpr std::int64_t ReadMemoryPerStreamByte = 4;
inline constexpr std::int64_t ReadMemoryAllowance = 64 * 1024;

// Writes and reads variants in the suite's byte format at the current position of a stream
// that the caller owns: little-endian 32-bit integers, counted Windows-1252 texts, values as
// their type code followed by their text form, one-dimensional arrays with their bounds. The
// Name arguments are keys of the callers and are not stored. Reading checks every count against
// the bytes that remain and every allocation against the read's memory budget, so damaged or
// hostile data raises EVariantStreamError or EVariantError and never takes more memory than
// ReadMemoryPerStreamByte times the stream's remaining bytes (at least ReadMemoryAllowance).
class TVariant2StreamConverter final
{
public:
    platform::Stream *Stream = nullptr; // not owned

    void WriteVariantArray(std::string_view Name, const Variant &Value);
    void ReadVariantArray(std::string_view Name, Variant &Value);
    void WriteVariantByteArray(std::string_view Name, const Variant &Value);
    void ReadVariantByteArray(std::string_view Name, Variant &Value);
    void WriteVariant(std::string_view Name, const Variant &Value);
    void ReadVariant(std::string_view Name, Variant &Value);
    void WriteText(std::string_view Name, std::string_view Text);
    void ReadText(std::string_view Name, std::string &Text);

private:
    void writeInt32(std::int32_t value);
    std::int32_t readInt32();
    std::int64_t remaining();
    platform::Stream &stream();
    // Takes `bytes` from the budget of the read under way; raises when it does not hold them.
    void charge(std::int64_t bytes);

    friend class ReadScope;
    int m_depth = 0;           // arrays being read or written right now
    int m_reads = 0;           // public read calls under way (nested calls share one budget)
    std::int64_t m_budget = 0; // bytes the read under way may still take
};

} // namespace core
