/*
 * Checks the helpers that edits use on number and date texts and for placing popups. ScanNumber
 * classifies a text and reports its length and decimals; the predicates and completion functions
 * are tested on the same notation, with a comma as the decimal sign. Completion and normalisation
 * return whether they succeeded and leave the target string alone when they refuse. The popup test
 * replaces the desktop rectangle to get fixed results.
 */
#include "controls/edits/EditTools.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

using namespace widgets;

// For nsInvalid the length and decimals are not compared, so the zeros in those rows are only
// fillers.
struct ScanCase
{
    const char *name;
    const char *text;
    TNumberState state;
    int length;
    int decimals;
};

class ScanNumberCases : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(ScanNumberCases, ClassifiesNumberTexts)
{
    // A value that no case expects shows whether ScanNumber really wrote its results.
    int decimals = -7;
    int length = -7;
    const ScanCase &c = GetParam();
    EXPECT_EQ(ScanNumber(c.text, decimals, length), c.state) << c.text;
    if (c.state != nsInvalid) {
        EXPECT_EQ(length, c.length) << c.text;
        EXPECT_EQ(decimals, c.decimals) << c.text;
    }
}

// The length leaves out signs and the E: "-0,25" counts 4 and "12E+10" counts 4. One or two
// decimals give nsCurrencyDecimal, three give nsDecimal. Ten digits still pass as an integer with
// 2147483647, while eleven are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    ScanNumberCases,
    ::testing::Values(ScanCase{"NegativeInteger", "-12", nsInteger, 2, 0},
                      ScanCase{"PlusSign", "+7", nsInteger, 1, 0},
                      ScanCase{"OneDecimal", "1,5", nsCurrencyDecimal, 3, 1},
                      ScanCase{"ThreeDecimals", "1,555", nsDecimal, 5, 3},
                      ScanCase{"NegativeTwoDecimals", "-0,25", nsCurrencyDecimal, 4, 2},
                      ScanCase{"ExponentWithoutDigits", "1e", nsInvalid, 0, 0},
                      ScanCase{"TwoMinusSigns", "--1", nsInvalid, 0, 0},
                      ScanCase{"ElevenDigits", "12345678901", nsInvalid, 0, 0},
                      ScanCase{"LargestInteger", "2147483647", nsInteger, 10, 0},
                      ScanCase{"Empty", "", nsInvalid, 0, 0},
                      ScanCase{"MinusOnly", "-", nsInvalid, 0, 0},
                      ScanCase{"PointIsNoDecimalComma", "1.5", nsInvalid, 0, 0},
                      ScanCase{"TwoCommas", "1,5,", nsInvalid, 0, 0},
                      ScanCase{"MinusAfterComma", "1,-5", nsInvalid, 0, 0},
                      ScanCase{"Exponent", "1,25E3", nsExponent, 5, 1},
                      ScanCase{"NegativeExponent", "1,25E-3", nsExponent, 5, 3},
                      ScanCase{"PlusExponent", "12E+10", nsExponent, 4, 0},
                      ScanCase{"ExponentOnly", "E5", nsInvalid, 0, 0}),
    testsupport::namedBy(&ScanCase::name));

TEST(EditTools, NumberPredicates)
{
    EXPECT_TRUE(IsIntegerText("42"));
    EXPECT_FALSE(IsIntegerText("4,2"));
    EXPECT_TRUE(IsNumberText("4,2"));
    EXPECT_FALSE(IsNumberText("4x"));
    // The limit is inclusive, and -1 lifts it; a number with an exponent is refused even then.
    EXPECT_TRUE(IsNumberWithinDecimals("1,555", 3));
    EXPECT_FALSE(IsNumberWithinDecimals("1,555", 2));
    EXPECT_TRUE(IsNumberWithinDecimals("1,555", -1));
    EXPECT_FALSE(IsNumberWithinDecimals("1E5", -1));
    // The sign does not count towards the length, so "-123" fits into 3.
    EXPECT_TRUE(IsIntegerWithinLength("-123", 3));
    EXPECT_FALSE(IsIntegerWithinLength("1234", 3));
}

struct CompleteCase
{
    const char *name;
    const char *text;
    int decimals;
    int maxLength;
    bool ok;
    const char *result;
};

class CompleteDecimalsCases : public ::testing::TestWithParam<CompleteCase>
{
};

TEST_P(CompleteDecimalsCases, PadsOrCuts)
{
    std::string s = GetParam().text;
    EXPECT_EQ(CompleteDecimals(s, GetParam().decimals, GetParam().maxLength), GetParam().ok);
    EXPECT_EQ(s, GetParam().result);
}

