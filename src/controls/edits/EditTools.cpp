/*
 * Checks and completes numbers and dates typed as text, keeps popups on the desktop and records
 * which controls are being dragged. ScanNumber classifies a number text, and the number checks and
 * decimal completions build on its result; separators and currency decimals come from the platform
 * format settings. SplitDateNumbers checks a date and feeds NormalizeDateText. The desktop
 * provider and the set of dragged controls are state shared by all callers.
 */
#include "controls/edits/EditTools.h"

#include "platform/text/FormatSettings.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>
#include <set>

namespace widgets {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One part of a number text: its sign and digits.
struct NumberPart
{
    char sign = 0;
    std::string digits;
};

std::string zeros(int n)
{
    return n > 0 ? std::string(static_cast<std::size_t>(n), '0') : std::string();
}

std::string twoDigits(int v)
{
    std::string s = platform::IntToStr(v);
    return s.size() < 2 ? "0" + s : s;
}

// Built on first use, so a call made while other static objects are still being set up finds it
// ready.
DesktopRectProvider &desktopProvider()
{
    static DesktopRectProvider provider;
    return provider;
}

// The addresses serve only as keys and are not followed.
std::set<const void *> &draggingControls()
{
    static std::set<const void *> controls;
    return controls;
}

} // namespace

// Sorts the characters into integer, fraction and exponent parts, then judges the digit counts.
// The sign is not counted in length but the separator is: with a point as separator, "-12.50" has
// length 5 and 2 decimals. On nsInvalid both outputs are 0.
TNumberState ScanNumber(std::string_view text, int &decimals, int &length)
{
    constexpr std::size_t kMaxDigits = 30;
    const char separator = platform::formatSettings().decimalSeparator;
    NumberPart parts[3];
    int current = 0; // 0 integer, 1 fraction, 2 exponent
    TNumberState state = nsInteger;
    decimals = 0;
    length = 0;
    for (const char c : text) {
        NumberPart &part = parts[current];
        if (c == '+' || c == '-') {
            // A sign may only open the integer or the exponent part; a fraction takes none.
            if (current == 1 || part.sign != 0 || !part.digits.empty())
                return nsInvalid;
            part.sign = c;
        } else if (isDigit(c)) {
            if (part.digits.size() >= kMaxDigits)
                return nsInvalid;
            part.digits += c;
        } else if (c == 'E' || c == 'e') {
            // The part before the exponent must have digits, so "E5" and "1.E5" are invalid.
            if (current == 2 || part.digits.empty())
                return nsInvalid;
            current = 2;
            state = nsExponent;
        } else if (c == separator) {
            if (current != 0)
                return nsInvalid;
            current = 1;
            state = nsDecimal;
        } else {
            return nsInvalid;
        }
    }
    const int intDigits = static_cast<int>(parts[0].digits.size());
    const int fracDigits = static_cast<int>(parts[1].digits.size());
    const int expDigits = static_cast<int>(parts[2].digits.size());
    switch (state) {
    case nsInteger: {
        if (intDigits == 0)
            return nsInvalid;
        // A plus sign is left out of the text to convert. Only plain integers must fit int:
        // "2147483648" is invalid, while the same digits with a fraction pass.
        const auto value
            = platform::TryStrToInt(std::string(parts[0].sign == '-' ? "-" : "") + parts[0].digits);
        if (!value || *value < INT_MIN || *value > INT_MAX)
            return nsInvalid;
        length = intDigits;
        return nsInteger;
    }
    case nsDecimal:
        length = intDigits + fracDigits + 1;
        decimals = fracDigits;
        // With two currency decimals, "12.50" is nsCurrencyDecimal and "12.505" is nsDecimal.
        return fracDigits <= platform::formatSettings().currencyDecimals ? nsCurrencyDecimal
                                                                         : nsDecimal;
    case nsExponent:
        if (expDigits == 0)
            return nsInvalid;
        length = intDigits + (fracDigits > 0 ? fracDigits + 1 : 0) + expDigits;
        decimals = fracDigits;
        if (parts[2].sign == '-')
            decimals += expDigits;
        else
            decimals = std::max(0, decimals - expDigits);
        return nsExponent;
    default:
        return nsInvalid;
    }
}

