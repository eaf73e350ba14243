/*
 * Turns a double into text by walking a mask twice: the first pass counts the digit places, the
 * second copies the mask and drops digits into them. FormatFloat picks the section by sign and,
 * outside scientific notation, hands the digits it tested for zero on to the second pass, so that
 * test and output cannot disagree. The sign travels apart from the digits, since rounding works on
 * the magnitude. Both passes must agree on quotes, the decimal point and where an exponent starts.
 * Format is a separate small parser for directives and throws on bad input.
 */
#include "platform/text/FormatFloat.h"

#include "platform/text/DecimalRounding.h"
#include "platform/text/FormatSettings.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

// The sections of a mask, split at ";" outside quotes.
std::vector<std::string_view> splitSections(std::string_view mask)
{
    // Holds one to three views into `mask`, which must outlive them. Once two are stored, a
    // further ";" no longer splits and stays as text in the third.
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(mask.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(mask.substr(start));
    return sections;
}

bool isExponentAt(std::string_view s, std::size_t i)
{
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// What a section asks for.
struct Layout
{
    int intPlaces = 0;     // "#" and "0" before the decimal point
    int firstIntZero = -1; // index of the first "0" among them
    int fracPlaces = 0;    // "#" and "0" after the decimal point
    int lastFracZero = -1; // index of the last "0" among them
    bool thousands = false;
    bool scientific = false;
};

// Counts the places of one section without looking at the value. "#,##0.00" gives intPlaces 4,
// firstIntZero 3, fracPlaces 2, lastFracZero 1 and thousands true.
Layout scan(std::string_view s)
{
    Layout l;
    bool decimal = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const auto end = s.find(c, i + 1);
            // An unclosed quote runs to the end of the section; formatSection skips in the same
            // way, else the counts would not fit its walk.
            i = end == std::string_view::npos ? s.size() : end;
        } else if (c == '#' || c == '0') {
            if (decimal) {
                if (c == '0')
                    l.lastFracZero = l.fracPlaces;
                ++l.fracPlaces;
            } else {
                if (c == '0' && l.firstIntZero < 0)
                    l.firstIntZero = l.intPlaces;
                ++l.intPlaces;
            }
        } else if (c == '.') {
            decimal = true;
        } else if (c == ',') {
            l.thousands = true;
        } else if (isExponentAt(s, i)) {
            l.scientific = true;
            break; // the exponent's zeros are no digit places
        }
    }
    return l;
}

