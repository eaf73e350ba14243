/*
 * Exercises the spelling engine with small known inputs: the main dictionary, the custom word
 * file, learned replacements, the configuration file and the checker that joins them. Tests of the
 * joined behaviour mostly take the fixture's Checker, which sits on its own temporary folder with
 * a tiny dictionary; the rest build one object directly. Whether something was stored is shown by
 * opening a second object on the same file and asking it. Words are passed as Windows-1252 bytes,
 * whatever encoding the dictionary file has.
 */
#include "SpellFixture.h"

#include "platform/spell/MainDictionary.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

using platform::spell::CustomDictionary;
using platform::spell::MainDictionary;
using platform::spell::SpellChecker;
using platform::spell::SpellConfig;
using platform::spell::SpellOption;
using platform::spell::TextWord;
using spelltest::Checker;

namespace {

bool contains(const std::vector<std::string> &list, const std::string &word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

// The quoted flag matters to the Quoted option alone in these tests; the other fields of TextWord
// keep their defaults.
TextWord word(const std::string &w, bool quoted = false)
{
    TextWord t;
    t.word = w;
    t.quotedLine = quoted;
    return t;
}

// Words through both encodings of the same tiny dictionary: suffix rules, umlauts and \xDF.
TEST(SpellDictionary, AcceptsInflectedFormsAndFindsUnknownWordsInBothEncodings)
{
    // Literals are split after an escape when the next letter is a hex digit: "\xDFe" would be
    // read as one oversized escape, while "H\xE4user" can stay whole because "u" is no hex digit.
    const struct
    {
        const char *word;
        bool accepted;
    } cases[] = {
        {"Stra\xDF"
         "e",
         true},
        {"Stra\xDF"
         "en",
         true},
        {"Gr\xF6\xDF"
         "en",
         true},
        {"H\xE4user", true},
        {"Hauses", true},
        {"Briefe", true},
        {"Strasse", false},
        {"Grossen", false},
        {"Hausn", false},
        {"Gr\xFC\xDF"
         "e",
         false},
    };
    for (bool utf8 : {false, true}) {
        // Both passes use the base name "d", so each gets its own folder. It is declared before
        // the dictionary and therefore outlives it.
        testsupport::TempDir dir;
        spelltest::writeDictionary(dir.path(), "d", utf8);
        const MainDictionary dict(dir.file("d.aff"), dir.file("d.dic"));
        ASSERT_TRUE(dict.isValid());
        EXPECT_EQ(dict.encoding(), utf8 ? "UTF-8" : "ISO8859-1");
        for (const auto &c : cases)
            EXPECT_EQ(dict.accepts(c.word), c.accepted) << c.word << " utf8=" << utf8;
        // The word asked for lacks one letter of the expected one. The place in the list is left
        // open, as just its presence matters here.
        const auto s = dict.suggest("Strase");
        EXPECT_TRUE(contains(s,
                             "Stra\xDF"
                             "e"))
            << "utf8=" << utf8;
    }
}

TEST(SpellDictionary, MissingFilesAndOverlongWordsAreRefusedWithoutCrash)
{
    testsupport::TempDir dir;
    // Constructing on absent files must not fail by itself: the object stays usable, reports
    // itself invalid and accepts no word.
    const MainDictionary missing(dir.file("no.aff"), dir.file("no.dic"));
    EXPECT_FALSE(missing.isValid());
    EXPECT_FALSE(missing.accepts("Haus"));
    EXPECT_EQ(MainDictionary::languageName(dir.file("no.aff")), "???");

    spelltest::writeDictionary(dir.path(), "de_DE", false);
    const MainDictionary dict(dir.file("de_DE.aff"), dir.file("de_DE.dic"));
    // 5000 letters are far beyond a real word; the dictionary has to answer with a plain refusal
    // and an empty suggestion list.
    EXPECT_FALSE(dict.accepts(std::string(5000, 'a')));
    EXPECT_TRUE(dict.suggest(std::string(5000, 'a')).empty());
    EXPECT_EQ(MainDictionary::languageName(dir.file("de_DE.aff")), "Deutsch (Deutschland)");
}

TEST(SpellDictionary, RealGermanDictionary)
{
    const std::string folder(platform::spell::SystemDictionaryFolder);
    // The real dictionary belongs to the system, so its absence skips the test instead of failing
    // it. The folder constant must end in a separator, since the file name is appended directly.
    if (!QFileInfo::exists(QString::fromStdString(folder + "de_DE.dic")))
        GTEST_SKIP() << "hunspell-de-de is not installed: " << folder << "de_DE.dic missing";
    const MainDictionary dict(folder + "de_DE.aff", folder + "de_DE.dic");
    for (const char *w : {"Stra\xDF"
                          "e",
                          "Gr\xFC\xDF"
                          "e",
                          "M\xE4"
                          "dchen",
                          "\xFC"
                          "ber"})
        EXPECT_TRUE(dict.accepts(w)) << w;
    EXPECT_FALSE(dict.accepts("Strase"));
    EXPECT_TRUE(contains(dict.suggest("Strase"),
                         "Stra\xDF"
                         "e"));
}

TEST(SpellLearning, AChosenReplacementIsOfferedFirstAlsoAfterRestart)
{
    Checker c;
    const auto before = c.checker.suggestions("Strase");
    ASSERT_FALSE(before.empty());
    // Without this the test would prove nothing: if the word were first already, learning it would
    // change nothing visible.
    ASSERT_NE(before.front(),
              "Stra\xDF"
              "en");
    c.checker.learn("Strase",
                    "Stra\xDF"
                    "en");
    EXPECT_EQ(c.checker.suggestions("Strase").front(),
              "Stra\xDF"
              "en");
    // The trimmed learning name: the file lies in the program folder.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(c.dir.file("Tarvo_sp.adl"))));

    // This checker is given no dictionary folder and no reload, so the list holds the learned word
    // alone, which must have come from the file.
    SpellChecker restarted;
    restarted.setAppDir(c.dir.path());
    restarted.setLearningFile("  %AppDir%\\Tarvo_sp.adl");
    EXPECT_EQ(restarted.suggestions("Strase"),
              std::vector<std::string>{"Stra\xDF"
                                       "en"});
}

TEST(SpellCustomDictionary, EntriesPersistAndRefusalsChangeNothing)
{
    testsupport::TempDir dir;
    CustomDictionary d(dir.file("Tarvo.adu"));
    EXPECT_TRUE(d.load());
    EXPECT_TRUE(d.addAccepted("Paketliste"));
    EXPECT_TRUE(d.addAccepted("M\xFCller"));
    // A second add of the same word returns false. The next one is refused because the file keeps
    // one entry per line, and a line break would cut the word in two.
    EXPECT_FALSE(d.addAccepted("Paketliste"));
    EXPECT_FALSE(d.addAccepted("zwei\nZeilen"));
    EXPECT_TRUE(d.addExcluded("Standart"));
    EXPECT_TRUE(d.addAutoCorrect("dsa", "das"));
    EXPECT_FALSE(d.addAutoCorrect("ab", "ab"));

    // No save is called before this: each successful add has already written the file.
    CustomDictionary again(dir.file("Tarvo.adu"));
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.acceptedCount(), 2);
    EXPECT_TRUE(again.isAccepted("M\xFCller"));
    EXPECT_TRUE(again.isExcluded("Standart"));
    EXPECT_EQ(again.autoCorrectFor("dsa"), "das");
    EXPECT_EQ(again.autoCorrectItem(0), std::make_pair(std::string("dsa"), std::string("das")));
    EXPECT_TRUE(again.removeAccepted("Paketliste"));

    CustomDictionary third(dir.file("Tarvo.adu"));
    third.load();
    // The removal was stored too, so the remaining word has moved up to index 0.
    EXPECT_EQ(third.acceptedCount(), 1);
    EXPECT_EQ(third.acceptedItem(0), "M\xFCller");
}

TEST(SpellWordTest, CustomExcludedExternalAndOptionsDecide)
{
    Checker c;
    // The checker's own dictionary, not a copy: the exclusion added through this pointer further
    // down changes the checker's next answer without a reload.
    CustomDictionary *target = c.checker.activeCustomDictionary();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->path(), c.dir.file("Tarvo.adu"));
    EXPECT_FALSE(c.checker.isWordAccepted("Paketliste"));
    EXPECT_TRUE(c.checker.addWord("Paketliste"));
    EXPECT_TRUE(c.checker.isWordAccepted("Paketliste"));

