/*
 * Checks the lenient date parser, the date order taken from a format string, and the month and day
 * arithmetic. Dates are doubles, with whole days before the point and the time of day after it,
 * and the parser returns 0 for a text it cannot use. Missing parts and two-digit years are
 * completed from the platform clock, and the order of day, month and year comes from the short
 * date format. Tests of the parser therefore run in a fixture that fixes the clock and restores
 * both clock and formats; the pure calculations need no fixture.
 */
#include "core/DateParsing.h"

#include "platform/text/Clock.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

#include <string>

using namespace core;
using platform::EncodeDate;

namespace {

// Fixes today at 15 March 2026, 10:30, and restores the clock and formats afterwards.
class DateParsingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = platform::formatSettings();
        // 0.4375 of a day is 10.5 hours. Parsed dates are compared with whole days, so the current
        // time must not slip into them.
        platform::Clock::setFixed(EncodeDate(2026, 3, 15) + 0.4375);
    }
    void TearDown() override
    {
        platform::Clock::reset();
        platform::formatSettings() = m_saved;
    }

private:
    platform::FormatSettings m_saved;
};

} // namespace

TEST_F(DateParsingTest, LenientTexts)
{
    struct Case
    {
        const char *text;
        double expected;
    };
    // A bare day takes the clock's month and year, and a day with a month takes its year. An
    // impossible day gives 0 instead of rolling over, but an unreadable year part is taken as
    // 2000. At the edge of the year window, 46 is 20 years ahead and stays 2046, while 47 becomes
    // 1947.
    const Case cases[] = {
        {"24", EncodeDate(2026, 3, 24)},
        {"31", EncodeDate(2026, 3, 31)},
        {"45", 0},
        {"0", 0},
        {"24.12", EncodeDate(2026, 12, 24)},
        {"24.12.", EncodeDate(2026, 12, 24)},
        {"24-12", EncodeDate(2026, 12, 24)},
        {"24/12", EncodeDate(2026, 12, 24)},
        // Two-digit years: this century up to 20 years ahead of the clock's 2026.
        {"24.12.26", EncodeDate(2026, 12, 24)},
        {"01.11.26", EncodeDate(2026, 11, 1)},
        {"24.12.19", EncodeDate(2019, 12, 24)},
        {"24.12.20", EncodeDate(2020, 12, 24)},
        {"01.11.46", EncodeDate(2046, 11, 1)},
        {"01.11.47", EncodeDate(1947, 11, 1)},
        {"24.12.99", EncodeDate(1999, 12, 24)},
        {"24.12.00", EncodeDate(2000, 12, 24)},
        {"24.12.2026", EncodeDate(2026, 12, 24)},
        {"24-12-2026", EncodeDate(2026, 12, 24)},
        {"24.12.xx", EncodeDate(2000, 12, 24)},
        {"1.2.3", EncodeDate(2003, 2, 1)},
        {"29.2.2024", EncodeDate(2024, 2, 29)},
        {"29.2.2025", 0},
        {"31.4", 0},
        {"", 0},
        {".", 0},
        {"-", 0},
        {"abc", 0},
        {"24..", 0},
        {"1.2.3.4", EncodeDate(2000, 2, 1)}, // the year part "3.4" is no number
        {"99999999999999", 0},
        {"24.12.2026 10:00", EncodeDate(2000, 12, 24)}, // the year part is no number
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseLenientDate(c.text), c.expected) << '"' << c.text << '"';
}

// The window moves with the clock: the same text means another year in another year.
TEST_F(DateParsingTest, TwoDigitYearWindowFollowsTheClock)
{
    // The results fit one rule: take 2000 plus the two digits, and go back a century if that is
    // more than 20 years ahead of the clock. In 2079 the year 2099 is just within reach; in 1990
    // the text 10 gives 2010, but 11 gives 1911. In 2080 the text 00 still means 2000, not 2100.
    platform::Clock::setFixed(EncodeDate(2079, 6, 1));
    EXPECT_EQ(ParseLenientDate("01.11.99"), EncodeDate(2099, 11, 1));
    EXPECT_EQ(ParseLenientDate("01.11.00"), EncodeDate(2000, 11, 1));
    platform::Clock::setFixed(EncodeDate(2080, 6, 1));
    EXPECT_EQ(ParseLenientDate("01.11.00"), EncodeDate(2000, 11, 1));
    platform::Clock::setFixed(EncodeDate(1990, 6, 1));
    EXPECT_EQ(ParseLenientDate("01.11.10"), EncodeDate(2010, 11, 1));
    EXPECT_EQ(ParseLenientDate("01.11.11"), EncodeDate(1911, 11, 1));
}

