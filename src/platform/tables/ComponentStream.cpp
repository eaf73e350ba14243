/*
 * Turns a binary component stream into a tree of Component objects and back, or walks it without
 * building the tree. ComponentStream checks the signature and hands the bytes after it to Parser,
 * which builds the tree, or to Scanner, which reports the top component's properties to a sink;
 * Writer does the reverse. Both readers share ByteCursor's bounds checks and recurse through
 * components, properties and values in the same order with the same depth count, so a change of
 * format has to be made in Parser, Scanner and Writer together. Errors in the data leave as
 * ComponentStreamError.
 */
#include "platform/tables/ComponentStream.h"

#include "platform/files/LittleEndian.h"
#include "platform/text/Cp1252.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

using VT = ComponentValueType;

// A bit of the low half of the prefix byte F0..FF. When it is set, an integer value with the
// child's position stands between the prefix and the class name.
constexpr std::uint8_t kChildPosFlag = 0x02;

// The readers take exactly this many bytes after the type byte and Writer refuses a payload of
// another size. 0 means the kind is not a floating-point one.
std::size_t realPayloadSize(VT kind)
{
    switch (kind) {
    case VT::Extended:
        return 10;
    case VT::Single:
        return 4;
    case VT::Double:
    case VT::Date:
    case VT::Currency:
        return 8;
    default:
        return 0;
    }
}

// 80-bit x87 extended: sign and 15-bit exponent (bias 16383) over a 64-bit mantissa with an
// explicit integer bit.
double extendedToDouble(std::string_view p)
{
    // The mantissa comes first in the ten bytes, and the sign and exponent share the last two.
    const std::uint64_t mantissa = readLittleEndian(p.substr(0, 8));
    const auto signExp = static_cast<std::uint16_t>(readLittleEndian(p.substr(8, 2)));
    const bool negative = (signExp & 0x8000) != 0;
    const int exponent = signExp & 0x7FFF;
    // The mantissa is an integer here, so its 63 fraction bits are taken off the exponent as well
    // as the bias. For 1.0 the mantissa is 2^63 and the exponent 16383: 2^63 scaled by 2^(16383 -
    // 16383 - 63) gives 1. With the largest exponent, shifting out the integer bit leaves the
    // fraction, which is zero for infinity and anything else for NaN.
    double v;
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
    else if (exponent == 0 && mantissa == 0)
        v = 0.0;
    else
        v = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return negative ? -v : v;
}

// The inverse of extendedToDouble. A double's 53 significant bits and its exponent range both fit
// the wider format, so a finite value comes back unchanged.
std::string doubleToExtended(double value)
{
    std::string out;
    // signbit instead of a comparison with 0, so that -0.0 keeps its sign. For either zero the
    // mantissa and exponent then simply stay 0.
    std::uint16_t signExp = std::signbit(value) ? 0x8000 : 0;
    std::uint64_t mantissa = 0;
    const double a = std::fabs(value);
    if (std::isnan(a)) {
        signExp |= 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(a)) {
        signExp |= 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (a != 0.0) {
        int e = 0;
        // 1.0 gives m = 0.5 and e = 1, hence mantissa 2^63, with the integer bit set, and exponent
        // 1 - 1 + 16383 = 16383. As m is at least 0.5, the integer bit is set for every finite
        // value but zero, and as m is below 1, the scaled value fits 64 bits.
        const double m = std::frexp(a, &e); // a = m * 2^e, 0.5 <= m < 1
        mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
        signExp |= static_cast<std::uint16_t>(e - 1 + 16383);
    }
    appendLittleEndian(out, mantissa, 8);
    appendLittleEndian(out, signExp, 2);
    return out;
}

// Gives the bytes as they stand in the stream after the type byte; toReal() decodes them again.
std::string realPayload(double value, VT kind)
{
    std::string out;
    switch (kind) {
    case VT::Extended:
        return doubleToExtended(value);
    case VT::Single: {
        const auto f = static_cast<float>(value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        appendLittleEndian(out, bits, 4);
        return out;
    }
    case VT::Double:
    case VT::Date: {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, 8);
        appendLittleEndian(out, bits, 8);
        return out;
    }
    case VT::Currency: {
        // Currency is a 64-bit integer counting ten-thousandths: 12.34 is stored as 123400.
        // Further decimals are rounded away.
        const double scaled = std::round(value * 10000.0);
        // The limit lies just below 2^63, so the cast to a 64-bit integer cannot overflow. The
        // negated comparison also refuses NaN, for which every comparison is false.
        if (!(std::fabs(scaled) < 9.2e18))
            throw ComponentStreamError("currency value out of range");
        appendLittleEndian(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled)), 8);
        return out;
    }
    default:
        throw ComponentStreamError("not a floating-point kind");
    }
}