// `rounded`: the value rounded as a section without exponent rounds it, when known.
std::string formatSection(std::string_view s,
                          double value,
                          bool minus,
                          const FormatSettings &fs,
                          const RoundedDecimal *rounded = nullptr)
{
    const Layout l = scan(s);

    std::string intDigits;
    std::string fracDigits;
    int shownExponent = 0;
    if (l.scientific) {
        // Every place holds a significant digit here, and the fraction limit is set out of reach.
        // 1234.5 in "0.00E+00" has 3 places and rounds to "123" with exponent 4.
        const int places = l.intPlaces + l.fracPlaces;
        const RoundedDecimal d = RoundDecimal(value, places > 0 ? places : 1, 9999);
        std::string all = d.digits;
        // RoundedDecimal has the point before the first digit, the mask has it after intPlaces
        // digits: 4 - 1 = 3 gives 1,23E+03. Zero keeps exponent 0.
        if (!all.empty())
            shownExponent = d.exponent - l.intPlaces;
        all.resize(static_cast<std::size_t>(places), '0');
        intDigits = all.substr(0, static_cast<std::size_t>(l.intPlaces));
        fracDigits = all.substr(static_cast<std::size_t>(l.intPlaces));
    } else {
        RoundedDecimal own;
        if (!rounded)
            own = RoundDecimal(value, 18, l.fracPlaces);
        const RoundedDecimal &d = rounded ? *rounded : own;
        // An exponent above zero is the count of integer digits. 1200 arrives as "12" with
        // exponent 4 and gets its zeros back; 1234.5 arrives as "12345" and splits into "1234" and
        // "5".
        if (d.exponent > 0) {
            intDigits = d.digits.substr(0, static_cast<std::size_t>(d.exponent));
            intDigits.resize(static_cast<std::size_t>(d.exponent), '0');
            if (static_cast<int>(d.digits.size()) > d.exponent)
                fracDigits = d.digits.substr(static_cast<std::size_t>(d.exponent));
        } else if (!d.digits.empty()) {
            fracDigits = std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
        }
        fracDigits.resize(static_cast<std::size_t>(l.fracPlaces), '0');
    }
    // Leading zeros only as far as the "0" places ask, trailing ones likewise.
    const std::size_t minInt
        = l.firstIntZero < 0 ? 0 : static_cast<std::size_t>(l.intPlaces - l.firstIntZero);
    // Without a "0" before the point there may be no integer digit left: 0.5 in "#.##" gives ",5",
    // while "#0.##" gives "0,5".
    const auto firstNonZero = intDigits.find_first_not_of('0');
    intDigits.erase(0, firstNonZero == std::string::npos ? intDigits.size() : firstNonZero);
    if (intDigits.size() < minInt)
        intDigits.insert(0, minInt - intDigits.size(), '0');
    const std::size_t minFrac
        = l.lastFracZero < 0 ? 0 : static_cast<std::size_t>(l.lastFracZero) + 1;
    while (fracDigits.size() > minFrac && fracDigits.back() == '0')
        fracDigits.pop_back();

    std::string out = minus ? "-" : "";
    const auto len = static_cast<long>(intDigits.size());
    // Grouping goes by the digits still to come, not by the placeholders, so 1234567 is grouped
    // throughout even under "#,##0".
    auto putIntDigit = [&](long i) {
        out += intDigits[static_cast<std::size_t>(i)];
        const long rest = len - 1 - i;
        if (l.thousands && rest > 0 && rest % 3 == 0)
            out += fs.thousandSeparator;
    };
    int intSeen = 0;
    int fracSeen = 0;
    bool decimal = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const auto end = s.find(c, i + 1);
            const auto stop = end == std::string_view::npos ? s.size() : end;
            out.append(s.substr(i + 1, stop - i - 1));
            i = stop;
        } else if (c == '#' || c == '0') {
            if (decimal) {
                if (fracSeen < static_cast<int>(fracDigits.size()))
                    out += fracDigits[static_cast<std::size_t>(fracSeen)];
                ++fracSeen;
            } else {
                // The first placeholder also takes the digits that have no place of their own: in
                // "00-00" the value 12345 has one too many and gives "123-45".
                if (intSeen == 0)
                    for (long k = 0; k < len - l.intPlaces; ++k)
                        putIntDigit(k);
                const long index = len - (l.intPlaces - intSeen);
                if (index >= 0)
                    putIntDigit(index);
                ++intSeen;
            }
        } else if (c == '.') {
            if (!decimal) {
                decimal = true;
                if (!fracDigits.empty())
                    out += fs.decimalSeparator;
            }
        } else if (c == ',') {
            // marks thousands separators only
        } else if (isExponentAt(s, i)) {
            out += c;
            const bool plus = s[i + 1] == '+';
            if (shownExponent < 0)
                out += '-';
            else if (plus)
                out += '+';
            // Past the letter and the sign, the zeros set the least width of the exponent; a
            // longer one is printed in full. `i` ends one past the last zero and is stepped back
            // below, because the loop adds one itself.
            i += 2;
            std::size_t zeros = 0;
            while (i < s.size() && s[i] == '0' && zeros < 4) {
                ++zeros;
                ++i;
            }
            std::string e = std::to_string(std::abs(shownExponent));
            if (e.size() < zeros)
                e.insert(0, zeros - e.size(), '0');
            out += e;
            --i;
            decimal = true; // placeholders after the exponent are none of the mantissa's
            fracSeen = static_cast<int>(fracDigits.size());
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string FormatFloat(std::string_view mask, double value)
{
    return FormatFloat(mask, value, formatSettings());
}

std::string FormatFloat(std::string_view mask, double value, const FormatSettings &fs)
{
    // From 1E18 on, the integer part has more than the 18 significant digits rounded to below. NaN
    // and infinity have no digits to lay out.
    if (mask.empty() || !std::isfinite(value) || std::fabs(value) >= 1e18)
        return FloatToStr(value, fs);
    const auto sections = splitSections(mask);
    std::string_view section = sections[0];
    bool minus = false;
    // A negative section brings its own sign or brackets, so `minus` is set only when the first
    // section stands in for it.
    if (value < 0) {
        if (sections.size() >= 2 && !sections[1].empty())
            section = sections[1];
        else
            minus = true;
    }
    // Whether the value rounds to zero; the rounding is done once for both questions.
    const Layout layout = scan(section);
    RoundedDecimal rounded;
    if (!layout.scientific)
        rounded = RoundDecimal(value, 18, layout.fracPlaces);
    // Rounding to significant digits cannot turn a nonzero value into zero, so a scientific
    // section compares with 0 itself.
    if (layout.scientific ? value == 0 : rounded.digits.empty()) {
        minus = false;
        // The section chosen next may have other places, so its digits are computed anew. Without
        // this reset 0.3 in "0;-0;0.00" would print 0,30 instead of 0,00.
        value = 0;
        section = sections.size() >= 3 && !sections[2].empty() ? sections[2] : sections[0];
        return formatSection(section, value, minus, fs);
    }
    return formatSection(section, value, minus, fs, layout.scientific ? nullptr : &rounded);
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args)
{
    // Always throws; the code after the checks counts on that, for instance when it dereferences
    // `value`.
    const auto fail = [&](const std::string &why) {
        throw std::invalid_argument("Format \"" + std::string(format) + "\": " + why);
    };
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (++i >= format.size())
            fail("a directive is cut off");
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        std::size_t index = next;
        if (format[i] >= '0' && format[i] <= '9') {
            std::size_t n = 0;
            // The bound on `n` keeps a long run of digits from overflowing; digits left over then
            // fail the colon test.
            while (i < format.size() && format[i] >= '0' && format[i] <= '9' && n < 1000)
                n = n * 10 + static_cast<std::size_t>(format[i++] - '0');
            if (i >= format.size() || format[i] != ':')
                fail("an argument index lacks its colon");
            ++i;
            index = n;
        }
        if (i >= format.size())
            fail("a directive is cut off");
        const char type = static_cast<char>(format[i] | 0x20);
        if (type != 'd' && type != 's')
            fail(std::string("the directive %") + format[i] + " is not known");
        if (index >= args.size())
            fail("argument " + std::to_string(index) + " is missing");
        const FormatArg &arg = *(args.begin() + index);
        if (type == 'd') {
            const auto *value = std::get_if<std::int64_t>(&arg);
            if (!value)
                fail("argument " + std::to_string(index) + " is no integer");
            out += IntToStr(*value);
        } else {
            const auto *value = std::get_if<std::string>(&arg);
            if (!value)
                fail("argument " + std::to_string(index) + " is no text");
            out += *value;
        }
        // An explicit index moves the counter too: "%1:s %s" takes arguments 1 and 2. Arguments
        // that no directive takes are ignored.
        next = index + 1;
    }
    return out;
}

} // namespace platform
