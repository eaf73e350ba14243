/*
 * Holds one value tagged with a type code and converts it between kinds. The "of" factories check
 * the code, and where needed the range, then fill the field for that kind: m_int for integers and
 * booleans, m_float for floats and dates, m_text for text and raw bytes, m_items for other arrays.
 * The "to" readers branch on the tag and throw EVariantError where no reading exists. convertedTo
 * joins a reader to a factory, so a converted value passes the same checks as a new one.
 */
#include "core/Variant.h"

#include "core/Logging.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <cmath>
#include <limits>
#include <optional>

namespace core {

namespace {

[[noreturn]] void cannotConvert(std::uint16_t from, std::uint16_t to)
{
    throw EVariantError("Could not convert variant of type (" + VarTypeName(from) + ") into type ("
                        + VarTypeName(to) + ")");
}

[[noreturn]] void overflow(std::uint16_t from, std::uint16_t to)
{
    throw EVariantError("Overflow while converting variant of type (" + VarTypeName(from)
                        + ") into type (" + VarTypeName(to) + ")");
}

// The value range of an integer kind.
void integerRange(std::uint16_t type, std::int64_t &lo, std::int64_t &hi)
{
    switch (type) {
    case varSmallint:
        lo = -32768;
        hi = 32767;
        break;
    case varInteger:
        lo = std::numeric_limits<std::int32_t>::min();
        hi = std::numeric_limits<std::int32_t>::max();
        break;
    case varShortInt:
        lo = -128;
        hi = 127;
        break;
    case varByte:
        lo = 0;
        hi = 255;
        break;
    case varWord:
        lo = 0;
        hi = 65535;
        break;
    case varLongWord:
        lo = 0;
        hi = 4294967295LL;
        break;
    // Values are held in a signed 64-bit field, so the upper half of the unsigned range can't be
    // represented and the limit is 9223372036854775807.
    case varUInt64:
        lo = 0;
        hi = std::numeric_limits<std::int64_t>::max();
        break;
    // varInt64 ends up here, but so would a code that is no integer kind; callers therefore test
    // isIntegerKind first.
    default:
        lo = std::numeric_limits<std::int64_t>::min();
        hi = std::numeric_limits<std::int64_t>::max();
        break;
    }
}

// A float text in the process's format, or with "." where the writer used it: the stream
// format carries no locale marker, so both separators are accepted.
std::optional<double> parseFloat(const std::string &text)
{
    // The process's own format has priority; the separators are swapped only when it rejects the
    // text.
    if (auto v = platform::TryStrToFloat(text))
        return v;
    const char decimal = platform::formatSettings().decimalSeparator;
    std::string swapped = text;
    bool changed = false;
    for (char &c : swapped) {
        // With "," as the decimal separator "2.5" is retried as "2,5", and with "." it works the
        // other way round.
        const char other = decimal == '.' ? ',' : '.';
        if (c == other) {
            c = decimal;
            changed = true;
        }
    }
    // Text without the other separator would only fail a second time, so it isn't retried.
    if (changed)
        return platform::TryStrToFloat(swapped);
    return std::nullopt;
}

std::optional<std::int64_t> parseInteger(const std::string &text)
{
    // Tried before the float route because a double holds only 53 significant bits:
    // 9007199254740993 would come back as 9007199254740992.
    if (auto v = platform::TryStrToInt(text))
        return v;
    if (auto f = parseFloat(text)) {
        // In the default rounding mode halves go to the even neighbor: 2.5 gives 2 and 3.5 gives
        // 4.
        const double r = std::nearbyint(*f);
        // The lower bound is -2^63 and included, the upper is 2^63 and excluded, since casting a
        // double outside int64 is undefined. NaN fails both comparisons and gives no value.
        if (r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)
            return static_cast<std::int64_t>(r);
    }
    return std::nullopt;
}

} // namespace

// Booleans don't count as integers here although they share m_int; the readers treat them
// separately.
bool isIntegerKind(std::uint16_t type)
{
    switch (type) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
        return true;
    default:
        return false;
    }
}

// Dates are left out although they share m_float, so code that accepts both also tests for
// varDate.
bool isFloatKind(std::uint16_t type)
{
    return type == varSingle || type == varDouble || type == varCurrency;
}

bool isTextKind(std::uint16_t type)
{
    return type == varString || type == varOleStr;
}

Variant Variant::null()
{
    // Null is not the same as Empty: numeric readers return 0 for Empty but throw for Null, while
    // toText gives an empty string for both.
    Variant v;
    v.m_type = varNull;
    return v;
}