TEST_F(DateParsingTest, BareDayDependsOnTheCurrentMonth)
{
    platform::Clock::setFixed(EncodeDate(2026, 4, 2));
    EXPECT_EQ(ParseLenientDate("31"), 0); // April has 30 days
    EXPECT_EQ(ParseLenientDate("30"), EncodeDate(2026, 4, 30));
    EXPECT_EQ(ThisMonth(), 4);
    EXPECT_EQ(ThisYear(), 2026);
}

// The format decides the order only, so "12.24" is accepted under a format written with slashes. A
// single number is a day in every order tried here, and with the year first, two parts are read as
// month and day.
TEST_F(DateParsingTest, OtherDateOrders)
{
    platform::formatSettings().shortDateFormat = "mm/dd/yyyy";
    EXPECT_EQ(ParseLenientDate("12.24"), EncodeDate(2026, 12, 24));
    EXPECT_EQ(ParseLenientDate("12/24/26"), EncodeDate(2026, 12, 24));
    EXPECT_EQ(ParseLenientDate("7"), EncodeDate(2026, 3, 7));
    platform::formatSettings().shortDateFormat = "yyyy-mm-dd";
    EXPECT_EQ(ParseLenientDate("12-24"), EncodeDate(2026, 12, 24));
    EXPECT_EQ(ParseLenientDate("05-12-24"), EncodeDate(2005, 12, 24));
    EXPECT_EQ(ParseLenientDate("9"), EncodeDate(2026, 3, 9));
}

TEST(DateParsing, DateOrderOfFormat)
{
    // The first date letter decides: d gives 1, y or e gives 2, and m gives 0, as does a format
    // without any letter.
    EXPECT_EQ(DateOrderOfFormat("dd.mm.yyyy"), 1);
    EXPECT_EQ(DateOrderOfFormat("M/d/yyyy"), 0);
    EXPECT_EQ(DateOrderOfFormat("yyyy-MM-dd"), 2);
    EXPECT_EQ(DateOrderOfFormat("ee/mm/dd"), 2);
    EXPECT_EQ(DateOrderOfFormat("/.-"), 0);
    EXPECT_EQ(DateOrderOfFormat(""), 0);
}

TEST(DateParsing, AddMonths)
{
    const double noon = 0.5;
    struct Case
    {
        double months;
        double date;
        double expected;
    };
    // The day is cut to the length of the target month, so 31 January plus one month is 29
    // February in 2024 and 28 in 2025. A fraction of a month counts in days of a 30-day month: 1.5
    // from 10 May goes to 10 June and then 15 days on, to 25 June.
    const Case cases[] = {
        {1, EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29)},
        {1, EncodeDate(2025, 1, 31), EncodeDate(2025, 2, 28)},
        {-13, EncodeDate(2026, 1, 15), EncodeDate(2024, 12, 15)},
        {-1, EncodeDate(2026, 1, 15), EncodeDate(2025, 12, 15)},
        {-12, EncodeDate(2026, 5, 15), EncodeDate(2025, 5, 15)},
        {1.5, EncodeDate(2026, 5, 10), EncodeDate(2026, 6, 25)},
        {2, EncodeDate(2026, 3, 31), EncodeDate(2026, 5, 31)},
        {1, EncodeDate(2026, 3, 31), EncodeDate(2026, 4, 30)},
        {12, EncodeDate(2026, 12, 5), EncodeDate(2027, 12, 5)},
        {13, EncodeDate(2026, 12, 5), EncodeDate(2028, 1, 5)},
        {0, EncodeDate(2026, 2, 28), EncodeDate(2026, 2, 28)},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(AddMonths(c.months, c.date), c.expected) << c.months << " " << c.date;
        EXPECT_DOUBLE_EQ(AddMonths(c.months, c.date + noon), c.expected + noon) << "time kept";
    }
}

TEST(DateParsing, CalendarHelpers)
{
    // A leap day with a time of 6:00 shows that the time part does not disturb the year and month.
    const double d = EncodeDate(2024, 2, 29) + 0.25;
    EXPECT_EQ(YearOf(d), 2024);
    EXPECT_EQ(MonthOf(d), 2);
    EXPECT_DOUBLE_EQ(AddDays(1.5, d), d + 1.5);
}