// False for a kind that is no integer, which is how ComponentValue::integer() refuses such a kind
// too.
bool fitsKind(std::int64_t v, VT kind)
{
    switch (kind) {
    case VT::Int8:
        return v >= -128 && v <= 127;
    case VT::Int16:
        return v >= -32768 && v <= 32767;
    case VT::Int32:
        return v >= std::numeric_limits<std::int32_t>::min()
               && v <= std::numeric_limits<std::int32_t>::max();
    case VT::Int64:
        return true;
    default:
        return false;
    }
}

// Tries the kinds from narrow to wide: 127 becomes an Int8, 128 an Int16 and 40000 an Int32.
VT smallestIntKind(std::int64_t v)
{
    for (VT k : {VT::Int8, VT::Int16, VT::Int32})
        if (fitsKind(v, k))
            return k;
    return VT::Int64;
}

// The default stands for Int64; callers ask only for integer kinds.
int intWidth(VT kind)
{
    switch (kind) {
    case VT::Int8:
        return 1;
    case VT::Int16:
        return 2;
    case VT::Int32:
        return 4;
    default:
        return 8;
    }
}

// The byte position both readers share: every read checks what is left.
class ByteCursor
{
protected:
    explicit ByteCursor(std::string_view data)
        : m_data(data)
    {}

    // Called on entering each component and value, before anything inside it is read. It bounds
    // the recursion, so that deeply nested data ends in an exception and not in an exhausted
    // stack.
    void enterDepth(int depth) const
    {
        if (depth > ComponentStream::kMaxDepth)
            throw ComponentStreamError("component stream nested too deeply");
    }

    // Looks without moving on. The loops use it to see a terminating 0, and then consume that 0
    // with byte().
    std::uint8_t peek() const
    {
        if (m_pos >= m_data.size())
            throw ComponentStreamError("component stream ends early");
        return static_cast<std::uint8_t>(m_data[m_pos]);
    }

    std::uint8_t byte()
    {
        const std::uint8_t b = peek();
        ++m_pos;
        return b;
    }

    std::string_view take(std::uint64_t count)
    {
        // Compared with what is left rather than by adding to m_pos, since a huge count could wrap
        // the sum. m_pos never passes the end, so the subtraction cannot wrap either.
        if (count > m_data.size() - m_pos)
            throw ComponentStreamError("component stream ends early");
        const std::string_view s = m_data.substr(m_pos, static_cast<std::size_t>(count));
        m_pos += static_cast<std::size_t>(count);
        return s;
    }

    // Not owned: the bytes must outlive the cursor and every view that take() returned.
    std::string_view m_data;
    std::size_t m_pos = 0;
};

// Reads one component from a byte range, checking every length against what is left.
class Parser final : private ByteCursor
{
public:
    explicit Parser(std::string_view data, std::size_t maxItems = SIZE_MAX)
        : ByteCursor(data)
        , m_maxItems(maxItems)
    {}

    // Collection items read but not kept, past the limit.
    std::size_t dropped() const { return m_dropped; }

