#pragma once

#include "platform/spell/CustomDictionary.h"
#include "platform/spell/MainDictionary.h"
#include "platform/spell/SpellConfig.h"
#include "platform/spell/TextAccess.h"

#include <QPointer>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QTextEdit;

namespace platform::spell {

class TextEditAccess;

// The word test that live spelling asks; tests put a counting one in its place.
class WordChecker
{
public:
    virtual ~WordChecker() = default;
    virtual bool isMisspelled(const TextWord &word) = 0;
};

// Live marks on registered text edits, through one word checker. An edit destroyed while
// registered is forgotten.
class LiveSpelling final
{
public:
    enum class Mode { ManualStart, OnChange };

    explicit LiveSpelling(WordChecker &checker);
    ~LiveSpelling();
    LiveSpelling(const LiveSpelling &) = delete;
    LiveSpelling &operator=(const LiveSpelling &) = delete;

    // OnChange starts the marks at once; ManualStart waits for start().
    void registerEdit(QTextEdit *edit, Mode mode = Mode::OnChange);
    void unregisterEdit(QTextEdit *edit);
    bool isRegistered(QTextEdit *edit) const;
    void start(QTextEdit *edit);
    // Stops and removes the edit's marks.
    void stop(QTextEdit *edit);
    // Re-asks every text with live marks about the word: the registered edits and the
    // rich-text editors.
    void revalidate(std::string_view word);
    // The misspelt word at the caret of a registered edit, with its style number.
    bool misspeltWordAtCaret(QTextEdit *edit, TextWord &word, int &styleNo) const;
    // The same for any text access (a rich-text editor's): the word at its caret, when the
    // checker calls it misspelt.
    bool misspeltWordAtCaret(const TextAccess &access, TextWord &word, int &styleNo) const;

private:
    struct Entry;
    Entry *find(QTextEdit *edit) const;

    WordChecker &m_checker;
    std::vector<std::unique_ptr<Entry>> m_entries;
};

// One available main dictionary.
struct MainDictionaryFile
{
    std::string language; // "???" when its files cannot be read
    std::string dicPath;
};

// The program's one spell checker: main dictionaries over hunspell, custom dictionaries,
// external word lists, the learning store, the configuration and live spelling. Created on
// first use by instance() and freed by release() at program end.
class SpellChecker final : public WordChecker
{
public:
    static SpellChecker &instance();
    // Whether instance() has created it and release() not yet freed it.
    static bool exists();
    // The program's end routine: frees the component.
    static void release();

    SpellChecker();
    ~SpellChecker() override;
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // Set-up. Names may hold %AppDir% and %ConfigID%; "\" counts as "/".
    void setAppDir(std::string folder);
    void setConfigId(std::string id) { m_configId = std::move(id); }
    const std::string &configId() const { return m_configId; }
    void setConfigFile(std::string name) { m_configFile = std::move(name); }
    void setLearningFile(std::string name);
    void setDefaultCustomDictionary(std::string name) { m_defaultCustom = std::move(name); }
    // The program's own dictionary folder: new custom dictionaries go here.
    void setDictionaryFolder(std::string folder);
    const std::string &dictionaryFolder() const { return m_dictionaryFolder; }
    // The file of the internal custom dictionary ("IG_EX.DIC").
    void setInternalWordList(std::string path);
    // The name with its placeholders replaced, "/" for "\", leading blanks dropped.
    std::string expand(std::string_view name) const;
    // A dialog check replaces a misspelt word that has an auto-correct entry without asking.
    void setSuggestionsAutoReplace(bool on) { m_suggestionsAutoReplace = on; }
    bool suggestionsAutoReplace() const { return m_suggestionsAutoReplace; }
    // The options the settings dialog offers; by default those this engine carries out.
    SpellOptions availableOptions() const { return m_availableOptions; }
    void setAvailableOptions(SpellOptions options) { m_availableOptions = options; }

    // Configuration.
    SpellConfig &config() { return m_config; }
    const SpellConfig &config() const { return m_config; }
    std::string configPath() const { return expand(m_configFile); }
    // Re-reads the file (defaults when missing or damaged) and opens the dictionaries.
    void readConfig();
    // Saves the changes made since the last read or save into the file, merged with what
    // other programs saved there meanwhile (taken over, dictionaries reopened where they
    // changed). False when the file cannot be written (saveFailure() tells why).
    bool writeConfig();
    void resetDefaults();
    // Opens the dictionaries and lists the configuration names.
    void reloadDictionaries();

