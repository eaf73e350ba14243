/*
 * Checks that a newly built default font and one reset after its name, size, style and colour were
 * all changed hold the same values, so Reset leaves nothing behind.
 */
#include "core/DefaultFont.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultFontTest, ResetGivesArialTenPlainBlack)
{
    core::TDefaultFont font;
    EXPECT_EQ(font.Name, "ARIAL");
    EXPECT_EQ(font.Size, 10);
    EXPECT_EQ(font.Style, 0);
    EXPECT_EQ(font.Color, platform::clBlack);

    font.Name = "Tahoma";
    font.Size = 14;
    font.Style = core::TDefaultFont::fsBold | core::TDefaultFont::fsUnderline;
    font.Color = platform::clRed;
    font.Reset();
    EXPECT_EQ(font.Name, "ARIAL");
    EXPECT_EQ(font.Size, 10);
    EXPECT_EQ(font.Style, 0);
    EXPECT_EQ(font.Color, platform::clBlack);
}

} // namespace