    // An excluded word is wrong although the main dictionary has it.
    ASSERT_TRUE(c.checker.isWordAccepted("Briefe"));
    target->addExcluded("Briefe");
    EXPECT_FALSE(c.checker.isWordAccepted("Briefe"));

    // The German word list counts only while it is active.
    testsupport::writeFileBytes(c.dir.file("German.txt"), "Versandliste\r\nZustellung\n");
    EXPECT_FALSE(c.checker.isWordAccepted("Versandliste"));
    c.checker.setExternalListActive(c.dir.file("German.txt"), true);
    // One line of the list ends in CR LF and the other in LF; neither ending may become part of
    // the word.
    EXPECT_TRUE(c.checker.isWordAccepted("Versandliste"));
    EXPECT_TRUE(c.checker.isWordAccepted("Zustellung"));
    c.checker.setExternalListActive(c.dir.file("German.txt"), false);
    EXPECT_FALSE(c.checker.isWordAccepted("Versandliste"));

    const struct
    {
        const char *word;
        SpellOption option;
        bool quoted;
    } optionCases[] = {
        {"GMBH", SpellOption::Upcase, false},
        {"\xC4RGER", SpellOption::Upcase, false},
        {"A4blatt", SpellOption::Numbers, false},
        {"info@firma.de", SpellOption::Internet, false},
        {"www.firma.de", SpellOption::Internet, false},
        {"Wortt", SpellOption::Quoted, true},
    };
    for (const auto &oc : optionCases) {
        c.checker.config().options.set(oc.option, true);
        EXPECT_FALSE(c.checker.isMisspelled(word(oc.word, oc.quoted))) << oc.word;
        c.checker.config().options.set(oc.option, false);
        EXPECT_TRUE(c.checker.isMisspelled(word(oc.word, oc.quoted))) << oc.word;
    }
}