Variant Variant::ofInt(std::int64_t value, std::uint16_t type)
{
    // Has to precede the range lookup, which gives unknown codes the full 64-bit range. Among
    // valid kinds, 200 fits varByte but overflows varShortInt.
    if (!isIntegerKind(type))
        cannotConvert(varInt64, type);
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    integerRange(type, lo, hi);
    if (value < lo || value > hi)
        overflow(varInt64, type);
    Variant v;
    v.m_type = type;
    v.m_int = value;
    return v;
}

Variant Variant::ofFloat(double value, std::uint16_t type)
{
    if (!isFloatKind(type))
        cannotConvert(varDouble, type);
    Variant v;
    v.m_type = type;
    if (type == varSingle) {
        // Only finite values can overflow; infinity and NaN are kept as they are.
        if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
            overflow(varDouble, type);
        // The trip through float drops the digits a Single can't hold, so 0.1 is kept as about
        // 0.100000001.
        value = static_cast<double>(static_cast<float>(value));
    } else if (type == varCurrency) {
        // Currency keeps four decimals within a 64-bit count of ten-thousandths.
        if (!std::isfinite(value) || std::fabs(value) >= 922337203685477.0)
            overflow(varDouble, type);
        // 1.23456 is scaled to 12345.6, rounded to 12346 and stored as 1.2346. The limit tested
        // before keeps the scaled count within 64 bits.
        value = std::nearbyint(value * 10000.0) / 10000.0;
    }
    v.m_float = value;
    return v;
}

Variant Variant::ofDate(double dateTime)
{
    Variant v;
    v.m_type = varDate;
    v.m_float = dateTime;
    return v;
}

Variant Variant::ofBool(bool value)
{
    Variant v;
    v.m_type = varBoolean;
    v.m_int = value ? 1 : 0;
    return v;
}

Variant Variant::ofText(std::string text, std::uint16_t type)
{
    if (!isTextKind(type))
        cannotConvert(varString, type);
    Variant v;
    v.m_type = type;
    v.m_text = std::move(text);
    return v;
}

Variant Variant::ofArray(std::vector<Variant> elements, std::int32_t low, std::uint16_t elementType)
{
    // Byte arrays are built by ofBytes, which keeps them in m_text; highBound relies on that
    // split.
    if ((elementType & varTypeMask) == varByte)
        throw EVariantError("A byte array holds raw bytes, not variants");
    Variant v;
    // Masking removes flag bits from the element type before the array flag is added. The elements
    // themselves are not compared with that type.
    v.m_type = static_cast<std::uint16_t>(varArray | (elementType & varTypeMask));
    v.m_items = std::move(elements);
    v.m_low = low;
    return v;
}

Variant Variant::ofBytes(std::string bytes, std::int32_t low)
{
    Variant v;
    v.m_type = varArray | varByte;
    v.m_text = std::move(bytes);
    v.m_low = low;
    return v;
}

std::int64_t Variant::highBound() const
{
    const std::size_t count = isByteArray() ? m_text.size() : m_items.size();
    // Three elements from low bound 0 give 2. An empty array gives one less than the low bound, so
    // a loop from low to high runs zero times. Both parts are widened first, so the sum can't
    // overflow 32 bits.
    return static_cast<std::int64_t>(m_low) + static_cast<std::int64_t>(count) - 1;
}

std::int64_t Variant::toInt() const
{
    if (m_type == varEmpty)
        return 0;
    if (isIntegerKind(m_type))
        return m_int;
    // True is -1, the value Windows variants use for it.
    if (m_type == varBoolean)
        return m_int ? -1 : 0;
    if (isFloatKind(m_type) || m_type == varDate) {
        const double r = std::nearbyint(m_float);
        // Written as a negated range test so that NaN, for which every comparison is false, is
        // reported as an overflow too.
        if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
            overflow(m_type, varInt64);
        return static_cast<std::int64_t>(r);
    }
    // Text that gives no 64-bit integer falls through to the conversion error, as Null and arrays
    // do; a number too large in text form is thus not reported as overflow.
    if (isTextKind(m_type)) {
        if (auto v = parseInteger(m_text))
            return *v;
    }
    cannotConvert(m_type, varInt64);
}

double Variant::toDouble() const
{
    if (m_type == varEmpty)
        return 0;
    // Integers beyond 2^53 may lose their last digits here.
    if (isIntegerKind(m_type))
        return static_cast<double>(m_int);
    if (m_type == varBoolean)
        return m_int ? -1 : 0;
    if (isFloatKind(m_type) || m_type == varDate)
        return m_float;
    if (isTextKind(m_type)) {
        if (auto v = parseFloat(m_text))
            return *v;
    }
    cannotConvert(m_type, varDouble);
}

