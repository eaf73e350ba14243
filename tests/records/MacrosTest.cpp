/*
 * Checks the date macros against fixed dates, the order of the macro tables, the clean-up of line
 * break marks and special codes, and the free field names and address line options. Several of
 * these values are shared by the whole process, so a test that changes the clock, the drawing
 * flag, a field name or the line options puts it back before it ends.
 */
#include "records/Macros.h"

#include "platform/text/Clock.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

using namespace records;
using platform::EncodeDate;

TEST(Macros, DateMacros)
{
    // 31 March has no counterpart in February, so going back must count months, not days. The next
    // two lines cross the turn of the year in both directions.
    EXPECT_EQ(MacroLastMonth(EncodeDate(2024, 3, 31)), "Februar");
    EXPECT_EQ(MacroLastMonthYear(EncodeDate(2024, 1, 15)), "Dezember 2023");
    EXPECT_EQ(MacroNextMonthYear(EncodeDate(2023, 12, 31)), "Januar 2024");
    EXPECT_EQ(MacroMonth(EncodeDate(2024, 3, 1)), "M\xE4rz");
    EXPECT_EQ(MacroDate(EncodeDate(2024, 3, 5)), "05.03.2024");
    EXPECT_EQ(MacroLastYear(EncodeDate(2024, 3, 5)), "2023");

    // The date 0 makes the macros take the clock's time; half a day on top of the date gives
    // 12:00:00.
    platform::Clock::setFixed(EncodeDate(2026, 3, 15) + 0.5);
    EXPECT_EQ(MacroNextYear(0), "2027");
    EXPECT_EQ(MacroTime(0), "12:00:00");
    EXPECT_EQ(MacroMonthYear(0), "M\xE4rz 2026");
    platform::Clock::reset();
}

TEST(Macros, TablesInTheirOrder)
{
    ASSERT_EQ(DateMacros().size(), 11u);
    EXPECT_STREQ(DateMacros()[2].Macro, "[LMonat]");
    EXPECT_EQ(DateMacros()[9].Value(EncodeDate(2024, 1, 1)), "2025");
    ASSERT_EQ(AddressMacros().size(), 11u);
    EXPECT_STREQ(AddressMacros()[6].FieldName, "ADR_42_");
    EXPECT_STREQ(AddressMacros()[6].Macro, "[PLZ]");
    EXPECT_EQ(DeliveryAddressMacros().size(), 9u);
    EXPECT_STREQ(TextBlockIDs()[3].ID, "8F74865E-96D7-4358-8717-2CAEBACD3DD0");
}

TEST(Macros, LineBreakMarksAndSpecialCodes)
{
    std::string company = "Firma\xACGmbH\xB6Vertrieb";
    ReplaceLineBreakMarks(company);
    EXPECT_EQ(company, "Firma GmbH Vertrieb");

    std::string text = "12,50";
    MarkSpecialCode("EKEU", text, false);
    EXPECT_EQ(text, "12,50");
    MarkSpecialCode("EKEU", text, true);
    EXPECT_EQ(text, "*");
    text = "x";
    // With this flag on, "EU_" is masked although the last argument is false, while "VK" keeps its
    // text.
    PartsDataDrawingSetup().Flag = true;
    MarkSpecialCode("EU_", text, false);
    EXPECT_EQ(text, "*");
    text = "x";
    MarkSpecialCode("VK", text, false);
    EXPECT_EQ(text, "x");
    PartsDataDrawingSetup().Flag = false;
}

TEST(Macros, FreeFieldsAndLineOptions)
{
    FreeFieldNames()[2] = "Farbe";
    ResetFreeFieldNames();
    EXPECT_EQ(FreeFieldNames()[2], "Freifeld3");
    // The extra parentheses keep the comma in the template arguments from splitting the macro
    // call.
    EXPECT_EQ((AdressLineOptions()), (std::array<std::uint8_t, 3>{0, 2, 3}));
    SetAdressLineOptions(1, 1, 1);
    EXPECT_EQ((AdressLineOptions()), (std::array<std::uint8_t, 3>{1, 1, 1}));
    SetAdressLineOptions(0, 2, 3);
}