    // Reads an optional prefix, class name, name, properties up to a 0 and children up to a 0. The
    // smallest form of class "A" with name "B" is 01 41 01 42 00 00, where the first 00 ends the
    // properties and the second the children.
    Component component(int depth)
    {
        enterDepth(depth);
        Component c;
        // This byte is either the prefix or the length of the class name. F2, for example, is a
        // prefix with flags 2, so a position follows; 05 is the length of a five-character class
        // name and stays unread for shortString().
        if ((peek() & 0xF0) == 0xF0) {
            c.filerFlags = static_cast<std::uint8_t>(byte() & 0x0F);
            if (c.filerFlags & kChildPosFlag) {
                const ComponentValue pos = value(depth + 1);
                if (!pos.isInteger())
                    throw ComponentStreamError("child position is no integer");
                c.childPosition = pos.integerValue();
            }
        }
        c.className = shortString();
        c.name = shortString();
        properties(c.properties, depth);
        while (peek() != 0)
            c.children.push_back(component(depth + 1));
        byte();
        return c;
    }

private:
    std::string shortString()
    {
        const std::uint8_t len = byte();
        return std::string(take(len));
    }

    std::string longPayload(std::uint64_t unitSize)
    {
        // The count is in units, not bytes. It has 32 bits and the unit is 1 or 2 bytes, so the
        // 64-bit product cannot overflow before take() checks it.
        const std::uint64_t count = readLittleEndian(take(4));
        return std::string(take(count * unitSize));
    }

    void properties(std::vector<ComponentProperty> &out, int depth)
    {
        // A property starts with the length of its name, so a length of 0 can serve as the end of
        // the list.
        while (peek() != 0) {
            ComponentProperty p;
            p.name = shortString();
            p.value = value(depth + 1);
            out.push_back(std::move(p));
        }
        byte();
    }

    ComponentValue value(int depth)
    {
        enterDepth(depth);
        const std::uint8_t typeByte = byte();
        // Checked before the switch, so bytes above the last known kind never become an
        // enumerator.
        if (typeByte > static_cast<std::uint8_t>(VT::Double))
            throw ComponentStreamError("unknown value type in component stream");
        const auto kind = static_cast<VT>(typeByte);
        switch (kind) {
        case VT::Null:
            throw ComponentStreamError("list end where a value belongs");
        case VT::Int8:
        case VT::Int16:
        case VT::Int32:
        case VT::Int64: {
            const int width = intWidth(kind);
            const std::uint64_t raw = readLittleEndian(take(static_cast<std::uint64_t>(width)));
            // Moves the stored sign bit to the top of 64 bits, from where the shift back copies it
            // down. The Int8 byte FE is shifted by 56 bits each way and gives -2; for Int64 the
            // shift is 0.
            const int shift = 64 - 8 * width;
            // Sign-extend from the stored width.
            const auto v = static_cast<std::int64_t>(raw << shift) >> shift;
            return ComponentValue::integer(v, kind);
        }
        case VT::String:
        case VT::Ident:
            return ComponentValue::raw(kind, shortString());
        case VT::LString:
        case VT::Utf8String:
        case VT::Binary:
            return ComponentValue::raw(kind, longPayload(1));
        case VT::WString:
            return ComponentValue::raw(kind, longPayload(2));
        case VT::False:
        case VT::True:
        case VT::Nil:
            // The type byte alone is the value; no bytes follow it.
            return ComponentValue::raw(kind, {});
        case VT::Extended:
        case VT::Single:
        case VT::Double:
        case VT::Date:
        case VT::Currency:
            // The stored bytes are kept undecoded, so that writing the value again reproduces them
            // exactly, even where an Extended holds more precision than a double.
            return ComponentValue::raw(kind, std::string(take(realPayloadSize(kind))));
        case VT::Set: {
            std::vector<std::string> elements;
            // An empty string ends the set, which is why Writer refuses empty elements.
            for (std::string e = shortString(); !e.empty(); e = shortString())
                elements.push_back(std::move(e));
            return ComponentValue::set(std::move(elements));
        }
        case VT::List: {
            std::vector<ComponentValue> values;
            while (peek() != 0)
                values.push_back(value(depth + 1));
            byte();
            return ComponentValue::list(std::move(values));
        }
        case VT::Collection: {
            std::vector<ComponentItem> items;
            while (peek() != 0) {
                // An item is an optional order number, the List type byte and then properties up
                // to a 0. The number is recognised by its type byte, which differs from List.
                ComponentItem item;
                const auto next = static_cast<VT>(peek());
                if (next == VT::Int8 || next == VT::Int16 || next == VT::Int32)
                    item.order = value(depth + 1).integerValue();
                if (byte() != static_cast<std::uint8_t>(VT::List))
                    throw ComponentStreamError("collection item does not start with a list");
                // An item counts as one level although it is not read through value(), so its
                // properties' values stand two levels below the collection.
                enterDepth(depth + 1);
                properties(item.properties, depth + 1);
                // Items past the limit are checked like the others but cost no memory.
                if (items.size() < m_maxItems)
                    items.push_back(std::move(item));
                else
                    ++m_dropped;
            }
            byte();
            return ComponentValue::collection(std::move(items));
        }
        }
        throw ComponentStreamError("unknown value type in component stream");
    }

private:
    // Applies to each collection separately, while m_dropped adds up over the whole stream,
    // including collections nested in items that were themselves dropped.
    std::size_t m_maxItems;
    std::size_t m_dropped = 0;
};

