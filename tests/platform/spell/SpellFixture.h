#pragma once

#include "support/SpellDictionary.h"
#include "support/TempDir.h"

#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"

#include <string>

namespace spelltest {

// The shared tiny German dictionary (see support/SpellDictionary.h).
inline void writeDictionary(const std::string &folder, const std::string &base, bool utf8)
{
    testsupport::writeSpellDictionary(folder, base, utf8);
}

// A checker on a fresh program folder "<tmp>/" with "DIC/" holding the tiny dictionary
// "xx_DE" as its only main dictionary.
struct Checker
{
    testsupport::TempDir dir;
    platform::spell::SpellChecker checker;

    explicit Checker(bool utf8 = false)
    {
        writeDictionary(dir.path(), "de_XX", utf8);
        checker.setAppDir(dir.path());
        checker.setDictionaryFolder(dir.path());
        checker.setInternalWordList(dir.file("IG_EX.DIC"));
        checker.setLearningFile("  %AppDir%\\Tarvo_sp.adl");
        checker.readConfig();
        checker.config().folders = {dir.path()};
        checker.config().activeMainDictionaries = {"de_XX.dic"};
        checker.config().activeCustomDictionary = "%ConfigID%.adu";
        checker.reloadDictionaries();
    }
};

} // namespace spelltest
