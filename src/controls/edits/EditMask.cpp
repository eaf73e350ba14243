/*
 * Compiles an edit mask string into a list of positions and checks typed text against that list,
 * one byte per position. CompileEditMask fills a TCompiledMask, which the matching and editing
 * functions only read. MatchEditMask walks text and items side by side and, when the text fits,
 * rewrites it with case and substitutions applied. DeleteMaskedText and InsertMaskedText work on
 * copies and try shorter variants until one matches. The mask position reported by a match tells
 * AppendMaskLiterals which literals come next.
 */
#include "controls/edits/EditMask.h"

#include "platform/text/Cp1252.h"

#include <cstdlib>

namespace widgets {

namespace {

std::bitset<256> digits()
{
    std::bitset<256> set;
    for (int c = '0'; c <= '9'; ++c)
        set.set(static_cast<std::size_t>(c));
    return set;
}

std::bitset<256> letters()
{
    std::bitset<256> set;
    for (int c = 'A'; c <= 'Z'; ++c)
        set.set(static_cast<std::size_t>(c));
    for (int c = 'a'; c <= 'z'; ++c)
        set.set(static_cast<std::size_t>(c));
    set.set(168);
    set.set(184);
    for (int c = 192; c <= 255; ++c)
        set.set(static_cast<std::size_t>(c));
    return set;
}

// Goes through unsigned char because char may be signed: byte 0xE9 would otherwise become a huge
// index, and bitset::set throws on that.
std::size_t code(char c)
{
    return static_cast<unsigned char>(c);
}

// The digits of a repeat, as StrToIntDef reads them (0 for anything else).
int repeatCount(std::string_view text)
{
    // At most nine characters keep n within int, since 999999999 is below 2147483647.
    if (text.empty() || text.size() > 9)
        return 0;
    int n = 0;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        n = n * 10 + (text[i] - '0');
    }
    return negative ? -n : n;
}

void addLiteral(TCompiledMask &compiled, char c)
{
    TMaskItem item;
    item.Kind = mkLiteral;
    item.CharOrFlags = static_cast<std::uint8_t>(c);
    compiled.Items.push_back(item);
}

bool isClassLetter(char c)
{
    switch (c) {
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
    case '0':
    case '9':
        return true;
    default:
        return false;
    }
}

// Walks text and items together from item start. An accepted character uses up both; an optional
// item or literal that rejects it is passed over. When a required item rejects it, the whole match
// is tried again from the next start, until start is itself a required item, which may not be left
// out. For "lL" and "a" with requireComplete, the first try gives a to l and leaves L unfilled;
// the retry from item 1 gives a to L and returns 1.
int match(std::string &text,
          const TCompiledMask &mask,
          bool skipLiterals,
          int &literalCount,
          bool requireComplete,
          int &position,
          int start)
{
    const int count = mask.Count();
    auto requiredAt = [&](int i) { return i >= 0 && i < count && mask.Items[i].isRequired(); };
    // Starts again at 0 on each retry, so an abandoned attempt leaves nothing in the count.
    literalCount = 0;
    std::string result;
    std::size_t p = 0;
    int i = start;
    while (p < text.size() && i < count) {
        // In this mode the text holds only typed characters, so literals are stepped over and
        // counted. Literals after the last character are not reached and not counted.
        if (skipLiterals) {
            while (i < count && mask.Items[i].Kind == mkLiteral) {
                ++i;
                ++literalCount;
            }
            if (i >= count)
                break;
        }
        const TMaskItem &item = mask.Items[i];
        if (MaskItemAccepts(item, static_cast<unsigned char>(text[p]))) {
            result += MaskItemConvert(item, text[p]);
            ++p;
            ++i;
        } else if (item.isRequired()) {
            if (requiredAt(start))
                return -1;
            return match(
                text, mask, skipLiterals, literalCount, requireComplete, position, start + 1);
        } else {
            ++i;
            if (start == 0)
                start = 1;
        }
    }
    // Set before the checks below, so position can change even when the result is -1.
    position = i;
    if (p < text.size())
        return -1;
    if (i < count && requireComplete) {
        // Optional items and literals may stay unfilled; only a required item makes the text
        // incomplete.
        while (i < count && !mask.Items[i].isRequired())
            ++i;
        if (i < count) {
            if (requiredAt(start))
                return -1;
            return match(
                text, mask, skipLiterals, literalCount, requireComplete, position, start + 1);
        }
    }
    // Written only on success, so retries work from the original text and a failed match leaves it
    // as it was.
    text = result;
    return start;
}

} // namespace

