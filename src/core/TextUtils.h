#pragma once

#include "platform/files/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Small text routines the whole system shares. Text is Windows-1252; positions are 1-based
// where the suite counts them so.

// The text without leading and trailing blanks and control characters (bytes up to " ");
// TrimView gives the part of `text` itself.
std::string Trim(std::string_view text);
std::string_view TrimView(std::string_view text);
// The text without leading and trailing blanks only; tabs, line breaks and other control
// characters stay.
std::string TrimBlanks(std::string_view text);
// A control character: the bytes below " ", DEL, and the five bytes Windows-1252 leaves
// undefined (they stand for the C1 controls of the same numbers).
bool IsControlChar(char c);

// Every occurrence of `pattern` replaced by `newText`, letters A..Z compared without regard to
// case; nothing happens when `text` or `pattern` is empty; the result ends at its first zero
// character.
void ReplaceAllText(std::string &text, std::string_view pattern, std::string_view newText);
// Every occurrence of `pattern`, compared exactly, replaced by `newText`; an empty pattern
// changes nothing.
std::string ReplaceAll(std::string text, std::string_view pattern, std::string_view newText);
// 1-based position of the first `subText` at or after `start` (below 1 counts as 1); 0 if none.
int PosFrom(std::string_view subText, std::string_view text, int start);
// The text between the first `startMark` and the first `endMark` after it; "" when one is
// missing.
std::string
TextBetween(std::string_view text, std::string_view startMark, std::string_view endMark);
// The block from the first `startMark` through the next `endMark` replaced by `newText`;
// `text` unchanged when a mark is missing.
std::string ReplaceBetween(std::string_view text,
                           std::string_view newText,
                           std::string_view startMark,
                           std::string_view endMark);
// Cuts `text` at each `separator`; with `maxCount` > 0 the maxCount-th part takes the rest; a
// separator at the very end gives no empty last part; `fixedCount` > 0 cuts or pads the parts
// to that many. An empty text or a negative maxCount gives no parts.
std::vector<std::string>
SplitText(std::string_view separator, std::string_view text, int maxCount = 0, int fixedCount = 0);

// `text` in double quotes with inner quotes doubled (an empty text becomes a quoted blank),
// followed by a blank when `appendBlank` is set: one argument of a command line.
std::string QuoteCommandArg(std::string_view text, bool appendBlank);
// A double quote, the text, a double quote; inner quotes stay as they are.
std::string EncloseInQuotes(std::string_view text);
// A text longer than 2 characters that begins with a double quote loses its first and last
// character; two double quotes become empty; anything else stays.
std::string UnquoteIniValue(std::string_view text);

// Stored flags: only "1" reads as true.
bool TextIsOne(std::string_view text);
std::string BoolToOneZero(bool value);
// The number with the current decimal separator, 0 when it is none.
double StrToFloatOrZero(std::string_view text);

// The time stamp "YYYYMMDD?HHMMSSmmm" (at least 18 characters) as a date-time; 0 when a part
// makes no valid date or time.
double DecodeStampDateTime(std::string_view stamp);
// The decoded stamp as date-and-time text, or `fallback` when it decodes to 0.
std::string StampToDisplayText(std::string_view stamp, std::string_view fallback);

// The trimmed text, or, when it holds "@", the address around its first "@".
std::string ExtractMailAddress(std::string_view text);
void NormalizeMailAddresses(std::vector<std::string> &list);
// <A href="url">caption</A>; an empty url takes the caption.
std::string MakeHtmlLink(std::string_view caption, std::string_view url);

// Sorts lines first..last without regard to case (quicksort, not stable).
void QuickSortTextList(int first, int last, std::vector<std::string> &list);
void SortTextList(std::vector<std::string> &list);

// A list of 32-bit integers.
class TIntegerList final
{
public:
    int Add(std::int32_t value);
    // Raises std::out_of_range ("Listenindex überschreitet das Maximum") for a bad index.
    std::int32_t Get(int index) const;
    int IndexOf(std::int32_t value) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::int32_t> m_items;
};

// Copies the whole source (with `fromCurrent` the rest from its position) over the target from
// its first byte; the target ends where the copy ends. Both positions go back to 0 afterwards
// (the source only when it was copied whole).
void CopyStreamContents(platform::Stream &source, platform::Stream &target, bool fromCurrent);

// Empties the owner first, then frees the object, so code run by the destructor sees no
// half-dead object through it.
template<typename T>
void FreeAndNilObject(std::unique_ptr<T> &object)
{
    std::unique_ptr<T> old = std::move(object);
    old.reset();
}

// The ELF hash over the text's bytes (below 0x10000000).
std::uint32_t ElfHashText(std::string_view text);
// The ELF hash of a fresh GUID's 36-character upper-case text: a number for unique names.
std::uint32_t NewGuidNumber();

// The text form of a string list: each line followed by CR LF.
std::string LinesToText(const std::vector<std::string> &lines);
// Lines ended by CR LF, LF or CR; a break at the very end makes no empty last line.
std::vector<std::string> TextToLines(std::string_view text);

} // namespace core
