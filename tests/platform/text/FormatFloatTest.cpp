/*
 * Checks number formatting by mask, the %-style Format and the decimal rounding. Masks and
 * directives are compared with fixed texts, which expect a comma as decimal separator and a point
 * between thousands. RoundDecimal is instead compared with a slow reference, roundedByDefinition,
 * over fixed edge values, neighbours of powers of ten and random numbers. Both sides give a digit
 * string and an exponent, so no binary rounding blurs the comparison.
 */
#include "platform/text/FormatFloat.h"
#include "platform/text/DecimalRounding.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

using platform::FormatFloat;

TEST(FormatFloat, Masks)
{
    struct Case
    {
        const char *mask;
        double value;
        const char *text;
    };
    // A 0 forces a digit and a # shows one only if needed: 0.5 gives ",50" under "#######.00".
    // Sections stand for positive, negative and zero, and the zero section is chosen after
    // rounding, so 0.001 under "0.00;;'null'" gives "null". An empty negative section falls back
    // to the first one with a minus sign. Literals keep their place between digits, as in 123
    // under "0-00". Two integer digits in an exponent mask shift the exponent: 1234.5 is 12,3E+2.
    const Case cases[] = {
        {"#######.00", 0, ",00"},
        {"#######.00", 0.5, ",50"},
        {"#######.00", 1234.5, "1234,50"},
        {",###0.000", 1234.5, "1.234,500"},
        {",###0.000", 0, "0,000"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234567.891, "-1.234.567,89"},
        {"#,##0", 999, "999"},
        {"#,##0", 1000, "1.000"},
        {"0.00", 0.125, "0,13"}, // half away from zero
        {"0.00", -0.125, "-0,13"},
        {"0.00", 1.005, "1,01"}, // on the decimal value: 1.005 is stored a little below
        {"0.00", 2.675, "2,68"}, // so is this one
        {"0.00", 1.0049999, "1,00"},
        {"0.0000000000000000", 1.005, "1,0049999999999999"}, // the 17 digits of the double
        {"0", 0.49999999999999994, "1"},                     // FloatToStr shows it as 0,5
        {"0.00", -0.001, "0,00"},                            // no sign on a zero
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"00000", 42, "00042"},
        {"0-00", 123, "1-23"},
        {"00", 12345, "12345"},
        {"#", 0, ""},
        {"0.##", 1, "1"},
        {"0.0#", 1.5, "1,5"},
        {"0.0#", 1.256, "1,26"},
        {"#0.#", 0.04, "0"},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00)", 5, "5,00"},
        {"0.00;;'null'", 0, "null"},
        {"0.00;;'null'", 0.001, "null"},
        {"0.00;(0.00);'null'", -0.001, "null"},
        {"0.00;", -5, "-5,00"},
        {"0.00 \"EUR\"", 3, "3,00 EUR"},
        {"0.00 'x;y'", 3, "3,00 x;y"},
        {"#############0.00 \x80", 1234.5, "1234,50 \x80"},
        {"#############0.00 SFr\".\"", 12.5, "12,50 SFr."},
        {"0.00E+00", 1234.5, "1,23E+03"},
        {"0.00E+00", 0.000123, "1,23E-04"},
        {"0.0E-0", 1234.5, "1,2E3"},
        {"00.0E+0", 1234.5, "12,3E+2"},
        {"0.00E+00", 0, "0,00E+00"},
        {"0.00E+00", -1234.5, "-1,23E+03"},
        {"", 1.5, "1,5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(c.mask, c.value), c.text) << c.mask << " " << c.value;
}

TEST(FormatFloat, FollowsTheProcessSeparators)
{
    // The settings are shared by the whole process, so a copy is kept and put back before the
    // check; other tests count on the comma and the point.
    const platform::FormatSettings saved = platform::formatSettings();
    platform::formatSettings().decimalSeparator = '.';
    platform::formatSettings().thousandSeparator = '\'';
    const std::string swiss = FormatFloat(",###0.00", 1234567.5);
    platform::formatSettings() = saved;
    EXPECT_EQ(swiss, "1'234'567.50");
}

TEST(FormatFloat, HugeValuesAndNonNumbersFallBackToThePlainText)
{
    EXPECT_EQ(FormatFloat("0.00", 1e20), "1E20");
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
}

// An index also moves the position for the plain directives behind it: in the long case %d takes
// argument 0, %1:s takes argument 1 twice, and the last %d goes on with argument 2.
TEST(PascalFormat, Directives)
{
    using platform::Format;
    EXPECT_EQ(Format("%s-%d", {std::string("ab"), std::int64_t{-12}}), "ab--12");
    EXPECT_EQ(Format("100%%", {}), "100%");
    // the index form, and a plain directive going on after it
    EXPECT_EQ(
        Format("9{%d}!(.,%1:s)%1:s9{%d}", {std::int64_t{8}, std::string(","), std::int64_t{2}}),
        "9{8}!(.,,),9{2}");
    EXPECT_EQ(Format("%1:s%0:s", {std::string("x"), std::string("y")}), "yx");
}

TEST(PascalFormat, BadFormatsThrow)
{
    using platform::Format;
    // The arguments are an integer, then a string. So "%d %d" fails on the type of the second,
    // "%s" on the type of the first, "%2:s" points past the end, and "50%" stops before its
    // directive letter.
    for (const char *bad : {"%d %d", "%2:s", "%s", "%x", "50%", "%1s"})
        EXPECT_THROW(Format(bad, {std::int64_t{1}, std::string("a")}), std::invalid_argument)
            << bad;
}

