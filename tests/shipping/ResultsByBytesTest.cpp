#include "shipping/ResultsByBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <vector>

namespace {

using shipping::ResultsByBytes;

// A cache that decodes bytes to their text and counts the decodes.
struct Counted
{
    ResultsByBytes<std::string> cache;
    int decodes = 0;

    std::string get(const std::string &bytes)
    {
        return cache.get(bytes, [&] {
            ++decodes;
            return "decoded:" + bytes;
        });
    }
};

std::string keyOf(int i)
{
    // Keys of many lengths, some sharing long prefixes.
    return std::string(static_cast<std::size_t>(i % 37), 'x') + std::to_string(i);
}

} // namespace

TEST(ResultsByBytes, BytesThatDifferAnywhereAreDecodedApart)
{
    Counted c;
    const std::vector<std::string> keys = {
        "",
        std::string(1, '\0'),
        "abc",
        "abd",
        "ab",
        "abc ",
        std::string("a\0c", 3),
        std::string(300, 'z'),
        std::string(299, 'z') + 'y',
    };
    for (const std::string &k : keys)
        EXPECT_EQ(c.get(k), "decoded:" + k);
    EXPECT_EQ(c.decodes, static_cast<int>(keys.size()));
    // Asked again, every one is found, none decoded again.
    for (const std::string &k : keys)
        EXPECT_EQ(c.get(k), "decoded:" + k);
    EXPECT_EQ(c.decodes, static_cast<int>(keys.size()));
}

TEST(ResultsByBytes, KeepsEveryResultWhileItGrows)
{
    Counted c;
    const int n = 3000; // several growths of the table, below the bound
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(c.get(keyOf(i)), "decoded:" + keyOf(i));
    for (int i = n - 1; i >= 0; --i)
        ASSERT_EQ(c.get(keyOf(i)), "decoded:" + keyOf(i));
    EXPECT_EQ(c.decodes, n);
}

TEST(ResultsByBytes, StartsAgainPastItsBoundAndStaysRight)
{
    Counted c;
    const int bound = static_cast<int>(ResultsByBytes<std::string>::kMaxEntries);
    for (int i = 0; i <= bound; ++i)
        ASSERT_EQ(c.get(keyOf(i)), "decoded:" + keyOf(i));
    EXPECT_EQ(c.decodes, bound + 1);
    // The last one is kept; the first ones were let go and are decoded anew, rightly.
    EXPECT_EQ(c.get(keyOf(bound)), "decoded:" + keyOf(bound));
    EXPECT_EQ(c.decodes, bound + 1);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(c.get(keyOf(i)), "decoded:" + keyOf(i));
    EXPECT_EQ(c.decodes, bound + 11);
}

TEST(ResultsByBytes, ADecodeThatThrowsKeepsNothing)
{
    ResultsByBytes<std::string> cache;
    EXPECT_THROW(cache.get("bad", []() -> std::string { throw std::runtime_error("damaged"); }),
                 std::runtime_error);
    int decodes = 0;
    EXPECT_EQ(cache.get("bad",
                        [&] {
                            ++decodes;
                            return std::string("read");
                        }),
              "read");
    EXPECT_EQ(decodes, 1);
}
