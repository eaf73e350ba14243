/*
 * Encrypts and decrypts bytes with a keyed stream whose state is a 256-byte table, two indexes and
 * a feedback byte. InitByteCipher has to run first; after that each data byte draws one key byte
 * and is mixed, as plaintext, into the feedback. Decryption therefore follows encryption only when
 * it starts from the same key and takes the bytes in the same order. A state carries on over
 * several calls, while the whole-text functions use a fresh one each time.
 */
#include "core/Cipher.h"

#include <stdexcept>

namespace core {

namespace {

constexpr std::size_t kI = 256;
constexpr std::size_t kJ = 257;
constexpr std::size_t kF = 258;

// One step of the state; returns the key byte for the plaintext or ciphertext byte.
std::uint8_t nextKeyByte(TByteCipherState &state)
{
    auto &s = state.bytes;
    // The cast wraps 255 + 1 to 0, which keeps the index inside the table and away from the three
    // slots behind it.
    const auto i = static_cast<std::uint8_t>(s[kI] + 1);
    const std::uint8_t t = s[i];
    const auto j = static_cast<std::uint8_t>(s[kJ] + t);
    const std::uint8_t f = s[kF];
    s[i] = static_cast<std::uint8_t>(s[j] ^ f);
    s[j] = static_cast<std::uint8_t>(t - f); // after S[I]: when I = J this one wins
    s[kI] = i;
    s[kJ] = j;
    // s[i] is read after both writes, so when i equals j the index is t + (t - f).
    return s[static_cast<std::uint8_t>(t + s[i])];
}

// Wipes a state when it goes out of scope, also on an exception.
class StateWiper final
{
public:
    explicit StateWiper(TByteCipherState &state)
        : m_state(state)
    {}
    ~StateWiper() { ClearCipherState(m_state); }
    StateWiper(const StateWiper &) = delete;
    StateWiper &operator=(const StateWiper &) = delete;

private:
    TByteCipherState &m_state;
};

std::string runText(std::string_view text, std::string_view key, bool encrypt)
{
    TByteCipherState state;
    // Stands before the keying so that the state is also wiped when an empty key throws.
    StateWiper wiper(state);
    InitByteCipher(state, reinterpret_cast<const std::uint8_t *>(key.data()), key.size());
    std::string result(text);
    auto *bytes = reinterpret_cast<std::uint8_t *>(result.data());
    if (encrypt)
        EncryptBytes(state, bytes, bytes, result.size());
    else
        DecryptBytes(state, bytes, bytes, result.size());
    return result;
}

} // namespace

void InitByteCipher(TByteCipherState &state, const std::uint8_t *key, std::size_t keyLength)
{
    // Must come first: a length of 0 would make the modulo below divide by zero.
    if (key == nullptr || keyLength == 0)
        throw std::invalid_argument("Der Schl\xFCssel ist leer");
    auto &s = state.bytes;
    std::array<std::uint8_t, 256> k{};
    std::int32_t a = 0;
    for (std::size_t n = 0; n < 256; ++n) {
        s[n] = static_cast<std::uint8_t>(n);
        k[n] = static_cast<std::uint8_t>(key[n % keyLength] ^ (a & 0xFF));
        // With the single key byte 65, k[0] is 65 and a becomes 65 * 257 + 1 = 16706; its low byte
        // is 66, so k[1] is 65 ^ 66 = 3.
        a = static_cast<std::int32_t>((static_cast<std::int64_t>(k[n]) * 257 + a) % 0x7FFFFFFF) + 1;
    }
    s[kI] = 0;
    s[kJ] = 0;
    s[kF] = static_cast<std::uint8_t>((a >> 8) & 0xFF);
    auto m = static_cast<std::uint8_t>(a & 0xFF);
    for (std::size_t n = 0; n < 256; ++n) {
        const std::uint8_t c = s[n];
        m = static_cast<std::uint8_t>(m + c + k[n]);
        // A swap, so the table stays a permutation of 0 to 255 during keying, also when m equals
        // n.
        s[n] = s[m];
        s[m] = c;
    }
    k.fill(0);
    // Keep the compiler from dropping the wipe of a dead array.
    asm volatile("" : : "r"(k.data()) : "memory");
}

void EncryptBytes(TByteCipherState &state,
                  const std::uint8_t *source,
                  std::uint8_t *target,
                  std::size_t count)
{
    for (std::size_t n = 0; n < count; ++n) {
        // Saved before the write, because target may be the same buffer and the feedback needs the
        // plaintext.
        const std::uint8_t plain = source[n];
        target[n] = static_cast<std::uint8_t>(plain ^ nextKeyByte(state));
        state.bytes[kF] ^= plain;
    }
}

void DecryptBytes(TByteCipherState &state,
                  const std::uint8_t *source,
                  std::uint8_t *target,
                  std::size_t count)
{
    for (std::size_t n = 0; n < count; ++n) {
        const auto plain = static_cast<std::uint8_t>(source[n] ^ nextKeyByte(state));
        target[n] = plain;
        // Updated only after the key byte was drawn, as in encryption; the order decides which
        // state the next byte sees.
        state.bytes[kF] ^= plain;
    }
}

void ClearCipherState(TByteCipherState &state)
{
    state.bytes.fill(0);
    asm volatile("" : : "r"(state.bytes.data()) : "memory");
}

std::string EncryptText(std::string_view text, std::string_view key)
{
    return runText(text, key, true);
}

std::string DecryptText(std::string_view text, std::string_view key)
{
    return runText(text, key, false);
}

} // namespace core
