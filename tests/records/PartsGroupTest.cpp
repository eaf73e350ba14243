/*
 * Checks how group codes, formulas and names are brought into their stored form, and how a group
 * list fills itself with a default group, looks up names by index and resets on Clear.
 */
#include "records/PartsGroup.h"

#include <gtest/gtest.h>

using namespace records;

TEST(PartsGroup, GroupCodes)
{
    struct Case
    {
        const char *text;
        bool isSigned;
        const char *expected;
    };
    // With the sign wanted, a trailing minus moves to the front, a number without a sign gets "*",
    // and a second comma is dropped. An empty code stays empty and gets no star.
    const Case cases[] = {
        {"12,5-", true, "-12,5"},
        {"7", true, "*7"},
        {"+3,5,2", true, "+3,52"},
        {"", true, ""},
        {"a-", true, "-"},
        {"12,5-", false, "12,5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CleanGroupCode(c.text, c.isSigned), c.expected) << c.text;
}

TEST(PartsGroup, Formulas)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // A formula that names no price gets VKEK in front, so "2+3" becomes "VKEK2+3"; braces and
    // unknown letters are dropped.
    const Case cases[] = {
        {"vk*1,2", "VK*1,2"},
        {"2+3", "VKEK2+3"},
        {"vkek - vk / 2", "VKEK - VK / 2"},
        {"{vk}*x2", "VK*2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeGroupFormula(c.text, 0), c.expected) << c.text;
    // Here the names are replaced by amounts: vkek is the difference 25 - 10, vk is 25.
    EXPECT_EQ(NormalizeGroupFormula("vkek+vk*2", 1, 10, 25), "15,00+25,00*2");
}

TEST(PartsGroup, NamesAndGroups)
{
    EXPECT_EQ(StripNamePrefix("#12Werkzeug"), "Werkzeug");
    // The prefix goes only when digits follow the "#" and a name follows the digits.
    EXPECT_EQ(StripNamePrefix("#12"), "#12");
    EXPECT_EQ(StripNamePrefix("#Werkzeug"), "#Werkzeug");
    EXPECT_EQ(StripNamePrefix("Werkzeug"), "Werkzeug");

    TPartsGroup groups;
    groups.EnsureDefault();
    ASSERT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups.Items(0).Name, "Alle");
    EXPECT_EQ(groups.Items(0).Code, "2");
    groups.EnsureDefault();
    EXPECT_EQ(groups.Count(), 1);
    TPartGroup &g = groups.Add();
    g.Name = "B";
    g.Index = 4;
    g.SetItemLines("a\tb\tc");
    EXPECT_EQ(g.ItemLines, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(groups.NameOfIndex(4), "B");
    EXPECT_EQ(groups.NameOfIndex(0), "Alle");
    EXPECT_EQ(groups.NameOfIndex(9), "");
    groups.Percentage = 50;
    groups.Clear();
    EXPECT_EQ(groups.Count(), 0);
    EXPECT_EQ(groups.Percentage, 100);
}