namespace {

// Rounding as the definition says: the 17 digits that tell every double apart decide how many
// digits are kept; where that is at most 15, the 15 digits the program shows are rounded.
platform::RoundedDecimal roundedByDefinition(double value, int significant, int fraction)
{
    // Yields the digits without a point, and an exponent that puts the point before the first
    // digit: 1234.5 prints as 1.2345...e+03 and becomes 12345... with exponent 4. %e writes one
    // digit ahead of the point, hence count - 1.
    const auto digitsOf = [](double v, int count) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", count - 1, v);
        platform::RoundedDecimal d;
        const char *p = buf;
        for (; *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9')
                d.digits += *p;
        d.exponent = std::atoi(p + 1) + 1;
        return d;
    };
    value = std::fabs(value);
    // Zero, infinities and NaN share the empty result, and the sign is already gone; digitsOf
    // relies on finding an 'e', which "inf" and "nan" don't have.
    if (value == 0 || !std::isfinite(value))
        return {};
    platform::RoundedDecimal d = digitsOf(value, 17);
    // The stricter limit wins: 1234.5 with 18 significant digits and 2 decimals keeps min(18, 4 +
    // 2) = 6 digits.
    long keep = std::min<long>(significant, d.exponent + fraction);
    if (keep <= 15) {
        d = digitsOf(value, 15);
        // Counted again because the shorter form may carry into a new digit: 0.09999999999999999
        // has exponent -1 with 17 digits, but becomes 0.1 with exponent 0 at 15.
        keep = std::min<long>(significant, d.exponent + fraction);
    }
    // With a negative count the digit next to the cut is a zero before the first stored one, so
    // nothing can round up: 0.001 to 0 decimals keeps -2. A count of 0 must go on, since 0.5 still
    // becomes 1.
    if (keep < 0)
        return {};
    if (keep < static_cast<long>(d.digits.size())) {
        // Read before the resize below cuts this digit off.
        const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
        d.digits.resize(static_cast<std::size_t>(keep));
        std::size_t i = d.digits.size();
        while (up && i > 0 && d.digits[i - 1] == '9')
            d.digits[--i] = '0';
        // The carry ran out of digits: 9.995 to 2 decimals keeps 999, turns to 000 and becomes
        // 1000 with exponent 2, that is 10. With no digits kept, 0.5 becomes 1 with exponent 1 the
        // same way.
        if (up && i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else if (up) {
            ++d.digits[i - 1];
        }
    }
    // Trailing zeros carry no value, as the exponent holds the magnitude; dropping them gives each
    // number a single form to compare. If nothing is left, the exponent is reset as well.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d.digits.empty() ? platform::RoundedDecimal{} : d;
}

} // namespace

// The rounding takes a short way for numbers that keep few digits; it must give what the
// definition gives everywhere, above all next to the powers of ten, where the digits of a
// number may carry into one more.
TEST(RoundDecimal, GivesWhatTheDefinitionGivesAcrossTheMagnitudes)
{
    std::vector<double> values = {1.005,
                                  0.5,
                                  2.675,
                                  1e23,
                                  9.999999999999999e22,
                                  1e-5,
                                  123456789.125,
                                  999999999999999.9,
                                  0.09999999999999999,
                                  5e-324,
                                  1.5e-320,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max()};
    // The direct neighbours of each power lie where a rounding may or may not add a digit, and
    // half of it hits the tie.
    for (int e = -20; e <= 22; ++e) {
        const double p = std::pow(10.0, e);
        values.insert(values.end(),
                      {p,
                       std::nextafter(p, 0.0),
                       std::nextafter(p, 1e300),
                       p * 0.99999999999999994,
                       p * 1.0000000000000002,
                       p * 0.5});
    }
    // The fixed seed makes a failing run repeatable; the draws below share this generator, so
    // their order matters too.
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 18);
    for (int i = 0; i < 4000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    // Numbers of few digits, as amounts and weights are: their shortest form is taken as it is.
    std::uniform_int_distribution<std::int64_t> few(1, 99999999);
    for (int i = 0; i < 4000; ++i)
        values.push_back(static_cast<double>(few(random)) / std::pow(10.0, exponent(random) + 6));
    // A fraction of 9999 leaves the significant digits to decide, while 18 significant digits
    // mostly leave it to the fraction. {18, 16} asks for more than 15 digits from 0.1 upwards,
    // where the 17-digit form counts.
    for (const double v : values)
        for (const auto &[significant, fraction] : {std::pair{18, 2},
                                                    std::pair{18, 3},
                                                    std::pair{15, 9999},
                                                    std::pair{17, 9999},
                                                    std::pair{18, 0},
                                                    std::pair{4, 9999},
                                                    std::pair{18, 16}}) {
            const platform::RoundedDecimal got = platform::RoundDecimal(v, significant, fraction);
            const platform::RoundedDecimal want = roundedByDefinition(v, significant, fraction);
            ASSERT_EQ(got.digits, want.digits) << v << " " << significant << " " << fraction;
            ASSERT_EQ(got.exponent, want.exponent) << v << " " << significant << " " << fraction;
        }
}
