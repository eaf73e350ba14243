#pragma once

#include <string_view>

namespace core {

// Dates as users type them into search fields, and the small calendar routines of the suite.
// Dates are day counts from 30.12.1899 with the time as fraction; 0 stands for no date.

// Years below 100 become Y + 2000 when that is at most this many years after the clock's year,
// else Y + 1900: in 2026, 00..46 are 2000..2046 and 47..99 are 1947..1999. A window that moves
// with the clock keeps a recent two-digit year in the present century ("01.11.26" typed in 2026
// is 2026), where a fixed cut-off year would sooner or later send it a century back.
constexpr int TwoDigitYearWindow = 20;

// 0 month-day-year, 1 day-month-year, 2 year-month-day: decided by the first of the letters
// D, E, Y, M (either case) in the format; 0 when there is none.
int DateOrderOfFormat(std::string_view format);

// A short date with "-", "/" or the date separator: a bare number is that day of the current
// month, two parts are day and month of the current year, a two-digit year follows the window
// rule, a year that is no number counts as 0. Gives 0 for an empty text or no valid date;
// never throws. "Today" comes from platform::Clock.
double ParseLenientDate(std::string_view text);

// Adds whole months with the day clamped to the new month's length, then the fraction of
// `months` times 30 days; the time of day is kept.
double AddMonths(double months, double date);
double AddDays(double days, double date);
int YearOf(double date);
int MonthOf(double date);
int ThisYear();
int ThisMonth();

} // namespace core
