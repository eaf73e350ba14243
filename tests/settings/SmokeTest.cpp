/*
 * Checks that the settings object starts with number "000001".
 */
#include "core/settings/Settings.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { EXPECT_EQ(settings::Settings().SixDigitNumber, "000001"); }
