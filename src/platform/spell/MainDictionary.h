#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Hunspell;

namespace platform::spell {

// One hunspell .aff/.dic pair, spoken to in the program's Windows-1252: words are converted to
// the dictionary's own encoding on the way in and back on the way out.
class MainDictionary final
{
public:
    // Loads the pair; isValid() tells whether both files could be read.
    MainDictionary(const std::string &affPath, const std::string &dicPath);
    ~MainDictionary();
    MainDictionary(const MainDictionary &) = delete;
    MainDictionary &operator=(const MainDictionary &) = delete;

    bool isValid() const { return m_hunspell != nullptr; }
    const std::string &dicPath() const { return m_dicPath; }
    // The encoding named by the .aff file ("UTF-8", "ISO8859-1", ...).
    const std::string &encoding() const { return m_encoding; }

    // False for a word the dictionary does not know or that cannot be expressed in its
    // encoding.
    bool accepts(std::string_view word) const;
    // Hunspell's suggestions, those without a Windows-1252 form left out.
    std::vector<std::string> suggest(std::string_view word) const;

    // The bytes of a Windows-1252 word in the dictionary's encoding; false when a character has
    // no form there.
    bool toDictionary(std::string_view word, std::string &out) const;
    bool fromDictionary(std::string_view bytes, std::string &out) const;

    // The language the files name ("Deutsch (Deutschland)"), "???" when they cannot be read.
    static std::string languageName(const std::string &affPath);

private:
    std::string m_dicPath;
    std::string m_encoding;
    bool m_utf8 = false;
    std::unique_ptr<Hunspell> m_hunspell;
};

} // namespace platform::spell
