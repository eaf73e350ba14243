#include "core/script/ScriptBuiltins.h"

#include "core/TextUtils.h"

#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatFloat.h"

#include <cmath>
#include <cstring>

namespace core::script {

namespace {

std::int64_t toInt64(double d)
{
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
        runError("Ganzzahl\xFC"
                 "berlauf");
    return static_cast<std::int64_t>(d);
}

// A date argument: a date or number as it is, a text read as a date.
double dateValue(const Variant &v, const Values &values)
{
    double d = 0;
    if (v.type() == varString || v.type() == varOleStr) {
        const auto parsed = platform::TryStrToDateTime(v.toText());
        if (!parsed)
            runError("'" + v.toText() + "' ist kein g\xFCltiges Datum");
        d = *parsed;
    } else {
        d = values.number(v);
    }
    // Years 1 to 9999, the range the date routines can decode.
    if (!(d >= -693593.0 && d < 2958466.0))
        runError("Datum au\xDF"
                 "erhalb des g\xFCltigen Bereichs");
    return d;
}

// Copy(S, Index, Count) with the classic bounds: Index below 1 counts as 1, a negative Count
// as 0, and the copy ends at the text's end.
std::string copyText(const std::string &s, std::int64_t index, std::int64_t count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > static_cast<std::int64_t>(s.size()))
        return {};
    return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

} // namespace

Variant callBuiltin(Builtin function, const std::vector<Variant> &args, const Values &values)
{
    const platform::FormatSettings &fs = values.formats();
    switch (function) {
    case Builtin::IntToStr:
        return Variant::ofText(platform::IntToStr(values.integer(args[0])));
    case Builtin::StrToInt: {
        const std::string t = values.text(args[0]);
        if (auto v = platform::TryStrToInt(t))
            return Values::ofInteger(*v);
        runError("'" + t + "' ist kein g\xFCltiger Integerwert");
    }
    case Builtin::FloatToStr:
        return Variant::ofText(platform::FloatToStr(values.number(args[0]), fs));
    case Builtin::StrToFloat: {
        const std::string t = values.text(args[0]);
        if (auto v = platform::TryStrToFloat(t, fs))
            return Variant::ofFloat(*v);
        runError("'" + t + "' ist kein g\xFCltiger Gleitkommawert");
    }
    case Builtin::FormatFloat:
        return Values::ofText(
            platform::FormatFloat(values.text(args[0]), values.number(args[1]), fs));
    case Builtin::Copy:
        return Variant::ofText(
            copyText(values.text(args[0]), values.integer(args[1]), values.integer(args[2])));
    case Builtin::Pos: {
        const std::string sub = values.text(args[0]);
        const std::string s = values.text(args[1]);
        // memmem's two-way search takes linear time whatever the texts; a plain search takes
        // hours on a long pattern of repeats in a 16 MB text, within one step of the budget
        const void *at
            = sub.empty() ? nullptr : ::memmem(s.data(), s.size(), sub.data(), sub.size());
        return Variant::ofInt(at ? static_cast<const char *>(at) - s.data() + 1 : 0);
    }
    case Builtin::Length:
        return Values::ofInteger(static_cast<std::int64_t>(values.text(args[0]).size()));
    case Builtin::Trim:
        return Variant::ofText(core::Trim(values.text(args[0])));
    case Builtin::UpperCase:
        return Variant::ofText(platform::Cp1252::upper(values.text(args[0])));
    case Builtin::LowerCase:
        return Variant::ofText(platform::Cp1252::lower(values.text(args[0])));
    case Builtin::Date:
        return Variant::ofDate(platform::Clock::today());
    case Builtin::Now:
        return Variant::ofDate(platform::Clock::now());
    case Builtin::DateToStr:
        return Variant::ofText(platform::DateToStr(dateValue(args[0], values), fs));
    case Builtin::FormatDateTime:
        return Values::ofText(
            platform::FormatDateTime(values.text(args[0]), dateValue(args[1], values), fs));
    case Builtin::Round:
        // Half to even, as the suite's Round does.
        return Values::ofInteger(toInt64(std::nearbyint(values.number(args[0]))));
    case Builtin::Trunc:
        return Values::ofInteger(toInt64(std::trunc(values.number(args[0]))));
    case Builtin::Abs: {
        const Variant v = args[0].isNull() ? args[0] : values.unary("+", args[0]);
        if (v.isNull())
            return v;
        if (v.type() == varDouble)
            return Variant::ofFloat(std::fabs(v.toDouble()));
        return v.toInt() < 0 ? values.unary("-", v) : v;
    }
    }
    runError("Unbekannte Funktion");
}

} // namespace core::script