// clear alone keeps the vector's storage; shrink_to_fit asks for it to be released as well.
void ClearCompiledMask(TCompiledMask &compiled)
{
    compiled.Items.clear();
    compiled.Items.shrink_to_fit();
}

// Reads the mask from left to right; upper and lower stay in force until a tag changes them.
// Characters outside the mask language are skipped. An unclosed list or tag is no error, it just
// runs to the end of the mask.
bool CompileEditMask(std::string_view mask, TCompiledMask &compiled)
{
    ClearCompiledMask(compiled);
    bool upper = false;
    bool lower = false;
    const std::size_t n = mask.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = mask[i];
        if (isClassLetter(c)) {
            TMaskItem item;
            item.Kind = mkMask;
            const bool anyChar = c == 'C' || c == 'c';
            if (c == 'L' || c == 'l')
                item.Class = letters();
            else if (c == 'A' || c == 'a')
                item.Class = letters() | digits();
            else if (c == '0' || c == '9')
                item.Class = digits();
            std::uint8_t flags = 0;
            if (upper)
                flags |= mfUpper;
            if (lower)
                flags |= mfLower;
            if (c == 'L' || c == 'A' || c == 'C' || c == '0')
                flags |= mfRequired;
            item.CharOrFlags = flags;
            ++i;
            // A list must stand before the repeat. In "L{2}(a)" the bracket is skipped and a
            // becomes a position of its own.
            if (i < n && (mask[i] == '(' || mask[i] == '[')) {
                const bool add = mask[i] == '[';
                const char close = add ? ']' : ')';
                std::bitset<256> chars;
                ++i;
                while (i < n && mask[i] != close) {
                    // # takes the next character as it is, so "[#]]" adds a closing bracket to the
                    // class instead of ending the list early.
                    if (mask[i] == '#' && i + 1 < n)
                        ++i;
                    chars.set(code(mask[i]));
                    ++i;
                }
                if (i < n)
                    ++i;
                // C starts with an empty class, so its list replaces the class: "C[xy]" accepts
                // only x and y, "C(xy)" all but these. For the other letters the list changes the
                // class: "0[.]" accepts digits and a point, "L(q)" letters except q.
                if (anyChar) {
                    item.Class = chars;
                    item.Invert = add ? 0 : 1;
                } else if (add) {
                    item.Class |= chars;
                } else {
                    item.Class &= ~chars;
                }
            }
            int repeat = 1;
            if (i < n && mask[i] == '{') {
                const std::size_t closing = mask.find('}', i + 1);
                // Without a closing brace this position is dropped and the rest of the mask is
                // ignored.
                if (closing == std::string_view::npos) {
                    repeat = 0;
                    i = n;
                } else {
                    // A count that is 0, negative or unreadable drops the position, because the
                    // loop below then does not run.
                    repeat = repeatCount(mask.substr(i + 1, closing - i - 1));
                    i = closing + 1;
                }
            }
            // Refused before anything is added: no edit holds more positions than this.
            if (repeat > kMaxMaskItems - compiled.Count()) {
                ClearCompiledMask(compiled);
                return false;
            }
            for (int k = 0; k < repeat; ++k)
                compiled.Items.push_back(item);
        } else if (c == '<') {
            ++i;
            bool off = false;
            while (i < n && mask[i] != '>') {
                // The slash switches off the letters after it, so "</u>" ends upper case. The two
                // flags are independent: after "<u><l>" both are set.
                if (mask[i] == '/')
                    off = true;
                else if (mask[i] == 'u')
                    upper = !off;
                else if (mask[i] == 'l')
                    lower = !off;
                ++i;
            }
            if (i < n)
                ++i;
        } else if (c == '!') {
            ++i;
            if (i >= n)
                break;
            // A substituting literal: "!(.,)-" accepts a point or a comma and stores a hyphen. The
            // hyphen itself is accepted only if the set names it too. # is an ordinary character
            // inside this set.
            if (mask[i] == '(') {
                const std::size_t closing = mask.find(')', i + 1);
                if (closing == std::string_view::npos || closing + 1 >= n) {
                    i = n;
                    continue;
                }
                TMaskItem item;
                item.Kind = mkLiteral;
                item.Invert = 1;
                for (std::size_t k = i + 1; k < closing; ++k)
                    item.Class.set(code(mask[k]));
                item.CharOrFlags = static_cast<std::uint8_t>(mask[closing + 1]);
                compiled.Items.push_back(item);
                i = closing + 2;
            } else if (mask[i] == '[') {
                ++i;
                while (i < n && mask[i] != ']') {
                    if (mask[i] == '#' && i + 1 < n)
                        ++i;
                    addLiteral(compiled, mask[i]);
                    ++i;
                }
                if (i < n)
                    ++i;
            } else {
                while (i < n) {
                    if (mask[i] == '#') {
                        if (i + 1 < n)
                            addLiteral(compiled, mask[i + 1]);
                        // An escaped character does not end the loop, so the next one becomes a
                        // literal too: "!##-L" gives the literals # and -, then a class position.
                        // When # is the last character, i passes n, which the i < n tests allow
                        // for.
                        i += 2;
                        continue;
                    }
                    addLiteral(compiled, mask[i]);
                    ++i;
                    if (i < n && mask[i] == ']') {
                        addLiteral(compiled, ']');
                        ++i;
                    }
                    break;
                }
            }
        } else {
            ++i;
        }
    }
    return true;
}

