/*
 * Turns numbers, dates and times into text and back. A date-time is one double, whole days from
 * 30.12.1899 plus the time of day as a fraction; splitDateTime takes it apart for the decoders,
 * and FormatDateTime builds the date and time texts from their results. Separators and patterns
 * come from one settings object shared by the process and handed out by reference without a lock;
 * the overloads taking a FormatSettings use the caller's instead. The Try functions report bad
 * input as an empty optional, the Def ones return the fallback, and EncodeDate throws.
 */
#include "platform/text/FormatSettings.h"

#include "platform/text/DecimalRounding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace platform {

namespace {

constexpr std::array<const char *, 12> kShortMonths
    = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
// The names are single-byte text: the umlaut is the one byte E4, as in Windows-1252, not a UTF-8
// pair.
constexpr std::array<const char *, 12> kLongMonths = {"Januar",
                                                      "Februar",
                                                      "M\xE4rz",
                                                      "April",
                                                      "Mai",
                                                      "Juni",
                                                      "Juli",
                                                      "August",
                                                      "September",
                                                      "Oktober",
                                                      "November",
                                                      "Dezember"};
// Sunday comes first to match DayOfWeek, which gives 1 for Sunday; the index is that result minus
// one.
constexpr std::array<const char *, 7> kShortDays = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
constexpr std::array<const char *, 7> kLongDays
    = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};

constexpr double kMsecPerDay = 86400000.0;

// As many significant digits as a fixed-point text shows; more would be binary noise.
constexpr int kFixedDigits = 17;

// Returns a view into the caller's text. Only blanks and tabs go; a line break stays and makes the
// parsers fail.
std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The width counts digits without the sign: pad(-5, 2) gives "-05". Longer values are not cut.
std::string pad(int value, int width)
{
    std::string s = std::to_string(value < 0 ? -value : value);
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), '0');
    return value < 0 ? "-" + s : s;
}

// Days from 1.1.0001 to the given date (proleptic Gregorian), as the date arithmetic base.
std::int64_t daysFromCivil(int y, int m, int d)
{
    // The year is taken to start in March, so that the leap day is its last day; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // An era is 400 years or 146097 days; the correction for negative years makes the division
    // round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5
                         + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the zero to 1970: 1.1.1970 gives era 4, yoe 369 and doy 306, so 584388 + 135080
    // - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468; // days since 1970-01-01
}

// The inverse of daysFromCivil, on the same day count from 1970, so a date-time's days need
// kEpochOffset subtracted first.
void civilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The three terms take out the leap days; without them the division by 365 would run ahead
    // into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March here, 0 to 11; 153 days is the length of the five months from March
    // to July.
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

constexpr std::int64_t kEpochOffset = 25569; // 30.12.1899 -> 01.01.1970

// Splits a date-time into whole days and milliseconds of the day, rounding to the millisecond
// as the suite does, so 0.99999999 is the next day's midnight rather than 23:59:59.999.
void splitDateTime(double dt, std::int64_t &days, std::int64_t &msec)
{
    // Rounding comes before the split so that it can carry into the days: 0.999999999 makes
    // 86399999.91, rounds to 86400000 and becomes day 1 with 0 ms.
    const double total = std::round(dt * kMsecPerDay);
    std::int64_t t = static_cast<std::int64_t>(total);
    days = t / 86400000;
    msec = t % 86400000;
    // Division and remainder both cut towards zero: -1.25 gives day -1 and, with the sign dropped,
    // 21600000 ms, which is 6:00 on 29.12.1899.
    if (msec < 0) {
        // Negative dates count days backwards with a positive time part (Delphi's rule).
        msec = -msec;
    }
}

std::optional<int> parseUInt(std::string_view s)
{
    // Nine digits fit an int, so the sum below cannot overflow. Signs and inner blanks are
    // refused.
    if (s.empty() || s.size() > 9)
        return std::nullopt;
    int v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

FormatSettings &formatSettings()
{
    // Created on the first call and shared from then on; a change made through the reference shows
    // in later calls that read it.
    static FormatSettings settings;
    return settings;
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

std::string FloatToStr(double value)
{
    return FloatToStr(value, formatSettings());
}

std::string FloatToStr(double value, const FormatSettings &fs)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Limiting the text to 15 significant digits hides binary noise, so 0.1 + 0.2 reads 0,3.
    // to_chars ignores the C locale and writes ".", which is replaced below.
    std::array<char, 64> buf{};
    auto res
        = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, 15);
    std::string raw(buf.data(), res.ptr);
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '.') {
            out += fs.decimalSeparator;
        } else if (c == 'e') {
            // to_chars writes a sign and at least two exponent digits; "1e+15" becomes "1E15" and
            // "1e-05" becomes "1E-5".
            out += 'E';
            std::size_t j = i + 1;
            if (j < raw.size() && (raw[j] == '+' || raw[j] == '-')) {
                if (raw[j] == '-')
                    out += '-';
                ++j;
            }
            while (j + 1 < raw.size() && raw[j] == '0')
                ++j;
            out.append(raw, j, std::string::npos);
            break;
        } else {
            out += c;
        }
    }
    return out;
}

