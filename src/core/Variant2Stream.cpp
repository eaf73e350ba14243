#include "core/Variant2Stream.h"

#include "platform/files/LittleEndian.h"
#include "platform/files/Stream.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace core {

namespace {

// Keeps the nesting count right however a nested read or write ends.
class DepthGuard final
{
public:
    explicit DepthGuard(int &depth)
        : m_depth(depth)
    {
        if (++m_depth > MaxVariantNesting) {
            --m_depth;
            throw EVariantStreamError("Variant arrays are nested too deeply");
        }
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};

// Strings up to this length live inside the string object, without a heap block.
constexpr std::int64_t InlineTextBytes = 15;

// Heap bytes a text or byte string of `length` bytes takes beside its object.
std::int64_t heapBytes(std::int64_t length)
{
    return length > InlineTextBytes ? length + 1 : 0;
}

// The bounds of an array of `count` elements starting at `low`, as the format stores them.
std::int32_t highBoundFor(std::int32_t low, std::size_t count)
{
    const std::int64_t high = static_cast<std::int64_t>(low) + static_cast<std::int64_t>(count) - 1;
    if (high > std::numeric_limits<std::int32_t>::max())
        throw EVariantStreamError("Variant array too large for the stream format");
    return static_cast<std::int32_t>(high);
}

// Elements announced by stored bounds; 0 when high lies below low.
std::int64_t elementCount(std::int32_t low, std::int32_t high)
{
    const std::int64_t count = static_cast<std::int64_t>(high) - static_cast<std::int64_t>(low) + 1;
    return count < 0 ? 0 : count;
}

} // namespace

// The outermost public read call sets the memory budget from the bytes left in the stream;
// the calls it makes share it.
class ReadScope final
{
public:
    explicit ReadScope(TVariant2StreamConverter &converter)
        : m_converter(converter)
    {
        if (m_converter.m_reads++ == 0)
            m_converter.m_budget
                = std::max(ReadMemoryPerStreamByte * m_converter.remaining(), ReadMemoryAllowance);
    }
    ~ReadScope() { --m_converter.m_reads; }
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    TVariant2StreamConverter &m_converter;
};

void TVariant2StreamConverter::charge(std::int64_t bytes)
{
    if (bytes > m_budget)
        throw EVariantStreamError("Variant data needs more memory than its stream allows");
    m_budget -= bytes;
}

platform::Stream &TVariant2StreamConverter::stream()
{
    if (!Stream)
        throw EVariantStreamError("No stream assigned");
    return *Stream;
}

std::int64_t TVariant2StreamConverter::remaining()
{
    const std::int64_t left = stream().size() - stream().position();
    return left < 0 ? 0 : left;
}

void TVariant2StreamConverter::writeInt32(std::int32_t value)
{
    std::string bytes;
    platform::appendLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
    stream().writeBuffer(bytes.data(), 4);
}

std::int32_t TVariant2StreamConverter::readInt32()
{
    unsigned char bytes[4];
    if (stream().read(reinterpret_cast<char *>(bytes), 4) != 4)
        throw EVariantStreamError("Variant stream ends early");
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(platform::readLittleEndian(bytes, 4)));
}

