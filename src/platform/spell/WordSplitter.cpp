#include "platform/spell/WordSplitter.h"

namespace platform::spell {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

bool isJoiner(QChar c)
{
    return c == u'-' || c == u'\'' || c == u'.' || c == u'@' || c == u'/' || c == u':' || c == u'_'
           || c == QChar(0x2019);
}

} // namespace

std::vector<WordSpan> splitWords(const QString &text)
{
    std::vector<WordSpan> spans;
    const int n = static_cast<int>(text.size());
    int i = 0;
    int lastEnd = -1;
    while (i < n) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n) {
            if (isWordChar(text[i]))
                ++i;
            else if (isJoiner(text[i]) && i + 1 < n && isWordChar(text[i + 1]))
                i += 2;
            else
                break;
        }
        bool blank = lastEnd >= 0 && start > lastEnd;
        for (int k = lastEnd; blank && k < start; ++k)
            blank = text[k] == u' ' || text[k] == u'\t' || text[k] == QChar(0xA0);
        spans.push_back({start, i - start, blank});
        lastEnd = i;
    }
    return spans;
}

} // namespace platform::spell
