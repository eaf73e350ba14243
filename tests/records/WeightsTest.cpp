/*
 * Checks how a caption with one or two numbers becomes a weight in kilograms and how that weight
 * is written with three decimals, a comma and a point between thousands.
 */
#include "records/Weights.h"

#include <gtest/gtest.h>

using namespace records;

TEST(Weights, CaptionToKilograms)
{
    struct Case
    {
        const char *caption;
        const char *expected;
    };
    // The number after the blank wins when it counts, otherwise the first is used, so "2,5 3,75"
    // gives 3,750 and "2,5 0" gives 2,500. Text that is no number gives 0.
    const Case cases[] = {
        {"2,5 3,75", "3,750"},
        {"2,5 0", "2,500"},
        {"2,5", "2,500"},
        {"", "0,000"},
        {"x y", "0,000"},
        {"1234,5", "1.234,500"},
        {"2,5 0,001", "2,500"}, // a second number not above 0.001 counts as none
        {"2,5 -4", "-4,000"},
        {"1 2 3", "1,000"}, // the rest after the blank is no number
    };
    for (const Case &c : cases) {
        std::string text;
        FormatWeight(0, text, WeightOfPair(ParseWeightPair(c.caption)));
        EXPECT_EQ(text, c.expected) << c.caption;
        EXPECT_EQ(FormatWeightKg(c.caption), std::string(c.expected) + " kg") << c.caption;
    }
}

TEST(Weights, PairTakesAtMostTwentyCharactersAfterTheBlank)
{
    // Nineteen zeros and the 5 just fit into twenty characters; one more zero pushes the 5 out and
    // leaves 0.
    const WeightPair p = ParseWeightPair("1 " + std::string(19, '0') + "5");
    EXPECT_EQ(p.first, 1.0);
    EXPECT_EQ(p.second, 5.0);
    EXPECT_EQ(ParseWeightPair("1 " + std::string(20, '0') + "5").second, 0.0);
}

TEST(Weights, UnitsAndMasks)
{
    std::string text = "unchanged";
    // The value is one pound in kilograms, so unit 1 prints 1,000. Unit 2 leaves the text alone.
    FormatWeight(1, text, 0.45359237);
    EXPECT_EQ(text, "1,000");
    text = "unchanged";
    FormatWeight(2, text, 5);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(WeightMask(true), ",###0.000");
    EXPECT_EQ(WeightMask(false), "###0.000");
}