// An empty class that is not inverted accepts every byte, which is how a plain C works.
bool MaskItemAccepts(const TMaskItem &item, unsigned char ch)
{
    if (item.Kind == mkLiteral) {
        if (item.Invert)
            return item.Class.test(ch);
        return static_cast<unsigned char>(item.CharOrFlags) == ch;
    }
    if (item.Invert)
        return !item.Class.test(ch);
    return item.Class.none() || item.Class.test(ch);
}

// Returns one character for one, so converted text keeps its length and the selection offsets in
// InsertMaskedText stay right. Upper case is tested first and wins when both flags are set.
char MaskItemConvert(const TMaskItem &item, char ch)
{
    if (item.Kind == mkLiteral)
        return item.Invert ? static_cast<char>(item.CharOrFlags) : ch;
    if (item.CharOrFlags & mfUpper)
        return platform::Cp1252::upper(ch);
    if (item.CharOrFlags & mfLower)
        return platform::Cp1252::lower(ch);
    return ch;
}

// Test only the sign of the result: a value above 0 means that a retry succeeded or an item was
// passed over.
int MatchEditMask(std::string &text,
                  const TCompiledMask &compiled,
                  bool skipLiterals,
                  int &literalCount,
                  bool requireComplete,
                  int &position)
{
    position = 0;
    return match(text, compiled, skipLiterals, literalCount, requireComplete, position, 0);
}

namespace {

// Accepts unfinished text, but expects the literals to be in it. A fitting text is replaced by its
// converted form, so the callers pass a copy.
bool fits(std::string &text, const TCompiledMask &compiled, int &position)
{
    int literals = 0;
    return MatchEditMask(text, compiled, false, literals, false, position) >= 0;
}

} // namespace

