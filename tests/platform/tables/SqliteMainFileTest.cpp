#include "platform/tables/DbConnection.h"
#include "platform/tables/SqliteConnection.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testsupport::TempDir;

namespace {

std::vector<std::string> mainFiles(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *e = ::readdir(dir)) {
            if (std::string(e->d_name).rfind("tarvo-db-", 0) == 0)
                names.emplace_back(e->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void age(const std::string &path, int seconds)
{
    const timespec now{::time(nullptr) - seconds, 0};
    const timespec times[2] = {now, now};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

// A process killed with its connection open leaves its private main database file in the
// temporary folder; it is removed later, while the file of a live connection stays.
TEST(SqliteMainFile, FilesOfEndedProcessesAreRemovedAndLiveOnesStay)
{
    TempDir tmp;
    TempDir data;
    const testsupport::EnvScope tmpdir("TMPDIR", tmp.path());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::DbConnection crashed(data.path());
        crashed.connect();
        ::_exit(0); // no disconnect: as a crash would leave it
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(mainFiles(tmp.path()).size(), 1u);
    const std::string orphan = mainFiles(tmp.path()).front();

    platform::DbConnection live(data.path());
    live.connect();
    std::vector<std::string> both = mainFiles(tmp.path());
    ASSERT_EQ(both.size(), 2u);
    for (const std::string &name : both)
        age(tmp.file(name), 120);
    // Young files and files of other names are left alone.
    testsupport::writeFileBytes(tmp.file("tarvo-db-young1"), "");
    testsupport::writeFileBytes(tmp.file("tarvo-db-other-name"), "");
    age(tmp.file("tarvo-db-other-name"), 120);

    EXPECT_EQ(platform::removeOrphanedMainFiles(60), 1);
    std::vector<std::string> left = mainFiles(tmp.path());
    EXPECT_EQ(std::count(left.begin(), left.end(), orphan), 0);
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(std::count(left.begin(), left.end(), "tarvo-db-young1"), 1);

    // The live connection still works on its file and removes it at its end.
    live.disconnect();
    left = mainFiles(tmp.path());
    EXPECT_EQ(left, (std::vector<std::string>{"tarvo-db-other-name", "tarvo-db-young1"}));
}

// A process killed inside its first write transaction leaves SQLite's journal of its main file
// beside the file. The journal goes with its file, and one whose file went in an earlier sweep
// goes too: otherwise it stays in the shared temporary folder for ever, and a new connection
// whose file draws the same name would find a journal that is not its own.
TEST(SqliteMainFile, JournalsGoWithTheirFilesAndOrphanedOnesGoToo)
{
    TempDir tmp;
    TempDir data;
    const testsupport::EnvScope tmpdir("TMPDIR", tmp.path());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::DbConnection crashed(data.path());
        crashed.connect();
        crashed.beginTransaction();
        ::_exit(0); // killed in the middle of the transaction
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::vector<std::string> crashed = mainFiles(tmp.path());
    ASSERT_EQ(crashed.size(), 2u);
    ASSERT_EQ(crashed[1], crashed[0] + "-journal");

    platform::DbConnection live(data.path());
    live.connect();
    live.beginTransaction();
    std::vector<std::string> liveFiles = mainFiles(tmp.path());
    for (const std::string &name : crashed)
        liveFiles.erase(std::find(liveFiles.begin(), liveFiles.end(), name));
    ASSERT_EQ(liveFiles.size(), 2u);
    ASSERT_EQ(liveFiles[1], liveFiles[0] + "-journal");

    const struct
    {
        const char *name;
        int ageSeconds;
        bool stays;
    } planted[] = {
        {"tarvo-db-gone12-journal", 120, false},     // its file went in an earlier sweep
        {"tarvo-db-gone34-mj0A1B2C9FF", 120, false}, // a super-journal of a killed commit
        {"tarvo-db-young1-journal", 0, true},        // may belong to a file just being made
        {"tarvo-db-abc123-backup", 120, true},       // not SQLite's
        {"tarvo-db-journal", 120, true},             // no file's name before it
    };
    for (const auto &p : planted) {
        testsupport::writeFileBytes(tmp.file(p.name), "");
        age(tmp.file(p.name), p.ageSeconds);
    }
    for (const std::string &name : mainFiles(tmp.path())) {
        if (name.rfind("tarvo-db-gone", 0) != 0 && name.rfind("tarvo-db-young", 0) != 0)
            age(tmp.file(name), 120);
    }

    std::vector<std::string> expected = liveFiles;
    for (const auto &p : planted) {
        if (p.stays)
            expected.emplace_back(p.name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(platform::removeOrphanedMainFiles(60), 4);
    EXPECT_EQ(mainFiles(tmp.path()), expected);

    // The live connection's journal stayed with its file, and both go at its end.
    live.rollback();
    live.disconnect();
    for (const std::string &name : liveFiles)
        EXPECT_FALSE(std::filesystem::exists(tmp.file(name))) << name;
}
