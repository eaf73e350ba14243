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
    // The longer form the word is part of: the word with the "." or "-" right after it
    // ("Nr.", "Rechnungs-"), or the whole word around an apostrophe ("geht's"). When that form
    // is accepted, so is the word. Length 0 when there is none.
    int joinedStart = 0;
    int joinedLength = 0;
};

// Splits a paragraph into words as hunspell's own tokenizer does for German text: runs of
// letters and decimal digits (superscripts, subscripts and fractions separate) joined by an inner
// "-" or "." ("E-Mail", "z.B", "10.5.2023"); a "." or
// "-" right after a word is offered as part of it (abbreviations, "Ein- und Ausgang"); an
// apostrophe splits a word into parts that are checked on their own unless the whole word is
// accepted. A web address with a scheme ("https://", "ftp://", "file://", "mailto:"), a "www."
// address and an e-mail address are one word each, without trailing punctuation.
std::vector<WordSpan> splitWords(const QString &text);

} // namespace platform::spell
