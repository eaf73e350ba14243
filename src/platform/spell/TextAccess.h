#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::spell {

// One word of a text as the spell checker sees it: Windows-1252, with its place.
struct TextWord
{
    std::string word;
    // The longer form the word is part of ("Nr." for "Nr", "geht's" for "geht"), "" when
    // none: when that form is accepted, so is the word.
    std::string joined;
    int position = 0;        // in the text's own positions
    int length = 0;          // in the text's own positions
    int block = 0;           // paragraph (or table cell paragraph) number, in document order
    bool quotedLine = false; // its paragraph starts with the quote character ">"
    // Only blanks separate it from the word before it in the same paragraph.
    bool followsBlank = false;
};

// Asked for each word while live spelling is on: true when the word is misspelt.
using LiveWordHook = std::function<bool(const TextWord &word, int styleNo)>;

// What the spell checker needs of a text: its words in order, edits as undoable steps, and
// the live marks. Implemented for any QTextEdit here and by the rich-text editor for its own.
class TextAccess
{
public:
    virtual ~TextAccess() = default;

    // All words in document order, table cells included.
    virtual std::vector<TextWord> words() const = 0;
    // Selects a range and brings it into view.
    virtual void select(int position, int length) = 0;
    // Replaces a range by Windows-1252 text as one undoable edit; a read-only text refuses.
    virtual void replace(int position, int length, std::string_view text) = 0;
    // Undoes the last edit; false when there is none.
    virtual bool undoLastChange() = 0;
    // The code page of the text's characters (1252 for ours).
    virtual int codePage() const = 0;
    // The word at the caret and its style number (0 where the text has no styles); false
    // when the caret is on no word.
    virtual bool wordAtCaret(TextWord &word, int &styleNo) const = 0;

    // Live spelling: the hook marks the words it calls misspelt; an empty hook stops it and
    // removes every mark.
    virtual void setLiveWordHook(LiveWordHook hook) = 0;
    // Asks the hook again for every occurrence of the word (after "ignore all" or "add").
    virtual void revalidate(std::string_view word) = 0;
};

} // namespace platform::spell
