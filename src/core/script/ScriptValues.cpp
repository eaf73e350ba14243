/*
 * Evaluates the operators of a running script on variants and converts values for the library
 * functions. binary and unary first settle Null and the operand types, then bring the operands to
 * a common type through numeric, integer or boolean, and compute. Results are range-checked on the
 * way out, and failures found here leave through runError as a run ScriptError. The only state is
 * a reference to the run's number formats, so those settings must outlive the Values object.
 */
#include "core/script/ScriptValues.h"

#include "core/script/ScriptError.h"

#include <cmath>
#include <limits>

namespace core::script {

namespace {

bool isInteger(const Variant &v)
{
    return isIntegerKind(v.type());
}

bool isText(const Variant &v)
{
    return isTextKind(v.type());
}

// Computed floating-point results pass through here, so an infinity or NaN ends the run instead of
// travelling on into later expressions.
Variant ofFloat(double v)
{
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
    // and "be" would count as two more.
    if (!std::isfinite(v))
        runError("Gleitkomma\xFC"
                 "berlauf");
    return Variant::ofFloat(v);
}

// Pairs with the overflow builtins: value counts only when the flag is false, because on overflow
// it holds the wrapped result.
std::int64_t checked(bool overflowed, std::int64_t value)
{
    if (overflowed)
        runError("Ganzzahl\xFC"
                 "berlauf");
    return value;
}

} // namespace

void runError(const std::string &message)
{
    throw ScriptError(ScriptError::Run, message);
}

// 2147483647 stays a varInteger, 2147483648 becomes a varInt64. Integer results go through here so
// that their type depends on the value alone, not on the operand types.
Variant Values::ofInteger(std::int64_t value)
{
    if (value >= std::numeric_limits<std::int32_t>::min()
        && value <= std::numeric_limits<std::int32_t>::max())
        return Variant::ofInt(value);
    return Variant::ofInt(value, varInt64);
}

Variant Values::ofText(std::string text)
{
    if (text.size() > MaxTextLength)
        runError("Text zu lang");
    return Variant::ofText(std::move(text));
}

// The common step before arithmetic and mixed comparison: the result is an integer or a float
// variant. Empty counts as 0 and True as -1.
Variant Values::numeric(const Variant &v) const
{
    if (isInteger(v))
        return ofInteger(v.toInt());
    if (v.isEmpty())
        return Variant::ofInt(0);
    if (v.type() == varBoolean)
        return Variant::ofInt(v.toBool() ? -1 : 0);
    if (isText(v)) {
        const std::string t = v.toText();
        // Integer reading comes first so that "12" stays an integer. A text containing "$", "x" or
        // "X" is not accepted as an integer even if TryStrToInt can read it; it must then pass as
        // a float or raise.
        if (auto i = platform::TryStrToInt(t); i && t.find_first_of("$xX") == std::string::npos)
            return ofInteger(*i);
        if (auto d = platform::TryStrToFloat(t, m_fs))
            return Variant::ofFloat(*d);
        runError("'" + t + "' ist kein g\xFCltiger Zahlenwert");
    }
    if (v.isNull())
        runError("Null ist kein Zahlenwert");
    if (v.isArray())
        runError("Ein Array ist kein Zahlenwert");
    return Variant::ofFloat(v.toDouble()); // float kinds, currency and dates
}

std::string Values::text(const Variant &v) const
{
    if (v.isNull())
        runError("Null ist kein Text");
    if (isText(v))
        return v.toText();
    // These kinds are formatted with the run's settings rather than by toText, so the decimal
    // separator matches the one numeric reads.
    if (v.type() == varSingle || v.type() == varDouble || v.type() == varCurrency)
        return platform::FloatToStr(v.toDouble(), m_fs);
    if (v.type() == varDate)
        return platform::FormatDateTime("c", v.toDouble(), m_fs);
    if (v.isArray())
        runError("Ein Array ist kein Text");
    return v.toText(); // integers, Booleans, empty
}

double Values::number(const Variant &v) const
{
    return numeric(v).toDouble();
}

std::int64_t Values::integer(const Variant &v) const
{
    const Variant n = numeric(v);
    if (isInteger(n))
        return n.toInt();
    // Rounds to the nearest integer; under the default rounding mode ties go to the even one, so
    // 2.5 gives 2 and 3.5 gives 4.
    const double d = std::nearbyint(n.toDouble());
    // The bound is 2^63, which no int64 can hold, hence "<" above but ">=" below. Written as a
    // negation, the test also catches NaN; casting either would be undefined behaviour.
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
        runError("Ganzzahl\xFC"
                 "berlauf");
    return static_cast<std::int64_t>(d);
}

bool Values::boolean(const Variant &v) const
{
    if (v.type() == varBoolean)
        return v.toBool();
    if (v.isNull())
        runError("Null ist kein Wahrheitswert");
    if (isText(v)) {
        // The variant's own conversion error is turned into a run ScriptError, so script code
        // meets one kind of failure.
        try {
            return v.toBool();
        } catch (const EVariantError &) {
            runError("'" + v.toText() + "' ist kein g\xFCltiger Wahrheitswert");
        }
    }
    return number(v) != 0;
}

bool Values::condition(const Variant &v) const
{
    return boolean(v);
}

int Values::compare(const Variant &a, const Variant &b) const
{
    // Null equals Null and sorts below every other value.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Two texts compare byte by byte, so "10" sorts before "9" and "Z" before "a". A text against
    // a number goes on to numeric instead, where "10" is above 9.
    if (isText(a) && isText(b)) {
        const int c = a.toText().compare(b.toText());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // The operands are swapped on purpose: False against True gives 1 - 0 = 1, so False sorts
    // above True, as 0 is above -1 in numeric.
    if (a.type() == varBoolean && b.type() == varBoolean)
        return static_cast<int>(b.toBool()) - static_cast<int>(a.toBool()); // True is -1
    const Variant x = numeric(a);
    const Variant y = numeric(b);
    // Integers are compared without going through double, which cannot tell 9007199254740993 from
    // 9007199254740992.
    if (isInteger(x) && isInteger(y))
        return x.toInt() < y.toInt() ? -1 : (x.toInt() > y.toInt() ? 1 : 0);
    const double dx = x.toDouble();
    const double dy = y.toDouble();
    return dx < dy ? -1 : (dx > dy ? 1 : 0);
}

Variant Values::binary(std::string_view op, const Variant &a, const Variant &b) const
{
    // Comparisons come before the Null test because compare has an answer for Null: Null = Null is
    // True, not Null.
    if (op == "=" || op == "<>" || op == "<" || op == "<=" || op == ">" || op == ">=") {
        const int c = compare(a, b);
        if (op == "=")
            return Variant::ofBool(c == 0);
        if (op == "<>")
            return Variant::ofBool(c != 0);
        if (op == "<")
            return Variant::ofBool(c < 0);
        if (op == "<=")
            return Variant::ofBool(c <= 0);
        if (op == ">")
            return Variant::ofBool(c > 0);
        return Variant::ofBool(c >= 0);
    }
    // From here on neither operand is Null, which the conversions below would refuse. Even "Null
    // and False" gives Null.
    if (a.isNull() || b.isNull())
        return Variant::null();
    if (op == "and" || op == "or" || op == "xor") {
        // One Boolean operand makes the operation logical; otherwise it works on bits, so 6 and 3
        // gives 2. Both sides are converted before they are combined, so an unreadable right side
        // raises even when the left one decides.
        if (a.type() == varBoolean || b.type() == varBoolean) {
            const bool x = boolean(a);
            const bool y = boolean(b);
            return Variant::ofBool(op == "and" ? (x && y) : op == "or" ? (x || y) : (x != y));
        }
        const std::int64_t x = integer(a);
        const std::int64_t y = integer(b);
        return ofInteger(op == "and" ? (x & y) : op == "or" ? (x | y) : (x ^ y));
    }
    if (op == "+" && isText(a) && isText(b)) {
        // Checked before joining, so an oversized text is never built. A text plus a number does
        // not come here: "2" + 3 falls through to numeric and gives 5.
        if (a.toText().size() + b.toText().size() > MaxTextLength)
            runError("Text zu lang");
        return Variant::ofText(a.toText() + b.toText());
    }
    if (op == "div" || op == "mod") {
        const std::int64_t x = integer(a);
        const std::int64_t y = integer(b);
        if (y == 0)
            runError("Division durch Null");
        // The quotient would be 2^63, and C++ leaves both / and % undefined for this pair. div
        // reports the overflow, mod returns the true remainder 0.
        if (x == std::numeric_limits<std::int64_t>::min() && y == -1)
            return op == "div" ? Variant(ofInteger(checked(true, 0))) : Variant::ofInt(0);
        // Truncates toward zero, and the remainder takes the sign of x: -7 div 2 is -3, -7 mod 2
        // is -1.
        return ofInteger(op == "div" ? x / y : x % y);
    }
    const Variant x = numeric(a);
    const Variant y = numeric(b);
    if (op == "/") {
        if (y.toDouble() == 0)
            runError("Division durch Null");
        return ofFloat(x.toDouble() / y.toDouble());
    }
    // Integer operands stay integer, and an int64 overflow raises rather than switching to float.
    // The last branch multiplies for whatever operator is left, so a new operator needs its own
    // case above it.
    if (isInteger(x) && isInteger(y)) {
        std::int64_t r = 0;
        bool over = false;
        if (op == "+")
            over = __builtin_add_overflow(x.toInt(), y.toInt(), &r);
        else if (op == "-")
            over = __builtin_sub_overflow(x.toInt(), y.toInt(), &r);
        else
            over = __builtin_mul_overflow(x.toInt(), y.toInt(), &r);
        return ofInteger(checked(over, r));
    }
    const double dx = x.toDouble();
    const double dy = y.toDouble();
    if (op == "+")
        return ofFloat(dx + dy);
    if (op == "-")
        return ofFloat(dx - dy);
    return ofFloat(dx * dy);
}

Variant Values::unary(std::string_view op, const Variant &a) const
{
    if (a.isNull())
        return Variant::null();
    // On Booleans and texts this is logical; on other values it flips the bits of the rounded
    // integer, so not 5 gives -6.
    if (op == "not") {
        if (a.type() == varBoolean || isText(a))
            return Variant::ofBool(!boolean(a));
        return ofInteger(~integer(a));
    }
    const Variant x = numeric(a);
    if (op == "+")
        return x;
    if (isInteger(x)) {
        std::int64_t r = 0;
        // Negation is done as 0 - x so that the builtin notices the smallest int64, which has no
        // positive counterpart.
        const bool over = __builtin_sub_overflow(std::int64_t{0}, x.toInt(), &r);
        return ofInteger(checked(over, r));
    }
    return ofFloat(-x.toDouble());
}

} // namespace core::script
