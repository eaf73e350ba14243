/*
 * Compiles textual edit masks into lists of items and checks texts against them, both whole and as
 * they are edited. CompileEditMask fills a TCompiledMask, which the match, insert, delete and
 * literal-removal functions then read. These functions change the text in place, converting case
 * or replacing characters as the mask demands, and the insert also moves the selection passed to
 * it. The table of cases covers the mask notation, and the separate tests cover compiled items and
 * editing.
 */
#include "controls/edits/EditMask.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// When fits is false, converted is not looked at: the text is then expected to equal the input.
struct MatchCase
{
    const char *name;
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
    // The match writes its conversions into the string it is given, so it works on a copy and the
    // case keeps the original for comparison.
    std::string text = c.text;
    int literals = 0;
    int position = -1;
    const int result = MatchEditMask(text, mask, false, literals, c.requireComplete, position);
    // A result of zero or more means the text fits; a negative one means it does not.
    EXPECT_EQ(result >= 0, c.fits) << c.mask << " / " << c.text;
    if (c.fits)
        EXPECT_EQ(text, c.converted) << c.mask << " / " << c.text;
    else
        EXPECT_EQ(text, c.text) << "a failed match leaves the text alone";
}

// In these masks 0 is a required digit and 9 an optional one, {n} repeats a place, and !
// introduces a literal. Round brackets after ! list accepted characters and the character behind
// them is what gets stored: with "9{5}!(.,,),9{2}" the text "123.45" fills three of five digits,
// its point becomes a comma, and two decimals follow, giving "123,45". After other letters, round
// brackets exclude characters and square ones restrict or extend the choice. Without
// requireComplete a text may stop early, as "01.02.20" does in a mask for a four-digit year.
INSTANTIATE_TEST_SUITE_P(
    Masks,
    MaskMatchCases,
    ::testing::Values(
        MatchCase{"OptionalDigitsNone", "9{3}", "", true, true, ""},
        MatchCase{"OptionalDigitsOne", "9{3}", "1", true, true, "1"},
        MatchCase{"OptionalDigitsTwo", "9{3}", "12", true, true, "12"},
        MatchCase{"OptionalDigitsFull", "9{3}", "123", true, true, "123"},
        MatchCase{"OptionalDigitsTooMany", "9{3}", "1234", true, false, ""},
        MatchCase{"OptionalDigitsLetter", "9{3}", "a", true, false, ""},
        MatchCase{"UpperCase", "<u>L{3}", "abc", true, true, "ABC"},
        MatchCase{"UpperCaseEnds", "<u>L</u>L{2}", "abc", true, true, "Abc"},
        MatchCase{"LowerCase", "<l>L{2}", "Xy", true, true, "xy"},
        MatchCase{"LiteralChoiceReplaced", "!(.,,),", ".", true, true, ","},
        MatchCase{"LiteralChoiceItself", "!(.,,),", ",", true, true, ","},
        MatchCase{"LiteralChoiceOther", "!(.,,),", ";", true, false, ""},
        MatchCase{"EscapedBang", "!#!", "!", true, true, "!"},
        MatchCase{"EscapeThenLiteral", "!#!0", "!0", true, true, "!0"},
        MatchCase{"EscapeThenLiteralDiffers", "!#!0", "!1", true, false, ""},
        MatchCase{"AnyButListedOther", "C(x)", "y", true, true, "y"},
        MatchCase{"AnyButListedListed", "C(x)", "x", true, false, ""},
        MatchCase{"OnlyListedListed", "C[xy]", "y", true, true, "y"},
        MatchCase{"OnlyListedOther", "C[xy]", "z", true, false, ""},
        MatchCase{"AnyChar", "C", "%", true, true, "%"},
        MatchCase{"DigitOrBlankBlank", "0[ ]", " ", true, true, " "},
        MatchCase{"DigitOrBlankDigit", "0[ ]", "7", true, true, "7"},
        MatchCase{"DigitOrBlankLetter", "0[ ]", "x", true, false, ""},
        MatchCase{"UnknownLetterIgnored", "Z0", "5", true, true, "5"},
        MatchCase{"UnknownLetterIsNoLiteral", "Z0", "Z", true, false, ""},
        MatchCase{"LetterButVowelsConsonant", "L(aeiou)", "b", true, true, "b"},
        MatchCase{"LetterButVowelsVowel", "L(aeiou)", "a", true, false, ""},
        MatchCase{"OptionalLetterUmlaut", "l", "\xE4", true, true, "\xE4"},
        MatchCase{"OptionalAlnumUnderscore", "a", "_", true, false, ""},
        MatchCase{"LiteralBlockWithEscapedBracket", "![ab#]]0", "ab]1", true, true, "ab]1"},
        MatchCase{"BracketLiteral", "!]0", "]1", true, true, "]1"},
        MatchCase{"DateComplete", "0{2}!.0{2}!.0{4}", "01.02.2024", true, true, "01.02.2024"},
        MatchCase{"DateShortWhenCompleteRequired", "0{2}!.0{2}!.0{4}", "01.02.20", true, false, ""},
        MatchCase{
            "DateShortWhenPartialAllowed", "0{2}!.0{2}!.0{4}", "01.02.20", false, true, "01.02.20"},
        MatchCase{"DecimalPointReplaced", "9{5}!(.,,),9{2}", "123.45", true, true, "123,45"},
        MatchCase{"DecimalsTooMany", "9{5}!(.,,),9{2}", "12345,678", true, false, ""},
        MatchCase{"DashedPartialAllowed", "0{2}!-0{2}", "12-3", false, true, "12-3"},
        MatchCase{"DashedPartialWhenCompleteRequired", "0{2}!-0{2}", "12-3", true, false, ""},
        MatchCase{"UnclosedRepeat", "0{3", "1", true, false, ""},
        MatchCase{"ZeroRepeat", "0{0}9", "1", true, true, "1"},
        MatchCase{"ChoiceWithoutReplacement", "!(ab)", "a", true, false, ""}),
    testsupport::namedBy(&MatchCase::name));

