#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

// One position of a compiled edit mask: a character the user types (of a class) or a literal.
struct TMaskItem
{
    std::uint8_t Kind = 0;        // mkMask or mkLiteral
    std::bitset<256> Class;       // accepted characters; for a literal the substitutes
    std::uint8_t CharOrFlags = 0; // literal: its character; mask position: mf* flags
    std::uint8_t Invert = 0;      // mask position: accept all but Class; literal: substitution

    bool isRequired() const { return Kind == 0 && (CharOrFlags & 4) != 0; }
};

constexpr std::uint8_t mkMask = 0;
constexpr std::uint8_t mkLiteral = 1;
constexpr std::uint8_t mfUpper = 1;
constexpr std::uint8_t mfLower = 2;
constexpr std::uint8_t mfRequired = 4;

// An edit mask compiled into its positions; empty when the edit is not masked.
struct TCompiledMask
{
    std::vector<TMaskItem> Items;
    int Count() const { return static_cast<int>(Items.size()); }
};

// Rebuilds Compiled from the mask language of the edit family ("L", "A", "C", "0" required,
// their lower-case forms and "9" optional, "(...)"/"[...]" class changes, "{n}" repeats,
// "<u>"/"<l>" case tags, "!" literals). A mask of more than kMaxMaskItems positions (a huge
// repeat) is a mask error: Compiled stays empty and the result is false.
inline constexpr int kMaxMaskItems = 1024;
bool CompileEditMask(std::string_view mask, TCompiledMask &compiled);
void ClearCompiledMask(TCompiledMask &compiled);

// Whether item accepts ch, and what it stores for it.
bool MaskItemAccepts(const TMaskItem &item, unsigned char ch);
char MaskItemConvert(const TMaskItem &item, char ch);

// -1 when Text does not fit; else >= 0 and Text is its converted form (case and substitution
// applied). Position is the mask item reached; LiteralCount the literals skipped.
int MatchEditMask(std::string &text,
                  const TCompiledMask &compiled,
                  bool skipLiterals,
                  int &literalCount,
                  bool requireComplete,
                  int &position);
// Removes the selection (or the character at SelStart) and then further characters until the
// rest fits; returns the mask position reached by the remaining text (0 when nothing fits).
int DeleteMaskedText(std::string &text, const TCompiledMask &compiled, int selStart, int selEnd);
// Inserts as much of Insertion at the selection as fits; SelStart and SelEnd end up after the
// inserted characters and the literals that follow them.
void InsertMaskedText(std::string &text,
                      std::string_view insertion,
                      const TCompiledMask &compiled,
                      int &selStart,
                      int &selEnd);
// Appends the literal items that follow Position; A and B grow by their number.
void AppendMaskLiterals(
    std::string &text, const TCompiledMask &compiled, int position, int &a, int &b);
// Removes the literals that end the text at Position together with the character before them.
void RemoveMaskLiterals(std::string &text, const TCompiledMask &compiled, int position);

} // namespace widgets
