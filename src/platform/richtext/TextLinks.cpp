/*
 * Scans the text once from left to right, looking for a known prefix at each word start, extending
 * the address to its end and then trimming closing punctuation. The links come out in text order
 * and do not overlap, because the scan resumes behind the whole run.
 */
#include "platform/richtext/TextLinks.h"

#include <array>

namespace platform {

namespace {

constexpr std::array<QStringView, 6> kPrefixes
    = {u"http://", u"https://", u"ftp://", u"mailto:", u"file://", u"www."};

bool endsAddress(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'"'
           || c == QChar::ParagraphSeparator || c == QChar::LineSeparator
           || c == QChar::ObjectReplacementCharacter;
}

bool closesSentence(QChar c)
{
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')'
           || c == u']' || c == u'}' || c == u'\'';
}

// The length of the prefix that starts at `at`, 0 when none does.
qsizetype prefixAt(QStringView text, qsizetype at)
{
    for (QStringView prefix : kPrefixes) {
        if (text.size() - at >= prefix.size()
            && text.mid(at, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0)
            return prefix.size();
    }
    return 0;
}

} // namespace

std::vector<TextLink> FindTextLinks(QStringView text)
{
    std::vector<TextLink> links;
    qsizetype i = 0;
    while (i < text.size()) {
        // An address starts a word: "xhttp://" or "awww." is none.
        const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
        const qsizetype prefix = wordStart ? prefixAt(text, i) : 0;
        if (prefix == 0) {
            ++i;
            continue;
        }
        qsizetype end = i + prefix;
        while (end < text.size() && !endsAddress(text[end]))
            ++end;
        qsizetype last = end;
        while (last > i + prefix && closesSentence(text[last - 1]))
            --last;
        if (last > i + prefix)
            links.push_back({i, last - i});
        i = end;
    }
    return links;
}

} // namespace platform
