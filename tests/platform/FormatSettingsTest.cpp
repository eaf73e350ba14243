/*
 * Pins the German text forms of numbers and dates and their parsing, with the comma as decimal
 * separator and the point for thousands. Dates are doubles: whole days since 30 December 1899,
 * with the time of day as the fraction. The Try functions return an empty optional for text or
 * dates they refuse. The last test fixes the clock that the platform reads.
 */
#include "platform/FormatSettings.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(FormatSettings, FloatTexts)
{
    struct Case
    {
        double value;
        const char *text;
    };
    // Small values switch to the exponent form between 0.0001 and 0.00001.
    const Case cases[] = {{1.5, "1,5"},
                          {-0.25, "-0,25"},
                          {100, "100"},
                          {1e20, "1E20"},
                          {1e-5, "1E-5"},
                          {0.0001, "0,0001"},
                          {0, "0"},
                          {123456.789, "123456,789"}};
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
    EXPECT_EQ(FloatToStrF(1234567.891, 2, true), "1.234.567,89");
    // Rounding to two places gives zero, which must not keep its minus sign.
    EXPECT_EQ(FloatToStrF(-0.001, 2), "0,00");
    EXPECT_EQ(FloatToStrF(-1234.5, 1, true), "-1.234,5");
}

TEST(FormatSettings, NumberParsing)
{
    EXPECT_EQ(TryStrToFloat(" 1,25 "), 1.25);
    EXPECT_FALSE(TryStrToFloat("1.25")); // the point is not the decimal separator
    EXPECT_FALSE(TryStrToFloat("abc"));
    EXPECT_EQ(TryStrToFloat("-2,5E3"), -2500.0);
    // A dollar sign marks hexadecimal like 0x does: 1 * 16 + 15 = 31.
    EXPECT_EQ(TryStrToInt("$1F"), 31);
    EXPECT_EQ(TryStrToInt("0x10"), 16);
    EXPECT_EQ(TryStrToInt("-42"), -42);
    EXPECT_FALSE(TryStrToInt("12a"));
    EXPECT_FALSE(TryStrToInt("99999999999999999999"));
    EXPECT_EQ(StrToIntDef("", 7), 7);
}

TEST(FormatSettings, DatesAreDayCountsFrom1899)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2026, 3, 15), 46096.0);
    EXPECT_FALSE(TryEncodeDate(2025, 2, 29));
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29));
    const auto p = DecodeDate(46096.75);
    EXPECT_EQ(p.year, 2026);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 15);
    // The fraction 0.75 of a day is 18 hours.
    EXPECT_EQ(DecodeTime(46096.75).hour, 18);
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 3, 15)), 1); // a Sunday
}

TEST(FormatSettings, DateTexts)
{
    const double dt = EncodeDate(2026, 3, 5) + *TryEncodeTime(9, 7, 3, 45);
    EXPECT_EQ(DateToStr(dt), "05.03.2026");
    EXPECT_EQ(TimeToStr(dt), "09:07:03");
    EXPECT_EQ(DateTimeToStr(dt), "05.03.2026 09:07:03");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5)), "05.03.2026");
    // Minutes are "nn", since "mm" stands for the month.
    EXPECT_EQ(FormatDateTime("yyyymmdd hh:nn:ss.zzz", dt), "20260305 09:07:03.045");
    EXPECT_EQ(FormatDateTime("dddd, d. mmmm yy", dt), "Donnerstag, 5. M\xE4rz 26");
    EXPECT_EQ(FormatDateTime("'Tag' d", dt), "Tag 5");
}

TEST(FormatSettings, StrictDateParsing)
{
    EXPECT_EQ(TryStrToDate("5.3.2026"), EncodeDate(2026, 3, 5));
    EXPECT_EQ(TryStrToDate("05.03.26"), EncodeDate(2026, 3, 5));
    // Two-digit years are placed in a century: 26 becomes 2026, but 75 becomes 1975.
    EXPECT_EQ(TryStrToDate("05.03.75"), EncodeDate(1975, 3, 5));
    EXPECT_FALSE(TryStrToDate("31.02.2026"));
    EXPECT_FALSE(TryStrToDate("x"));
    EXPECT_FALSE(TryStrToDate("1.2."));
    const auto dt = TryStrToDateTime("05.03.2026 18:30");
    ASSERT_TRUE(dt);
    // 18:30 is 18.5 / 24 of a day.
    EXPECT_DOUBLE_EQ(*dt, EncodeDate(2026, 3, 5) + 0.7708333333333334);
}

TEST(Clock, CanBeFixedForTests)
{
    Clock::setFixed(46096.5);
    EXPECT_EQ(Clock::now(), 46096.5);
    EXPECT_EQ(Clock::today(), 46096.0);
    // Without the reset, later tests in this process would still see the fixed time.
    Clock::reset();
    EXPECT_GT(Clock::now(), 46000.0);
}
