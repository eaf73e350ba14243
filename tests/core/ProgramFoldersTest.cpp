/*
 * Checks path texts, the program, temp and documents folders, file masks and listings, file sizes
 * and times, and the deletion of folder trees, mostly on real files in a temporary folder.
 * Environment variables steer the folders and are put back by EnvScope. Special folders and temp
 * numbers come from replaceable sources; a test that sets one must set it back to nullptr before
 * it ends, since the source would otherwise outlive the locals it refers to.
 */
#include "core/ProgramFolders.h"

#include "core/FileAccess.h"
#include "platform/text/FormatSettings.h"
#include "support/EnvScope.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::EnvScope;
using testsupport::TempDir;
using testsupport::writeFileBytes;

namespace {

TEST(ProgramFoldersTest, PathTextRules)
{
    struct Case
    {
        const char *in;
        const char *withSlash;
        const char *withoutSlash;
    };
    // The root keeps its slash when the delimiter is removed, as nothing would be left of it. The
    // empty text gets no slash, since that would turn it into the root.
    const Case cases[] = {
        {"", "", ""},
        {"/", "/", "/"},
        {"/data", "/data/", "/data"},
        {"/data/", "/data/", "/data"},
        {"a", "a/", "a"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(core::AddTrailingBackslash(c.in), c.withSlash) << c.in;
        EXPECT_EQ(core::RemoveTrailingDelimiter(c.in), c.withoutSlash) << c.in;
    }
    // Only the last extension goes, and a dot in a folder name does not start one. A dot at the
    // very end is removed as an empty extension.
    EXPECT_EQ(core::RemoveFileExt("/a/b.tar.gz"), "/a/b.tar");
    EXPECT_EQ(core::RemoveFileExt("/a.d/name"), "/a.d/name");
    EXPECT_EQ(core::RemoveFileExt("name."), "name");
    EXPECT_EQ(core::RemoveFileExt("name"), "name");
}

TEST(ProgramFoldersTest, ProgramFolderIsTheExecutablesFolderUnlessOverridden)
{
    std::string exe(4096, '\0');
    // readlink writes no terminating zero; its return value is the length, and the buffer is cut
    // to it.
    exe.resize(static_cast<std::size_t>(::readlink("/proc/self/exe", exe.data(), exe.size())));
    if (!std::getenv("TARVO_PROGRAM_DIR")) {
        // The part up to and including the last slash is kept, so /build/tests/run gives
        // /build/tests/. With the variable already set from outside, the folder would not be the
        // executable's, so this check is left out then.
        EXPECT_EQ(core::ProgramFolder(), exe.substr(0, exe.rfind('/') + 1));
    }
    TempDir dir;
    EnvScope env("TARVO_PROGRAM_DIR", dir.file("prog"));
    EXPECT_EQ(core::ProgramFolder(), dir.file("prog/"));
    EXPECT_EQ(core::PluginsTempFolder(), dir.file("prog/PLUGINS/TMP/"));
    // Nothing made this folder beforehand: asking for its name creates it, together with the
    // missing parents.
    EXPECT_TRUE(core::IsDirectory(dir.file("prog/PLUGINS/TMP")));
}

TEST(ProgramFoldersTest, TempFoldersLieInQZTempDirAndAreCreated)
{
    TempDir dir;
    EnvScope env("TMPDIR", dir.file("tmp"));
    // The first form comes without a trailing slash, the second with one.
    EXPECT_EQ(core::WindowsTempPath(), dir.file("tmp"));
    EXPECT_EQ(core::TempPath(), dir.file("tmp/"));
    const std::string own = "tmp/QZTempDir-" + core::TempUserName() + "/";
    EXPECT_EQ(core::TempFolder(), dir.file(own));
    EXPECT_EQ(core::TempFolder("Cursors"), dir.file(own + "Cursors/"));
    EXPECT_TRUE(core::IsDirectory(dir.file(own + "Cursors")));
}

TEST(ProgramFoldersTest, TempFolderBelongsToTheUserAlone)
{
    const std::string user = core::TempUserName();
    struct Case
    {
        const char *what;
        // Puts something in the temp folder's place before the code under test looks there.
        std::function<void(const std::string &folder)> plant;
        const char *expected; // below the test folder
    };
    // A folder of the user's own is kept but closed to others. A link is not followed; the folder
    // under XDG_CACHE_HOME is used in its place. The open folder gets a chmod after mkdir because
    // the umask may cut the mode given to mkdir.
    const Case cases[] = {
        {"missing", [](const std::string &) {}, "tmp/QZTempDir-"},
        {"ours, open to everyone",
         [](const std::string &folder) {
             ::mkdir(folder.c_str(), 0777);
             ::chmod(folder.c_str(), 0777);
         },
         "tmp/QZTempDir-"},
        {"made by another user",
         [](const std::string &folder) {
             ::mkdir(folder.c_str(), 0777);
             ::chown(folder.c_str(), 65534, 65534);
         },
         "cache/QZTempDir/"},
        {"a link to another folder",
         [](const std::string &folder) { ::symlink("/tmp", folder.c_str()); },
         "cache/QZTempDir/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        EnvScope tmp("TMPDIR", dir.file("tmp"));
        EnvScope cache("XDG_CACHE_HOME", dir.file("cache"));
        ASSERT_TRUE(core::ForceFolder(dir.file("tmp")));
        c.plant(dir.file("tmp/QZTempDir-" + user));
        std::string expected = dir.file(c.expected);
        // A trailing "-" marks a name that still needs the user: for a user anna, "tmp/QZTempDir-"
        // becomes "tmp/QZTempDir-anna/". The cache folder carries no user name.
        if (expected.back() == '-')
            expected += user + "/";
        EXPECT_EQ(core::TempFolder(), expected);
        struct stat st
        {
        };
        ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mode must match exactly: full access for the owner, none for the group or others.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
}

TEST(ProgramFoldersTest, UniqueTempNamesDifferAndHaveNoExtension)
{
    TempDir dir;
    EnvScope env("TMPDIR", dir.path());
    const std::string a = core::UniqueTempName();
    const std::string b = core::UniqueTempName();
    EXPECT_NE(a, b);
    for (const std::string &name : {a, b}) {
        // rfind with position 0 can match at the very start only, so a result of 0 means that the
        // name begins with this folder.
        ASSERT_EQ(name.rfind(dir.file("QZTempDir-" + core::TempUserName() + "/"), 0), 0u) << name;
        const std::string number
            = name.substr(dir.file("QZTempDir-" + core::TempUserName() + "/").size());
        EXPECT_FALSE(number.empty());
        // Digits alone leave no room for a dot, and so for no extension.
        EXPECT_TRUE(std::all_of(number.begin(), number.end(), ::isdigit)) << name;
    }
}

TEST(ProgramFoldersTest, UniqueTempNameDrawsAgainWhileTheNameExists)
{
    TempDir dir;
    EnvScope env("TMPDIR", dir.path());
    // The number 7 is taken by a file and 8 by a folder, so both kinds must count as existing
    // names.
    writeFileBytes(core::TempFolder() + "7", "taken");
    ASSERT_TRUE(core::ForceFolder(core::TempFolder() + "8"));
    std::vector<std::uint32_t> numbers{7, 8, 9};
    // Hands out 7, 8 and 9 in turn and has no fourth number, so the third draw must be accepted.
    core::setTempNumberSourceForTests([&] {
        const std::uint32_t n = numbers.front();
        numbers.erase(numbers.begin());
        return n;
    });
    const std::string name = core::UniqueTempName();
    core::setTempNumberSourceForTests(nullptr);
    EXPECT_EQ(name, dir.file("QZTempDir-" + core::TempUserName() + "/9"));
}

TEST(ProgramFoldersTest, ClientRootLiesUnderTheDocumentsFolder)
{
    TempDir dir;
    // An empty text stands for a special folder that the system does not have.
    core::setSpecialFolderSourceForTests([&](int id) {
        return id == core::CSIDL_COMMON_DOCUMENTS ? dir.file("Dokumente") : std::string();
    });
    EXPECT_EQ(core::ClientRootFolder(), dir.file("Dokumente/QZ-ClientRoot/default/"));
    EXPECT_TRUE(core::IsDirectory(dir.file("Dokumente/QZ-ClientRoot/default")));
    core::setSpecialFolderSourceForTests(nullptr);
}

TEST(ProgramFoldersTest, MissingSpecialFolderFallsBackToTheProgramFolderAndIsReportedOnce)
{
    TempDir dir;
    EnvScope env("TARVO_PROGRAM_DIR", dir.path());
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    core::setSpecialFolderSourceForTests([](int) { return std::string(); });
    // This call and the next one both meet the missing folder, yet a single message is expected in
    // the end.
    EXPECT_EQ(core::SpecialFolderPath(core::CSIDL_COMMON_DOCUMENTS), dir.path());
    EXPECT_EQ(core::ClientRootFolder(), dir.file("QZ-ClientRoot/default/"));
    core::setSpecialFolderSourceForTests(nullptr);
    // The registered pointer refers to a local object, so it is withdrawn before the test ends.
    core::registerUiServices(nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind("Systemfehler:", 0), 0u);
}

TEST(ProgramFoldersTest, DocumentsFolderComesFromTheXdgUserDirs)
{
    TempDir dir;
    // The $HOME in the file written below must be replaced by this value, not by the home folder
    // of whoever runs the tests.
    EnvScope home("HOME", dir.file("home"));
    EnvScope config("XDG_CONFIG_HOME", dir.file("config"));
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ASSERT_TRUE(core::ForceFolder(dir.file("config")));
    writeFileBytes(dir.file("config/user-dirs.dirs"),
                   "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(core::SpecialFolderPath(core::CSIDL_COMMON_DOCUMENTS), dir.file("home/Dokumente"));
    ::unlink(dir.file("config/user-dirs.dirs").c_str());
    // With the settings file gone, the fixed name Documents under the home folder is the fallback.
    EXPECT_EQ(core::SpecialFolderPath(core::CSIDL_PERSONAL), dir.file("home/Documents"));
}

TEST(ProgramFoldersTest, FileMasks)
{
    struct Case
    {
        const char *name;
        const char *mask;
        bool matches;
    };
    // Case is ignored, also for the umlauts C4 and E4 in Latin-1. "*.*" takes names without a dot
    // as well, "?" stands for exactly one character, and a mask must cover the whole name, so
    // "*.txt" refuses "x.txt.bak".
    const Case cases[] = {
        {"COLORSHEMA1.DAT", "COLORSHEMA*.DAT", true},
        {"colorshema_blau.dat", "COLORSHEMA*.DAT", true},
        {"COLORSHEMA.DA", "COLORSHEMA*.DAT", false},
        {"a.txt", "*.*", true},
        {"README", "*.*", true},
        {"abc", "a?c", true},
        {"abbc", "a?c", false},
        {"\xC4rger.txt", "\xE4*.TXT", true},
        {"x.txt.bak", "*.txt", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::MatchesFileMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

TEST(ProgramFoldersTest, ListFilesLeavesOutHiddenFilesAndFolders)
{
    TempDir dir;
    writeFileBytes(dir.file("b.txt"), "");
    writeFileBytes(dir.file("A.TXT"), "");
    writeFileBytes(dir.file(".hidden.txt"), "");
    writeFileBytes(dir.file("c.dat"), "");
    ASSERT_TRUE(core::ForceFolder(dir.file("sub.txt")));
    // The old entry shows that the list is emptied first and not appended to.
    std::vector<std::string> list{"stale"};
    // The hidden file and the folder sub.txt both fit the mask and are still left out. The flag
    // turns names to upper case, so b.txt becomes "P:B.TXT" with the prefix in front.
    core::ListFiles(dir.file("*.txt"), list, true, "P:");
    // Sorted so that the check does not depend on the order in which the folder is read.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{"P:A.TXT", "P:B.TXT"}));
    core::ListFiles(dir.file("nothere/*.txt"), list, false, "");
    EXPECT_TRUE(list.empty());
}

TEST(ProgramFoldersTest, FileSizesAndTimes)
{
    TempDir dir;
    writeFileBytes(dir.file("empty"), "");
    writeFileBytes(dir.file("five"), "12345");
    EXPECT_EQ(core::FileSize64(dir.file("empty")), 0);
    EXPECT_EQ(core::FileSize64(dir.file("five")), 5);
    // Folders and missing files give -1, which keeps them apart from an empty file with size 0.
    EXPECT_EQ(core::FileSize64(dir.path()), -1);
    EXPECT_EQ(core::FileSize64(dir.file("missing")), -1);

    // 15.03.2026 10:20:31 local time: the file time keeps whole even seconds.
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 2 is March. The -1 in tm_isdst below lets
    // mktime find out whether summer time applies.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 15;
    local.tm_hour = 10;
    local.tm_min = 20;
    local.tm_sec = 31;
    local.tm_isdst = -1;
    // The first entry is the access time, the second the modification time.
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("five").c_str(), times, 0), 0);
    // Whole days plus the fraction of the day: 10:20:30 is 37230 of 86400 seconds, about 0.4309.
    // Second 31 has become 30. The tolerance of 1e-9 days is below a tenth of a millisecond, so an
    // error of one second would fail.
    const double expected
        = platform::EncodeDate(2026, 3, 15) + *platform::TryEncodeTime(10, 20, 30, 0);
    EXPECT_NEAR(core::FileLastWriteTime(dir.file("five")), expected, 1e-9);
    EXPECT_GT(core::FileCreationTime(dir.file("five")), 0);
    EXPECT_EQ(core::FileLastWriteTime(dir.file("missing")), 0);
    EXPECT_EQ(core::FileLastWriteTime(dir.path()), 0);
    EXPECT_EQ(core::FileCreationTime(dir.path()), 0);
    // Before 1980 the DOS form has no date.
    const timespec old[2] = {{86400 * 365, 0}, {86400 * 365, 0}};
    // 365 days after the start of 1970 is 1 January 1971, too early for the DOS form; the result
    // is then 0, as for a missing file.
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("empty").c_str(), old, 0), 0);
    EXPECT_EQ(core::FileLastWriteTime(dir.file("empty")), 0);
}

// A failed ASSERT leaves only this function, and the calling test goes on. The tree can be built
// again in the same folder once its files are deleted; the read-only file would otherwise refuse
// the second write to an ordinary user.
void makeTree(const TempDir &dir)
{
    ASSERT_TRUE(core::ForceFolder(dir.file("t/sub/deeper")));
    writeFileBytes(dir.file("t/a.txt"), "");
    writeFileBytes(dir.file("t/sub/b.txt"), "");
    writeFileBytes(dir.file("t/sub/deeper/ro.txt"), "");
    ASSERT_EQ(::chmod(dir.file("t/sub/deeper/ro.txt").c_str(), 0444), 0);
}

TEST(ProgramFoldersTest, DeleteFolderTreeEmptiesOrRemoves)
{
    TempDir dir;
    makeTree(dir);
    // With false, files go at every depth, the read-only one included, while the folders stay.
    EXPECT_TRUE(core::DeleteFolderTree(dir.file("t"), false));
    EXPECT_TRUE(core::IsDirectory(dir.file("t/sub/deeper")));
    EXPECT_FALSE(core::FileExists(dir.file("t/a.txt")));
    EXPECT_FALSE(core::FileExists(dir.file("t/sub/deeper/ro.txt")));

    makeTree(dir);
    EXPECT_TRUE(core::DeleteFolderTree(dir.file("t/"), true));
    EXPECT_FALSE(core::IsDirectory(dir.file("t")));
    // The folder is already gone, and deleting a missing folder reports failure.
    EXPECT_FALSE(core::DeleteFolderTree(dir.file("t"), true));
}

TEST(ProgramFoldersTest, DeleteFolderTreeKeepsDotFilesAndThenTheFolder)
{
    TempDir dir;
    makeTree(dir);
    writeFileBytes(dir.file("t/sub/.keep"), "");
    // The dot file stays, so sub cannot be removed, nor t above it, and the result is false. The
    // rest of the tree is still deleted.
    EXPECT_FALSE(core::DeleteFolderTree(dir.file("t"), true));
    EXPECT_TRUE(core::FileExists(dir.file("t/sub/.keep")));
    EXPECT_FALSE(core::FileExists(dir.file("t/a.txt")));
    EXPECT_FALSE(core::IsDirectory(dir.file("t/sub/deeper")));
}

TEST(ProgramFoldersTest, DeleteFolderTreeRemovesLinksNotWhatTheyPointTo)
{
    TempDir dir;
    ASSERT_TRUE(core::ForceFolder(dir.file("t")));
    ASSERT_TRUE(core::ForceFolder(dir.file("outside")));
    writeFileBytes(dir.file("outside/precious.txt"), "x");
    ASSERT_EQ(::symlink(dir.file("outside").c_str(), dir.file("t/link").c_str()), 0);
    // The link itself has to go so that t becomes empty, but the deletion must not descend through
    // it.
    EXPECT_TRUE(core::DeleteFolderTree(dir.file("t"), true));
    EXPECT_TRUE(core::FileExists(dir.file("outside/precious.txt")));
}

} // namespace