bool IsIntegerText(std::string_view text)
{
    int d = 0;
    int l = 0;
    return ScanNumber(text, d, l) == nsInteger;
}

bool IsNumberText(std::string_view text)
{
    int d = 0;
    int l = 0;
    return ScanNumber(text, d, l) != nsInvalid;
}

// Integers and texts within the currency decimals pass whatever maxDecimals is; exponent forms do
// not pass. A maxDecimals of -1 means no limit.
bool IsNumberWithinDecimals(std::string_view text, int maxDecimals)
{
    int d = 0;
    int l = 0;
    switch (ScanNumber(text, d, l)) {
    case nsInteger:
    case nsCurrencyDecimal:
        return true;
    case nsDecimal:
        return maxDecimals == -1 || d <= maxDecimals;
    default:
        return false;
    }
}

// The sign does not count, so "-123" passes with a maxLength of 3.
bool IsIntegerWithinLength(std::string_view text, int maxLength)
{
    int d = 0;
    int l = 0;
    return ScanNumber(text, d, l) == nsInteger && (maxLength == -1 || l <= maxLength);
}

// The length limit applies to the text before padding: "12" with maxLength 2 and two decimals
// becomes "12.00". An exponent form within the limits returns true unchanged.
bool CompleteDecimals(std::string &text, int decimals, int maxLength)
{
    int have = 0;
    int length = 0;
    const TNumberState state = ScanNumber(text, have, length);
    const char separator = platform::formatSettings().decimalSeparator;
    const bool valid = state != nsInvalid && (maxLength == -1 || length <= maxLength)
                       && (decimals == -1 || decimals >= have);
    if (valid) {
        if (state == nsInteger && decimals > 0)
            text += separator + zeros(decimals);
        else if ((state == nsDecimal || state == nsCurrencyDecimal) && decimals > have)
            text += zeros(decimals - have);
        return true;
    }
    if (state == nsDecimal && decimals >= 0 && have > decimals) {
        // Cuts without rounding: with two decimals and a point at index 1, "1.239" is resized to 4
        // characters, "1.23".
        const std::size_t at = text.find(separator);
        // Without decimals left the separator goes too, so no dangling "1," remains.
        text.resize(decimals > 0 ? at + 1 + static_cast<std::size_t>(decimals) : at);
        return true;
    }
    return false;
}

// With two currency decimals, "7" becomes "7.00" and "7.5" becomes "7.50". Longer fractions within
// maxDecimals stay as they are.
bool CompleteCurrencyDecimals(std::string &text, int maxDecimals, int maxLength)
{
    int have = 0;
    int length = 0;
    const TNumberState state = ScanNumber(text, have, length);
    const int currency = platform::formatSettings().currencyDecimals;
    const bool kindOk = (state == nsDecimal && (maxDecimals == -1 || have <= maxDecimals))
                        || state == nsInteger || state == nsCurrencyDecimal;
    const bool valid = kindOk && (maxLength == -1 || length <= maxLength);
    if (!valid)
        return false;
    if (state == nsInteger && currency > 0)
        text += platform::formatSettings().decimalSeparator + zeros(currency);
    else if (state == nsCurrencyDecimal && currency > have)
        text += zeros(currency - have);
    return true;
}

// Returns 0 for a month outside 1 to 12. Century years are leap years only when divisible by 400:
// February has 28 days in 1900 and 29 in 2000.
int DaysOfMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))
        return 29;
    return days[month - 1];
}

