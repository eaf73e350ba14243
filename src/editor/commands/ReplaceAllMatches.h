#pragma once

#include <QString>

#include <functional>
#include <optional>

class QTextDocument;

namespace office {

// Finds and replaces every match of a text in a document for one pass of "replace all",
// paragraph by paragraph: each paragraph's text is read once and its matches are replaced
// from its end, so a pass costs in proportion to the text, and a match never overlaps text
// the same pass inserted, in either direction. Matches follow the rules of
// QTextDocument::find (case, whole words, no-break spaces as spaces).
class ReplaceAllMatches final
{
public:
    struct Result
    {
        int replaced = 0;
        // Where the caret goes: after the last replacement downwards, before it upwards, or
        // at the match the pass stopped at; -1 when neither happened.
        int caret = -1;
    };

    // `options` are the dialog's (frMatchCase, frWholeWord).
    ReplaceAllMatches(QTextDocument &document, const QString &what, unsigned options);

    // Replaces the matches from `from` on in the direction, a downward match ending at most at
    // the document's end, an upward one ending at most at `from`. With `stop`, the pass ends
    // at the first match that starts at or after it (downwards) or before it (upwards).
    // `replacing` runs before each replacement.
    Result run(int from,
               bool downwards,
               std::optional<int> stop,
               const QString &replacement,
               const std::function<void()> &replacing);

private:
    bool wholeWordAt(const QString &text, int start) const;

    QTextDocument &m_document;
    QString m_what;
    Qt::CaseSensitivity m_case;
    bool m_wholeWords;
};

} // namespace office
