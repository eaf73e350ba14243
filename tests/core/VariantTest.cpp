/*
 * Pins the two ways to read a Variant as text: toText raises EVariantError on an array, while
 * toTextOrEmpty gives an empty text for arrays, bytes and Null.
 */
#include "core/Variant.h"

#include <gtest/gtest.h>

namespace {

using core::Variant;

TEST(VariantTest, TextOrEmptyGivesNoTextWhereToTextRaises)
{
    const Variant array = Variant::ofArray({Variant::ofText("a")});
    const Variant bytes = Variant::ofBytes("xyz");
    EXPECT_THROW((void)array.toText(), core::EVariantError);
    EXPECT_EQ(array.toTextOrEmpty(), "");
    EXPECT_EQ(bytes.toTextOrEmpty(), "");
    EXPECT_EQ(Variant::null().toTextOrEmpty(), "");
    EXPECT_EQ(Variant::ofInt(-42).toTextOrEmpty(), "-42");
    EXPECT_EQ(Variant::ofBool(true).toTextOrEmpty(), "True");
    EXPECT_EQ(Variant::ofText("Paket \xE4").toTextOrEmpty(), "Paket \xE4");
}

} // namespace
