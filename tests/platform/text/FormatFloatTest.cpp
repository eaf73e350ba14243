#include "platform/text/FormatFloat.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using platform::FormatFloat;

TEST(FormatFloat, Masks)
{
    struct Case
    {
        const char *mask;
        double value;
        const char *text;
    };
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
    for (const char *bad : {"%d %d", "%2:s", "%s", "%x", "50%", "%1s"})
        EXPECT_THROW(Format(bad, {std::int64_t{1}, std::string("a")}), std::invalid_argument)
            << bad;
}