std::string FloatToStrF(double value, int decimals, bool thousands)
{
    if (!std::isfinite(value))
        return FloatToStr(value);
    // A negative count means no decimals. The digit limit in the next step covers the whole
    // number, so a large value gets fewer real decimals and zeros fill the rest.
    decimals = std::clamp(decimals, 0, 18);
    const RoundedDecimal d = RoundDecimal(value, kFixedDigits, decimals);
    std::string whole;
    std::string frac;
    // 1234.5 arrives as "12345" with exponent 4 and splits into "1234" and "5"; 0.05 arrives as
    // "5" with exponent -1 and becomes "0" and "05".
    if (d.exponent > 0) {
        whole = d.digits.substr(0, static_cast<std::size_t>(d.exponent));
        whole.resize(static_cast<std::size_t>(d.exponent), '0');
        if (static_cast<int>(d.digits.size()) > d.exponent)
            frac = d.digits.substr(static_cast<std::size_t>(d.exponent));
    } else {
        whole = "0";
        if (!d.digits.empty())
            frac = std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
    }
    frac.resize(static_cast<std::size_t>(decimals), '0');
    // a value that rounds to zero shows no "-0,00"
    std::string out = value < 0 && !d.digits.empty() ? "-" : "";
    const std::size_t n = whole.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += whole[i];
        const std::size_t left = n - i - 1;
        if (thousands && left > 0 && left % 3 == 0)
            out += formatSettings().thousandSeparator;
    }
    if (!frac.empty()) {
        out += formatSettings().decimalSeparator;
        out += frac;
    }
    return out;
}

std::optional<std::int64_t> TryStrToInt(std::string_view text)
{
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // Hexadecimal is marked by "$" or "0x". A bare "0x" is too short for the prefix test, is read
    // as decimal and fails at the "x".
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return std::nullopt;
    std::uint64_t v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // Overflow sets `ec`, and leftover text leaves `ptr` short of the end. The unsigned target
    // also refuses a second sign, as in "--5".
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    // Hexadecimal text is taken as a bit pattern and skips this limit: $FFFFFFFFFFFFFFFF gives -1.
    if (base == 10 && v > static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1u : 0u))
        return std::nullopt;
    const auto signedValue = static_cast<std::int64_t>(v);
    return negative ? -signedValue : signedValue;
}

std::int64_t StrToIntDef(std::string_view text, std::int64_t fallback)
{
    return TryStrToInt(text).value_or(fallback);
}

std::optional<double> TryStrToFloat(std::string_view text)
{
    return TryStrToFloat(text, formatSettings());
}

std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings &fs)
{
    std::string_view s = trimBlanks(text);
    if (s.empty())
        return std::nullopt;
    std::string normal;
    normal.reserve(s.size());
    const char dec = fs.decimalSeparator;
    // Thousands separators are not skipped: with a decimal comma "1.234,5" is refused, not guessed
    // at.
    for (const char c : s) {
        if (c == dec)
            normal += '.';
        else if (c == '.' && dec != '.')
            return std::nullopt; // only the decimal separator marks decimals
        else
            normal += c;
    }
    // from_chars does not accept a leading "+", so it is stepped over here.
    const char *begin = normal.data();
    if (*begin == '+')
        ++begin;
    double v = 0;
    auto res = std::from_chars(begin, normal.data() + normal.size(), v);
    if (res.ec != std::errc() || res.ptr != normal.data() + normal.size())
        return std::nullopt;
    // from_chars also reads "nan", "inf" and "infinity": those are no numbers of the suite, and
    // one NaN rate would turn every amount computed from it into NaN.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

double StrToFloatDef(std::string_view text, double fallback)
{
    return TryStrToFloat(text).value_or(fallback);
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::optional<double> TryEncodeDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > DaysInMonth(year, month))
        return std::nullopt;
    // The result is midnight of that day: 30.12.1899 gives 0, 1.1.1900 gives 2.
    return static_cast<double>(daysFromCivil(year, month, day) + kEpochOffset);
}

