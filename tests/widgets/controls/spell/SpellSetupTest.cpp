// The suite's set-up of the spell checker on a real program folder.
#include "controls/spell/SpellSetup.h"

#include "platform/spell/CustomDictionary.h"
#include "platform/spell/SpellCheck.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/TextEditAccess.h"
#include "support/CaseNames.h"
#include "support/EnvScope.h"
#include "support/SpellDictionary.h"
#include "support/TempDir.h"

#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

using platform::spell::SpellChecker;
using testsupport::TempDir;

namespace {

// Counts the "Folder=" lines that name exactly this folder. The newline is part of the search
// text, so a line for "DIC/sub/" is no match when "DIC/" is looked for. Each search starts one
// character after the last hit and ends at npos.
int folderLines(const std::string &configFile, const std::string &folder)
{
    const std::string text = testsupport::readFileBytes(configFile);
    int count = 0;
    for (std::size_t at = text.find("Folder=" + folder + "\n"); at != std::string::npos;
         at = text.find("Folder=" + folder + "\n", at + 1))
        ++count;
    return count;
}

// A temporary program folder and the scope that makes it the program's own. dir has to stay
// declared before scope: scope is initialised from dir.path(), and on destruction it ends before
// the folder does. dic() builds the path and does not create the folder.
struct ProgramFolder
{
    TempDir dir;
    testsupport::ProgramDirScope scope{dir.path()};
    std::string dic() const { return dir.file("DIC/"); }
};

} // namespace

// The second run uses a new checker but finds the folder and the Spell.cfg left by the first, so
// it shows that a folder already stored is not added again.
TEST(SpellSetup, RunTwiceTheDictionaryFolderIsCreatedAndAddedOnce)
{
    ProgramFolder program;
    // Without this the check for the directory below could pass on a folder that was there before
    // the set-up ran.
    ASSERT_FALSE(std::filesystem::exists(program.dic()));
    for (int run = 0; run < 2; ++run) {
        SpellChecker spell;
        widgets::SetupSpellChecker(spell);
        EXPECT_TRUE(std::filesystem::is_directory(program.dic())) << run;
        EXPECT_EQ(spell.configPath(), program.dir.file("Spell.cfg")) << run;
        EXPECT_EQ(spell.dictionaryFolder(), program.dic()) << run;
        EXPECT_EQ(
            std::count(spell.config().folders.begin(), spell.config().folders.end(), program.dic()),
            1)
            << run;
        // Counts in the written file as well as in memory, since a doubled line would only show up
        // in the next run.
        EXPECT_EQ(folderLines(spell.configPath(), program.dic()), 1) << run;
    }
    EXPECT_EQ(widgets::GermanWordListFile(), program.dic() + "German.txt");
}

struct KnownFolderCase
{
    const char *name;
    // The placeholder is needed because the temporary path is not known when the cases are built.
    std::string folder; // as the configuration holds it; "<dic>" stands for the folder
    bool added;
};

struct KnownFolderTest : ::testing::TestWithParam<KnownFolderCase>
{
};

// The configuration is written before the set-up reads it. With "/usr/share/hunspell/" stored, the
// expected list is that folder followed by the program's own; with "<dic>dic/" it stays at one
// entry, in the stored spelling.
TEST_P(KnownFolderTest, TheFolderIsAddedOnlyWhenTheConfigurationLacksIt)
{
    const KnownFolderCase &c = GetParam();
    ProgramFolder program;
    std::string folder = c.folder;
    // The five characters of "<dic>" give way to the path of the program folder, so
    // "<dic>DIC/sub/" becomes a folder below dic(). Text without the placeholder is taken as it
    // is.
    if (const auto at = folder.find("<dic>"); at != std::string::npos)
        folder.replace(at, 5, program.dir.path());
    testsupport::writeFileBytes(
        program.dir.file("Spell.cfg"),
        "[TarvoSpell 1]\nOptions=Repeated\nTarget=%ConfigID%.adu\nFolder=" + folder + "\n");
    SpellChecker spell;
    widgets::SetupSpellChecker(spell);
    const std::vector<std::string> expected = c.added
                                                  ? std::vector<std::string>{folder, program.dic()}
                                                  : std::vector<std::string>{folder};
    EXPECT_EQ(spell.config().folders, expected);
    // The rest of the stored configuration is kept.
    EXPECT_TRUE(spell.config().options.has(platform::spell::SpellOption::Repeated));
    // The file lists Repeated alone, so Upcase has to be off after loading.
    EXPECT_FALSE(spell.config().options.has(platform::spell::SpellOption::Upcase));
}