// Takes each run of digits as a number, in the order day, month, year, then time, with any other
// characters as separators. At least three numbers are needed; time values not given stay 0. On
// failure, values may be partly filled.
bool SplitDateNumbers(std::string_view text, std::array<int, 6> &values)
{
    values.fill(0);
    int runs = 0;
    std::string run;
    auto takeRun = [&]() {
        // Clamped before the cast, so a very long run of digits cannot overflow int.
        values[static_cast<std::size_t>(runs)]
            = static_cast<int>(std::clamp<std::int64_t>(platform::StrToIntDef(run, 0), 0, INT_MAX));
        ++runs;
        run.clear();
    };
    for (const char c : text) {
        if (isDigit(c)) {
            run += c;
            continue;
        }
        if (run.empty())
            continue;
        if (runs == 6)
            return false; // a seventh number
        takeRun();
    }
    // The last number has no separator after it to trigger takeRun in the loop.
    if (!run.empty()) {
        if (runs == 6)
            return false;
        takeRun();
    }
    if (runs < 3)
        return false;
    const int day = values[0];
    const int month = values[1];
    const int year = values[2];
    if (month < 1 || month > 12)
        return false;
    // The year is still as typed here. A two-digit year gives the same leap result as its full
    // form: 24 and 2024 both allow 29 February, as do 0 and 2000.
    return day >= 1 && day <= DaysOfMonth(year, month);
}

bool NormalizeDateText(std::string_view text, std::string &result, bool withTime)
{
    std::array<int, 6> v{};
    if (!SplitDateNumbers(text, v))
        return false;
    int year = v[2];
    // 50 to 99 fall in the 1900s and other years below 1000 get 2000 added: 75 becomes 1975, 24
    // becomes 2024.
    if (year >= 50 && year < 100)
        year += 1900;
    else if (year < 1000)
        year += 2000;
    const auto &fs = platform::formatSettings();
    std::string out = twoDigits(v[0]) + fs.dateSeparator + twoDigits(v[1]) + fs.dateSeparator
                      + platform::IntToStr(year);
    if (withTime)
        out += " " + twoDigits(v[3]) + fs.timeSeparator + twoDigits(v[4]) + fs.timeSeparator
               + twoDigits(v[5]);
    // Assigned last, so a failed check leaves result untouched.
    result = out;
    return true;
}

// Setting an empty provider brings back the screen geometry in desktopRect.
void setDesktopRectProvider(DesktopRectProvider provider)
{
    desktopProvider() = std::move(provider);
}

platform::Rect desktopRect()
{
    if (desktopProvider())
        return desktopProvider()();
    // The virtual geometry spans all screens of the desktop, so a popup may open on a secondary
    // one.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return platform::Rect::fromQRect(screen->virtualGeometry());
    return platform::Rect(0, 0, 1024, 768);
}

// The result tells the caller which way the popup was moved: 1 for up, 2 for left, 3 for both.
// Moves down or right set no flag. With a bottom of 768, y 700, height 100 and offset 20, the
// popup ends at 648.
int FitPopupToDesktop(QPoint &pos, int width, int height, QPoint offset)
{
    const platform::Rect desk = desktopRect();
    int flags = 0;
    if (pos.y() < desk.Top)
        pos.setY(desk.Top);
    // Tested after the top edge, so for a popup taller than the desktop the bottom edge decides.
    if (pos.y() + height > desk.Bottom) {
        pos.setY(desk.Bottom - height - offset.y());
        flags |= 1;
    }
    if (pos.x() < desk.Left)
        pos.setX(desk.Left);
    if (pos.x() + width > desk.Right) {
        pos.setX(desk.Right - width - offset.x());
        flags |= 2;
    }
    return flags;
}

// Repeated calls with the same value change nothing. A control must report false before it goes
// away, or IsAnyControlDragging stays true.
void NoteControlDragging(const void *control, bool dragging)
{
    if (dragging)
        draggingControls().insert(control);
    else
        draggingControls().erase(control);
}

bool IsAnyControlDragging()
{
    return !draggingControls().empty();
}

} // namespace widgets
