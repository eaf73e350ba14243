/*
 * Checks the country tables and the two lookups: CountryName picks a name from a key and a
 * fallback name, and CountryCode turns a text into a short code when its flag is set. The last
 * test feeds the result of the first into the second. Umlauts are written as single-byte escapes,
 * so the expectations hold for that encoding only.
 */
#include "records/Countries.h"

#include <gtest/gtest.h>

using namespace records;

TEST(Countries, TablesKeepTheirSizeAndOrder)
{
    EXPECT_EQ(CountryKeyTable().size(), 18u);
    ASSERT_EQ(CountryCodeTable().size(), 239u);
    ASSERT_EQ(CountryCodeTable2().size(), 241u);
    EXPECT_STREQ(CountryCodeTable().front().name, "Afghanistan");
    EXPECT_STREQ(CountryCodeTable().back().name, "Zypern");
    // The second table's two additional entries come last, so an index into the first table means
    // the same country in both.
    EXPECT_STREQ(CountryCodeTable2()[239].code, "D");
    EXPECT_STREQ(CountryCodeTable2()[240].code, "LIE");
    // The first table is the start of the second.
    for (std::size_t i = 0; i < 239; ++i)
        EXPECT_STREQ(CountryCodeTable()[i].name, CountryCodeTable2()[i].name);
}

TEST(Countries, CountryNameByKey)
{
    struct Case
    {
        const char *key;
        const char *name;
        const char *expected;
    };
    // A known key beats the name, an unknown key is returned as it is, and the name counts only
    // when the key is empty.
    const Case cases[] = {
        {"D", "egal", "DEUTSCHLAND"},
        {"CH-", "", "SCHWEIZ"},
        {"A", "", "\xD6STERREICH"},
        {"LI-", "", "LIECHTENSTEIN"},
        {"d", "Deutschland", "d"}, // keys compare with exact case
        {"NL", "Niederlande", "NL"},
        {"", "Polen", "Polen"},
        {"", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountryName(c.key, c.name), c.expected) << c.key;
}

TEST(Countries, CountryCodeWithShortNames)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // A text may match inside a name: "F" is found in Afghanistan, the first entry, and gives AF.
    // The literal for Großbritannien is split because the hex escape would otherwise swallow the
    // b.
    const Case cases[] = {
        {"DEUTSCHLAND", "DE"},
        {"Deutschland", "DE"},
        {"\xD6STERREICH", "AT"},
        {"\xF6sterreich", "\xF6sterreich"}, // a small umlaut is not folded: no name, text stays
        {"F", "AF"},
        {"Gro\xDF"
         "britannien",
         "UK"},
        {"Samoa", "AS"},
        {"Jugoslawien", "YU "},
        {"USA", "VI"},
        {"SCHWEIZ", "CH"},
        {"", "DE"},
        // Codes stay codes instead of matching inside another name.
        {"NL", "NL"},
        {"AT", "AT"},
        {"CH", "CH"},
        {"de", "DE"},
        {"Atlantis", "Atlantis"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountryCode(c.text, true), c.expected) << c.text;
}

TEST(Countries, CountryCodeWithShortNamesOff)
{
    EXPECT_EQ(CountryCode("Deutschland", false), "Deutschland");
    EXPECT_EQ(CountryCode("", false), "");
}

TEST(Countries, KeyThenCodeChain)
{
    EXPECT_EQ(CountryCode(CountryName("D", ""), true), "DE");
    EXPECT_EQ(CountryCode(CountryName("CH", "Schweiz"), true), "CH");
    EXPECT_EQ(CountryCode(CountryName("", ""), true), "DE");
    EXPECT_EQ(CountryCode(CountryName("", ""), false), "");
}
