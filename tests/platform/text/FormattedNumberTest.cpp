/*
 * Checks that a text is read as a number only when its separators allow a single reading, first
 * under the settings in force, then under changed ones.
 */
#include "platform/text/FormattedNumber.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(FormattedNumber, ReadOnlyWhereUnambiguous)
{
    struct Case
    {
        const char *text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1.234,50", 1234.5},
        {" 12,3 EUR", 12.3},
        {"\x80 -12,30", -12.3},
        {"12,30\xA0\x80", 12.3},
        {"1.234.567", 1234567},
        {"-1.234", -1234},
        {"12,5", 12.5},
        {"1,5E3", 1500},
        {"12.5", std::nullopt}, // no thousands separator stands there
        {"1.23,5", std::nullopt},
        {"1234.567", std::nullopt},
        {".123", std::nullopt},
        {"1.234,5.6", std::nullopt},
        {"12 USD", std::nullopt},
        {"EUR", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TryStrToFormattedFloat(c.text), c.value) << c.text;

    // formatSettings() hands out shared state, so both texts are read first and the saved copy
    // goes back before the expectations run; "12.5" had no value above and gives 12.5 here, where
    // the point is the decimal separator.
    const FormatSettings saved = formatSettings();
    formatSettings().decimalSeparator = '.';
    formatSettings().thousandSeparator = '\'';
    formatSettings().currencyString = " SFr\".\"";
    const auto swiss = TryStrToFormattedFloat("1'234.50 SFr.");
    const auto point = TryStrToFormattedFloat("12.5");
    formatSettings() = saved;
    EXPECT_EQ(swiss, 1234.5);
    EXPECT_EQ(point, 12.5);
}
