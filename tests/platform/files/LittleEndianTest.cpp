/*
 * Checks that integers are written to and read from byte strings with the lowest byte first, in
 * widths from one to eight bytes. A table drives both directions, and a second test covers a
 * negative number and a value wider than the count.
 */
#include "platform/files/LittleEndian.h"

#include <gtest/gtest.h>

namespace {

TEST(LittleEndianTest, WritesAndReadsLeastSignificantByteFirst)
{
    struct Case
    {
        std::uint64_t value;
        std::size_t count;
        std::string bytes;
    };
    const Case cases[] = {
        {0x12345678u, 4, std::string("\x78\x56\x34\x12", 4)},
        {0xFFFFFFFFu, 4, std::string("\xFF\xFF\xFF\xFF", 4)},
        {0xBEEF, 2, std::string("\xEF\xBE", 2)},
        {1, 1, std::string("\x01", 1)},
        {0x0102030405060708u, 8, std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
        {0, 4, std::string(4, '\0')},
    };
    for (const Case &c : cases) {
        // The leading x shows that bytes are appended and earlier content stays.
        std::string out = "x";
        platform::appendLittleEndian(out, c.value, c.count);
        EXPECT_EQ(out, "x" + c.bytes) << c.value;
        EXPECT_EQ(platform::readLittleEndian(c.bytes), c.value) << c.value;
        EXPECT_EQ(platform::readLittleEndian(c.bytes.data(), c.count), c.value) << c.value;
    }
}

TEST(LittleEndianTest, OnlyTheLowBytesAreWritten)
{
    std::string out;
    // -2 is 0xFFFFFFFE in 32 bits, hence FE first.
    platform::appendLittleEndian(out, static_cast<std::uint32_t>(std::int32_t{-2}), 4);
    EXPECT_EQ(out, std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(platform::readLittleEndian(out))), -2);
    out.clear();
    // Of 01 02 03 only the low two bytes are written, 03 then 02.
    platform::appendLittleEndian(out, 0x10203, 2);
    EXPECT_EQ(out, std::string("\x03\x02", 2));
}

} // namespace
