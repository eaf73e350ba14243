#include "core/CurrencyFormats.h"

#include "platform/FormatFloat.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <string>

using namespace core;

namespace {

// Keeps the process-wide formats and currency globals as they were.
class CurrencyTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        platform::formatSettings() = m_formats;
        CurrencyGlobals() = m_globals;
        CurrencySetup() = m_setup;
    }

private:
    platform::FormatSettings m_formats = platform::formatSettings();
    TCurrencyGlobals m_globals = CurrencyGlobals();
    TQZCurrencySetup m_setup = CurrencySetup();
};

} // namespace

TEST_F(CurrencyTest, MasksByDecimalsMode)
{
    struct Case
    {
        int mode;
        const char *mask;
    };
    const Case cases[] = {{0, "#############0.00"},
                          {1, "#############0.000"},
                          {4, "#############0.0000"},
                          {3, "#############0.00"}};
    for (const Case &c : cases) {
        CurrencyGlobals().AmountDecimalsMode = c.mode;
        EXPECT_EQ(AmountFormatMask(), c.mask) << c.mode;
    }
    EXPECT_EQ(TwoDecimalFormatMask(), "#############0.00");
    EXPECT_EQ(platform::FormatFloat(ThousandsFormatPrefix() + TwoDecimalFormatMask(), 1234567.5),
              "1.234.567,50");
}

TEST_F(CurrencyTest, AmountMasksWithTheCurrencySign)
{
    EXPECT_EQ(platform::FormatFloat(AmountFormatMask() + CurrencyGlobals().CurrencyMaskSign, -12.5),
              "-12,50 \x80");
    // The Swiss sign quotes its point so the mask prints it as a point.
    platform::formatSettings().decimalSeparator = '.';
    platform::formatSettings().thousandSeparator = '\'';
    EXPECT_EQ(platform::FormatFloat(",###0.00 SFr\".\"", 1234.5), "1'234.50 SFr.");
}

TEST_F(CurrencyTest, FiveRappenRounding)
{
    struct Case
    {
        double value;
        double rounded;
    };
    const Case cases[] = {{0.12, 0.10}, {0.125, 0.15}, {-0.125, -0.15}, {0.124, 0.10},
                          {1.975, 2.0}, {-0.02, 0.0},  {10.0, 10.0},    {0.175, 0.2}};
    CurrencyGlobals().SwissFormat = true;
    for (const Case &c : cases) {
        double v = c.value;
        RoundToFiveRappen(v, true);
        EXPECT_DOUBLE_EQ(v, c.rounded) << c.value;
    }
}

TEST_F(CurrencyTest, RoundingOnlyWhenSwissOrSecondCurrencyAsks)
{
    double v = 0.12;
    RoundToFiveRappen(v, false);
    EXPECT_DOUBLE_EQ(v, 0.12);
    CurrencySetup().AltCurrency.FlagA = true;
    RoundToFiveRappen(v, true); // skipped
    EXPECT_DOUBLE_EQ(v, 0.12);
    RoundToFiveRappen(v, false);
    EXPECT_DOUBLE_EQ(v, 0.10);
}

TEST_F(CurrencyTest, Percents)
{
    EXPECT_DOUBLE_EQ(AddPercent(true, 100, 19), 119);
    EXPECT_DOUBLE_EQ(SubtractPercent(true, 100, 3), 97);
    EXPECT_DOUBLE_EQ(AddPercent(true, 10.01, 7.7), 10.01 + 0.77077);
    CurrencyGlobals().SwissFormat = true;
    EXPECT_DOUBLE_EQ(AddPercent(true, 10.01, 7.7), 10.80); // 10.78077 to 0.05
    EXPECT_DOUBLE_EQ(SubtractPercent(true, 10.0, 2.5), 9.75);
    EXPECT_DOUBLE_EQ(SubtractPercent(true, 10.0, 2.4), 9.75); // 9.76
    CurrencySetup().AltCurrency.Rate = 1.5;
    EXPECT_DOUBLE_EQ(ToSecondCurrency(10), 15);
}