TEST(EditMask, EmptyMaskHasNoItems)
{
    TCompiledMask mask;
    CompileEditMask("0{3}", mask);
    ASSERT_EQ(mask.Count(), 3);
    // The same object is compiled again, so this also shows that the three old items are dropped,
    // not kept.
    CompileEditMask("", mask);
    EXPECT_EQ(mask.Count(), 0);
    // The unknown Z yields no item at all, which makes the required digit the first one.
    CompileEditMask("Z0", mask);
    ASSERT_EQ(mask.Count(), 1);
    EXPECT_EQ(mask.Items[0].Kind, mkMask);
    EXPECT_TRUE(mask.Items[0].isRequired());
}

TEST(EditMask, LiteralTextForms)
{
    TCompiledMask mask;
    // The # makes the second ! an ordinary character, and the 0 behind it is a literal too, unlike
    // in "!]0" above, where it stays a digit place.
    CompileEditMask("!#!0", mask);
    ASSERT_EQ(mask.Count(), 2);
    EXPECT_EQ(mask.Items[0].Kind, mkLiteral);
    EXPECT_EQ(mask.Items[0].CharOrFlags, '!');
    EXPECT_EQ(mask.Items[1].Kind, mkLiteral);
    EXPECT_EQ(mask.Items[1].CharOrFlags, '0');

    // Inside the block a second [ is plain text and #] is a bracket that does not close it, so the
    // last ] ends the block after four literals.
    CompileEditMask("![a[b#]]", mask);
    ASSERT_EQ(mask.Count(), 4);
    EXPECT_EQ(std::string({char(mask.Items[0].CharOrFlags),
                           char(mask.Items[1].CharOrFlags),
                           char(mask.Items[2].CharOrFlags),
                           char(mask.Items[3].CharOrFlags)}),
              "a[b]");

    CompileEditMask("!(.,,),", mask);
    // A choice compiles to one item, not one for each listed character; it holds the replacement
    // and is marked by Invert.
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
    // The first three digits fill the mask and the rest is dropped. The caret is passed by
    // reference and ends up behind the last character taken.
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
    // The selection from 1 to 3 covers "23"; removing it makes room, so the 9 lands behind the 1
    // and the caret moves to 2.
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
    // The caret variables carry over from call to call, as when typing. No key supplies the dash:
    // it comes from the mask and is counted in the final position of 4.
    for (const char *key : {"1", "2", "3"})
        InsertMaskedText(text, key, mask, a, b);
    EXPECT_EQ(text, "12-3");
    EXPECT_EQ(a, 4);

    CompileEditMask("<u>L{2}", mask);
    text.clear();
    // The caret has to be reset along with the text, or it would point past the end of the empty
    // string.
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
    // With start and end equal, the single character at that index is deleted, here the dash at 2.
    EXPECT_EQ(text, "1234");

    CompileEditMask("L0{2}9", mask);
    text = "A123";
    // "123" does not fit a required letter: characters at the same place go until it fits
    EXPECT_EQ(DeleteMaskedText(text, mask, 0, 0), 0);
    // Once the A is gone, "123", "23" and "3" all start with a digit where a letter is required,
    // so only the empty text is left to fit.
    EXPECT_EQ(text, "");
    text = "A123";
    EXPECT_EQ(DeleteMaskedText(text, mask, 1, 1), 3);
    // Losing a digit here does no harm: "A23" still has its letter and two required digits, and
    // the last place is optional.
    EXPECT_EQ(text, "A23");

    CompileEditMask("0{2}!-0{2}", mask);

    text = "12-34";
    // A real selection removes exactly its range, and the incomplete "12-3" that remains is
    // accepted.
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
    // Position 3 is the second of two dashes. Both go, and with them the digit in front of them,
    // which leaves "1".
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