// Checks one component as Parser reads it, keeping nothing but what it hands to the sink.
class Scanner final : private ByteCursor
{
public:
    Scanner(std::string_view data, ComponentScanSink &sink)
        : ByteCursor(data)
        , m_sink(sink)
    {}

    // Only the component at depth 0 is reported. Its children are checked in full, but their
    // properties are Inner and never reach the sink.
    void component(int depth)
    {
        enterDepth(depth);
        if ((peek() & 0xF0) == 0xF0) {
            const std::uint8_t flags = static_cast<std::uint8_t>(byte() & 0x0F);
            // The position is read and checked as Parser does it, then discarded.
            if ((flags & kChildPosFlag) && !isIntegerType(value(depth + 1, Level::Inner).type))
                throw ComponentStreamError("child position is no integer");
        }
        shortString();
        shortString();
        properties(depth, depth == 0 ? Level::Top : Level::Inner);
        while (peek() != 0)
            component(depth + 1);
        byte();
    }

private:
    // Where a value stands: a property of the scanned component, of one of its collection
    // items, or anywhere else.
    enum class Level { Top, Item, Inner };

    // The views point into the scanned bytes, so names and payloads reach the sink without a copy.
    // A sink that needs them after those bytes are gone has to copy them.
    std::string_view shortString() { return take(byte()); }

    std::string_view longPayload(std::uint64_t unitSize)
    {
        const std::uint64_t count = readLittleEndian(take(4));
        return take(count * unitSize);
    }

    // For a top property the sink gets property() first, then itemStart() and itemProperty() calls
    // if the value is a collection, and propertyValue() last. Calls made before an error is found
    // are not taken back, so a sink's results count only once the scan has returned.
    void properties(int depth, Level level)
    {
        while (peek() != 0) {
            const std::string_view name = shortString();
            // The type byte is only peeked at, as value() reads it again. This tells the sink what
            // kind of value is coming before any of its items arrive.
            if (level == Level::Top)
                m_sink.property(name, static_cast<VT>(peek()));
            // The level goes down one step each time: a collection in a top property has Item
            // items, while one inside an item has Inner items and stays silent.
            const ComponentScanValue v
                = value(depth + 1, level == Level::Top ? Level::Item : Level::Inner);
            if (level == Level::Top)
                m_sink.propertyValue(name, v);
            else if (level == Level::Item)
                m_sink.itemProperty(name, v);
        }
        byte();
    }

