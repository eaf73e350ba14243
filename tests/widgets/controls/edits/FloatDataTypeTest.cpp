/*
 * Checks how TFloatDataType_ turns kind, digits and precision into an edit mask and a set of
 * allowed characters. Each setter and Assign refresh the mask of the edit given to the
 * constructor, while a type without an edit is read through MaskText. The expected masks hold a
 * decimal comma, which comes from the process format settings.
 */
#include "controls/edits/FloatDataType.h"
#include "controls/edits/CustomEdit.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

using namespace widgets;

TEST(FloatDataType, MaskFollowsDigitsAndPrecision)
{
    struct Case
    {
        int digits;
        int precision;
        const char *mask;
        TEditDataType_ kind = deFloat;
    };
    // Without a currency kind, Digits counts the whole number: 10 digits with 2 decimals leave 8
    // before the separator. Both currency masks add up to 15 digits instead: 10 + 5 and 13 + 2.
    const Case cases[] = {
        {10, 2, "9{8}!(.,,),9{2}"},
        {0, 2, ""},
        {-1, -1, ""},
        {5, 0, "9{5}"},
        {5, -1, "9{5}"},
        // a currency amount's Digits are its decimals, as typing reads them
        {5, 0, "9{10}!(.,,),9{5}", deCurrency},
        {2, 0, "9{13}!(.,,),9{2}", deCurrency},
        {-1, 0, "", deCurrency},
    };
    for (const Case &c : cases) {
        TI_CustomMaskEdit edit;
        TFloatDataType_ type(&edit);
        type.SetKind(c.kind);
        type.SetDigits(c.digits);
        type.SetPrecision(c.precision);
        EXPECT_EQ(edit.EditMask(), c.mask) << c.digits << "/" << c.precision;
        EXPECT_EQ(edit.IsMasked(), c.mask[0] != 0) << c.digits << "/" << c.precision;
    }
}

TEST(FloatDataType, MaskUsesTheProcessSeparator)
{
    const char saved = platform::formatSettings().decimalSeparator;
    platform::formatSettings().decimalSeparator = '.';
    TFloatDataType_ type;
    type.SetDigits(6);
    type.SetPrecision(3);
    const std::string mask = type.MaskText();
    // Restored before the check, because the setting is shared by the process and other tests
    // expect the comma.
    platform::formatSettings().decimalSeparator = saved;
    EXPECT_EQ(mask, "9{3}!(.,.).9{3}");
}

TEST(FloatDataType, KindSetsCharactersAndPrecision)
{
    TFloatDataType_ type;
    // a new decimal type takes a whole number text
    for (char c : std::string("0123456789-E,"))
        EXPECT_TRUE(type.Allows(c)) << c;
    EXPECT_FALSE(type.Allows('e'));
    EXPECT_FALSE(type.Allows('.'));

    // A precision of 3 comes first, so the 0 read afterwards can come only from SetKind.
    type.SetPrecision(3);
    type.SetKind(deCurrency);
    EXPECT_EQ(type.Precision(), 0);
    EXPECT_TRUE(type.Allows(','));

    type.SetPrecision(3);
    type.SetKind(deInteger);
    EXPECT_EQ(type.Precision(), 0);
    EXPECT_TRUE(type.Allows('-'));
    EXPECT_FALSE(type.Allows('E'));
    EXPECT_FALSE(type.Allows(','));
}

TEST(FloatDataType, AssignCopiesTheNumbersButNotTheCharacters)
{
    TFloatDataType_ integer;
    integer.SetKind(deInteger);
    integer.SetDigits(7);
    TI_CustomMaskEdit edit;
    TFloatDataType_ type(&edit);
    type.Assign(integer);
    EXPECT_EQ(type.Kind(), deInteger);
    EXPECT_EQ(type.Precision(), 0);
    EXPECT_EQ(type.Digits(), 7);
    EXPECT_EQ(edit.EditMask(), "9{7}");
    EXPECT_TRUE(type.Allows(',')); // its own set stays
}