    // Word test (Windows-1252).
    bool isWordAccepted(std::string_view word) const;
    bool isMisspelled(const TextWord &word) override;
    // Learned replacements first, then hunspell's.
    std::vector<std::string> suggestions(std::string_view word) const;
    void learn(std::string_view word, std::string_view replacement);
    // For the rest of the session (the check's "Alle ignorieren"); nothing is saved.
    void ignoreAll(std::string_view word);
    // Takes back an ignore-all (undo of the check).
    void unignore(std::string_view word);
    // Saves the word as accepted (and no longer excluded) in the active custom dictionary;
    // true when it is stored there. False without an active custom dictionary, for a word a
    // dictionary cannot hold, and when the save failed: then saveFailure() tells the file
    // and the reason, and the word is not accepted.
    bool addWord(std::string_view word);
    // Why the last save of addWord, writeConfig or createCustomDictionary failed; failed() is
    // false after a success.
    const FileFailure &saveFailure() const { return m_saveFailure; }
    // An auto-correct replacement from the active dictionaries, "" when none.
    std::string autoCorrectFor(std::string_view word) const;

    // Dictionaries.
    // One entry per distinct .aff/.dic pair in the configured folders: names that are links
    // to one pair (Debian's de_BE, de_DE, de_LU) give one entry, named by the pair's own file
    // (the one the links point to) or else by its first name.
    std::vector<MainDictionaryFile> availableMainDictionaries() const;
    // Whether a configured main dictionary names the same pair as the file (links resolved).
    bool isMainDictionaryActive(const std::string &dicPath) const;
    // Adds the file to the active main dictionaries, or removes every name of its pair.
    void setMainDictionaryActive(const std::string &dicPath, bool active);
    std::vector<std::string> availableCustomDictionaries() const;
    std::vector<std::string> availableExternalLists() const;
    CustomDictionary &internalDictionary() { return m_internal; }
    // The dictionary new words go to; nullptr when none is set.
    CustomDictionary *activeCustomDictionary();
    // A custom dictionary by path, loaded on first use.
    CustomDictionary *openCustomDictionary(const std::string &path);
    // The file a configured custom dictionary name stands for: placeholders expanded, a bare
    // name in the dictionary folder.
    std::string customDictionaryPath(const std::string &name) const
    {
        return resolveCustomPath(name);
    }
    // A bare name lands in the dictionary folder; ".adu" is added when missing. The path, or
    // "" when the file cannot be written (saveFailure() tells why).
    std::string createCustomDictionary(const std::string &name);
    bool deleteCustomDictionary(const std::string &path);
    bool renameCustomDictionary(const std::string &path, const std::string &newName);
    void setCustomDictionaryActive(const std::string &path, bool active);
    void setExternalListActive(const std::string &path, bool active);

    LiveSpelling &live() { return m_live; }

private:
    std::string resolveCustomPath(const std::string &name) const;
    // The .dic file a configured main dictionary name stands for: a bare name in the first
    // folder that has it.
    std::string mainDictionaryPath(const std::string &name) const;

    std::string m_appDir;
    std::string m_configId = "Tarvo";
    std::string m_configFile = "%AppDir%\\Spell.cfg";
    std::string m_defaultCustom = "%ConfigID%.adu";
    std::string m_dictionaryFolder;
    bool m_suggestionsAutoReplace = false;
    SpellOptions m_availableOptions = implementedOptionSet();
    SpellConfig m_config = SpellConfig::defaults();
    // The configuration as last read or saved: what changed since is what a save merges.
    SpellConfig m_configBase = SpellConfig::defaults();
    FileFailure m_saveFailure;
    std::vector<std::unique_ptr<MainDictionary>> m_main;
    std::map<std::string, std::unique_ptr<CustomDictionary>> m_custom;
    std::vector<std::unique_ptr<WordList>> m_external;
    CustomDictionary m_internal;
    LearningStore m_learning;
    std::set<std::string, std::less<>> m_ignored;
    LiveSpelling m_live{*this};
};

} // namespace platform::spell