    // `items`: where the items of a collection value stand.
    ComponentScanValue value(int depth, Level items)
    {
        enterDepth(depth);
        const std::uint8_t typeByte = byte();
        if (typeByte > static_cast<std::uint8_t>(VT::Double))
            throw ComponentStreamError("unknown value type in component stream");
        // Integers fill `integer`, strings, binary data and reals fill `payload`; for the other
        // kinds the sink learns just the type.
        ComponentScanValue v;
        v.type = static_cast<VT>(typeByte);
        switch (v.type) {
        case VT::Null:
            throw ComponentStreamError("list end where a value belongs");
        case VT::Int8:
        case VT::Int16:
        case VT::Int32:
        case VT::Int64: {
            const int width = intWidth(v.type);
            const std::uint64_t raw = readLittleEndian(take(static_cast<std::uint64_t>(width)));
            const int shift = 64 - 8 * width;
            v.integer = static_cast<std::int64_t>(raw << shift) >> shift;
            return v;
        }
        case VT::String:
        case VT::Ident:
            v.payload = shortString();
            return v;
        case VT::LString:
        case VT::Utf8String:
        case VT::Binary:
            v.payload = longPayload(1);
            return v;
        case VT::WString:
            v.payload = longPayload(2);
            return v;
        case VT::False:
        case VT::True:
        case VT::Nil:
            return v;
        case VT::Extended:
        case VT::Single:
        case VT::Double:
        case VT::Date:
        case VT::Currency:
            v.payload = take(realPayloadSize(v.type));
            return v;
        case VT::Set:
            // The reading in the condition is all the work: it goes on until the empty string that
            // ends the set.
            while (!shortString().empty()) {
            }
            return v;
        case VT::List:
            while (peek() != 0)
                value(depth + 1, Level::Inner);
            byte();
            return v;
        case VT::Collection:
            while (peek() != 0) {
                const auto next = static_cast<VT>(peek());
                // The order number is checked and skipped; the sink is not told of it.
                if (next == VT::Int8 || next == VT::Int16 || next == VT::Int32)
                    value(depth + 1, Level::Inner);
                if (byte() != static_cast<std::uint8_t>(VT::List))
                    throw ComponentStreamError("collection item does not start with a list");
                enterDepth(depth + 1);
                // Comes before the item's properties, and also for an item without any, so a sink
                // can count items by it.
                if (items == Level::Item)
                    m_sink.itemStart();
                properties(depth + 1, items);
            }
            byte();
            return v;
        }
        throw ComponentStreamError("unknown value type in component stream");
    }

    ComponentScanSink &m_sink;
};

// Produces the layout that Parser reads. After an exception `out` holds an unfinished stream and
// must not be used.
class Writer final
{
public:
    std::string out;

    void component(const Component &c, int depth)
    {
        checkDepth(depth);
        // A reader takes a first byte F0..FF for the flags prefix and a 0 where a child belongs
        // for the end of the children: a class name of 240 to 255 characters, or a child's empty
        // one, would read back as something else. A prefix without flags keeps them apart.
        const bool needsPrefix = c.className.size() >= 0xF0 || (depth > 0 && c.className.empty());
        if (c.filerFlags != 0 || needsPrefix) {
            // Only four bits fit beside F0: flags of 0x12 would be written as F2 and read back as
            // 2.
            if (c.filerFlags > 0x0F)
                throw ComponentStreamError("filer flags out of range");
            // With the position flag set a reader expects an integer next, so a missing position
            // is written as 0. Without the flag a position that is set is not written.
            out.push_back(static_cast<char>(0xF0 | c.filerFlags));
            if (c.filerFlags & kChildPosFlag)
                value(ComponentValue::integer(c.childPosition.value_or(0)), depth + 1);
        }
        shortString(c.className);
        shortString(c.name);
        properties(c.properties, depth);
        for (const Component &child : c.children)
            component(child, depth + 1);
        out.push_back('\0');
    }

private:
    // Depth is counted exactly as the readers count it, so a tree that passes here does not fail
    // their limit.
    static void checkDepth(int depth)
    {
        if (depth > ComponentStream::kMaxDepth)
            throw ComponentStreamError("component nested too deeply to write");
    }

