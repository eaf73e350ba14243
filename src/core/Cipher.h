#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The suite's byte-stream cipher for stored account fields: a key schedule over a 256-byte
// permutation and a byte step with plaintext feedback. Other programs of the suite read what
// this one writes, so every step is kept bit for bit.
struct TByteCipherState
{
    // S[0..255] the permutation, then I (256), J (257) and the feedback byte F (258).
    std::array<std::uint8_t, 259> bytes{};
};

// Keys a state with the key bytes, used cyclically. An empty key throws std::invalid_argument
// (the schedule takes the key bytes modulo the key length).
void InitByteCipher(TByteCipherState &state, const std::uint8_t *key, std::size_t keyLength);
// Source and target may be the same buffer.
void EncryptBytes(TByteCipherState &state,
                  const std::uint8_t *source,
                  std::uint8_t *target,
                  std::size_t count);
void DecryptBytes(TByteCipherState &state,
                  const std::uint8_t *source,
                  std::uint8_t *target,
                  std::size_t count);
void ClearCipherState(TByteCipherState &state);

// Whole texts with a fresh state keyed by `key`; the result has the length of `text`. The state
// is wiped in every case. An empty key throws std::invalid_argument.
std::string EncryptText(std::string_view text, std::string_view key);
std::string DecryptText(std::string_view text, std::string_view key);

} // namespace core
