#include "editor/commands/ReplaceAllMatches.h"

#include "platform/editorpack/TFindDialog.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace office {

ReplaceAllMatches::ReplaceAllMatches(QTextDocument &document, const QString &what, unsigned options)
    : m_document(document)
    , m_what(what)
    , m_case(options & platform::frMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive)
    , m_wholeWords(options & platform::frWholeWord)
{}

bool ReplaceAllMatches::wholeWordAt(const QString &text, int start) const
{
    const int end = start + int(m_what.size());
    return (start == 0 || !text.at(start - 1).isLetterOrNumber())
           && (end == int(text.size()) || !text.at(end).isLetterOrNumber());
}

ReplaceAllMatches::Result ReplaceAllMatches::run(int from,
                                                 bool downwards,
                                                 std::optional<int> stop,
                                                 const QString &replacement,
                                                 const std::function<void()> &replacing)
{
    Result result;
    const int length = int(m_what.size());
    if (length == 0)
        return result;
    // Follows the end of the paragraph being worked on, so the next one is found after
    // replacements that changed its length or split it.
    QTextCursor blockEnd(&m_document);
    QTextCursor edit(&m_document);
    QTextCursor caret;
    // The match a pass stopped at moves along with the replacements before it.
    QTextCursor stoppedAt;
    std::vector<int> starts;
    bool stopped = false;
    for (QTextBlock block = m_document.findBlock(from); block.isValid() && !stopped;) {
        QString text = block.text();
        text.replace(QChar::Nbsp, QLatin1Char(' '));
        const int base = block.position();
        const int size = int(text.size());
        starts.clear();
        if (downwards) {
            int at = std::max(from - base, 0);
            while (at + length <= size) {
                const int found = int(text.indexOf(m_what, at, m_case));
                if (found < 0)
                    break;
                if (m_wholeWords && !wholeWordAt(text, found)) {
                    at = found + 1;
                    continue;
                }
                if (stop && base + found >= *stop) {
                    stopped = true;
                    stoppedAt = QTextCursor(&m_document);
                    stoppedAt.setPosition(base + found);
                    break;
                }
                starts.push_back(found);
                at = found + length;
            }
        } else {
            // The latest start a match may have: it ends at or before `from`.
            int at = std::min(from - base, size) - length;
            while (at >= 0) {
                const int found = int(text.lastIndexOf(m_what, at, m_case));
                if (found < 0)
                    break;
                if (m_wholeWords && !wholeWordAt(text, found)) {
                    at = found - 1;
                    continue;
                }
                if (stop && base + found < *stop) {
                    stopped = true;
                    stoppedAt = QTextCursor(&m_document);
                    stoppedAt.setPosition(base + found + length);
                    break;
                }
                starts.push_back(found);
                at = found - length;
            }
        }
        const QTextBlock previous = block.previous();
        blockEnd.setPosition(base + block.length() - 1);
        // From the paragraph's end backwards: the places of the matches before stay valid.
        bool firstInBlock = true;
        const auto replaceAt = [&](int start) {
            replacing();
            edit.setPosition(base + start);
            edit.setPosition(base + start + length, QTextCursor::KeepAnchor);
            edit.insertText(replacement);
            ++result.replaced;
            // Every change of a paragraph walks the lines of its old layout; dropped once it
            // is out of date, a long paragraph's matches cost no more than short ones'.
            if (firstInBlock && starts.size() > 1)
                block.clearLayout();
            firstInBlock = false;
        };
        if (downwards) {
            for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
                replaceAt(*it);
                // The first one done is the last in the text: the caret goes after it and
                // moves along with the replacements before it.
                if (it == starts.rbegin())
                    caret = edit;
            }
            block = m_document.findBlock(blockEnd.position() + 1);
        } else {
            for (const int start : starts) {
                replaceAt(start);
                caret = edit;
                caret.setPosition(edit.position() - int(replacement.size()));
            }
            block = previous;
        }
        from = downwards ? block.position() : block.position() + block.length();
    }
    if (stopped)
        result.caret = stoppedAt.position();
    else if (!caret.isNull())
        result.caret = caret.position();
    return result;
}

} // namespace office