    void shortString(std::string_view s)
    {
        // The length has a single byte; a longer one would be cut off and shift everything after
        // it.
        if (s.size() > 255)
            throw ComponentStreamError("name longer than 255 characters");
        out.push_back(static_cast<char>(s.size()));
        out.append(s);
    }

    void longPayload(const std::string &payload, std::size_t unitSize)
    {
        // A WString payload of 6 bytes is written with count 3. The remainder is checked below
        // because an odd number of bytes could not be expressed in units.
        const std::uint64_t count = payload.size() / unitSize;
        if (count > std::numeric_limits<std::uint32_t>::max() || payload.size() % unitSize)
            throw ComponentStreamError("value too long to write");
        appendLittleEndian(out, count, 4);
        out.append(payload);
    }

    void properties(const std::vector<ComponentProperty> &props, int depth)
    {
        for (const ComponentProperty &p : props) {
            // The 0 length of an empty name would read back as the end of the properties.
            if (p.name.empty())
                throw ComponentStreamError("property without a name");
            shortString(p.name);
            value(p.value, depth + 1);
        }
        out.push_back('\0');
    }

    void value(const ComponentValue &v, int depth)
    {
        checkDepth(depth);
        const VT kind = v.type();
        // Integers are handled first, as they come from integerValue() and not from a payload; all
        // other kinds share the type byte written after this switch.
        switch (kind) {
        case VT::Null:
            throw ComponentStreamError("a list end is no value");
        case VT::Int8:
        case VT::Int16:
        case VT::Int32:
        case VT::Int64:
            if (!fitsKind(v.integerValue(), kind))
                throw ComponentStreamError("integer does not fit its kind");
            out.push_back(static_cast<char>(kind));
            // Only the low bytes are stored: -2 as an Int8 becomes FE, which the readers extend
            // back to -2.
            appendLittleEndian(out, static_cast<std::uint64_t>(v.integerValue()), intWidth(kind));
            return;
        default:
            break;
        }
        out.push_back(static_cast<char>(kind));
        switch (kind) {
        case VT::String:
        case VT::Ident:
            shortString(v.payload());
            return;
        case VT::LString:
        case VT::Utf8String:
        case VT::Binary:
            longPayload(v.payload(), 1);
            return;
        case VT::WString:
            longPayload(v.payload(), 2);
            return;
        case VT::Extended:
        case VT::Single:
        case VT::Double:
        case VT::Date:
        case VT::Currency:
            // ComponentValue::raw() takes a payload of any size, but the stream holds no length
            // for these kinds, so a wrong size would misplace all that follows.
            if (v.payload().size() != realPayloadSize(kind))
                throw ComponentStreamError("floating-point payload of the wrong size");
            out.append(v.payload());
            return;
        case VT::Set:
            for (const std::string &e : v.setElements()) {
                if (e.empty())
                    throw ComponentStreamError("empty set element");
                shortString(e);
            }
            out.push_back('\0');
            return;
        case VT::List:
            for (const ComponentValue &e : v.listValues())
                value(e, depth + 1);
            out.push_back('\0');
            return;
        case VT::Collection:
            for (const ComponentItem &item : v.items()) {
                // Only the number itself is kept from reading, not its kind: an order of 5 read as
                // an Int32 is written as an Int8.
                if (item.order)
                    value(ComponentValue::integer(*item.order), depth + 1);
                out.push_back(static_cast<char>(VT::List));
                checkDepth(depth + 1);
                properties(item.properties, depth + 1);
            }
            out.push_back('\0');
            return;
        default: // False, True, Nil carry no payload
            return;
        }
    }
};

} // namespace

