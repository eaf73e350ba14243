#pragma once

#include <QString>

#include <vector>

namespace platform::spell {

// One word's place in a paragraph's text.
struct WordSpan
{
    int start = 0;
    int length = 0;
    bool followsBlank = false; // only blanks since the previous word
};

// Splits a paragraph into words: runs of letters and digits, joined by inner "-", "'", ".",
// "@", "/", ":" or "_" so that "E-Mail", "z.B" and "info@firma.de" stay whole.
std::vector<WordSpan> splitWords(const QString &text);

} // namespace platform::spell
