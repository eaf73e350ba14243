/*
 * Collects independent helpers for trimming, searching, splitting, quoting, time stamps, mail
 * addresses, sorting, streams and hashing. Text is handled byte by byte as Windows-1252, so case
 * folding here covers ASCII letters only, while sorting leaves comparison to Cp1252. Most helpers
 * keep no state and report missing or malformed input through an empty, zero or fallback result;
 * TIntegerList::Get and NewGuidNumber throw instead. Some build on others: SortTextList on
 * QuickSortTextList, StampToDisplayText on DecodeStampDateTime, and NewGuidNumber on ElfHashText.
 */
#include "core/TextUtils.h"

#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <QUuid>

#include <stdexcept>

namespace core {

namespace {

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Accepts "@" as well, so a scan to the right of the first "@" runs on over a second one.
bool isMailChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
           || c == '.' || c == '@' || c == '_';
}

// Digits of the stamp at [pos, pos + count), or -1 when any is no digit.
int stampNumber(std::string_view stamp, std::size_t pos, std::size_t count)
{
    // The range is not checked here; the caller has to make sure that pos + count lies within the
    // stamp.
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (stamp[i] < '0' || stamp[i] > '9')
            return -1;
        value = value * 10 + (stamp[i] - '0');
    }
    return value;
}

} // namespace

std::string_view TrimView(std::string_view text)
{
    // The cast matters where char is signed: bytes from 0x80 up, such as umlauts, would be
    // negative there and be trimmed as if they were control characters.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

std::string Trim(std::string_view text)
{
    return std::string(TrimView(text));
}

std::string TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string ReplaceAll(std::string text, std::string_view pattern, std::string_view newText)
{
    if (pattern.empty())
        return text;
    std::size_t pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos) {
        text.replace(pos, pattern.size(), newText);
        // Continues behind the inserted text, so a replacement that contains the pattern, such as
        // "a" by "aa", is not replaced again and the loop ends.
        pos += newText.size();
    }
    return text;
}

