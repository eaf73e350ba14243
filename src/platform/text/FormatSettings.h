#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The process-wide number and date formats. The suite fixes them at start (decimal ",",
// thousands ".", date "dd.mm.yyyy"); every number and date text of the program goes through
// the routines below, so neither LANG nor LC_* can change an output.
struct FormatSettings
{
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    char dateSeparator = '.';
    char timeSeparator = ':';
    char listSeparator = ';';
    std::string shortDateFormat = "dd.mm.yyyy";
    std::string longDateFormat = "dddd, d. mmmm yyyy";
    std::string shortTimeFormat = "hh:nn";
    std::string longTimeFormat = "hh:nn:ss";
    std::string currencyString = "\x80"; // the euro sign in Windows-1252
    int currencyDecimals = 2;
};

// The live settings; changed only at start (and by tests, which restore them).
FormatSettings &formatSettings();

// Plain numbers.
std::string IntToStr(std::int64_t value);
// Shortest text of up to 15 significant digits, with the decimal separator; scientific
// ("1E20", "1,5E-5") where a plain text would need more digits.
std::string FloatToStr(double value);
// The same with the given formats instead of the process-wide ones (a script run's own copy).
std::string FloatToStr(double value, const FormatSettings &fs);
// Fixed number of decimals, with thousands separators when `thousands` is set.
std::string FloatToStrF(double value, int decimals, bool thousands = false);
std::optional<std::int64_t> TryStrToInt(std::string_view text); // decimal, "$hex", "0xhex"
std::int64_t StrToIntDef(std::string_view text, std::int64_t fallback);
// Accepts blanks around the number, a sign, the decimal separator and an exponent; only finite
// numbers pass ("nan", "inf" and an overflowing exponent are no number).
std::optional<double> TryStrToFloat(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings &fs);
double StrToFloatDef(std::string_view text, double fallback);

// Dates: day counts from 30.12.1899, the time as fraction.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
std::optional<double> TryEncodeDate(int year, int month, int day);
double EncodeDate(int year, int month, int day); // throws std::invalid_argument
std::optional<double> TryEncodeTime(int hour, int minute, int second, int msec);
struct DateParts
{
    int year = 1899, month = 12, day = 30;
};
struct TimeParts
{
    int hour = 0, minute = 0, second = 0, msec = 0;
};
DateParts DecodeDate(double dateTime);
TimeParts DecodeTime(double dateTime);
int DayOfWeek(double dateTime); // 1 = Sunday .. 7 = Saturday

// Delphi-style format strings: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// am/pm-free; "/" and ":" stand for the separators; '...' and "..." are literal; c is the
// short date followed by the long time when there is one.
std::string FormatDateTime(std::string_view format, double dateTime);
std::string FormatDateTime(std::string_view format, double dateTime, const FormatSettings &fs);
std::string DateToStr(double dateTime);
std::string DateToStr(double dateTime, const FormatSettings &fs);
std::string TimeToStr(double dateTime);
std::string DateTimeToStr(double dateTime); // the time only when there is one

// Strict parse of the short date ("d.m.yyyy", two-digit years with a century window of 50)
// optionally followed by a time "h:n[:s]".
std::optional<double> TryStrToDate(std::string_view text);
std::optional<double> TryStrToDateTime(std::string_view text);
std::optional<double> TryStrToTime(std::string_view text);

} // namespace platform
