#pragma once

#include "support/TempDir.h"

#include "platform/Cp1252.h"
#include "platform/spell/SpellChecker.h"

#include <string>

namespace spelltest {

// A tiny German dictionary with suffix rules, in Latin-1 or UTF-8, so the tests see both sides
// of the encoding edge. Words: Stra\xDFe (+n), Gr\xF6\xDFe (+n), Haus (+es, H\xE4user via its
// own entry), Brief (+e, +es), gehen, M\xFCller.
inline void writeDictionary(const std::string &folder, const std::string &base, bool utf8)
{
    std::string aff = std::string("SET ") + (utf8 ? "UTF-8" : "ISO8859-1") + "\n"
                      + "TRY esianrtolcdugmphbyfvkwz\xE4\xF6\xFC\xDF\n"
                        "SFX N Y 1\nSFX N 0 n e\n"
                        "SFX E Y 2\nSFX E 0 e .\nSFX E 0 es .\n";
    std::string dic = "6\nStra\xDF"
                      "e/N\nGr\xF6\xDF"
                      "e/N\nHaus/E\nH\xE4user\nBrief/E\ngehen\n";
    if (utf8) {
        aff = platform::Cp1252::toUtf8(aff);
        dic = platform::Cp1252::toUtf8(dic);
    }
    testsupport::writeFileBytes(folder + base + ".aff", aff);
    testsupport::writeFileBytes(folder + base + ".dic", dic);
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
