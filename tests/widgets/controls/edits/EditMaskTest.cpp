#include "controls/edits/EditMask.h"

#include <gtest/gtest.h>

using namespace widgets;

namespace {

struct MatchCase
{
    const char *mask;
    const char *text;
    bool requireComplete;
    bool fits;
    const char *converted; // the text after a fitting match
};

class MaskMatchCases : public ::testing::TestWithParam<MatchCase>
{
};

} // namespace

TEST_P(MaskMatchCases, FitsAndConvertsTexts)
{
    const MatchCase &c = GetParam();
    TCompiledMask mask;
    CompileEditMask(c.mask, mask);
    std::string text = c.text;
    int literals = 0;
    int position = -1;
    const int result = MatchEditMask(text, mask, false, literals, c.requireComplete, position);
    EXPECT_EQ(result >= 0, c.fits) << c.mask << " / " << c.text;
    if (c.fits)
        EXPECT_EQ(text, c.converted) << c.mask << " / " << c.text;
    else
        EXPECT_EQ(text, c.text) << "a failed match leaves the text alone";
}

INSTANTIATE_TEST_SUITE_P(
    Masks,
    MaskMatchCases,
    ::testing::Values(MatchCase{"9{3}", "", true, true, ""},
                      MatchCase{"9{3}", "1", true, true, "1"},
                      MatchCase{"9{3}", "12", true, true, "12"},
                      MatchCase{"9{3}", "123", true, true, "123"},
                      MatchCase{"9{3}", "1234", true, false, ""},
                      MatchCase{"9{3}", "a", true, false, ""},
                      MatchCase{"<u>L{3}", "abc", true, true, "ABC"},
                      MatchCase{"<u>L</u>L{2}", "abc", true, true, "Abc"},
                      MatchCase{"<l>L{2}", "Xy", true, true, "xy"},
                      MatchCase{"!(.,,),", ".", true, true, ","},
                      MatchCase{"!(.,,),", ",", true, true, ","},
                      MatchCase{"!(.,,),", ";", true, false, ""},
                      MatchCase{"!#!", "!", true, true, "!"},
                      MatchCase{"!#!0", "!0", true, true, "!0"},
                      MatchCase{"!#!0", "!1", true, false, ""},
                      MatchCase{"C(x)", "y", true, true, "y"},
                      MatchCase{"C(x)", "x", true, false, ""},
                      MatchCase{"C[xy]", "y", true, true, "y"},
                      MatchCase{"C[xy]", "z", true, false, ""},
                      MatchCase{"C", "%", true, true, "%"},
                      MatchCase{"0[ ]", " ", true, true, " "},
                      MatchCase{"0[ ]", "7", true, true, "7"},
                      MatchCase{"0[ ]", "x", true, false, ""},
                      MatchCase{"Z0", "5", true, true, "5"},
                      MatchCase{"Z0", "Z", true, false, ""},
                      MatchCase{"L(aeiou)", "b", true, true, "b"},
                      MatchCase{"L(aeiou)", "a", true, false, ""},
                      MatchCase{"l", "\xE4", true, true, "\xE4"},
                      MatchCase{"a", "_", true, false, ""},
                      MatchCase{"![ab#]]0", "ab]1", true, true, "ab]1"},
                      MatchCase{"!]0", "]1", true, true, "]1"},
                      MatchCase{"0{2}!.0{2}!.0{4}", "01.02.2024", true, true, "01.02.2024"},
                      MatchCase{"0{2}!.0{2}!.0{4}", "01.02.20", true, false, ""},
                      MatchCase{"0{2}!.0{2}!.0{4}", "01.02.20", false, true, "01.02.20"},
                      MatchCase{"9{5}!(.,,),9{2}", "123.45", true, true, "123,45"},
                      MatchCase{"9{5}!(.,,),9{2}", "12345,678", true, false, ""},
                      MatchCase{"0{2}!-0{2}", "12-3", false, true, "12-3"},
                      MatchCase{"0{2}!-0{2}", "12-3", true, false, ""},
                      MatchCase{"0{3", "1", true, false, ""},
                      MatchCase{"0{0}9", "1", true, true, "1"},
                      MatchCase{"!(ab)", "a", true, false, ""}));

TEST(EditMask, EmptyMaskHasNoItems)
{
    TCompiledMask mask;
    CompileEditMask("0{3}", mask);
    ASSERT_EQ(mask.Count(), 3);
    CompileEditMask("", mask);
    EXPECT_EQ(mask.Count(), 0);
    CompileEditMask("Z0", mask);
    ASSERT_EQ(mask.Count(), 1);
    EXPECT_EQ(mask.Items[0].Kind, mkMask);
    EXPECT_TRUE(mask.Items[0].isRequired());
}