void TVariant2StreamConverter::WriteText(std::string_view, std::string_view Text)
{
    if (Text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EVariantStreamError("Text too long for the stream format");
    writeInt32(static_cast<std::int32_t>(Text.size()));
    if (!Text.empty())
        stream().writeBuffer(Text);
}

void TVariant2StreamConverter::ReadText(std::string_view, std::string &Text)
{
    const ReadScope scope(*this);
    const std::int32_t length = readInt32();
    if (length < 0 || length > remaining())
        throw EVariantStreamError("Text length exceeds the variant stream");
    charge(heapBytes(length));
    std::string text(static_cast<std::size_t>(length), '\0');
    if (length > 0)
        stream().readBuffer(text.data(), length);
    Text = std::move(text);
}

void TVariant2StreamConverter::WriteVariantArray(std::string_view Name, const Variant &Value)
{
    if (Value.dimensionCount() != 1)
        throw EVariantStreamError("WriteVariantArray writes arrays of one dimension only.");
    DepthGuard guard(m_depth);
    writeInt32(1);
    writeInt32(Value.lowBound());
    if (Value.isByteArray()) {
        // Read element by element, a byte array's elements are byte values.
        writeInt32(highBoundFor(Value.lowBound(), Value.bytes().size()));
        for (unsigned char b : Value.bytes())
            WriteVariant(Name, Variant::ofInt(b, varByte));
        return;
    }
    writeInt32(highBoundFor(Value.lowBound(), Value.elements().size()));
    for (const Variant &element : Value.elements())
        WriteVariant(Name, element);
}

void TVariant2StreamConverter::ReadVariantArray(std::string_view Name, Variant &Value)
{
    const ReadScope scope(*this);
    DepthGuard guard(m_depth);
    if (readInt32() != 1)
        throw EVariantStreamError("ReadVariantArray only supports one dimension.");
    const std::int32_t low = readInt32();
    const std::int32_t high = readInt32();
    const std::int64_t count = elementCount(low, high);
    // Every element takes at least its 4-byte type code.
    if (count > remaining() / 4)
        throw EVariantStreamError("Variant array bounds exceed the stream");
    // Every element takes its variant in the array, whatever it holds: an array the budget
    // cannot hold is refused before anything is read, and the array gets its exact size.
    charge(count * static_cast<std::int64_t>(sizeof(Variant)));
    std::vector<Variant> elements;
    elements.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        ReadVariant(Name, elements.emplace_back());
    Value = Variant::ofArray(std::move(elements), low);
}

void TVariant2StreamConverter::WriteVariantByteArray(std::string_view, const Variant &Value)
{
    if (Value.dimensionCount() != 1)
        throw EVariantStreamError("WriteVariantByteArray writes arrays of one dimension only.");
    std::string bytes;
    if (Value.isByteArray()) {
        bytes = Value.bytes();
    } else {
        // An array of variants: each element must be a byte value.
        bytes.reserve(Value.elements().size());
        for (const Variant &element : Value.elements())
            bytes += static_cast<char>(element.convertedTo(varByte).toInt());
    }
    writeInt32(1);
    writeInt32(Value.lowBound());
    writeInt32(highBoundFor(Value.lowBound(), bytes.size()));
    if (!bytes.empty())
        stream().writeBuffer(bytes);
}

void TVariant2StreamConverter::ReadVariantByteArray(std::string_view, Variant &Value)
{
    const ReadScope scope(*this);
    if (readInt32() != 1)
        throw EVariantStreamError("ReadVariantByteArray only supports one dimension.");
    const std::int32_t low = readInt32();
    const std::int32_t high = readInt32();
    const std::int64_t count = elementCount(low, high);
    if (count > remaining())
        throw EVariantStreamError("Byte array bounds exceed the stream");
    charge(heapBytes(count));
    std::string bytes(static_cast<std::size_t>(count), '\0');
    if (count > 0)
        stream().readBuffer(bytes.data(), count);
    Value = Variant::ofBytes(std::move(bytes), low);
}

void TVariant2StreamConverter::WriteVariant(std::string_view Name, const Variant &Value)
{
    const std::uint16_t type = Value.type();
    writeInt32(type);
    if (Value.isArray()) {
        if ((type & varTypeMask) == varByte)
            WriteVariantByteArray(Name, Value);
        else
            WriteVariantArray(Name, Value);
        return;
    }
    if (type == varEmpty || type == varNull)
        return;
    // Every other value travels as its text; floats and dates in the process's formats.
    WriteText(Name, Value.toText());
}

void TVariant2StreamConverter::ReadVariant(std::string_view Name, Variant &Value)
{
    const ReadScope scope(*this);
    const auto type = static_cast<std::uint32_t>(readInt32());
    if (type & varArray) {
        if ((type & varTypeMask) == varByte)
            ReadVariantByteArray(Name, Value);
        else
            ReadVariantArray(Name, Value);
        return;
    }
    if (type == varEmpty) {
        Value = Variant();
        return;
    }
    if (type == varNull) {
        Value = Variant::null();
        return;
    }
    std::string text;
    ReadText(Name, text);
    // Texts are moved into place: a copy would hold a long text twice.
    if (type == varString || type == varOleStr) {
        Value = Variant::ofText(std::move(text), static_cast<std::uint16_t>(type));
        return;
    }
    const Variant source = Variant::ofText(std::move(text));
    if (type == varSingle || type == varDouble || type == varCurrency)
        Value = source.convertedTo(varDouble);
    else if (type > 0xFFFF)
        throw EVariantError("Could not convert variant of type (String) into type (Unknown)");
    else
        Value = source.convertedTo(static_cast<std::uint16_t>(type));
}

} // namespace core
