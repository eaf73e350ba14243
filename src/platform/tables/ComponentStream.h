#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value kinds of the binary component stream, numbered by the type byte that leads each
// value in the stream.
enum class ComponentValueType : std::uint8_t {
    Null = 0x00, // end of a list; never a value of its own
    List = 0x01,
    Int8 = 0x02,
    Int16 = 0x03,
    Int32 = 0x04,
    Extended = 0x05, // 10-byte floating point
    String = 0x06,   // length byte + characters
    Ident = 0x07,    // enumeration value, colour or charset name
    False = 0x08,
    True = 0x09,
    Binary = 0x0A,  // 32-bit length + bytes
    Set = 0x0B,     // short strings up to an empty one
    LString = 0x0C, // 32-bit length + characters
    Nil = 0x0D,
    Collection = 0x0E,
    Single = 0x0F,
    Currency = 0x10, // 64-bit integer, four implied decimals
    Date = 0x11,     // 8-byte double
    WString = 0x12,  // 32-bit count + UTF-16LE code units
    Int64 = 0x13,
    Utf8String = 0x14, // 32-bit length + UTF-8 bytes
    Double = 0x15,
};

struct ComponentProperty;
struct ComponentItem;

// One typed value of the stream. Texts keep the bytes as the stream carries them (Windows-1252
// for String/LString/Ident/Set, UTF-8 or UTF-16LE for the wide kinds, raw bytes for the
// floating-point kinds), so a value read and written again gives the same bytes.
class ComponentValue final
{
public:
    ComponentValue() = default;

    // The smallest integer kind that holds the value.
    static ComponentValue integer(std::int64_t value);
    // An integer of a given width (Int8, Int16, Int32, Int64); raises when it does not fit.
    static ComponentValue integer(std::int64_t value, ComponentValueType kind);
    // String up to 255 characters, LString beyond.
    static ComponentValue text(std::string value);
    static ComponentValue boolean(bool value);
    static ComponentValue identifier(std::string name);
    static ComponentValue set(std::vector<std::string> elements);
    static ComponentValue list(std::vector<ComponentValue> values);
    static ComponentValue collection(std::vector<ComponentItem> items);
    static ComponentValue binary(std::string bytes);
    // Kinds Extended, Single, Double, Date or Currency.
    static ComponentValue real(double value,
                               ComponentValueType kind = ComponentValueType::Extended);
    static ComponentValue nil();
    // A value of a given kind with its payload as stored (used by the reader).
    static ComponentValue raw(ComponentValueType kind, std::string payload);

    ComponentValueType type() const { return m_type; }
    bool isInteger() const;
    bool isText() const; // String, LString, WString, Utf8String

    std::optional<std::int64_t> toInteger() const;
    // Texts in Windows-1252 (wide kinds converted; characters without a byte become '?').
    std::optional<std::string> toText() const;
    std::optional<bool> toBoolean() const;
    std::optional<double> toReal() const;
    // Ident name.
    std::optional<std::string> toIdentifier() const;

    // Payload of texts, identifiers, binary and floating-point kinds.
    const std::string &payload() const { return m_payload; }
    std::int64_t integerValue() const { return m_integer; }
    const std::vector<std::string> &setElements() const { return m_set; }
    const std::vector<ComponentValue> &listValues() const { return m_list; }
    const std::vector<ComponentItem> &items() const { return m_items; }

    bool operator==(const ComponentValue &other) const;

private:
    ComponentValueType m_type = ComponentValueType::Nil;
    std::int64_t m_integer = 0;
    std::string m_payload;
    std::vector<std::string> m_set;
    std::vector<ComponentValue> m_list;
    std::vector<ComponentItem> m_items;
};

// A published property: its (possibly dotted) name and value.
struct ComponentProperty
{
    std::string name;
    ComponentValue value;
    bool operator==(const ComponentProperty &) const = default;
};

// One item of a collection; `order` is the optional index that may precede an item.
struct ComponentItem
{
    std::optional<std::int64_t> order;
    std::vector<ComponentProperty> properties;
    bool operator==(const ComponentItem &) const = default;
};

// A streamed component with its properties and child components.
struct Component
{
    std::uint8_t filerFlags = 0; // inherited 1, child position 2, inline 4
    std::optional<std::int64_t> childPosition;
    std::string className;
    std::string name;
    std::vector<ComponentProperty> properties;
    std::vector<Component> children;

    // The property of that name, compared without regard to case; null when absent.
    const ComponentProperty *find(std::string_view propertyName) const;
    bool operator==(const Component &) const = default;
};

// Raised for malformed, truncated or too deeply nested streams, and by the writer for
// values it cannot encode.
class ComponentStreamError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The integer kinds (Int8 to Int64) and the text kinds (String, LString, WString, Utf8String).
bool isIntegerType(ComponentValueType type);
bool isTextType(ComponentValueType type);

// One value as a scan reports it: its kind, the integer of the integer kinds and the payload of
// the plain kinds (texts as the stream carries them); compound values carry only their kind.
struct ComponentScanValue
{
    ComponentValueType type = ComponentValueType::Nil;
    std::int64_t integer = 0;
    std::string_view payload;

    // An integer kind whose value fits 32 bits.
    bool isInt32() const
    {
        return isIntegerType(type) && integer >= INT32_MIN && integer <= INT32_MAX;
    }
};

// Receives what a scan finds in the streamed component itself (its children are checked but
// not reported): each property, and for a property holding a collection each item with the
// item's properties. Every view points into the scanned bytes.
class ComponentScanSink
{
public:
    virtual ~ComponentScanSink() = default;
    // Before the property's value is read.
    virtual void property(std::string_view name, ComponentValueType type) = 0;
    // After it was read (a collection's after its items).
    virtual void propertyValue(std::string_view /*name*/, const ComponentScanValue & /*value*/) {}
    virtual void itemStart() = 0;
    virtual void itemProperty(std::string_view name, const ComponentScanValue &value) = 0;
};

// Reads and writes the binary component streaming format ("TPF0", class name, name,
// properties, children). Every length is checked against the bytes left and nesting is
// limited, so hostile input only ever raises ComponentStreamError.
class ComponentStream final
{
public:
    ComponentStream() = delete;

    static constexpr std::string_view kSignature = "TPF0";
    static constexpr int kMaxDepth = 64;

    static bool hasSignature(std::string_view bytes);
    // The component after the signature; bytes behind it are ignored.
    static Component read(std::string_view bytes);
    // The same, keeping at most `maxItems` items of each collection: the items behind them
    // are checked as read() checks them, counted in `dropped` and not kept, so a damaged
    // stream that claims millions costs no memory for them.
    static Component read(std::string_view bytes, std::size_t maxItems, std::size_t &dropped);
    // Accepts and refuses exactly what read() does, but builds nothing: readers that take a few
    // values from streams read again and again use it.
    static void scan(std::string_view bytes, ComponentScanSink &sink);
    static std::string write(const Component &component);
};

} // namespace platform
