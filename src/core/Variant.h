#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {

// Variant type codes as the suite's programs exchange them (the OLE numbers).
enum VarType : std::uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varBoolean = 11,
    varVariant = 12,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varUInt64 = 21,
    varString = 0x0100,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
};

// A value that cannot be turned into the asked type.
class EVariantError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A tagged value with the suite's variant type code: empty, null, numbers, dates, Windows-1252
// texts, and one-dimensional arrays (of variants, or raw bytes) with their own low bound.
class Variant final
{
public:
    // Empty (type 0).
    Variant() = default;

    static Variant null();
    // An integer kind (varSmallint, varInteger, varShortInt, varByte, varWord, varLongWord,
    // varInt64, varUInt64); raises EVariantError when the value does not fit.
    static Variant ofInt(std::int64_t value, std::uint16_t type = varInteger);
    // varSingle, varDouble or varCurrency.
    static Variant ofFloat(double value, std::uint16_t type = varDouble);
    static Variant ofDate(double dateTime);
    static Variant ofBool(bool value);
    // varString (ANSI) or varOleStr; the text is Windows-1252 either way.
    static Variant ofText(std::string text, std::uint16_t type = varString);
    // An array of variants with bounds low .. low + size - 1; `elementType` is the type the
    // array announces in its code (varVariant unless the caller built an array of one type).
    static Variant ofArray(std::vector<Variant> elements,
                           std::int32_t low = 0,
                           std::uint16_t elementType = varVariant);
    // A byte array (varArray | varByte) with bounds low .. low + size - 1.
    static Variant ofBytes(std::string bytes, std::int32_t low = 0);

    std::uint16_t type() const { return m_type; }
    bool isEmpty() const { return m_type == varEmpty; }
    bool isNull() const { return m_type == varNull; }
    bool isArray() const { return (m_type & varArray) != 0; }
    bool isByteArray() const { return m_type == (varArray | varByte); }
    // 1 for an array, 0 for anything else.
    int dimensionCount() const { return isArray() ? 1 : 0; }

    // Conversions as the platform's variant rules give them; EVariantError when impossible.
    // Empty counts as 0 / "" / false; null converts only to text ("").
    std::int64_t toInt() const;
    double toDouble() const;
    bool toBool() const;
    // The value's string form: integers in decimal, floats and currency by FloatToStr, dates by
    // DateTimeToStr, Booleans "True"/"False"; an array raises.
    std::string toText() const;
    // toText, or "" where that raises (an array, a value of no known type): for values a
    // peer sent, which may hold anything anywhere.
    std::string toTextOrEmpty() const;
    // The value converted to another scalar type; a text source is parsed (numbers accept ","
    // or "." as decimal separator, Booleans "True"/"False" in any case or a number).
    Variant convertedTo(std::uint16_t type) const;

    // Array access; empty for scalars.
    const std::vector<Variant> &elements() const { return m_items; }
    std::vector<Variant> &elements() { return m_items; }
    std::int32_t lowBound() const { return m_low; }
    std::int64_t highBound() const;
    // The raw bytes of a byte array.
    const std::string &bytes() const { return m_text; }

    bool operator==(const Variant &other) const;

private:
    std::uint16_t m_type = varEmpty;
    std::int64_t m_int = 0; // integer kinds and Boolean
    double m_float = 0;     // float kinds and dates
    std::string m_text;     // texts, and the bytes of a byte array
    std::vector<Variant> m_items;
    std::int32_t m_low = 0;
};

// A readable type name for messages ("Integer", "String", "Array Variant").
std::string VarTypeName(std::uint16_t type);
// The groups of variant types: whole numbers, floating point and currency, texts.
bool isIntegerKind(std::uint16_t type);
bool isFloatKind(std::uint16_t type);
bool isTextKind(std::uint16_t type);

} // namespace core
