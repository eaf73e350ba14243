/*
 * Pins down the byte cipher through fixed vectors, its keyed state and its round trips, then
 * checks the counting and release rules of the permission list. EncryptText and DecryptText key a
 * fresh state on each call, while the lower-level path goes through InitByteCipher, EncryptBytes
 * and ClearCipherState on a state the caller holds. Output is as long as the input.
 */
#include "core/Cipher.h"
#include "core/PermissionList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace core;

namespace {

// The list holds unsigned char because values above 0x7F would be a narrowing error in a braced
// list of signed char.
std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}

} // namespace

// Vectors worked out by hand from the key schedule and byte step, not by this code.
TEST(Cipher, KnownAnswers)
{
    struct Case
    {
        std::string key;
        std::string plain;
        std::string cipher;
    };
    // The cases cover plain text, a run of equal bytes, and data with zero and high bytes. The
    // explicit lengths 8 and 7 keep the zero bytes from ending the strings.
    const std::vector<Case> cases = {
        {"Geheim",
         "Passwort123",
         bytes({0x91, 0xF0, 0xC4, 0x80, 0x6E, 0xB9, 0x2F, 0x04, 0xF0, 0x4D, 0x73})},
        {"K", std::string(8, '\0'), bytes({0x90, 0x23, 0x99, 0x1A, 0x03, 0xAB, 0x23, 0x4F})},
        {"Schl\xFCssel",
         std::string("Ab\0\xFF\r\n%", 7),
         bytes({0xAD, 0xDB, 0x82, 0xBD, 0x5D, 0x98, 0xF0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(EncryptText(c.plain, c.key), c.cipher);
        EXPECT_EQ(DecryptText(c.cipher, c.key), c.plain);
    }
}

TEST(Cipher, KeyScheduleState)
{
    TByteCipherState state;
    const std::string key = "Geheim";
    InitByteCipher(state, reinterpret_cast<const std::uint8_t *>(key.data()), key.size());
    const std::vector<int> firstEight = {23, 181, 28, 154, 251, 33, 39, 145};
    for (std::size_t n = 0; n < firstEight.size(); ++n)
        EXPECT_EQ(state.bytes[n], firstEight[n]) << n;
    // Three working values follow the first 256 bytes. Keying does not leave them all at zero: the
    // last is 5 for this key.
    EXPECT_EQ(state.bytes[256], 0); // I
    EXPECT_EQ(state.bytes[257], 0); // J
    EXPECT_EQ(state.bytes[258], 5); // F
    ClearCipherState(state);
    for (const auto b : state.bytes)
        ASSERT_EQ(b, 0);
}

TEST(Cipher, FeedbackCarriesAChangeToLaterBytes)
{
    // One changed first byte changes everything after it, through the feedback byte.
    const std::string a = EncryptText("Passwort123", "Geheim");
    const std::string b = EncryptText("Qasswort123", "Geheim");
    EXPECT_EQ(b, bytes({0x90, 0x46, 0xC7, 0xCE, 0xB3, 0x55, 0x06, 0xB4, 0x5F, 0x14, 0xC0}));
    int differing = 0;
    // Index 0 is skipped because its input already differs. Ten positions remain, and all ten
    // differ for these texts; the limit of 8 tolerates chance matches.
    for (std::size_t i = 1; i < a.size(); ++i)
        differing += a[i] != b[i];
    EXPECT_GE(differing, 8);
    // A change in the last byte changes only that byte.
    const std::string c = EncryptText("Passwort124", "Geheim");
    EXPECT_EQ(a.substr(0, 10), c.substr(0, 10));
    EXPECT_NE(a[10], c[10]);
}

TEST(Cipher, RoundTripOfAnyBytesAndDeterminism)
{
    std::string all;
    // The counter is an int, since an unsigned char could never reach 256 and the loop would not
    // end.
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    all += all;
    // Without the length 5 the leading zero byte would make this an empty key, which is rejected.
    const std::string key("\0\x01key", 5);
    const std::string enc = EncryptText(all, key);
    EXPECT_EQ(enc.size(), all.size());
    EXPECT_NE(enc, all);
    EXPECT_EQ(EncryptText(all, key), enc); // keyed afresh each call
    EXPECT_EQ(DecryptText(enc, key), all);
    // A wrong key raises no error here and simply yields other bytes.
    EXPECT_NE(DecryptText(enc, "other"), all);
    EXPECT_EQ(EncryptText("", "Geheim"), "");
}

TEST(Cipher, SameBufferInPlace)
{
    TByteCipherState state;
    const std::string key = "Geheim";
    InitByteCipher(state, reinterpret_cast<const std::uint8_t *>(key.data()), key.size());
    std::string text = "Passwort123";
    auto *p = reinterpret_cast<std::uint8_t *>(text.data());
    // Source and destination are the same, so no input byte may be needed after its place has been
    // overwritten.
    EncryptBytes(state, p, p, text.size());
    EXPECT_EQ(text, EncryptText("Passwort123", key));
}

TEST(Cipher, EmptyKeyIsAnArgumentError)
{
    EXPECT_THROW(EncryptText("abc", ""), std::invalid_argument);
    EXPECT_THROW(DecryptText("abc", ""), std::invalid_argument);
    TByteCipherState state;
    EXPECT_THROW(InitByteCipher(state, nullptr, 0), std::invalid_argument);
}

namespace {
int g_released = 0;
void countRelease(void *data)
{
    // Adding the pointed-to value checks the data pointer as well as the call: one release gives
    // 5, two would give 10.
    g_released += *static_cast<int *>(data);
}
} // namespace

TEST(PermissionList, CountsActiveEntriesOrAll)
{
    EXPECT_EQ(PermissionList().Count(), 0); // nothing in this program adds entries
    EXPECT_EQ(&PermissionList(), &PermissionList());
    EXPECT_TRUE(Identity().Text1.empty() && Identity().UserName.empty()
                && Identity().Text3.empty());

    // Declared outside the block because the release callback reads it when the list is destroyed.
    int weight = 5;
    {
        TDIPermList list;
        auto active = std::make_unique<TPermItem>();
        active->Release = countRelease;
        active->ReleaseData = &weight;
        list.Add("a", std::move(active));
        auto inactive = std::make_unique<TPermItem>();
        inactive->Inactive = true;
        list.Add("b", std::move(inactive));
        EXPECT_EQ(list.Count(), 1);
        // The switch affects entries already added: the same list counts 1 before it and 2 after.
        list.CountAll = true;
        EXPECT_EQ(list.Count(), 2);
    }
    EXPECT_EQ(g_released, 5);
}