// With mask "00!-00", deleting the first character of "12-34" gives "2-34" and then "-34", which
// do not fit, and then "34", which does. The result is 2, the item after the two digits.
int DeleteMaskedText(std::string &text, const TCompiledMask &compiled, int selStart, int selEnd)
{
    std::string t = text;
    const int length = static_cast<int>(t.size());
    selStart = std::max(0, std::min(selStart, length));
    // A reversed selection becomes an empty one and so deletes a single character.
    selEnd = std::max(selStart, std::min(selEnd, length));
    if (selStart == selEnd) {
        if (selStart < length)
            t.erase(static_cast<std::size_t>(selStart), 1);
    } else {
        t.erase(static_cast<std::size_t>(selStart), static_cast<std::size_t>(selEnd - selStart));
    }
    int position = 0;
    std::string probe = t;
    // Each pass shortens t by one and an empty text fits, so the loop ends. Characters from the
    // deletion point on go first; with at most one left there, the text is cut from its end.
    while (!fits(probe, compiled, position) && !t.empty()) {
        if (static_cast<int>(t.size()) > selStart + 1)
            t.erase(static_cast<std::size_t>(selStart), 1);
        else
            t.pop_back();
        probe = t;
    }
    if (t.empty()) {
        text.clear();
        return 0;
    }
    text = probe;
    return position;
}

// Tries the longest prefix first. With mask "00!-00", text "1" and "2x" inserted at offset 1,
// "12x" fails and "12" fits; the hyphen is then appended, giving "12-" with both selection ends at
// 3.
void InsertMaskedText(std::string &text,
                      std::string_view insertion,
                      const TCompiledMask &compiled,
                      int &selStart,
                      int &selEnd)
{
    // An empty insertion does not delete the selection.
    if (insertion.empty())
        return;
    std::string base = text;
    const int length = static_cast<int>(base.size());
    int start = std::max(0, std::min(selStart, length));
    const int end = std::max(start, std::min(selEnd, length));
    if (start < end)
        base.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    for (std::size_t take = insertion.size(); take >= 1; --take) {
        std::string t = base;
        t.insert(static_cast<std::size_t>(start), insertion.substr(0, take));
        int position = 0;
        if (fits(t, compiled, position)) {
            text = t;
            start += static_cast<int>(take);
            // Needs its own variable: AppendMaskLiterals raises both a and b, so passing start
            // twice would count each literal twice.
            int endPos = start;
            AppendMaskLiterals(text, compiled, position, start, endPos);
            selStart = start;
            selEnd = endPos;
            return;
        }
    }
    // nothing fits: the text and the selection stay as they were
}

// The literals go to the end of the text, so position must be the item reached by the whole text.
void AppendMaskLiterals(
    std::string &text, const TCompiledMask &compiled, int position, int &a, int &b)
{
    while (position >= 0 && position < compiled.Count()
           && compiled.Items[position].Kind == mkLiteral) {
        text += static_cast<char>(compiled.Items[position].CharOrFlags);
        ++a;
        ++b;
        ++position;
    }
}

// Here position is the index of the last literal itself. With mask "00!-00", text "12-" and
// position 2, i stops at 1 and n is 1, so two characters go and "1" remains. Nothing is removed if
// position holds no literal or if the literals reach back to the start of the mask.
void RemoveMaskLiterals(std::string &text, const TCompiledMask &compiled, int position)
{
    auto literalAt = [&](int i) {
        return i >= 0 && i < compiled.Count() && compiled.Items[i].Kind == mkLiteral;
    };
    int i = position;
    while (i >= 0 && literalAt(i))
        --i;
    if (i < 0 || i == position)
        return;
    const int n = position - i;
    const int length = static_cast<int>(text.size());
    // the last n + 1 characters: the literals just appended and the character before them
    const int from = std::max(0, length - n - 1);
    text.erase(static_cast<std::size_t>(from));
}

} // namespace widgets