TEST(SpellCustomDictionary, FilesAreCreatedRenamedAndDeleted)
{
    Checker c;
    const std::string path = c.checker.createCustomDictionary("Firma");
    EXPECT_EQ(path, c.dir.file("Firma.adu"));
    EXPECT_TRUE(contains(c.checker.availableCustomDictionaries(), path));
    c.checker.setCustomDictionaryActive(path, true);
    c.checker.openCustomDictionary(path)->addAccepted("Kundennr");
    EXPECT_TRUE(c.checker.isWordAccepted("Kundennr"));
    EXPECT_TRUE(c.checker.renameCustomDictionary(path, "Kunden"));
    // The renamed dictionary stays active under its new name, without being activated again.
    EXPECT_TRUE(c.checker.isWordAccepted("Kundennr"));
    // A rename to the name the file already has returns false, and the file stays for the delete
    // that follows.
    EXPECT_FALSE(c.checker.renameCustomDictionary(c.dir.file("Kunden.adu"), "Kunden.adu"));
    EXPECT_TRUE(c.checker.deleteCustomDictionary(c.dir.file("Kunden.adu")));
    EXPECT_FALSE(c.checker.isWordAccepted("Kundennr"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(c.dir.file("Kunden.adu"))));
}

TEST(SpellConfigFile, RoundTripsAndFallsBackToDefaults)
{
    testsupport::TempDir dir;
    SpellConfig c = SpellConfig::defaults();
    EXPECT_EQ(c.activeMainDictionaries, std::vector<std::string>{"de_DE.dic"});
    c.options.set(SpellOption::Upcase, false);
    c.options.set(SpellOption::User2, true);
    c.activeCustomDictionaries = {dir.file("M\xFCller.adu")};
    c.activeExternalLists = {dir.file("German.txt")};
    c.activeCustomDictionary = "Firma.adu";
    c.folders.push_back(dir.file("DIC/"));
    platform::FileFailure failure;
    ASSERT_TRUE(c.save(dir.file("Spell.cfg"), c, failure));
    SpellConfig read;
    EXPECT_TRUE(read.read(dir.file("Spell.cfg")));
    EXPECT_EQ(read, c);

    for (const char *bytes :
         {"", "garbage\n", "[TarvoSpell 1]\nOptions=Nope\n", "[TarvoSpell 1]\nUnknown=1\n"}) {
        testsupport::writeFileBytes(dir.file("bad.cfg"), bytes);
        // Starts from the changed configuration, so equality with the defaults shows that a failed
        // read resets the object instead of leaving the old values. The inputs are an empty file,
        // a missing header, an unknown option and an unknown key.
        SpellConfig bad = c;
        EXPECT_FALSE(bad.read(dir.file("bad.cfg"))) << bytes;
        EXPECT_EQ(bad, SpellConfig::defaults()) << bytes;
    }
    SpellConfig missing = c;
    EXPECT_FALSE(missing.read(dir.file("none.cfg")));
    EXPECT_EQ(missing, SpellConfig::defaults());
    c.reset();
    EXPECT_EQ(c, SpellConfig::defaults());
}

TEST(SpellComponent, OneInstanceUntilTheEndRoutine)
{
    // The instance is shared by the whole process, so one left by an earlier test has to go first.
    SpellChecker::release();
    EXPECT_FALSE(SpellChecker::exists());
    SpellChecker &a = SpellChecker::instance();
    SpellChecker &b = SpellChecker::instance();
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(SpellChecker::exists());
    // Both references dangle from here on; just exists() may be asked.
    SpellChecker::release();
    EXPECT_FALSE(SpellChecker::exists());
}

TEST(SpellComponent, ConfigPathExpandsPlaceholders)
{
    SpellChecker s;
    // The folder ends in "/" and the placeholder is followed by "\\", yet the result has a single
    // "/" between folder and name.
    s.setAppDir("/opt/tarvo/");
    s.setConfigFile("%AppDir%\\Spell.cfg");
    EXPECT_EQ(s.configPath(), "/opt/tarvo/Spell.cfg");
    EXPECT_EQ(s.expand("  %AppDir%\\%ConfigID%_sp.adl"), "/opt/tarvo/Tarvo_sp.adl");
}

} // namespace
