/*
 * Prepares a spell checker for the suite: file names and folders are set first, then the
 * configuration is read and completed with the suite's dictionary folder. The order matters,
 * because readConfig depends on the configuration file set before it.
 */
#include "controls/spell/SpellSetup.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/SanitizeFileName.h"
#include "platform/files/PathNames.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <stdexcept>

namespace widgets {

namespace {

std::string dictionaryFolder()
{
    return platform::AddTrailingBackslash(core::ProgramFolder() + "DIC");
}

} // namespace

std::string GermanWordListFile()
{
    return dictionaryFolder() + "German.txt";
}

void SetupSpellChecker(platform::spell::SpellChecker &spell)
{
    const std::string id = core::SanitizeFileName("Tarvo");
    spell.setConfigId(id);
    spell.setAppDir(core::ProgramFolder());
    spell.setLearningFile("  %AppDir%\\" + id + "_sp.adl");
    spell.setDefaultCustomDictionary("%ConfigID%.adu");
    spell.setConfigFile("%AppDir%\\Spell.cfg");

    // On Linux an upper-cased path would name another folder: it keeps its spelling, and only
    // the comparison with the configured folders below ignores case.
    const std::string folder = dictionaryFolder();
    if (!core::ForceFolder(folder))
        throw std::runtime_error("Der W\xF6rterbuchordner '" + folder
                                 + "' kann nicht angelegt werden.");
    spell.setSuggestionsAutoReplace(true);
    spell.setInternalWordList(folder + "IG_EX.DIC");
    spell.setDictionaryFolder(folder);

    spell.readConfig();
    const std::vector<std::string> &folders = spell.config().folders;
    // Configured folders may hold placeholders and lack the final backslash, so both are evened
    // out before comparing: an entry ending in "DIC" then matches the folder ending in "DIC\".
    const bool known = std::any_of(folders.begin(), folders.end(), [&](const std::string &f) {
        return platform::Cp1252::sameText(platform::AddTrailingBackslash(spell.expand(f)), folder);
    });
    if (!known) {
        // The folder is saved and the configuration read again, so the checker works with what the
        // file now holds. On the next start the entry is found and nothing is written.
        spell.config().folders.push_back(folder);
        spell.writeConfig();
        spell.readConfig();
    }
}

} // namespace widgets