double EncodeDate(int year, int month, int day)
{
    auto d = TryEncodeDate(year, month, day);
    if (!d)
        throw std::invalid_argument("Ungültiges Argument für Datumscodierung");
    return *d;
}

std::optional<double> TryEncodeTime(int hour, int minute, int second, int msec)
{
    // 24:00 and leap seconds are refused, so the result stays below 1 and is a pure time of day;
    // 18:00 gives 0.75.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0
        || msec > 999)
        return std::nullopt;
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecPerDay;
}

DateParts DecodeDate(double dateTime)
{
    std::int64_t days = 0, msec = 0;
    splitDateTime(dateTime, days, msec);
    DateParts p;
    // Uses the days after rounding, as DecodeTime uses the milliseconds after it, so that date and
    // time agree just before midnight.
    civilFromDays(days - kEpochOffset, p.year, p.month, p.day);
    return p;
}

TimeParts DecodeTime(double dateTime)
{
    std::int64_t days = 0, msec = 0;
    splitDateTime(dateTime, days, msec);
    TimeParts t;
    t.hour = static_cast<int>(msec / 3600000);
    t.minute = static_cast<int>(msec / 60000 % 60);
    t.second = static_cast<int>(msec / 1000 % 60);
    t.msec = static_cast<int>(msec % 1000);
    return t;
}

int DayOfWeek(double dateTime)
{
    std::int64_t days = 0, msec = 0;
    splitDateTime(dateTime, days, msec);
    // 30.12.1899 was a Saturday (7).
    std::int64_t r = (days + 6) % 7;
    // The remainder of a negative count is negative or zero: for 22.12.1899, day -8, r is -2 and
    // becomes 5, which gives 6, a Friday.
    if (r < 0)
        r += 7;
    return static_cast<int>(r) + 1;
}

std::string FormatDateTime(std::string_view format, double dateTime)
{
    return FormatDateTime(format, dateTime, formatSettings());
}

