#include "core/UserMode.h"
#include "core/FileStreamEx.h"
#include "platform/files/Process.h"

#include "support/LockHolder.h"
#include "support/LogCapture.h"
#include "support/NonRegularFiles.h"
#include "support/OpenFaultScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace core;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

namespace {

bool exists(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(UserMode, WriteBackCreatesExactlyTheKeysRead)
{
    TempDir dir;
    const std::string folder = dir.path();
    EXPECT_EQ(UserModeReadString("Ohne", "x", folder, false), "x");
    EXPECT_EQ(UserModeReadInteger("Ohne", 3, folder, false), 3);
    EXPECT_FALSE(exists(dir.file("UserMode.INI"))); // reads without write-back write nothing

    EXPECT_EQ(UserModeReadString("LPK.Text", "", folder, true), "");
    EXPECT_EQ(UserModeReadInteger("LPK.Zahl", 42, folder, true), 42);
    EXPECT_TRUE(UserModeReadBool("LPK.Schalter", true, folder, true));
    EXPECT_FALSE(UserModeReadBool("LPK.Aus", false, folder, true));
    EXPECT_EQ(UserModeReadInteger("LPK.Negativ", -7, folder, true), -7);
    const std::string expected = "[MODE]\r\nLPK.Text=\"\"\r\nLPK.Zahl=42\r\nLPK.Schalter=1\r\n"
                                 "LPK.Aus=0\r\nLPK.Negativ=-7\r\n";
    EXPECT_EQ(readFileBytes(dir.file("UserMode.INI")), expected);

    // A second round finds them and changes nothing.
    EXPECT_EQ(UserModeReadInteger("lpk.zahl", 1, folder, true), 42);
    EXPECT_EQ(UserModeReadString("LPK.TEXT", "x", folder, true), "");
    EXPECT_EQ(readFileBytes(dir.file("UserMode.INI")), expected);
}

TEST(UserMode, StringsRoundTripWithSemicolonsAndQuotes)
{
    TempDir dir;
    const std::string folder = dir.path();
    const char *values[] = {
        "a;b",
        "sag \"hallo\"; ok",
        "",
        "\"",
        "\"\"",
        "  R\xE4nder  ",
        "C:\\Pfad\\",
        "; nur",
        "x\" ; y",
    };
    for (const char *v : values) {
        UserModeWriteString("K", v, folder);
        EXPECT_EQ(UserModeReadString("K", "-", folder), v) << v;
    }
    UserModeWriteString("Z", "sag \"hallo\"; ok", folder);
    EXPECT_NE(readFileBytes(dir.file("UserMode.INI")).find("Z=\"sag \"\"hallo\"\"; ok\"\r\n"),
              std::string::npos);
}

TEST(UserMode, WriteBackNormalisesHandWrittenValues)
{
    TempDir dir;
    writeFileBytes(dir.file("UserMode.INI"),
                   "[MODE]\r\n"
                   "s=von Hand ; Kommentar\r\n"
                   "h=0x10\r\n"
                   "d=$1F\r\n"
                   "b=ja\r\n"
                   "q=\"a\"\"b\" Rest\r\n");
    const std::string folder = dir.path();
    EXPECT_EQ(UserModeReadString("s", "", folder, true), "von Hand");
    EXPECT_EQ(UserModeReadInteger("h", 0, folder, true), 16);
    EXPECT_EQ(UserModeReadInteger("d", 0, folder, true), 31);
    EXPECT_TRUE(UserModeReadBool("b", true, folder, true)); // a word: the default
    EXPECT_EQ(UserModeReadString("q", "", folder, true), "a\"b");
    EXPECT_EQ(readFileBytes(dir.file("UserMode.INI")),
              "[MODE]\r\n"
              "s=\"von Hand\" ; Kommentar\r\n"
              "h=16\r\n"
              "d=31\r\n"
              "b=1\r\n"
              "q=\"a\"\"b\"\r\n");
}

TEST(UserMode, EmptyKeyTouchesNothing)
{
    TempDir dir;
    const std::string folder = dir.path();
    EXPECT_EQ(UserModeReadString("", "Vorgabe", folder, true), "");
    EXPECT_EQ(UserModeReadInteger("", 5, folder, true), 5);
    EXPECT_TRUE(UserModeReadBool("", true, folder, true));
    UserModeWriteString("", "x", folder);
    UserModeWriteInteger("", 1, folder);
    UserModeWriteBool("", true, folder);
    EXPECT_FALSE(exists(dir.file("UserMode.INI")));
}

TEST(UserMode, QuotedDefaultComesBackUnquoted)
{
    TempDir dir;
    EXPECT_EQ(UserModeReadString("fehlt", "\"a\"\"b\"", dir.path()), "a\"b");
    EXPECT_EQ(UserModeReadString("fehlt", "kein \"Zitat\"", dir.path()), "kein \"Zitat\"");
}

TEST(UserMode, Unquote)
{
    const struct
    {
        const char *text, *expected;
    } cases[] = {
        {"\"abc\"", "abc"},
        {"\"a\"\"b\"", "a\"b"},
        {"\"\"", ""},
        {"\"offen", "offen"},
        {"\"ab\"cd", "ab"},
        {"\"\"\"\"", "\""},
        {"\"x\"\"", "x\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnquoteUserModeValue(c.text), c.expected) << c.text;
}

TEST(UserMode, FolderWithoutSlashAndTheProgramFolder)
{
    TempDir dir;
    std::string folder = dir.path();
    folder.pop_back();
    UserModeWriteInteger("k", 1, folder);
    EXPECT_EQ(readFileBytes(dir.file("UserMode.INI")), "[MODE]\r\nk=1\r\n");

    TempDir programDir;
    const char *old = std::getenv("TARVO_PROGRAM_DIR");
    const std::string saved = old ? old : "";
    ::setenv("TARVO_PROGRAM_DIR", programDir.path().c_str(), 1);
    UserModeWriteBool("p", true);
    EXPECT_TRUE(UserModeReadBool("p", false));
    if (old)
        ::setenv("TARVO_PROGRAM_DIR", saved.c_str(), 1);
    else
        ::unsetenv("TARVO_PROGRAM_DIR");
    EXPECT_EQ(readFileBytes(programDir.file("UserMode.INI")), "[MODE]\r\np=1\r\n");
}

TEST(UserMode, HeldFileKeepsItsStoredValues)
{
    TempDir dir;
    const std::string path = dir.file("UserMode.INI");
    const std::string stored = "[MODE]\r\ni=7\r\nb=0\r\ns=\"gespeichert\"\r\n";
    writeFileBytes(path, stored);

    // Another program holds the file a little longer than the readers try; were the
    // defaults written back after the failed reads, they would replace the stored values.
    testsupport::LockHolder holder(
        path, testsupport::LockHolder::Kind::Exclusive, TFileStreamEx::RetryTimeMs + 1500);

    const std::string folder = dir.path();
    std::string s;
    bool b = false;
    std::thread stringReader([&] { s = UserModeReadString("s", "Vorgabe", folder, true); });
    std::thread boolReader([&] { b = UserModeReadBool("b", true, folder, true); });
    const std::int32_t i = UserModeReadInteger("i", 5, folder, true);
    stringReader.join();
    boolReader.join();
    EXPECT_EQ(holder.wait(), 0);

    EXPECT_EQ(i, 5);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "Vorgabe");
    EXPECT_EQ(readFileBytes(path), stored);
}

// A file the user may not read (mode 000 for a user, EACCES from the file layer here, since
// the tests may run as root) is no file another program holds: each key costs one open, not
// 10 s of retries, takes its default, and nothing is written back over the values the user
// cannot see.
TEST(UserMode, UnreadableFileIsOpenedOnceAndNotWritten)
{
    TempDir dir;
    const std::string path = dir.file("UserMode.INI");
    const std::string stored = "[MODE]\r\ni=7\r\nb=0\r\ns=\"gespeichert\"\r\n";
    writeFileBytes(path, stored);
    const std::string folder = dir.path();
    for (const int osError : {EACCES, EPERM}) {
        SCOPED_TRACE(osError);
        testsupport::OpenFaultScope unreadable("UserMode.INI", osError);
        EXPECT_EQ(UserModeReadInteger("i", 5, folder, true), 5);
        EXPECT_EQ(unreadable.failed(), 1);
        EXPECT_TRUE(UserModeReadBool("b", true, folder, true));
        EXPECT_EQ(unreadable.failed(), 2);
        EXPECT_EQ(UserModeReadString("s", "Vorgabe", folder, true), "Vorgabe");
        EXPECT_EQ(unreadable.failed(), 3);
    }
    EXPECT_EQ(readFileBytes(path), stored);
}

// A folder that takes no writes (a read-only mount, no write permission): the module's start
// reads its keys with write-back and its close writes them; a key whose write fails is given
// up at once, never retried for 10 s.
TEST(UserMode, ReadOnlyFolderIsNotRetried)
{
    TempDir dir;
    const std::string path = dir.file("UserMode.INI");
    const std::string stored = "[MODE]\r\nLPK.AANZAHL=3\r\n";
    writeFileBytes(path, stored);
    const std::string folder = dir.path();
    testsupport::OpenFaultScope readOnly("UserMode.INI", EROFS, true);
    constexpr int keys = 24;
    for (int k = 0; k < keys; ++k) {
        const std::string key = "LPK.Key" + std::to_string(k);
        EXPECT_EQ(UserModeReadInteger(key, k, folder, true), k);
        UserModeWriteString(key, "x", folder);
    }
    EXPECT_EQ(UserModeReadInteger("LPK.AANZAHL", 1, folder, true), 3);
    // Each failed write is one attempt, not repeated when its file object goes.
    EXPECT_EQ(readOnly.failed(), 2 * keys);
    EXPECT_EQ(readFileBytes(path), stored);
}

// Where the file should be there is a folder: the read finds no file, and the write-back fails
// at its first attempt instead of trying for 10 s.
TEST(UserMode, FolderInPlaceOfTheFileFailsAtOnce)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("UserMode.INI").c_str(), 0777), 0);
    const testsupport::OpenFaultScope counter("UserMode.INI", 0);
    TFastIniFile ini(dir.file("UserMode.INI"));
    ini.WriteString(UserModeSection, "i", "5");
    EXPECT_THROW(ini.UpdateFile(), EFileStreamError);
    EXPECT_EQ(counter.opens(), 1);
    EXPECT_EQ(UserModeReadInteger("i", 5, dir.path(), true), 5);
}