ComponentValue ComponentValue::integer(std::int64_t value)
{
    ComponentValue v;
    v.m_type = smallestIntKind(value);
    v.m_integer = value;
    return v;
}

// Keeps the given kind even when a narrower one would do, so that integers read from a stream are
// written back in their original width.
ComponentValue ComponentValue::integer(std::int64_t value, ComponentValueType kind)
{
    if (!fitsKind(value, kind))
        throw ComponentStreamError("integer does not fit its kind");
    ComponentValue v;
    v.m_type = kind;
    v.m_integer = value;
    return v;
}

ComponentValue ComponentValue::text(std::string value)
{
    // A String has one length byte and an LString four. The size has to be looked at before the
    // value is moved into raw().
    const VT kind = value.size() <= 255 ? VT::String : VT::LString;
    return raw(kind, std::move(value));
}

ComponentValue ComponentValue::boolean(bool value)
{
    return raw(value ? VT::True : VT::False, {});
}

ComponentValue ComponentValue::identifier(std::string name)
{
    return raw(VT::Ident, std::move(name));
}

// Elements are not checked here; an empty one or one over 255 characters fails only when it is
// written.
ComponentValue ComponentValue::set(std::vector<std::string> elements)
{
    ComponentValue v;
    v.m_type = VT::Set;
    v.m_set = std::move(elements);
    return v;
}

ComponentValue ComponentValue::list(std::vector<ComponentValue> values)
{
    ComponentValue v;
    v.m_type = VT::List;
    v.m_list = std::move(values);
    return v;
}

ComponentValue ComponentValue::collection(std::vector<ComponentItem> items)
{
    ComponentValue v;
    v.m_type = VT::Collection;
    v.m_items = std::move(items);
    return v;
}

ComponentValue ComponentValue::binary(std::string bytes)
{
    return raw(VT::Binary, std::move(bytes));
}

// Throws for a kind that is not floating-point and for a currency value out of range.
ComponentValue ComponentValue::real(double value, ComponentValueType kind)
{
    return raw(kind, realPayload(value, kind));
}

ComponentValue ComponentValue::nil()
{
    return raw(VT::Nil, {});
}

ComponentValue ComponentValue::raw(ComponentValueType kind, std::string payload)
{
    ComponentValue v;
    // These kinds keep their content in members other than m_payload, so a payload for them would
    // be lost on writing.
    if (kind == VT::Int8 || kind == VT::Int16 || kind == VT::Int32 || kind == VT::Int64
        || kind == VT::Set || kind == VT::List || kind == VT::Collection || kind == VT::Null)
        throw ComponentStreamError("value kind has no plain payload");
    v.m_type = kind;
    v.m_payload = std::move(payload);
    return v;
}

bool isIntegerType(ComponentValueType type)
{
    return type == VT::Int8 || type == VT::Int16 || type == VT::Int32 || type == VT::Int64;
}

// Ident is left out: its names are returned by toIdentifier(), and toText() gives nothing for
// them.
bool isTextType(ComponentValueType type)
{
    return type == VT::String || type == VT::LString || type == VT::WString
           || type == VT::Utf8String;
}

bool ComponentValue::isInteger() const
{
    return isIntegerType(m_type);
}

bool ComponentValue::isText() const
{
    return isTextType(m_type);
}

std::optional<std::int64_t> ComponentValue::toInteger() const
{
    if (!isInteger())
        return std::nullopt;
    return m_integer;
}

