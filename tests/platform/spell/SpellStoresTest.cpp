// The spell engine's files shared by several programs: merged saves, failed saves, encodings
// and the main dictionaries' links.
#include "SpellFixture.h"

#include "support/OpenFaultScope.h"

#include "platform/files/PathNames.h"
#include "platform/spell/CustomDictionary.h"
#include "platform/spell/LineFile.h"
#include "platform/spell/MainDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

using platform::FileError;
using platform::spell::CustomDictionary;
using platform::spell::LearningStore;
using platform::spell::LineFile;
using platform::spell::MainDictionary;
using platform::spell::SpellChecker;
using platform::spell::SpellConfig;
using platform::spell::SpellOption;
using platform::spell::TextEncoding;
using platform::spell::WordList;
using spelltest::Checker;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

namespace {

// The peer program; with `output` its standard output goes there.
pid_t spawnPeer(const std::vector<std::string> &args, int output = -1)
{
    const std::string program = testsupport::testProgramDir() + "spell_store_peer";
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A pipe whose read end does not block; both ends close with it.
struct Pipe
{
    Pipe()
    {
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    ~Pipe()
    {
        closeWriteEnd();
        ::close(fds[0]);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    void closeWriteEnd()
    {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
    // The bytes waiting now; false once every writer has gone.
    bool drain(int &count)
    {
        char buffer[64];
        for (;;) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n > 0)
                count += static_cast<int>(n);
            else if (n == 0)
                return false;
            else if (errno != EINTR)
                return true; // EAGAIN: nothing more yet
        }
    }
    int fds[2] = {-1, -1};
};

int exitCode(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool exists(const std::string &path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// Two programs that loaded the file long before save into it at the same moment, round after
// round: neither loses what the other saved.
TEST(SpellSharedFiles, TwoProgramsSavingAtOnceBothKeepTheirEntries)
{
    constexpr int Rounds = 50;
    for (const std::string kind : {"adu", "adl", "cfg"}) {
        TempDir dir;
        const std::string file = dir.file("shared." + kind);
        for (int round = 0; round < Rounds; ++round) {
            const std::string go = dir.file("go");
            ::unlink(go.c_str());
            std::vector<pid_t> peers;
            std::vector<std::string> ready;
            for (const char *who : {"A", "B"}) {
                ready.push_back(dir.file(std::string("ready") + who));
                ::unlink(ready.back().c_str());
                peers.push_back(spawnPeer({kind,
                                           file,
                                           std::string("Wort") + who + std::to_string(round),
                                           ready.back(),
                                           go}));
            }
            for (const std::string &r : ready)
                while (!exists(r))
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            writeFileBytes(go, "");
            for (pid_t pid : peers)
                ASSERT_EQ(exitCode(pid), 0) << kind << " round " << round;
        }
        // Every word of both programs, each once.
        std::vector<std::string> words;
        for (int round = 0; round < Rounds; ++round)
            for (const char *who : {"A", "B"})
                words.push_back(std::string("Wort") + who + std::to_string(round));
        if (kind == "adu") {
            CustomDictionary dictionary(file);
            ASSERT_TRUE(dictionary.load());
            EXPECT_EQ(dictionary.acceptedCount(), 2 * Rounds);
            for (const std::string &word : words)
                EXPECT_TRUE(dictionary.isAccepted(word)) << word;
        } else if (kind == "adl") {
            LearningStore learning(file);
            ASSERT_TRUE(learning.load());
            for (const std::string &word : words)
                EXPECT_EQ(learning.learned(word), std::vector<std::string>{"Ersatz"}) << word;
        } else {
            SpellConfig config;
            ASSERT_TRUE(config.read(file));
            for (const std::string &word : words)
                EXPECT_EQ(std::count(config.folders.begin(), config.folders.end(), word + "/"), 1)
                    << word;
        }
    }
}

// Another program writes the dictionary in place under its lock, again and again: every load
// meanwhile waits for the lock and holds all the words. The loads go on until the other
// program has reported ten saves, however fast a load is.
TEST(SpellSharedFiles, ALoadWhileAnotherProgramWritesInPlaceHoldsItsWords)
{
    constexpr int Words = 40;
    constexpr int Saves = 10;
    // Ten saves take the other program some 40 ms; only a hang comes near this.
    constexpr auto Bound = std::chrono::seconds(120);
    TempDir dir;
    const std::string file = dir.file("Firma.adu");
    std::string text = "#TarvoADU 1\r\n";
    for (int i = 0; i < Words; ++i)
        text += "+Fachwort" + std::to_string(i) + "\r\n";
    writeFileBytes(file, text);
    const std::string ready = dir.file("ready");
    const std::string go = dir.file("go");
    Pipe reports;
    const pid_t peer = spawnPeer({"rewrite", file, "-", ready, go}, reports.fds[1]);
    reports.closeWriteEnd();
    int saves = 0;
    // an end of the reports before the ready file: the other program could not start
    while (!exists(ready) && reports.drain(saves))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(exists(ready)) << "the other program ended with " << exitCode(peer);
    writeFileBytes(go, "");
    int loads = 0;
    int failed = 0;
    int incomplete = 0;
    bool peerRunning = true;
    const auto deadline = std::chrono::steady_clock::now() + Bound;
    while (saves < Saves && peerRunning && std::chrono::steady_clock::now() < deadline) {
        CustomDictionary dictionary(file);
        if (!dictionary.load())
            ++failed;
        else if (dictionary.acceptedCount() != Words)
            ++incomplete;
        ++loads;
        peerRunning = reports.drain(saves);
    }
    ::unlink(go.c_str());
    EXPECT_GE(saves, Saves) << "the other program reported " << saves << " saves during " << loads
                            << " loads, then "
                            << (peerRunning ? "the bound of 120 s ran out" : "it ended");
    EXPECT_EQ(failed, 0) << "of " << loads << " loads failed";
    EXPECT_EQ(incomplete, 0) << "of " << loads << " loads without all the words";
    EXPECT_EQ(exitCode(peer), 0) << "the other program saved fewer than ten times";
}

TEST(SpellWordFiles, AFailedLoadKeepsTheWordsOfTheLastOne)
{
    TempDir dir;
    const std::string file = dir.file("Firma.adu");
    writeFileBytes(file, "#TarvoADU 1\r\n+Paketliste\r\n");
    CustomDictionary dictionary(file);
    ASSERT_TRUE(dictionary.load());
    ASSERT_TRUE(dictionary.isAccepted("Paketliste"));
    // Another program left a folder where the file was: nothing can be read.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(dictionary.load());
    EXPECT_TRUE(dictionary.failure().failed());
    EXPECT_TRUE(dictionary.isAccepted("Paketliste"));
    EXPECT_EQ(dictionary.acceptedCount(), 1);
}

// A save takes over what another program saved meanwhile, in each of the three files.
TEST(SpellSharedFiles, ASaveTakesOverWhatOthersSavedMeanwhile)
{
    Checker first;
    SpellChecker second;
    second.setAppDir(first.dir.path());
    second.setDictionaryFolder(first.dir.path());
    second.setLearningFile("  %AppDir%\\Tarvo_sp.adl");
    ASSERT_TRUE(first.checker.writeConfig());
    second.readConfig();
    ASSERT_TRUE(second.activeCustomDictionary());

    ASSERT_TRUE(first.checker.addWord("Paketliste"));
    ASSERT_TRUE(second.addWord("Lieferschein"));
    EXPECT_TRUE(second.isWordAccepted("Paketliste"));
    ASSERT_TRUE(first.checker.activeCustomDictionary()->removeAccepted("Paketliste"));
    ASSERT_TRUE(second.addWord("Versandliste"));
    EXPECT_FALSE(second.isWordAccepted("Paketliste"));
    EXPECT_TRUE(first.checker.isWordAccepted("Lieferschein")); // dropped nothing of the other's

    first.checker.learn("Strase",
                        "Stra\xDF"
                        "e");
    second.learn("Strase",
                 "Stra\xDF"
                 "e");
    second.learn("Strase", "Strasse");
    EXPECT_EQ(second.suggestions("Strase").front(),
              "Stra\xDF"
              "e"); // 2 against 1

    first.checker.config().options.set(SpellOption::Upcase, false);
    ASSERT_TRUE(first.checker.writeConfig());
    second.config().activeExternalLists.push_back(first.dir.file("German.txt"));
    second.config().activeCustomDictionary = "Firma.adu";
    ASSERT_TRUE(second.writeConfig());
    EXPECT_FALSE(second.config().options.has(SpellOption::Upcase));
    SpellConfig stored;
    ASSERT_TRUE(stored.read(first.dir.file("Spell.cfg")));
    EXPECT_FALSE(stored.options.has(SpellOption::Upcase));
    EXPECT_EQ(stored.activeExternalLists, std::vector<std::string>{first.dir.file("German.txt")});
    EXPECT_EQ(stored.activeCustomDictionary, "Firma.adu");
    EXPECT_EQ(stored.folders, std::vector<std::string>{first.dir.path()});
}

// A dictionary that cannot be written: "add" fails with the file and the reason, the word
// does not count, and the file is as it was.
TEST(SpellSharedFiles, AFailedSaveIsAFailureAndChangesNothing)
{
    struct Case
    {
        const char *name;
        bool readOnlyFile; // else the file layer refuses writing as a read-only folder would
    } const cases[] = {{"no write permission", false}, {"read-only file", true}};
    for (const Case &c : cases) {
        Checker k;
        ASSERT_TRUE(k.checker.addWord("Paketliste"));
        const std::string file = k.dir.file("Tarvo.adu");
        const std::string before = readFileBytes(file);
        {
            std::unique_ptr<testsupport::OpenFaultScope> fault;
            if (c.readOnlyFile)
                ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
            else
                fault = std::make_unique<testsupport::OpenFaultScope>("Tarvo.adu", EACCES, true);
            EXPECT_FALSE(k.checker.addWord("Lieferschein")) << c.name;
            EXPECT_FALSE(k.checker.isWordAccepted("Lieferschein")) << c.name;
            const platform::FileFailure &failure = k.checker.saveFailure();
            EXPECT_EQ(failure.error, FileError::AccessDenied) << c.name;
            EXPECT_EQ(failure.path, file) << c.name;
            EXPECT_EQ(failure.saveMessage(),
                      "Datei " + file + " kann nicht gespeichert werden: Zugriff verweigert")
                << c.name;
            EXPECT_FALSE(k.checker.activeCustomDictionary()->addExcluded("Standart")) << c.name;
        }
        EXPECT_EQ(readFileBytes(file), before) << c.name;
        CustomDictionary reread(file);
        ASSERT_TRUE(reread.load());
        EXPECT_EQ(reread.acceptedCount(), 1) << c.name;
        EXPECT_EQ(reread.excludedCount(), 0) << c.name;
        ::chmod(file.c_str(), 0644);
        // Writable again: the next add is saved, the failure is gone.
        EXPECT_TRUE(k.checker.addWord("Lieferschein")) << c.name;
        EXPECT_FALSE(k.checker.saveFailure().failed()) << c.name;
    }
}

// The same words written by Windows (Windows-1252, CR LF) and by a Linux editor (UTF-8, with
// and without a byte-order mark) are the same words; a save keeps each file's encoding and
// every line it does not change, also characters Windows-1252 has no byte for.
TEST(SpellWordFiles, Utf8AndWindows1252FilesGiveTheSameWordsAndKeepTheirEncoding)
{
    const struct
    {
        const char *name;
        TextEncoding encoding;
        std::string list;       // an external word list
        std::string dictionary; // a custom dictionary before the change
        std::string changed;    // after adding "Größe" and removing "Paket"
    } cases[] = {
        {"Windows-1252",
         TextEncoding::Cp1252,
         "M\xFCller\r\nStra\xDF"
         "e\r\nPaket\r\n",
         "+M\xFCller\r\n+Paket\r\n# Notiz\r\n",
         "+Gr\xF6\xDF"
         "e\r\n+M\xFCller\r\n# Notiz\r\n"},
        {"UTF-8",
         TextEncoding::Utf8,
         "M\xC3\xBCller\nStra\xC3\x9F"
         "e\nPaket",
         "+M\xC3\xBCller\n+Paket\n# Notiz \xC5\x82\n",
         "+Gr\xC3\xB6\xC3\x9F"
         "e\n+M\xC3\xBCller\n# Notiz \xC5\x82\n"},
        {"UTF-8 with byte-order mark",
         TextEncoding::Utf8Bom,
         "\xEF\xBB\xBFM\xC3\xBCller\nStra\xC3\x9F"
         "e\nPaket\n",
         "\xEF\xBB\xBF+Paket\n+M\xC3\xBCller\n",
         "\xEF\xBB\xBF+Gr\xC3\xB6\xC3\x9F"
         "e\n+M\xC3\xBCller\n"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        writeFileBytes(dir.file("German.txt"), c.list);
        WordList list(dir.file("German.txt"));
        ASSERT_TRUE(list.load()) << c.name;
        EXPECT_EQ(list.count(), 3) << c.name;
        for (const char *w : {"M\xFCller",
                              "Stra\xDF"
                              "e",
                              "Paket"})
            EXPECT_TRUE(list.contains(w)) << c.name << " " << w;

        writeFileBytes(dir.file("Firma.adu"), c.dictionary);
        CustomDictionary dictionary(dir.file("Firma.adu"));
        ASSERT_TRUE(dictionary.load()) << c.name;
        EXPECT_TRUE(dictionary.isAccepted("M\xFCller")) << c.name;
        ASSERT_TRUE(dictionary.addAccepted("Gr\xF6\xDF"
                                           "e"))
            << c.name;
        ASSERT_TRUE(dictionary.removeAccepted("Paket")) << c.name;
        EXPECT_EQ(readFileBytes(dir.file("Firma.adu")), c.changed) << c.name;
        EXPECT_EQ(LineFile(c.changed).encoding(), c.encoding) << c.name;
    }
}

TEST(SpellWordFiles, AnUnusableOrHugeFileIsRefusedNotRead)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("Ordner.adu"));
    CustomDictionary folder(dir.file("Ordner.adu"));
    EXPECT_FALSE(folder.load());
    EXPECT_FALSE(folder.addAccepted("Wort"));
    EXPECT_TRUE(folder.failure().failed());

    // A sparse file beyond the cap costs no read.
    const std::string huge = dir.file("Riesig.txt");
    writeFileBytes(huge, "Wort\n");
    ASSERT_EQ(::truncate(huge.c_str(), platform::spell::MaxWordFileBytes + 1), 0);
    WordList list(huge);
    EXPECT_FALSE(list.load());
    EXPECT_EQ(list.count(), 0);
}

// Debian's de_BE, de_DE and de_LU are links to one pair: one entry, named by the pair's own
// file, and active whichever of its names the configuration holds.
TEST(SpellMainDictionaries, NamesLinkedToOnePairGiveOneEntry)
{
    Checker c;
    c.checker.config().folders = {c.dir.path()};
    testsupport::writeSpellDictionary(c.dir.path(), "de_DE", false);
    testsupport::writeSpellDictionary(c.dir.path(), "de_CH", false);
    for (const char *link : {"de_BE", "de_LU"})
        for (const char *ext : {".aff", ".dic"})
            std::filesystem::create_symlink(std::string("de_DE") + ext,
                                            c.dir.file(std::string(link) + ext));
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto &e : c.checker.availableMainDictionaries())
        entries.emplace_back(e.language, platform::ExtractFileName(e.dicPath));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Deutsch (Deutschland)", "de_DE.dic"},
        {MainDictionary::languageName(c.dir.file("de_CH.aff")), "de_CH.dic"},
        {MainDictionary::languageName(c.dir.file("de_XX.aff")), "de_XX.dic"},
    };
    EXPECT_EQ(entries, expected);

    c.checker.config().activeMainDictionaries = {"de_BE.dic", "de_LU.dic"};
    EXPECT_TRUE(c.checker.isMainDictionaryActive(c.dir.file("de_DE.dic")));
    EXPECT_FALSE(c.checker.isMainDictionaryActive(c.dir.file("de_CH.dic")));
    c.checker.setMainDictionaryActive(c.dir.file("de_DE.dic"), false);
    EXPECT_TRUE(c.checker.config().activeMainDictionaries.empty());
    EXPECT_FALSE(c.checker.isWordAccepted("Haus"));
    c.checker.setMainDictionaryActive(c.dir.file("de_DE.dic"), true);
    EXPECT_TRUE(c.checker.isWordAccepted("Haus"));
}

} // namespace

// A stored count at the top of int, or beyond it, saturates: learning it again keeps it at
// the top (it never wraps to a negative count that would drop the choice).
TEST(SpellLearning, CountsSaturateInsteadOfOverflowing)
{
    TempDir dir;
    const std::string intMax
        = readFileBytes(std::string(TARVO_TEST_DATA_DIR) + "hostile/learn_intmax.txt");
    const std::pair<const char *, std::string> stores[] = {
        {"at the top of int", intMax},
        {"beyond int", "Haus\tHans\t99999999999\nHaus\tHaut\t5\n"},
    };
    for (const auto &[name, bytes] : stores) {
        SCOPED_TRACE(name);
        const std::string file = dir.file("learn.txt");
        writeFileBytes(file, bytes);
        LearningStore learning(file);
        ASSERT_TRUE(learning.load());
        EXPECT_EQ(learning.learned("Haus"), (std::vector<std::string>{"Hans", "Haut"}));
        ASSERT_TRUE(learning.learn("Haus", "Hans"));
        EXPECT_EQ(learning.learned("Haus"), (std::vector<std::string>{"Hans", "Haut"}));
        EXPECT_NE(readFileBytes(file).find("Haus\tHans\t2147483647"), std::string::npos)
            << readFileBytes(file);
    }
}
