/*
 * Turns short dates as people type them into day counts and moves such counts by months or days.
 * ParseLenientDate unifies the separators, fills missing parts from the clock and widens the year,
 * then passes the three-part text to convertDate, which has the platform check it. One order
 * number, derived from the platform's short-date format, steers both the filling and the
 * conversion, so the two must agree on its meaning.
 */
#include "core/DateParsing.h"

#include "platform/text/Clock.h"
#include "platform/text/FormatSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace core {

namespace {

// A whole number of at most nine digits, or -1.
int parseNumber(std::string_view s)
{
    // Nine digits give at most 999999999, which fits an int, so the loop cannot overflow.
    if (s.empty() || s.size() > 9)
        return -1;
    int v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The platform's short-date conversion for a text with all three parts, in the given order.
double convertDate(std::string_view s, char sep, int order)
{
    const auto p1 = s.find(sep);
    if (p1 == std::string_view::npos)
        return 0;
    const auto p2 = s.find(sep, p1 + 1);
    if (p2 == std::string_view::npos || s.find(sep, p2 + 1) != std::string_view::npos)
        return 0;
    const int a = parseNumber(trimBlanks(s.substr(0, p1)));
    const int b = parseNumber(trimBlanks(s.substr(p1 + 1, p2 - p1 - 1)));
    const int c = parseNumber(trimBlanks(s.substr(p2 + 1)));
    if (a < 0 || b < 0 || c < 0)
        return 0;
    std::optional<double> date;
    // TryEncodeDate takes year, month, day: with order 0 the parts 3, 15, 2026 become (2026, 3,
    // 15).
    if (order == 0)
        date = platform::TryEncodeDate(c, a, b);
    else if (order == 1)
        date = platform::TryEncodeDate(c, b, a);
    else
        date = platform::TryEncodeDate(a, b, c);
    return date.value_or(0);
}

int widenYear(int year)
{
    if (year >= 100)
        return year;
    return year + 2000 <= ThisYear() + TwoDigitYearWindow ? year + 2000 : year + 1900;
}

} // namespace

int DateOrderOfFormat(std::string_view format)
{
    for (const char c : format) {
        switch (c) {
        case 'D':
        case 'd':
            return 1;
        case 'E':
        case 'e':
        case 'Y':
        case 'y':
            return 2;
        case 'M':
        case 'm':
            return 0;
        default:
            break;
        }
    }
    return 0;
}

double ParseLenientDate(std::string_view text)
{
    if (text.empty())
        return 0;
    const platform::FormatSettings &fs = platform::formatSettings();
    const char sep = fs.dateSeparator;
    const int order = DateOrderOfFormat(fs.shortDateFormat);
    std::string s(text);
    for (char &c : s)
        if (c == '-' || c == '/')
            c = sep;
    // A trailing separator is dropped so that "15.3." counts as two parts; a text of one separator
    // alone becomes empty.
    if (!s.empty() && s.back() == sep)
        s.pop_back();
    if (s.empty())
        return 0;
    const std::string sepText(1, sep);
    const std::string month = std::to_string(ThisMonth());
    const std::string year = std::to_string(ThisYear());
    const auto p1 = s.find(sep);
    if (p1 == std::string::npos) {
        if (order == 0)
            s = month + sepText + s + sepText + year;
        else if (order == 1)
            s = s + sepText + month + sepText + year;
        else
            s = year + sepText + month + sepText + s;
    } else if (s.find(sep, p1 + 1) == std::string::npos) {
        if (order == 2)
            s = year + sepText + s;
        else
            s += sepText + year;
    } else if (order == 2) {
        // The -1 of an unreadable year is raised to 0, which widens like a typed 0. substr(p1)
        // keeps the separator in front of the rest.
        const int y = std::max(parseNumber(trimBlanks(std::string_view(s).substr(0, p1))), 0);
        s = std::to_string(widenYear(y)) + s.substr(p1);
    } else {
        const auto p2 = s.find(sep, p1 + 1);
        const int y = std::max(parseNumber(trimBlanks(std::string_view(s).substr(p2 + 1))), 0);
        s = s.substr(0, p2 + 1) + std::to_string(widenYear(y));
    }
    return convertDate(s, sep, order);
}

double AddMonths(double months, double date)
{
    const platform::DateParts p = platform::DecodeDate(date);
    int y = p.year;
    int m = p.month;
    int d = p.day;
    // trunc rounds towards zero, so -1.5 months is one month back and then 15 days back.
    const double whole = std::trunc(months);
    const int n = m + static_cast<int>(whole);
    // n counts months with January of the start year as 1: November plus 3 gives 14, so one year
    // on and month 2; 24 gives one year on and month 12.
    if (n >= 13) {
        y += (n - 1) / 12;
        m = n % 12 == 0 ? 12 : n % 12;
    } else if (n <= 0) {
        // Zero is December of the year before; -12 gives two years back and month 12, because the
        // division truncates towards zero.
        y += n / 12 - 1;
        m = 12 - (-n % 12);
    } else {
        m = n;
    }
    // Clamping needs the new year and month, so it follows the carry: 31 January plus one month
    // ends on 28 or 29 February.
    if (m == 2) {
        if (platform::IsLeapYear(y) && d > 29)
            d = 29;
        else if (!platform::IsLeapYear(y) && d > 28)
            d = 28;
    } else if ((m == 4 || m == 6 || m == 9 || m == 11) && d == 31) {
        d = 30;
    }
    const double timeOfDay = date - std::floor(date);
    return platform::EncodeDate(y, m, d) + (months - whole) * 30 + timeOfDay;
}

double AddDays(double days, double date)
{
    return date + days;
}

int YearOf(double date)
{
    return platform::DecodeDate(date).year;
}

int MonthOf(double date)
{
    return platform::DecodeDate(date).month;
}

int ThisYear()
{
    return YearOf(platform::Clock::today());
}

int ThisMonth()
{
    return MonthOf(platform::Clock::today());
}

} // namespace core
