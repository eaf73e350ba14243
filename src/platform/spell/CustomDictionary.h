#pragma once

#include "platform/files/FileUpdate.h"
#include "platform/spell/LineFile.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::spell {

// A user's custom dictionary: words to accept, words always wrong and auto-correct pairs, kept
// in one ".adu" text file that several programs of the suite (or workstations sharing the
// folder) may change at once. Every change is saved at once, merged into the file's current
// contents under the suite's file lock and written atomically, so no process loses another's
// words, and the dictionary takes over what the others saved; a change whose save fails is
// not made.
//
// File format (one entry a line): "+word" accepted, "-word" excluded,
// "=source<TAB>replacement" auto-correct; a first line "#TarvoADU 1"; other lines are kept as
// they are. Windows-1252, or UTF-8 when a user's editor wrote it so (see LineFile).
class CustomDictionary final
{
public:
    // A dictionary bound to a file; an empty path keeps it in memory only.
    explicit CustomDictionary(std::string path = {});

    // Reads the file, waiting a bounded time while another program writes it; a missing one
    // is an empty dictionary (true), an unreadable one keeps the words the dictionary had and
    // returns false.
    bool load();
    // Writes the file with its header when it is missing; false when it cannot be written.
    bool create();

    const std::string &path() const { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }
    // Why the last change could not be saved; failed() is false after a change that was saved
    // or refused.
    const FileFailure &failure() const { return m_failure; }

    // The changes return false when they are refused (an empty word, one already there or not
    // there) and when the save failed (then failure() tells why).

    // Accepted words.
    int acceptedCount() const { return static_cast<int>(m_accepted.size()); }
    std::string acceptedItem(int index) const;
    bool isAccepted(std::string_view word) const;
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
    // Gives an existing source another replacement.
    bool changeAutoCorrect(std::string_view source, std::string_view replacement);
    bool removeAutoCorrect(std::string_view source);

private:
    bool refuse();
    // Saves the edit of the file's lines and takes over the result.
    bool change(const std::function<void(LineFile &)> &edit);
    void take(const LineFile &file);

    std::string m_path;
    LineFile m_lines;
    FileFailure m_failure;
    std::set<std::string, std::less<>> m_accepted;
    std::set<std::string, std::less<>> m_excluded;
    std::map<std::string, std::string, std::less<>> m_autoCorrect;
};

// An external word list: a plain file, one accepted word a line, read once (the suite's
// "DIC/German.txt" is one), as UTF-8 or Windows-1252 (see LineFile).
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
// next time. A text file of "word<TAB>replacement<TAB>count" lines that all programs of the
// suite count into: each choice is saved at once, merged under the suite's file lock.
class LearningStore final
{
public:
    explicit LearningStore(std::string path = {});
    bool load();
    const std::string &path() const { return m_path; }
    // Counts the choice and saves; false when the save failed (logged; the choice is not
    // counted) or the words cannot be stored.
    bool learn(std::string_view word, std::string_view replacement);
    // Replacements chosen for the word before, most often chosen first.
    std::vector<std::string> learned(std::string_view word) const;

private:
    void take(const LineFile &file);

    std::string m_path;
    LineFile m_lines;
    std::map<std::string, std::map<std::string, int>, std::less<>> m_choices;
};

} // namespace platform::spell
