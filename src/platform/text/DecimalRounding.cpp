#include "platform/text/DecimalRounding.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// The digits FloatToStr shows; rounding from them leaves out the binary noise below.
constexpr int kShownDigits = 15;
// Enough digits to tell every double apart.
constexpr int kExactDigits = 17;

// |value| (finite, not zero) to `count` significant digits: digits and the exponent of
// 0.digits x 10^exponent.
RoundedDecimal significantDigits(double value, int count)
{
    std::array<char, 64> buf{};
    const auto res = std::to_chars(
        buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific, count - 1);
    const std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    const auto e = text.find('e');
    RoundedDecimal d;
    for (const char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            d.digits += c;
    d.exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    return d;
}

long digitsToKeep(int exponent, int significant, int fraction)
{
    return std::min(static_cast<long>(significant), static_cast<long>(exponent) + fraction);
}

long digitsToKeep(const RoundedDecimal &d, int significant, int fraction)
{
    return digitsToKeep(d.exponent, significant, fraction);
}

// |value| (finite, not zero) in its shortest form, which is quick to find: the fewest digits
// that read back as the value, and the exponent of 0.digits x 10^exponent. Rounding to 17
// digits can carry into one more digit, so the exponent of the 17 digits is at most one above
// it.
RoundedDecimal shortestDigits(double value)
{
    std::array<char, 64> buf{};
    const auto res
        = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    const std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    const auto e = text.find('e');
    RoundedDecimal d;
    for (const char c : text.substr(0, e))
        if (c != '.')
            d.digits += c;
    const char *first = text.data() + e + 1;
    if (*first == '+')
        ++first;
    std::from_chars(first, text.data() + text.size(), d.exponent);
    ++d.exponent;
    return d;
}

} // namespace

RoundedDecimal RoundDecimal(double value, int significant, int fraction)
{
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value))
        return {};
    RoundedDecimal shortest = shortestDigits(value);
    RoundedDecimal d;
    long keep = kShownDigits;
    // Most numbers keep far fewer than 15 digits: the 17 digits would only tell that.
    if (digitsToKeep(shortest.exponent + 1, significant, fraction) > kShownDigits) {
        d = significantDigits(value, kExactDigits);
        keep = digitsToKeep(d, significant, fraction);
    }
    if (keep <= kShownDigits) {
        // A shortest form of at most 15 digits is the value to 15 digits: it lies within half
        // a binary step of the value, far less than half a step of the 15th digit. Not so for
        // the tiny numbers below the normal range, whose steps are coarser.
        d = std::isnormal(value) && shortest.digits.size() <= static_cast<std::size_t>(kShownDigits)
                ? std::move(shortest)
                : significantDigits(value, kShownDigits);
        keep = digitsToKeep(d, significant, fraction);
    }
    if (keep < 0)
        return {};
    if (keep < static_cast<long>(d.digits.size())) {
        const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
        d.digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            std::size_t i = d.digits.size();
            while (i > 0 && d.digits[i - 1] == '9') {
                d.digits[i - 1] = '0';
                --i;
            }
            if (i == 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.exponent;
            } else {
                ++d.digits[i - 1];
            }
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        return {};
    return d;
}

} // namespace platform