// A NUL ends the text as the suite's INI files have it; writing the rest back would erase what
// stood behind it (the user's values, other programs' sections), so such a file is never written.
TEST(UserMode, FileCutAtANulIsNeverWritten)
{
    TempDir dir;
    const std::string path = dir.file("UserMode.INI");
    const std::string stored
        = std::string("[MODE]\r\na=1\r\n") + '\0' + "b=2\r\n[ANDERES]\r\nc=3\r\n";
    writeFileBytes(path, stored);
    const std::string folder = dir.path();
    EXPECT_EQ(UserModeReadInteger("a", 0, folder, true), 1);
    EXPECT_EQ(UserModeReadInteger("b", 5, folder, true), 5); // behind the NUL: not seen
    UserModeWriteInteger("a", 2, folder);
    UserModeWriteString("neu", "x", folder);
    EXPECT_EQ(readFileBytes(path), stored);

    TFastIniFile ini(path);
    ini.WriteString("MODE", "a", "9");
    EXPECT_THROW(ini.UpdateFile(), EFileStreamError);
    EXPECT_TRUE(ini.Modified());
}

// A share that serves a pipe or a device under the file's name (or a damaged file beyond the
// settings cap): every read gives its default at once, the write-back and a later write leave
// the entry as it is, and the log names the file.
TEST(UserMode, PipeDeviceOrHugeFileGivesTheDefaultsAndStaysAsItIs)
{
    const struct
    {
        const char *what;
        std::function<void(const std::string &)> make;
    } cases[] = {
        {"pipe", [](const std::string &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to /dev/zero",
         [](const std::string &p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
        {"over 16 MiB",
         [](const std::string &p) {
             writeFileBytes(p, "[MODE]\r\ni=7\r\n");
             ASSERT_EQ(::truncate(p.c_str(), (std::int64_t{16} << 20) + 1), 0);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("UserMode.INI");
        c.make(path);
        const testsupport::EntryIdentity before = testsupport::entryIdentity(path);
        ASSERT_TRUE(before.exists());
        testsupport::LogCapture log;
        const testsupport::OpenFaultScope counter("UserMode.INI", 0);
        EXPECT_EQ(UserModeReadInteger("i", 5, dir.path(), true), 5);
        EXPECT_EQ(UserModeReadString("s", "Vorgabe", dir.path(), true), "Vorgabe");
        UserModeWriteInteger("i", 9, dir.path());
        EXPECT_EQ(UserModeReadInteger("i", 5, dir.path()), 5);
        // Refused, not waited for: no open is tried again.
        EXPECT_LE(counter.opens(), 4);
        EXPECT_EQ(testsupport::entryIdentity(path), before);
        EXPECT_TRUE(log.hasWarning("tarvo.platform", {"Settings file", path, "not read"}))
            << log.dump();
    }
}

// Two workstations write different keys into one "UserMode.INI" at the same moment, 500 each,
// every one in its own write as the dialogs do: all 1,000 keys are kept.
TEST(UserMode, TwoProgramsWritingKeysAtOnceKeepEveryKey)
{
    constexpr int Keys = 500;
    TempDir dir;
    const std::string go = dir.file("go");
    std::vector<int> writers;
    std::vector<std::string> ready;
    for (const char *who : {"A.", "B."}) {
        ready.push_back(dir.file(std::string("ready") + who));
        writers.push_back(platform::spawnProcess({testsupport::testProgramDir() + "usermode_writer",
                                                  dir.path(),
                                                  who,
                                                  std::to_string(Keys),
                                                  ready.back(),
                                                  go}));
        ASSERT_GT(writers.back(), 0);
    }
    // A writer that ended before it was ready would be waited for in vain.
    for (std::size_t i = 0; i < ready.size(); ++i) {
        while (!exists(ready[i])) {
            ASSERT_FALSE(platform::pollProcessExit(writers[i])) << "a writer ended at its start";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    writeFileBytes(go, "");
    for (const int pid : writers)
        EXPECT_EQ(platform::waitProcessExit(pid), 0);
    int kept = 0;
    for (const char *who : {"A.", "B."}) {
        for (int i = 0; i < Keys; ++i)
            kept += UserModeReadInteger(who + std::to_string(i), -1, dir.path()) == i ? 1 : 0;
    }
    EXPECT_EQ(kept, 2 * Keys);
}
