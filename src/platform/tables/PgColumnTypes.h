#pragma once

#include "platform/tables/DataSetField.h"

#include <optional>
#include <string>

namespace platform {

// The field kind of a column on the server: its type, and the comment for the kinds the type
// alone does not tell (dates kept as day counts in double precision, memos as bytea). The
// server's own date, number and flag types read as the kinds the suite keeps in them; nullopt
// for a type the program cannot read (the table is then refused, never read as text).
std::optional<FieldDef> pgFieldFromColumn(std::string name,
                                          const std::string &type,
                                          const std::string &comment,
                                          bool identity);

// The type a field's values are cast to on their way to the server: the column's own type,
// "text" for character columns, "timestamp" for the server's date types (date, timestamp,
// timestamp with time zone) and "numeric::money" for money, whose text form depends on the
// server's locale.
std::string pgParamType(const std::string &columnType);

// Whether a column of that parameter type is one of the server's own date types: the program
// reads it as a day count (pgDayCount) and sends day counts as timestamps (pgTimestampText),
// so that the server compares its own values, off its indexes.
inline bool pgNativeDate(const std::string &paramType)
{
    return paramType == "timestamp";
}

// SQL that reads a column of the server's date types as days since 30.12.1899 with the time
// as fraction, in the session's time zone; an infinite date is empty.
std::string pgDayCount(const std::string &column);

// A day count as a timestamp text the server reads exactly (to the microsecond); beyond the
// years 1 to 9999 the infinite timestamps, which lie beyond every date.
std::string pgTimestampText(double days);

// A double as the server reads it back exactly.
std::string pgNumberText(double d);

} // namespace platform