std::string FormatDateTime(std::string_view format, double dateTime, const FormatSettings &fs)
{
    const DateParts d = DecodeDate(dateTime);
    const TimeParts t = DecodeTime(dateTime);
    std::string out;
    std::size_t i = 0;
    // Length of the run of one letter starting at `i`, in either case; `c` has to be lower case.
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < format.size() && (format[i + n] | 0x20) == c)
            ++n;
        return n;
    };
    while (i < format.size()) {
        const char c = format[i];
        const char lc = static_cast<char>(c | 0x20);
        if (c == '\'' || c == '"') {
            const auto end = format.find(c, i + 1);
            const auto stop = end == std::string_view::npos ? format.size() : end;
            out.append(format.substr(i + 1, stop - i - 1));
            i = stop == format.size() ? stop : stop + 1;
        } else if (c == '/') {
            out += fs.dateSeparator;
            ++i;
        } else if (c == ':') {
            out += fs.timeSeparator;
            ++i;
        } else if (lc == 'c' && run('c') == 1) {
            // Neither pattern may hold a single unquoted "c" of its own, or the recursion would
            // not end. At midnight the time is left out.
            out += FormatDateTime(fs.shortDateFormat, dateTime, fs);
            if (t.hour || t.minute || t.second || t.msec) {
                out += ' ';
                out += FormatDateTime(fs.longTimeFormat, dateTime, fs);
            }
            ++i;
        } else if (lc == 'd') {
            const std::size_t n = run('d');
            const auto wd = static_cast<std::size_t>(DayOfWeek(dateTime) - 1);
            if (n == 1)
                out += std::to_string(d.day);
            else if (n == 2)
                out += pad(d.day, 2);
            else if (n == 3)
                out += kShortDays[wd];
            else
                out += kLongDays[wd];
            i += n;
        } else if (lc == 'm') {
            const std::size_t n = run('m');
            // "m" after an hour stands for minutes (Delphi's rule).
            bool minutes = false;
            // Looks back for the nearest h, d or y: in "dd.mm.yyyy hh:mm" the first "mm" meets a
            // "d" and is the month, the second meets an "h" and is the minutes. Three or more
            // letters name the month even after an hour.
            for (std::size_t k = i; k-- > 0;) {
                const char p = static_cast<char>(format[k] | 0x20);
                if (p == 'h') {
                    minutes = true;
                    break;
                }
                if (p == 'd' || p == 'y')
                    break;
            }
            if (minutes && n <= 2)
                out += n == 1 ? std::to_string(t.minute) : pad(t.minute, 2);
            else if (n == 1)
                out += std::to_string(d.month);
            else if (n == 2)
                out += pad(d.month, 2);
            else if (n == 3)
                out += kShortMonths[static_cast<std::size_t>(d.month - 1)];
            else
                out += kLongMonths[static_cast<std::size_t>(d.month - 1)];
            i += n;
        } else if (lc == 'y') {
            const std::size_t n = run('y');
            out += n <= 2 ? pad(d.year % 100, 2) : pad(d.year, 4);
            i += n;
        } else if (lc == 'h') {
            const std::size_t n = run('h');
            out += n == 1 ? std::to_string(t.hour) : pad(t.hour, 2);
            i += n;
        } else if (lc == 'n') {
            const std::size_t n = run('n');
            out += n == 1 ? std::to_string(t.minute) : pad(t.minute, 2);
            i += n;
        } else if (lc == 's') {
            const std::size_t n = run('s');
            out += n == 1 ? std::to_string(t.second) : pad(t.second, 2);
            i += n;
        } else if (lc == 'z') {
            const std::size_t n = run('z');
            // 7 ms is "7" under "z" and "007" under "zzz".
            out += n >= 3 ? pad(t.msec, 3) : std::to_string(t.msec);
            i += n;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string DateToStr(double dateTime)
{
    return DateToStr(dateTime, formatSettings());
}

std::string DateToStr(double dateTime, const FormatSettings &fs)
{
    return FormatDateTime(fs.shortDateFormat, dateTime, fs);
}

std::string TimeToStr(double dateTime)
{
    return FormatDateTime(formatSettings().longTimeFormat, dateTime);
}

std::string DateTimeToStr(double dateTime)
{
    return FormatDateTime("c", dateTime);
}

std::optional<double> TryStrToTime(std::string_view text)
{
    std::string_view s = trimBlanks(text);
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (!s.empty() && count < 3) {
        const auto pos = s.find(formatSettings().timeSeparator);
        auto v = parseUInt(s.substr(0, pos));
        if (!v)
            return std::nullopt;
        parts[count++] = *v;
        if (pos == std::string_view::npos) {
            s = {};
            break;
        }
        s.remove_prefix(pos + 1);
    }
    // Text left over means a fourth part, and an hour alone is no time. Seconds that are not given
    // stay 0.
    if (!s.empty() || count < 2)
        return std::nullopt;
    return TryEncodeTime(parts[0], parts[1], parts[2], 0);
}

std::optional<double> TryStrToDate(std::string_view text)
{
    std::string_view s = trimBlanks(text);
    const char sep = formatSettings().dateSeparator;
    const auto p1 = s.find(sep);
    if (p1 == std::string_view::npos)
        return std::nullopt;
    const auto p2 = s.find(sep, p1 + 1);
    if (p2 == std::string_view::npos)
        return std::nullopt;
    // The order is day, month, year, whatever shortDateFormat says. A third separator lands in the
    // year text and fails there.
    auto day = parseUInt(s.substr(0, p1));
    auto month = parseUInt(s.substr(p1 + 1, p2 - p1 - 1));
    const std::string_view yearText = s.substr(p2 + 1);
    auto year = parseUInt(yearText);
    if (!day || !month || !year || yearText.size() > 4)
        return std::nullopt;
    int y = *year;
    // The length of the text decides, not its value: "50" is 1950, but "0050" is the year 50.
    if (yearText.size() <= 2) {
        // Two-digit years: 00..49 are 20xx, 50..99 are 19xx.
        y += y < 50 ? 2000 : 1900;
    }
    return TryEncodeDate(y, *month, *day);
}

std::optional<double> TryStrToDateTime(std::string_view text)
{
    std::string_view s = trimBlanks(text);
    // Without a blank the text is a date alone, at midnight. Further blanks before the time are
    // trimmed by TryStrToTime.
    const auto blank = s.find(' ');
    if (blank == std::string_view::npos)
        return TryStrToDate(s);
    auto date = TryStrToDate(s.substr(0, blank));
    auto time = TryStrToTime(s.substr(blank + 1));
    if (!date || !time)
        return std::nullopt;
    // The counterpart of splitDateTime: 6:00 on 29.12.1899 is -1 - 0.25 = -1.25. Adding would give
    // -0.75, which reads as 18:00 on 30.12.1899.
    return *date + (*date < 0 ? -*time : *time);
}

} // namespace platform