void ReplaceAllText(std::string &text, std::string_view pattern, std::string_view newText)
{
    if (text.empty() || pattern.empty())
        return;
    std::string upperPattern(pattern);
    for (char &c : upperPattern)
        c = asciiUpper(c);
    // Text from the first zero character on is neither searched nor kept.
    const std::size_t end = std::min(text.find('\0'), text.size());
    // The result grows in a separate string and matches are sought only in the old text. Inserted
    // text is therefore never searched, and `newText` may even point into `text`, which is
    // overwritten last.
    std::string out;
    out.reserve(end);
    std::size_t i = 0;
    while (i < end) {
        bool match = i + upperPattern.size() <= end;
        for (std::size_t k = 0; match && k < upperPattern.size(); ++k)
            match = asciiUpper(text[i + k]) == upperPattern[k];
        if (match) {
            out.append(newText);
            i += upperPattern.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    // A zero character in the replacement ends the text as well.
    const std::size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
    text = std::move(out);
}

int PosFrom(std::string_view subText, std::string_view text, int start)
{
    if (start < 1)
        start = 1;
    if (subText.empty() || static_cast<std::size_t>(start) > text.size())
        return 0;
    // Converts the 1-based start to an index and the hit back again: "b" in "abcb" from 3 is
    // sought from index 2, found at index 3 and reported as 4.
    const std::size_t found = text.find(subText, static_cast<std::size_t>(start - 1));
    return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

std::string TextBetween(std::string_view text, std::string_view startMark, std::string_view endMark)
{
    const std::size_t start = text.find(startMark);
    if (start == std::string_view::npos)
        return {};
    const std::size_t from = start + startMark.size();
    // Searching behind the start mark lets both marks be the same: "a|b|c" with "|" twice gives
    // "b".
    const std::size_t end = text.find(endMark, from);
    if (end == std::string_view::npos)
        return {};
    return std::string(text.substr(from, end - from));
}

std::string ReplaceBetween(std::string_view text,
                           std::string_view newText,
                           std::string_view startMark,
                           std::string_view endMark)
{
    const std::size_t start = text.find(startMark);
    if (start == std::string_view::npos)
        return std::string(text);
    const std::size_t end = text.find(endMark, start + startMark.size());
    if (end == std::string_view::npos)
        return std::string(text);
    // Both marks go along with the text between them: "x<a>y" with "N" for the marks "<" and ">"
    // gives "xNy".
    return std::string(text.substr(0, start)) + std::string(newText)
           + std::string(text.substr(end + endMark.size()));
}

std::vector<std::string>
SplitText(std::string_view separator, std::string_view text, int maxCount, int fixedCount)
{
    std::vector<std::string> parts;
    // Leaves before the padding below, so an empty text gives no parts even with a `fixedCount`; a
    // caller cannot count on that many being there.
    if (text.empty() || maxCount < 0)
        return parts;
    if (separator.empty()) {
        parts.emplace_back(text);
    } else {
        std::size_t pos = 0;
        while (pos < text.size()) {
            // One part before the limit, the rest is taken uncut: "a,b,c" with a limit of 2 gives
            // "a" and "b,c".
            if (maxCount > 0 && static_cast<int>(parts.size()) + 1 == maxCount) {
                parts.emplace_back(text.substr(pos));
                break;
            }
            const std::size_t found = text.find(separator, pos);
            if (found == std::string_view::npos) {
                parts.emplace_back(text.substr(pos));
                break;
            }
            parts.emplace_back(text.substr(pos, found - pos));
            pos = found + separator.size();
        }
    }
    // Surplus parts are dropped and missing ones become empty strings.
    if (fixedCount > 0)
        parts.resize(static_cast<std::size_t>(fixedCount));
    return parts;
}

std::string QuoteCommandArg(std::string_view text, bool appendBlank)
{
    std::string result = "\"";
    if (text.empty())
        result += ' ';
    for (char c : text) {
        result += c;
        if (c == '"')
            result += '"';
    }
    result += '"';
    if (appendBlank)
        result += ' ';
    return result;
}

std::string EncloseInQuotes(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string UnquoteIniValue(std::string_view text)
{
    if (text.size() > 2 && text.front() == '"')
        return std::string(text.substr(1, text.size() - 2));
    if (text == "\"\"")
        return {};
    return std::string(text);
}

bool TextIsOne(std::string_view text)
{
    return text == "1";
}

std::string BoolToOneZero(bool value)
{
    return value ? "1" : "0";
}

double StrToFloatOrZero(std::string_view text)
{
    return platform::TryStrToFloat(text).value_or(0.0);
}

double DecodeStampDateTime(std::string_view stamp)
{
    // The last field ends at 15 + 3 = 18, so this check keeps every stampNumber call below inside
    // the stamp.
    if (stamp.size() < 18)
        return 0;
    // The character at index 8 is skipped and may be anything. "20240229T134505123" is read as
    // 2024, 2, 29, then 13, 45, 5 and 123 milliseconds.
    const int year = stampNumber(stamp, 0, 4);
    const int month = stampNumber(stamp, 4, 2);
    const int day = stampNumber(stamp, 6, 2);
    const int hour = stampNumber(stamp, 9, 2);
    const int minute = stampNumber(stamp, 11, 2);
    const int second = stampNumber(stamp, 13, 2);
    const int msec = stampNumber(stamp, 15, 3);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || msec < 0)
        return 0;
    const auto date = platform::TryEncodeDate(year, month, day);
    const auto time = platform::TryEncodeTime(hour, minute, second, msec);
    if (!date || !time)
        return 0;
    return *date + *time;
}

std::string StampToDisplayText(std::string_view stamp, std::string_view fallback)
{
    const double value = DecodeStampDateTime(stamp);
    return value == 0 ? std::string(fallback) : platform::DateTimeToStr(value);
}

bool IsControlChar(char c)
{
    // As a signed char, a byte from 0x80 up would be negative and pass the test for less than
    // 0x20, which would make every umlaut a control character.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F
           || byte == 0x90 || byte == 0x9D;
}

std::string ExtractMailAddress(std::string_view text)
{
    const std::string_view t = TrimView(text);
    const std::size_t at = t.find('@');
    if (at == std::string_view::npos)
        return std::string(t);
    // Grows outwards from the first "@" in both directions until a character fails isMailChar or
    // the text ends, so "X <a@b>" gives "a@b".
    std::size_t right = at + 1;
    while (right < t.size() && isMailChar(t[right]))
        ++right;
    std::size_t left = at;
    while (left > 0 && isMailChar(t[left - 1]))
        --left;
    return std::string(t.substr(left, right - left));
}

void NormalizeMailAddresses(std::vector<std::string> &list)
{
    for (std::string &line : list)
        line = ExtractMailAddress(line);
}

std::string MakeHtmlLink(std::string_view caption, std::string_view url)
{
    const std::string_view href = url.empty() ? caption : url;
    return "<A href=\"" + std::string(href) + "\">" + std::string(caption) + "</A>";
}

// Both bounds are inclusive indexes and have to be valid; a range of one element or none is left
// alone. For "c", "a", "b" the pivot is "a": the first swap gives "a", "c", "b", then the range
// 1..2 is sorted with pivot "c".
void QuickSortTextList(int first, int last, std::vector<std::string> &list)
{
    using platform::Cp1252;
    while (first < last) {
        int i = first;
        int j = last;
        // A copy, because the swaps below can move the pivot's element; a reference would then
        // show another text in the middle of the partition.
        const std::string pivot = list[static_cast<std::size_t>((first + last) / 2)];
        do {
            while (Cp1252::compareText(list[static_cast<std::size_t>(i)], pivot) < 0)
                ++i;
            while (Cp1252::compareText(list[static_cast<std::size_t>(j)], pivot) > 0)
                --j;
            // Equal elements are swapped too, so both indexes move on and the loop ends even when
            // all texts are the same.
            if (i <= j) {
                std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (first < j)
            QuickSortTextList(first, j, list);
        // The left part is sorted by recursion and the right part by another round of this loop.
        first = i;
    }
}

void SortTextList(std::vector<std::string> &list)
{
    if (!list.empty())
        QuickSortTextList(0, static_cast<int>(list.size()) - 1, list);
}

int TIntegerList::Add(std::int32_t value)
{
    // Returns the zero-based index of the new entry, the same counting that Get and IndexOf use.
    m_items.push_back(value);
    return static_cast<int>(m_items.size()) - 1;
}

std::int32_t TIntegerList::Get(int index) const
{
    // The message is split after \xFC because a hex escape takes in all hex digits that follow,
    // and the "be" of the next word would count as such.
    if (index < 0 || index >= Count())
        throw std::out_of_range("Listenindex \xFC"
                                "berschreitet das Maximum ("
                                + std::to_string(index) + ")");
    return m_items[static_cast<std::size_t>(index)];
}

int TIntegerList::IndexOf(std::int32_t value) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

void CopyStreamContents(platform::Stream &source, platform::Stream &target, bool fromCurrent)
{
    // With `fromCurrent` the size is measured from the source's position, so that position must
    // not change before the read. A count of zero leaves both streams as they are.
    const std::int64_t count = fromCurrent ? source.size() - source.position() : source.size();
    if (count <= 0)
        return;
    if (!fromCurrent)
        source.setPosition(0);
    target.setPosition(0);
    // The whole copy is held in memory at once, so its size sets the memory needed.
    std::string buffer(static_cast<std::size_t>(count), '\0');
    source.readBuffer(buffer.data(), count);
    target.writeBuffer(buffer.data(), count);
    // A longer target would otherwise keep its old tail behind the copy.
    target.setSize(count);
    if (!fromCurrent)
        source.setPosition(0);
    target.setPosition(0);
}

std::uint32_t ElfHashText(std::string_view text)
{
    std::uint32_t h = 0;
    for (const char c : text) {
        h = (h << 4) + static_cast<unsigned char>(c);
        // Folds the top four bits back into bits 4 to 7 and clears them, so h stays below 2^28 and
        // the next shift by 4 loses nothing. "ab" gives 97, then 97 * 16 + 98 = 1650.
        const std::uint32_t top = h & 0xF0000000u;
        if (top != 0) {
            h ^= top >> 24;
            h &= ~top;
        }
    }
    return h;
}

std::uint32_t NewGuidNumber()
{
    const QUuid guid = QUuid::createUuid();
    if (guid.isNull())
        throw std::runtime_error("Es kann keine GUID erzeugt werden.");
    // The hash depends on letter case, so the text has to be upper case for a GUID to give the
    // same number as its upper-case form elsewhere. With only 28 bits, two GUIDs can share a
    // number.
    const std::string text = guid.toString(QUuid::WithoutBraces).toUpper().toStdString();
    return ElfHashText(text);
}

std::string LinesToText(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> TextToLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // Takes CR LF as one break; otherwise the LF would add an empty line. "a\r\n\nb" gives
        // "a", an empty line and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

} // namespace core