TEST(EditMask, LiteralTextForms)
{
    TCompiledMask mask;
    CompileEditMask("!#!0", mask);
    ASSERT_EQ(mask.Count(), 2);
    EXPECT_EQ(mask.Items[0].Kind, mkLiteral);
    EXPECT_EQ(mask.Items[0].CharOrFlags, '!');
    EXPECT_EQ(mask.Items[1].Kind, mkLiteral);
    EXPECT_EQ(mask.Items[1].CharOrFlags, '0');

    CompileEditMask("![a[b#]]", mask);
    ASSERT_EQ(mask.Count(), 4);
    EXPECT_EQ(std::string({char(mask.Items[0].CharOrFlags),
                           char(mask.Items[1].CharOrFlags),
                           char(mask.Items[2].CharOrFlags),
                           char(mask.Items[3].CharOrFlags)}),
              "a[b]");

    CompileEditMask("!(.,,),", mask);
    ASSERT_EQ(mask.Count(), 1);
    EXPECT_EQ(mask.Items[0].Invert, 1);
    EXPECT_EQ(mask.Items[0].CharOrFlags, ',');
}

TEST(EditMask, InsertKeepsWhatFits)
{
    TCompiledMask mask;
    CompileEditMask("0{3}", mask);
    std::string text;
    int selStart = 0;
    int selEnd = 0;
    InsertMaskedText(text, "12345", mask, selStart, selEnd);
    EXPECT_EQ(text, "123");
    EXPECT_EQ(selStart, 3);

    text = "123";
    selStart = selEnd = 3;
    InsertMaskedText(text, "4", mask, selStart, selEnd);
    EXPECT_EQ(text, "123") << "nothing fits: unchanged";
    EXPECT_EQ(selStart, 3);

    // a selection is replaced
    selStart = 1;
    selEnd = 3;
    InsertMaskedText(text, "9", mask, selStart, selEnd);
    EXPECT_EQ(text, "19");
    EXPECT_EQ(selStart, 2);
}

TEST(EditMask, InsertAppendsFollowingLiterals)
{
    TCompiledMask mask;
    CompileEditMask("0{2}!-0{2}", mask);
    std::string text;
    int a = 0;
    int b = 0;
    for (const char *key : {"1", "2", "3"})
        InsertMaskedText(text, key, mask, a, b);
    EXPECT_EQ(text, "12-3");
    EXPECT_EQ(a, 4);

    CompileEditMask("<u>L{2}", mask);
    text.clear();
    a = b = 0;
    InsertMaskedText(text, "x", mask, a, b);
    EXPECT_EQ(text, "X");
}

TEST(EditMask, DeleteShortensUntilItFits)
{
    TCompiledMask mask;
    CompileEditMask("0{2}!-0{2}", mask);
    std::string text = "12-34";
    // without the literal the text still fits: a literal that does not accept is passed over
    EXPECT_EQ(DeleteMaskedText(text, mask, 2, 2), 5);
    EXPECT_EQ(text, "1234");

    CompileEditMask("L0{2}9", mask);
    text = "A123";
    // "123" does not fit a required letter: characters at the same place go until it fits
    EXPECT_EQ(DeleteMaskedText(text, mask, 0, 0), 0);
    EXPECT_EQ(text, "");
    text = "A123";
    EXPECT_EQ(DeleteMaskedText(text, mask, 1, 1), 3);
    EXPECT_EQ(text, "A23");

    CompileEditMask("0{2}!-0{2}", mask);

    text = "12-34";
    EXPECT_EQ(DeleteMaskedText(text, mask, 4, 5), 4);
    EXPECT_EQ(text, "12-3");

    text = "1";
    EXPECT_EQ(DeleteMaskedText(text, mask, 0, 1), 0);
    EXPECT_EQ(text, "");
}

TEST(EditMask, RemoveLiteralsTakesTheCharacterBefore)
{
    TCompiledMask mask;
    CompileEditMask("0{2}!-!-0{2}", mask);
    std::string text = "12--";
    RemoveMaskLiterals(text, mask, 3);
    EXPECT_EQ(text, "1");
    text = "12";
    RemoveMaskLiterals(text, mask, 1);
    EXPECT_EQ(text, "12") << "no literal at the position";
    text = "";
    RemoveMaskLiterals(text, mask, 2);
    EXPECT_EQ(text, "") << "short texts are safe";
    CompileEditMask("!+0", mask);
    text = "+";
    RemoveMaskLiterals(text, mask, 0);
    EXPECT_EQ(text, "+") << "leading literals have nothing before them";
}
