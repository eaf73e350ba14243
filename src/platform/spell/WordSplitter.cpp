#include "platform/spell/WordSplitter.h"

namespace platform::spell {

namespace {

// Letters and decimal digits, as hunspell's tokenizer has them: a superscript, subscript or
// fraction ("m²", "½") separates words, so "m²" is checked as "m".
bool isWordChar(QChar c)
{
    return c.isLetter() || c.isDigit();
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == QChar(0x2019);
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool startsWith(const QString &text, int at, QLatin1StringView prefix)
{
    return QStringView(text).mid(at).startsWith(prefix, Qt::CaseInsensitive);
}

// What an address may hold: printable ASCII other than blanks, quotes and brackets (which
// enclose addresses in letters), and letters of any script (domain names with umlauts).
bool isAddressChar(QChar c)
{
    if (c.isLetterOrNumber())
        return true;
    const char16_t u = c.unicode();
    if (u <= 0x20 || u >= 0x7F)
        return false;
    return QStringView(u"<>\"()[]{}").indexOf(c) < 0;
}

// The end of an address whose body starts at `from`: a sentence's punctuation after it is
// no part of it.
int addressEnd(const QString &text, int from)
{
    const int n = static_cast<int>(text.size());
    int end = from;
    while (end < n && isAddressChar(text[end]))
        ++end;
    while (end > from && QStringView(u".,;:!?'-").indexOf(text[end - 1]) >= 0)
        --end;
    return end;
}

bool isMailChar(QChar c)
{
    return isWordChar(c) || QStringView(u"._%+-").indexOf(c) >= 0;
}

// The end of the address that starts at `at`, or `at` when none does.
int addressAt(const QString &text, int at)
{
    const int n = static_cast<int>(text.size());
    // A scheme: letters (then letters, digits, "+", "-" or ".") and "://".
    if (isAsciiLetter(text[at])) {
        int i = at + 1;
        while (i < n
               && (isAsciiLetter(text[i]) || text[i].isDigit() || text[i] == u'+' || text[i] == u'-'
                   || text[i] == u'.'))
            ++i;
        if (startsWith(text, i, QLatin1StringView("://")))
            return addressEnd(text, i + 3);
    }
    if (startsWith(text, at, QLatin1StringView("mailto:")))
        return addressEnd(text, at + 7);
    if (startsWith(text, at, QLatin1StringView("www.")) && at + 4 < n && isWordChar(text[at + 4]))
        return addressEnd(text, at + 4);
    // An e-mail address: a local part, "@" and a domain of words joined by "." and "-".
    int i = at;
    while (i < n && isMailChar(text[i]))
        ++i;
    if (i + 1 >= n || text[i] != u'@' || !isWordChar(text[i + 1]))
        return at;
    int end = i + 1;
    while (end < n && (isWordChar(text[end]) || text[end] == u'.' || text[end] == u'-'))
        ++end;
    while (!isWordChar(text[end - 1]))
        --end;
    return end;
}

} // namespace

std::vector<WordSpan> splitWords(const QString &text)
{
    std::vector<WordSpan> spans;
    const int n = static_cast<int>(text.size());
    int i = 0;
    int lastEnd = -1;
    const auto onlyBlanksBefore = [&](int start) {
        if (lastEnd < 0 || start <= lastEnd)
            return false;
        for (int k = lastEnd; k < start; ++k)
            if (text[k] != u' ' && text[k] != u'\t' && text[k] != QChar(0xA0))
                return false;
        return true;
    };
    while (i < n) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        const int start = i;
        const bool blank = onlyBlanksBefore(start);
        if (const int end = addressAt(text, start); end > start) {
            spans.push_back({start, end - start, blank});
            lastEnd = i = end;
            continue;
        }
        const std::size_t first = spans.size();
        int partStart = start;
        while (i < n) {
            if (isWordChar(text[i])) {
                ++i;
            } else if (i + 1 < n && isWordChar(text[i + 1])
                       && (text[i] == u'-' || text[i] == u'.')) {
                i += 2;
            } else if (i + 1 < n && isWordChar(text[i + 1]) && isApostrophe(text[i])) {
                spans.push_back({partStart, i - partStart, spans.size() == first && blank});
                partStart = ++i;
            } else {
                break;
            }
        }
        spans.push_back({partStart, i - partStart, spans.size() == first && blank});
        const bool trailing = i < n && (text[i] == u'.' || text[i] == u'-');
        if (trailing || spans.size() - first > 1) {
            for (std::size_t k = first; k < spans.size(); ++k) {
                spans[k].joinedStart = start;
                spans[k].joinedLength = i - start + (trailing ? 1 : 0);
            }
        }
        lastEnd = i;
    }
    return spans;
}

} // namespace platform::spell
