#pragma once

#include "platform/files/FileUpdate.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::spell {

// The spell options, bit numbers as the configuration dialogs count them.
enum class SpellOption {
    LiveSpelling,
    LiveCorrect,
    Upcase,
    Numbers,
    HTML,
    Internet,
    Quoted,
    Abbreviations,
    PrimaryOnly,
    Repeated,
    DualCaps,
    User1,
    User2,
    User3,
    User4,
};
inline constexpr int SpellOptionCount = 15;

// A set of SpellOption bits.
class SpellOptions final
{
public:
    constexpr SpellOptions() = default;
    constexpr SpellOptions(std::initializer_list<SpellOption> options)
    {
        for (SpellOption o : options)
            m_bits |= bit(o);
    }
    constexpr bool has(SpellOption o) const { return (m_bits & bit(o)) != 0; }
    constexpr void set(SpellOption o, bool on) { m_bits = on ? m_bits | bit(o) : m_bits & ~bit(o); }
    constexpr unsigned bits() const { return m_bits; }
    constexpr bool operator==(const SpellOptions &) const = default;

private:
    static constexpr unsigned bit(SpellOption o) { return 1u << static_cast<int>(o); }
    unsigned m_bits = 0;
};

// The options this engine carries out, in dialog order.
const std::vector<SpellOption> &implementedOptions();
SpellOptions implementedOptionSet();
// The German display name of an option (the four user options carry the controller's texts).
std::string optionName(SpellOption option);

// The spell configuration: options, active dictionaries and lists, the dictionary folders.
// Kept in our own "Key=Value" text file ("Spell.cfg") that every program of the suite saves
// into, merged under the suite's file lock and written atomically; file names inside it are
// Windows-1252 like all program text.
class SpellConfig final
{
public:
    SpellOptions options;
    // File names of .dic files; a bare name is looked up in the folders.
    std::vector<std::string> activeMainDictionaries;
    // Full paths of .adu files.
    std::vector<std::string> activeCustomDictionaries;
    // Full paths of plain word lists.
    std::vector<std::string> activeExternalLists;
    // Where new words go; may hold %ConfigID% (expanded by SpellChecker).
    std::string activeCustomDictionary;
    // Folders with trailing "/".
    std::vector<std::string> folders;

    // The defaults: live spelling, words in capitals and with digits, addresses and quoted
    // lines ignored, repeated words reported; the German main dictionary; the system's
    // hunspell folder; new words to "%ConfigID%.adu".
    static SpellConfig defaults();
    void reset() { *this = defaults(); }

    // Reads the file; a missing, unreadable or damaged one gives the defaults (false).
    bool read(const std::string &path);
    // Saves what changed since `base` (the configuration as last read or saved) into the
    // file's current configuration, so that what other programs saved meanwhile stays; this
    // configuration then is the result. A missing or damaged file gets this configuration as
    // it is. False with `failure` set, and nothing changed, when the file cannot be written.
    bool save(const std::string &path, const SpellConfig &base, FileFailure &failure);

    // The file's text, and the configuration a text holds (false for a damaged one).
    std::string text() const;
    bool parse(std::string_view text);
    // `theirs` with the changes from `base` to `mine`: an option, the target or an entry of a
    // list that `mine` changed takes `mine`'s state; the rest keeps `theirs`'.
    static SpellConfig
    merged(const SpellConfig &base, const SpellConfig &mine, const SpellConfig &theirs);

    bool operator==(const SpellConfig &) const = default;
};

// The system's hunspell folder.
inline constexpr std::string_view SystemDictionaryFolder = "/usr/share/hunspell/";

} // namespace platform::spell