// Surplus decimals are cut, not rounded: "1,555" with none allowed becomes "1", and the comma goes
// as well. A maxLength of -1 sets no limit, while 4 refuses "12345" and leaves it as it was.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    CompleteDecimalsCases,
    ::testing::Values(CompleteCase{"CutsDecimals", "1,2345", 2, -1, true, "1,23"},
                      CompleteCase{"CutsNegative", "-1,2345", 2, -1, true, "-1,23"},
                      CompleteCase{"PadsInteger", "7", 2, -1, true, "7,00"},
                      CompleteCase{"PadsDecimals", "7,5", 3, -1, true, "7,500"},
                      CompleteCase{"NoDecimals", "7", 0, -1, true, "7"},
                      CompleteCase{"TooLong", "12345", 2, 4, false, "12345"},
                      CompleteCase{"NotANumber", "x", 2, -1, false, "x"},
                      CompleteCase{"CutsAllDecimals", "1,555", 0, -1, true, "1"}),
    testsupport::namedBy(&CompleteCase::name));

TEST(EditTools, CompleteCurrencyDecimals)
{
    std::string s = "7";
    // Decimals given as -1 stand for two here, so "7" becomes "7,00".
    EXPECT_TRUE(CompleteCurrencyDecimals(s, -1, -1));
    EXPECT_EQ(s, "7,00");
    s = "7,5";
    EXPECT_TRUE(CompleteCurrencyDecimals(s, -1, -1));
    EXPECT_EQ(s, "7,50");
    s = "7,555";
    // Unlike CompleteDecimals, this refuses a text with too many decimals instead of cutting it.
    EXPECT_FALSE(CompleteCurrencyDecimals(s, 2, -1));
    EXPECT_EQ(s, "7,555");
    EXPECT_TRUE(CompleteCurrencyDecimals(s, 3, -1));
    EXPECT_EQ(s, "7,555");
}

struct DateCase
{
    const char *name;
    const char *text;
    bool withTime;
    bool ok;
    const char *result;
};

class NormalizeDateCases : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(NormalizeDateCases, CompletesOrRefuses)
{
    // The marker text proves that a refused date does not touch the result.
    std::string result = "unchanged";
    EXPECT_EQ(NormalizeDateText(GetParam().text, result, GetParam().withTime), GetParam().ok)
        << GetParam().text;
    EXPECT_EQ(result, GetParam().result);
}

// Years below 50 go to 2000 and those from 50 to 1900, so 49 gives 2049 and 50 gives 1950; the
// three-digit 123 becomes 2123. Parts are padded to two digits and slashes turn into points.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    NormalizeDateCases,
    ::testing::Values(DateCase{"YearBelow50", "1.2.49", false, true, "01.02.2049"},
                      DateCase{"YearFrom50", "1.2.50", false, true, "01.02.1950"},
                      DateCase{"SlashesAndThreeDigitYear", "31/12/123", false, true, "31.12.2123"},
                      DateCase{"LeapDay2000", "29.2.2000", false, true, "29.02.2000"},
                      DateCase{"WithTime", "3.4.2021 7:5:9", true, true, "03.04.2021 07:05:09"},
                      DateCase{"NoLeapDay1900", "29.2.1900", false, false, "unchanged"},
                      DateCase{"DayOutsideMonth", "31.4.2020", false, false, "unchanged"},
                      DateCase{"NoYear", "1.2", false, false, "unchanged"},
                      DateCase{"Month13", "1.13.2020", false, false, "unchanged"},
                      DateCase{"TooManyNumbers", "1.1.1 1:1:1:1", false, false, "unchanged"}),
    testsupport::namedBy(&DateCase::name));

TEST(EditTools, DaysOfMonth)
{
    EXPECT_EQ(DaysOfMonth(2024, 2), 29);
    // 1900 is divisible by 100 but not by 400 and has no leap day, whereas 2000 has one. A month
    // outside the year gives 0.
    EXPECT_EQ(DaysOfMonth(1900, 2), 28);
    EXPECT_EQ(DaysOfMonth(2000, 2), 29);
    EXPECT_EQ(DaysOfMonth(2023, 4), 30);
    EXPECT_EQ(DaysOfMonth(2023, 13), 0);
}

TEST(EditTools, FitPopupToDesktopMovesAboveAndLeft)
{
    // A fixed desktop makes the results independent of the real screen. The provider outlives this
    // test, so it is reset at the end.
    setDesktopRectProvider([] { return platform::Rect(0, 0, 1280, 1024); });
    QPoint pos(100, 1024 - 50);
    // The popup would end at 974 + 200 = 1174, below the desktop's 1024, so it moves up to 1024 -
    // 200 - 21 = 803; x fits and stays.
    EXPECT_EQ(FitPopupToDesktop(pos, 300, 200, QPoint(0, 21)), 1);
    EXPECT_EQ(pos, QPoint(100, 1024 - 221));

    pos = QPoint(1200, -30);
    // On the right 1200 + 300 exceeds 1280, so x becomes 1280 - 300 - 15 = 965, and the negative y
    // is raised to 0.
    EXPECT_EQ(FitPopupToDesktop(pos, 300, 200, QPoint(15, 0)), 2);
    EXPECT_EQ(pos, QPoint(1280 - 315, 0));

    pos = QPoint(10, 10);
    EXPECT_EQ(FitPopupToDesktop(pos, 300, 200, QPoint(15, 15)), 0);
    EXPECT_EQ(pos, QPoint(10, 10));
    setDesktopRectProvider(nullptr);
}
