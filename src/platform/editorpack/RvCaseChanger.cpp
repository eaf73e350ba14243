/*
 * Scans the text once for small and capital letters, then builds each changed version from an
 * untouched copy.
 */
#include "platform/editorpack/RvCaseChanger.h"

namespace platform {

TRvCaseChanger::TRvCaseChanger(const QString &text, QChar before)
    : m_text(text)
    , m_before(before)
{
    // Characters without case clear neither flag, so "123" leaves both true.
    for (QChar c : text) {
        if (c.isLower())
            m_noLower = false;
        else if (c.isUpper())
            m_noUpper = false;
    }
}

QString TRvCaseChanger::LowerCase() const
{
    QString result = m_text;
    for (QChar &c : result)
        c = c.toLower();
    return result;
}

QString TRvCaseChanger::UpperCase() const
{
    QString result = m_text;
    for (QChar &c : result)
        c = c.toUpper();
    return result;
}

QString TRvCaseChanger::TitleCase() const
{
    QString result = m_text;
    // With a space before it, "ab 1c d" becomes "Ab 1c D": the digit already starts the word.
    bool wordStart = !m_before.isLetterOrNumber();
    for (QChar &c : result) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = !c.isLetterOrNumber();
    }
    return result;
}

} // namespace platform