// The result is Windows-1252 whatever the stored kind. String and LString payloads are taken to be
// in that code page already and returned as they are.
std::optional<std::string> ComponentValue::toText() const
{
    switch (m_type) {
    case VT::String:
    case VT::LString:
        return m_payload;
    case VT::Utf8String:
        return Cp1252::fromUtf8(m_payload);
    case VT::WString: {
        // The units are put together from byte pairs, so the result does not depend on the
        // machine's byte order: 41 00 gives "A".
        std::u16string units(m_payload.size() / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(
                readLittleEndian(std::string_view(m_payload).substr(2 * i, 2)));
        return Cp1252::fromQString(QString::fromUtf16(units.data(), qsizetype(units.size())));
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> ComponentValue::toBoolean() const
{
    if (m_type == VT::True)
        return true;
    if (m_type == VT::False)
        return false;
    return std::nullopt;
}

// Also converts integers, but large ones may be rounded, since a double holds integers exactly
// only up to 2^53.
std::optional<double> ComponentValue::toReal() const
{
    switch (m_type) {
    case VT::Extended:
        return extendedToDouble(m_payload);
    case VT::Single: {
        const auto bits = static_cast<std::uint32_t>(readLittleEndian(m_payload));
        float f = 0;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    case VT::Double:
    case VT::Date: {
        const std::uint64_t bits = readLittleEndian(m_payload);
        double d = 0;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    case VT::Currency:
        return static_cast<double>(static_cast<std::int64_t>(readLittleEndian(m_payload)))
               / 10000.0;
    default:
        if (isInteger())
            return static_cast<double>(m_integer);
        return std::nullopt;
    }
}

std::optional<std::string> ComponentValue::toIdentifier() const
{
    if (m_type != VT::Ident)
        return std::nullopt;
    return m_payload;
}

// The kind counts as well: 5 as an Int8 differs from 5 as an Int16. Reals are compared by their
// stored bytes, so a NaN equals one with the same bytes, while 0.0 and -0.0 differ.
bool ComponentValue::operator==(const ComponentValue &other) const
{
    return m_type == other.m_type && m_integer == other.m_integer && m_payload == other.m_payload
           && m_set == other.m_set && m_list == other.m_list && m_items == other.m_items;
}

// Of several properties with the same name the first is found. The pointer leads into `properties`
// and is invalid once that vector changes; null means there is none.
const ComponentProperty *Component::find(std::string_view propertyName) const
{
    for (const ComponentProperty &p : properties)
        if (Cp1252::sameText(p.name, propertyName))
            return &p;
    return nullptr;
}

bool ComponentStream::hasSignature(std::string_view bytes)
{
    // For input shorter than the signature substr() gives a shorter view, which compares unequal,
    // so empty input is simply false.
    return bytes.substr(0, kSignature.size()) == kSignature;
}

Component ComponentStream::read(std::string_view bytes)
{
    std::size_t dropped = 0;
    return read(bytes, SIZE_MAX, dropped);
}

// `dropped` is set only on success. Reading stops at the end of the top component; bytes after it
// are neither looked at nor reported.
Component ComponentStream::read(std::string_view bytes, std::size_t maxItems, std::size_t &dropped)
{
    if (!hasSignature(bytes))
        throw ComponentStreamError("no component stream signature");
    Parser parser(bytes.substr(kSignature.size()), maxItems);
    Component component = parser.component(0);
    dropped = parser.dropped();
    return component;
}

// Accepts and refuses the same streams as read(), and likewise ignores what follows the top
// component.
void ComponentStream::scan(std::string_view bytes, ComponentScanSink &sink)
{
    if (!hasSignature(bytes))
        throw ComponentStreamError("no component stream signature");
    Scanner scanner(bytes.substr(kSignature.size()), sink);
    scanner.component(0);
}

std::string ComponentStream::write(const Component &component)
{
    Writer w;
    w.out.append(kSignature);
    w.component(component, 0);
    // A member of a local object is not moved implicitly; without std::move the whole stream would
    // be copied.
    return std::move(w.out);
}

} // namespace platform
