/*
 * Checks a store of texts with an integer attached to each, whose lookup ignores case in
 * Windows-1252 text and gives the entry's position, or -1 without a match.
 */
#include "ui/SuggestStore.h"

#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <string>

using namespace widgets;

namespace {

TEST(SuggestStore, FindsEveryEntryWithoutRegardToCaseAcrossGrowth)
{
    TSuggestStore store;
    // The counter is both position and Data. The literal is split after \xDF because a hex escape
    // swallows every hex digit that follows, here the e.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(store.AddIfMissing("Stra\xDF"
                                       "e " + std::to_string(i)
                                           + " \xC9lise",
                                       i));
    for (int i = 0; i < 5000; ++i) {
        const std::string upper = platform::Cp1252::upper("stra\xDF"
                                                          "e "
                                                          + std::to_string(i) + " \xE9lise");
        ASSERT_EQ(store.IndexOf(upper), i) << upper;
        // The refused call passes 0; the Data check on entry 4999 below shows that it leaves the
        // stored number alone.
        ASSERT_FALSE(store.AddIfMissing(upper, 0));
    }
    EXPECT_EQ(store.IndexOf("Stra\xDF"
                            "e 5000 \xC9lise"),
              -1);
    EXPECT_EQ(store.IndexOf(""), -1);
    EXPECT_EQ(store.Count(), 5000);
    EXPECT_EQ(store[4999].Data, 4999);
    store.Clear();
    EXPECT_EQ(store.IndexOf("Stra\xDF"
                            "e 1 \xC9lise"),
              -1);
    EXPECT_TRUE(store.AddIfMissing("Stra\xDF"
                                   "e 1 \xC9lise",
                                   0));
}

TEST(SuggestStore, DoublesFromAFileStayAndTheFirstIsFound)
{
    TSuggestStore store;
    store.Add("M\xFCller", 1);
    store.Add("M\xDCLLER", 2);
    store.Add("", 3);
    store.Add("", 4);
    EXPECT_EQ(store.Count(), 4);
    // Entries 0 and 1 both match, and the lower position wins.
    EXPECT_EQ(store.IndexOf("m\xFCller"), 0);
    EXPECT_EQ(store.IndexOf(""), 2);
}

} // namespace
