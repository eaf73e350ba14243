/*
 * Translates between the server's columns and the program's fields: which field kind a column type
 * gives, which type its parameters are cast to, and how dates pass in both directions. Dates are
 * day counts from 30.12.1899 on the program's side; pgDayCount builds the SQL that reads them and
 * pgTimestampText formats them for sending. The functions share no state, but both date functions
 * must keep the same day zero.
 */
#include "platform/tables/PgColumnTypes.h"

#include "platform/text/FormatSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::optional<FieldDef> pgFieldFromColumn(std::string name,
                                          const std::string &type,
                                          const std::string &comment,
                                          bool identity)
{
    FieldDef def;
    def.name = std::move(name);
    const auto is = [&](const char *t) { return type == t; };
    const auto starts = [&](const char *word) { return type.rfind(word, 0) == 0; };
    // Must come before the prefix tests below, which would take an array of character or timestamp
    // values for a single one.
    if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0)
        return std::nullopt; // an array
    if (is("integer") || is("bigint") || is("smallint"))
        def.kind = identity ? FieldKind::AutoInc : FieldKind::Integer;
    else if (is("boolean"))
        def.kind = FieldKind::Boolean;
    else if (is("double precision") || is("real"))
        def.kind = comment == "DATE"       ? FieldKind::Date
                   : comment == "DATETIME" ? FieldKind::DateTime
                                           : FieldKind::Float;
    else if (is("numeric") || starts("numeric(") || is("money"))
        def.kind = FieldKind::Currency;
    else if (is("date") || starts("timestamp"))
        // A date holds no time; a timestamp is a date-time unless its comment says otherwise.
        def.kind = comment == "DATETIME"             ? FieldKind::DateTime
                   : comment == "DATE" || is("date") ? FieldKind::Date
                                                     : FieldKind::DateTime;
    else if (starts("character") || is("bpchar")) {
        def.kind = FieldKind::String;
        const auto open = type.find('(');
        // For "character varying(40)" atoi starts after the parenthesis and stops at the closing
        // one, giving 40; a type without a length gets 255.
        def.size = open == std::string::npos ? 255 : std::atoi(type.c_str() + open + 1);
        if (def.size <= 0)
            def.size = 255;
    } else if (is("text"))
        def.kind = FieldKind::Memo;
    else if (is("bytea"))
        def.kind = comment == "MEMO" ? FieldKind::Memo : FieldKind::Blob;
    else
        return std::nullopt;
    return def;
}

// The prefix tests also cover forms with a length, precision or time zone. pgNativeDate compares
// with exactly "timestamp", so that result also marks the column as a server date.
std::string pgParamType(const std::string &columnType)
{
    if (columnType.rfind("character", 0) == 0 || columnType == "bpchar")
        return "text";
    if (columnType == "date" || columnType.rfind("timestamp", 0) == 0)
        return "timestamp";
    if (columnType == "money")
        return "numeric::money";
    return columnType;
}

// The column goes into the SQL twice and unchanged, so it must already be a valid expression. The
// CASE has no ELSE, which makes infinite dates NULL. 1900-01-01 06:00 gives 2.25.
std::string pgDayCount(const std::string &column)
{
    // A date and a timestamp with time zone become the timestamp the session's zone shows.
    return "CASE WHEN isfinite(" + column + ") THEN (extract(epoch FROM " + column
           + "::timestamp - timestamp '1899-12-30') / 86400)::float8 END";
}

std::string pgTimestampText(double days)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, ends here
    // too.
    if (!(days >= -693593.0)) // 01.01.0001, and no number at all
        return "-infinity";
    if (days >= 2958466.0) // 01.01.10000
        return "infinity";
    constexpr std::int64_t perDay = 86400000000;
    // Rounding once, before the split, lets a carry reach the day: a time a fraction of a
    // microsecond before midnight becomes 00:00 of the next day, never a 60th second.
    const std::int64_t micros = std::llround(days * 86400e6);
    std::int64_t day = micros / perDay;
    std::int64_t rest = micros % perDay;
    // Division truncates towards zero, so times before day zero need a borrow: -1.25 first gives
    // day -1 and minus six hours, then day -2 and 18:00, which is 1899-12-28 18:00.
    if (rest < 0) {
        rest += perDay;
        --day;
    }
    const DateParts d = DecodeDate(static_cast<double>(day));
    char text[48];
    // The remainder is split by whole units: 0.25 days are 21600000000 microseconds and print as
    // 06:00:00.000000.
    std::snprintf(text,
                  sizeof text,
                  "%04d-%02d-%02d %02lld:%02lld:%02lld.%06lld",
                  d.year,
                  d.month,
                  d.day,
                  static_cast<long long>(rest / 3600000000),
                  static_cast<long long>(rest / 60000000 % 60),
                  static_cast<long long>(rest / 1000000 % 60),
                  static_cast<long long>(rest % 1000000));
    return text;
}

} // namespace platform
