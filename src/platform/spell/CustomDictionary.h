#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::spell {

// A user's custom dictionary: words to accept, words always wrong and auto-correct pairs, kept
// in one ".adu" text file. Every change is written through at once, atomically, so a crash
// never loses words the user added before it.
//
// File format (Windows-1252, one entry a line): "+word" accepted, "-word" excluded,
// "=source<TAB>replacement" auto-correct; a first line "#TarvoADU 1"; other lines are ignored.
class CustomDictionary final
{
public:
    // A dictionary bound to a file; an empty path keeps it in memory only.
    explicit CustomDictionary(std::string path = {});

    // Reads the file; a missing one is an empty dictionary (true), an unreadable one leaves
    // the dictionary empty and returns false.
    bool load();
    // Writes the file atomically; true without a file.
    bool save() const;

    const std::string &path() const { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }

    // Accepted words.
    int acceptedCount() const { return static_cast<int>(m_accepted.size()); }
    std::string acceptedItem(int index) const;
    bool isAccepted(std::string_view word) const;
    // False when the word is empty or already there; saved at once.
    bool addAccepted(std::string_view word);
    bool removeAccepted(std::string_view word);

    // Excluded words: wrong even where a main dictionary knows them.
    int excludedCount() const { return static_cast<int>(m_excluded.size()); }
    std::string excludedItem(int index) const;
    bool isExcluded(std::string_view word) const;
    bool addExcluded(std::string_view word);
    bool removeExcluded(std::string_view word);

    // Auto-correct pairs, source -> replacement.
    int autoCorrectCount() const { return static_cast<int>(m_autoCorrect.size()); }
    std::pair<std::string, std::string> autoCorrectItem(int index) const;
    bool isAutoCorrectSource(std::string_view word) const;
    // The replacement, "" when the word is no source.
    std::string autoCorrectFor(std::string_view word) const;
    bool addAutoCorrect(std::string_view source, std::string_view replacement);
    bool removeAutoCorrect(std::string_view source);

private:
    bool changed(bool done);

    std::string m_path;
    std::set<std::string, std::less<>> m_accepted;
    std::set<std::string, std::less<>> m_excluded;
    std::map<std::string, std::string, std::less<>> m_autoCorrect;
};

// An external word list: a plain file, one accepted word a line, read once (the suite's
// "DIC/German.txt" is one).
class WordList final
{
public:
    explicit WordList(std::string path);
    // False when the file cannot be read; the list is then empty.
    bool load();
    const std::string &path() const { return m_path; }
    bool contains(std::string_view word) const;
    int count() const { return static_cast<int>(m_words.size()); }

private:
    std::string m_path;
    std::set<std::string, std::less<>> m_words;
};

// Remembers which replacement the user chose for a misspelt word, so that one is offered first
// next time. A text file of "word<TAB>replacement<TAB>count" lines, written atomically.
class LearningStore final
{
public:
    explicit LearningStore(std::string path = {});
    bool load();
    const std::string &path() const { return m_path; }
    // Counts the choice and saves.
    void learn(std::string_view word, std::string_view replacement);
    // Replacements chosen for the word before, most often chosen first.
    std::vector<std::string> learned(std::string_view word) const;

private:
    std::string m_path;
    std::map<std::string, std::map<std::string, int>, std::less<>> m_choices;
};

} // namespace platform::spell
