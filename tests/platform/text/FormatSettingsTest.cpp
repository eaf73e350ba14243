/*
 * Checks the conversions between text and numbers, dates and times under the process formats, and
 * the clock that can be fixed. A date is a double: whole days count from day 0, and the fraction
 * is the time of day. Encoding, decoding, formatting and parsing share that number, so tests build
 * an expected value with EncodeDate and add a time to it. Parsers beginning with Try return an
 * empty optional for bad input.
 */
#include "platform/text/FormatSettings.h"
#include "platform/text/Clock.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(FormatSettings, FloatTexts)
{
    struct Case
    {
        double value;
        const char *text;
    };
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
    // The sign is dropped once the rounded value is zero.
    EXPECT_EQ(FloatToStrF(-0.001, 2), "0,00");
    EXPECT_EQ(FloatToStrF(-1234.5, 1, true), "-1.234,5");
    // half away from zero on the decimal value, as FormatFloat rounds
    EXPECT_EQ(FloatToStrF(0.125, 2), "0,13");
    EXPECT_EQ(FloatToStrF(-2.5, 0), "-3");
    // The carry makes a fourth integer digit, so grouping has to follow rounding.
    EXPECT_EQ(FloatToStrF(999.995, 2, true), "1.000,00");
    // No exponent form here, unlike FloatToStr, which gives "1E20" for the same value.
    EXPECT_EQ(FloatToStrF(1e20, 2), "100000000000000000000,00");
    EXPECT_EQ(FloatToStrF(0.000001, 3), "0,000");
}

TEST(FormatSettings, NumberParsing)
{
    EXPECT_EQ(TryStrToFloat(" 1,25 "), 1.25);
    EXPECT_FALSE(TryStrToFloat("1.25")); // the point is not the decimal separator
    EXPECT_FALSE(TryStrToFloat("abc"));
    EXPECT_EQ(TryStrToFloat("-2,5E3"), -2500.0);
    // Both "$" and "0x" mark hexadecimal: 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(TryStrToInt("$1F"), 31);
    EXPECT_EQ(TryStrToInt("0x10"), 16);
    EXPECT_EQ(TryStrToInt("-42"), -42);
    EXPECT_FALSE(TryStrToInt("12a"));
    // Twenty digits of nine don't fit in 64 bits; overflow is refused, not wrapped or clamped.
    EXPECT_FALSE(TryStrToInt("99999999999999999999"));
    EXPECT_EQ(StrToIntDef("", 7), 7);
}

// Only finite numbers in the process formats pass: std::from_chars reads "nan" and "inf", and
// a NaN that gets through passes every range clamp behind it.
TEST(FormatSettings, OnlyFiniteNumbersAreNumbers)
{
    struct Case
    {
        const char *text;
        std::optional<double> value;
    };
    // std::from_chars takes no leading plus, so the "+7" row needs handling of its own. The last
    // row is the largest finite double and must still pass, while 1e999 overflows.
    const Case cases[] = {{"nan", std::nullopt},
                          {"NaN", std::nullopt},
                          {"-nan", std::nullopt},
                          {"inf", std::nullopt},
                          {"-inf", std::nullopt},
                          {"infinity", std::nullopt},
                          {"INFINITY", std::nullopt},
                          {"1e999", std::nullopt}, // overflow
                          {"-1e999", std::nullopt},
                          {"1,5", 1.5},
                          {"1.234,5", std::nullopt}, // no thousands separators
                          {"", std::nullopt},
                          {"   ", std::nullopt},
                          {" 7 ", 7.0},
                          {"+7", 7.0},
                          {"1,7976931348623157E308", 1.7976931348623157e308}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> v = TryStrToFloat(c.text);
        // Stops this test on a mismatch, so that below both optionals are either filled or empty
        // and can be read.
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_EQ(*v, *c.value);
        }
        EXPECT_EQ(StrToFloatDef(c.text, 0), c.value.value_or(0));
    }
}

TEST(FormatSettings, DatesAreDayCountsFrom1899)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2026, 3, 15), 46096.0);
    EXPECT_FALSE(TryEncodeDate(2025, 2, 29));
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29));
    // 0.75 of a day is 18 hours; the date part must ignore it.
    const auto p = DecodeDate(46096.75);
    EXPECT_EQ(p.year, 2026);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 15);
    EXPECT_EQ(DecodeTime(46096.75).hour, 18);
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 3, 15)), 1); // a Sunday
}

TEST(FormatSettings, DateTexts)
{
    const double dt = EncodeDate(2026, 3, 5) + *TryEncodeTime(9, 7, 3, 45);
    EXPECT_EQ(DateToStr(dt), "05.03.2026");
    EXPECT_EQ(TimeToStr(dt), "09:07:03");
    EXPECT_EQ(DateTimeToStr(dt), "05.03.2026 09:07:03");
    // A time of exactly midnight is left out of the text.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5)), "05.03.2026");
    // Minutes are nn, as mm stands for the month; zzz pads the 45 milliseconds to 045.
    EXPECT_EQ(FormatDateTime("yyyymmdd hh:nn:ss.zzz", dt), "20260305 09:07:03.045");
    EXPECT_EQ(FormatDateTime("dddd, d. mmmm yy", dt), "Donnerstag, 5. M\xE4rz 26");
    EXPECT_EQ(FormatDateTime("'Tag' d", dt), "Tag 5");
}

TEST(FormatSettings, StrictDateParsing)
{
    EXPECT_EQ(TryStrToDate("5.3.2026"), EncodeDate(2026, 3, 5));
    // Two-digit years get a century: 26 becomes 2026, but 75 becomes 1975.
    EXPECT_EQ(TryStrToDate("05.03.26"), EncodeDate(2026, 3, 5));
    EXPECT_EQ(TryStrToDate("05.03.75"), EncodeDate(1975, 3, 5));
    // A day the month doesn't have is refused, not carried over into March.
    EXPECT_FALSE(TryStrToDate("31.02.2026"));
    EXPECT_FALSE(TryStrToDate("x"));
    EXPECT_FALSE(TryStrToDate("1.2."));
    const auto dt = TryStrToDateTime("05.03.2026 18:30");
    // Must hold before the optional is read below; 18:30 is 18.5 / 24 of a day.
    ASSERT_TRUE(dt);
    EXPECT_DOUBLE_EQ(*dt, EncodeDate(2026, 3, 5) + 0.7708333333333334);
}

TEST(Clock, CanBeFixedForTests)
{
    // The fixed time is shared state and stays until reset, so later tests would see it without
    // the call below.
    Clock::setFixed(46096.5);
    EXPECT_EQ(Clock::now(), 46096.5);
    EXPECT_EQ(Clock::today(), 46096.0);
    Clock::reset();
    // Real time can't be pinned to a value, so a lower bound has to do.
    EXPECT_GT(Clock::now(), 46000.0);
}
