#pragma once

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
// Kept in our own "Key=Value" text file ("Spell.cfg"), written atomically; file names inside
// it are Windows-1252 like all program text.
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
    bool write(const std::string &path) const;

    bool operator==(const SpellConfig &) const = default;
};

// The system's hunspell folder.
inline constexpr std::string_view SystemDictionaryFolder = "/usr/share/hunspell/";

} // namespace platform::spell