bool Variant::toBool() const
{
    if (m_type == varEmpty)
        return false;
    if (isIntegerKind(m_type) || m_type == varBoolean)
        return m_int != 0;
    // Compared without rounding, so 0.4 is true although toInt would make it 0.
    if (isFloatKind(m_type) || m_type == varDate)
        return m_float != 0;
    if (isTextKind(m_type)) {
        // The two words are checked before any number parsing; other text counts as true when it
        // parses to a number other than 0.
        if (platform::Cp1252::sameText(m_text, "True"))
            return true;
        if (platform::Cp1252::sameText(m_text, "False"))
            return false;
        if (auto v = parseFloat(m_text))
            return *v != 0;
    }
    cannotConvert(m_type, varBoolean);
}

std::string Variant::toText() const
{
    if (m_type == varEmpty || m_type == varNull)
        return {};
    if (isIntegerKind(m_type))
        return platform::IntToStr(m_int);
    if (m_type == varBoolean)
        return m_int ? "True" : "False";
    if (isFloatKind(m_type))
        return platform::FloatToStr(m_float);
    if (m_type == varDate)
        return platform::DateTimeToStr(m_float);
    if (isTextKind(m_type))
        return m_text;
    cannotConvert(m_type, varString);
}

std::string Variant::toTextOrEmpty() const
{
    // An array gives an empty string without a log entry; other kinds without a text form are
    // logged as well.
    if (isArray())
        return {};
    try {
        return toText();
    } catch (const EVariantError &e) {
        qCWarning(lcCore) << "A value of variant type" << m_type
                          << "has no text:" << platform::exceptionText(e);
        return {};
    }
}

Variant Variant::convertedTo(std::uint16_t type) const
{
    // Comes before the array and Null tests, so a value of either kind can still be copied to its
    // own type.
    if (type == m_type)
        return *this;
    if (isArray() || (type & varArray) != 0)
        cannotConvert(m_type, type);
    // Every value that isn't an array can become Empty, even Null, and loses its content.
    if (type == varEmpty)
        return {};
    // Besides Null itself, only Empty turns into Null.
    if (type == varNull) {
        if (m_type != varEmpty)
            cannotConvert(m_type, type);
        return null();
    }
    // Applies to text as well: converting Null to a string throws, while calling toText on it
    // gives an empty string.
    if (m_type == varNull)
        cannotConvert(m_type, type);
    if (isIntegerKind(type)) {
        std::int64_t lo = 0;
        std::int64_t hi = 0;
        integerRange(type, lo, hi);
        const std::int64_t value = toInt();
        // ofInt would test the range again but name Int64 as the source. Tested here, the text
        // "300" converted to varByte is reported as an overflow from String.
        if (value < lo || value > hi)
            overflow(m_type, type);
        return ofInt(value, type);
    }
    if (isFloatKind(type))
        return ofFloat(toDouble(), type);
    if (type == varDate) {
        // Text is tried as a date with time, then as a time alone, and never as a plain number.
        // Other kinds use their numeric value directly as the date.
        if (isTextKind(m_type)) {
            if (auto d = platform::TryStrToDateTime(m_text))
                return ofDate(*d);
            if (auto t = platform::TryStrToTime(m_text))
                return ofDate(*t);
            cannotConvert(m_type, type);
        }
        return ofDate(toDouble());
    }
    if (type == varBoolean)
        return ofBool(toBool());
    if (isTextKind(type))
        return ofText(toText(), type);
    cannotConvert(m_type, type);
}

bool Variant::operator==(const Variant &other) const
{
    // Strict comparison without conversion: an Integer 5 and an Int64 5 differ. Arrays compare
    // their elements with this same operator, and a value holding NaN is not equal even to itself.
    return m_type == other.m_type && m_int == other.m_int && m_float == other.m_float
           && m_text == other.m_text && m_low == other.m_low && m_items == other.m_items;
}

std::string VarTypeName(std::uint16_t type)
{
    // Masking strips the array flag, so the inner call reaches the switch: an array of varInteger
    // gives "Array Integer".
    if (type & varArray)
        return "Array " + VarTypeName(type & varTypeMask);
    switch (type) {
    case varEmpty:
        return "Empty";
    case varNull:
        return "Null";
    case varSmallint:
        return "Smallint";
    case varInteger:
        return "Integer";
    case varSingle:
        return "Single";
    case varDouble:
        return "Double";
    case varCurrency:
        return "Currency";
    case varDate:
        return "Date";
    case varOleStr:
        return "OleStr";
    case varBoolean:
        return "Boolean";
    case varVariant:
        return "Variant";
    case varShortInt:
        return "ShortInt";
    case varByte:
        return "Byte";
    case varWord:
        return "Word";
    case varLongWord:
        return "LongWord";
    case varInt64:
        return "Int64";
    case varUInt64:
        return "UInt64";
    case varString:
        return "String";
    // Unlisted codes get a name too, so building an error message about one can't fail here.
    default:
        return "Unknown";
    }
}

} // namespace core