INSTANTIATE_TEST_SUITE_P(
    Folders,
    KnownFolderTest,
    ::testing::Values(KnownFolderCase{"same spelling", "<dic>DIC/", false},
                      KnownFolderCase{"without trailing slash", "<dic>DIC", false},
                      KnownFolderCase{"other letter case", "<dic>dic/", false},
                      KnownFolderCase{"written with backslashes", "<dic>DIC\\", false},
                      KnownFolderCase{"the system folder only", "/usr/share/hunspell/", true},
                      KnownFolderCase{"a sub folder", "<dic>DIC/sub/", true}),
    testsupport::namedBy(&KnownFolderCase::name));

// The instance is shared by the process while its paths lie in this test's temporary folder, hence
// the release() at the end. The checks are EXPECTs so that a failure still reaches it; a failed
// ASSERT would return first.
TEST(SpellSetup, ConfiguresTheOneProcessWideComponent)
{
    ProgramFolder program;
    widgets::SetupSpellChecker(SpellChecker::instance());
    const SpellChecker &second = SpellChecker::instance();
    EXPECT_EQ(second.configId(), "Tarvo");
    EXPECT_EQ(second.configPath(), program.dir.file("Spell.cfg"));
    EXPECT_EQ(second.dictionaryFolder(), program.dic());
    EXPECT_TRUE(second.suggestionsAutoReplace());
    EXPECT_EQ(SpellChecker::instance().internalDictionary().path(), program.dic() + "IG_EX.DIC");
    EXPECT_EQ(second.customDictionaryPath(second.config().activeCustomDictionary),
              program.dic() + "Tarvo.adu");
    SpellChecker::release();
}

TEST(SpellSetup, AFolderThatCannotBeCreatedRaises)
{
    ProgramFolder program;
    // A plain file already holds the name "DIC", so no directory of that name can be made.
    testsupport::writeFileBytes(program.dir.file("DIC"), "a file where the folder belongs");
    SpellChecker spell;
    EXPECT_THROW(widgets::SetupSpellChecker(spell), std::runtime_error);
}

TEST(SpellSetup, AutoCorrectEntriesAreReplacedWithoutAskingDuringACheck)
{
    ProgramFolder program;
    // The dictionary is written before the set-up runs, so the folder has to be made here.
    std::filesystem::create_directories(program.dic());
    testsupport::writeSpellDictionary(program.dic(), "de_DE", false);
    SpellChecker spell;
    widgets::SetupSpellChecker(spell);
    spell.config().folders = {program.dic()};
    spell.reloadDictionaries();
    // The next statement dereferences the pointer, so a null must end the test.
    ASSERT_TRUE(spell.activeCustomDictionary());
    // Words are kept as Windows-1252 bytes, with \xDF for the sharp s. The literal is split
    // because a hex escape takes in every hex digit that follows, and "e" is one.
    spell.activeCustomDictionary()->addAutoCorrect("Strase",
                                                   "Stra\xDF"
                                                   "e");
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("Strase Hausn"));
    platform::spell::TextEditAccess text(&edit);
    // Notes the words that are asked about and answers at once with ignoreOnce(), which leaves the
    // word as it is. "Strase" must not turn up here, because its entry is applied without a
    // question.
    struct Recorder final : platform::spell::SpellDialogControl
    {
        std::vector<std::string> asked;
        void OnPromptWord(const std::string &word, bool) override
        {
            asked.push_back(word);
            ignoreOnce();
        }
    } dialog;
    dialog.connect(spell);
    EXPECT_TRUE(platform::spell::checkText(spell, text, dialog));
    EXPECT_EQ(dialog.asked, std::vector<std::string>{"Hausn"});
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("Stra\u00DFe Hausn"));
}
