#include "platform/files/AtomicFile.h"
#include "platform/files/AtomicFileWriter.h"
#include "platform/files/Process.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using testsupport::TempDir;

namespace {

// The names in the folder that begin with `prefix`.
std::vector<std::string> namesStartingWith(const std::string &folder, const std::string &prefix)
{
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *e = ::readdir(dir)) {
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                names.emplace_back(e->d_name);
        }
        ::closedir(dir);
    }
    return names;
}

// Starts the test's writer program with these arguments.
int spawnWriter(std::vector<std::string> args)
{
    args.insert(args.begin(), testsupport::testProgramDir() + "atomic_writer");
    const int pid = platform::spawnProcess(args);
    EXPECT_GT(pid, 0);
    return pid;
}

// Puts the file's modification time `seconds` into the past (a negative number: the future).
void age(const std::string &path, int seconds)
{
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const timespec times[2] = {{st.st_mtime - seconds, 0}, {st.st_mtime - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

TEST(AtomicFile, ReplacesContentsAndKeepsMode)
{
    TempDir dir;
    const std::string path = dir.file("a.ini");
    testsupport::writeFileBytes(path, "old contents that are longer");
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(platform::writeFileAtomic(path, "new"));
    EXPECT_EQ(testsupport::readFileBytes(path), "new");
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, FailureLeavesTheOldFileWhole)
{
    TempDir dir;
    const std::string path = dir.file("b.ini");
    testsupport::writeFileBytes(path, "keep me");
    if (geteuid() != 0) {
        chmod(dir.path().c_str(), 0500); // no new files in the folder
        EXPECT_FALSE(platform::writeFileAtomic(path, "lost"));
        chmod(dir.path().c_str(), 0700);
    }
    EXPECT_FALSE(platform::writeFileAtomic(dir.file("missing/c.ini"), "x"));
    EXPECT_EQ(testsupport::readFileBytes(path), "keep me");
}

// A file written in pieces: the old contents stay until the commit, which gives all pieces in
// their order; a writer dropped without one leaves the old file and no temporary file.
TEST(AtomicFile, PiecesReplaceTheFileOnlyWhenCommitted)
{
    const std::string piece(70000, 'x'); // larger than one write of a pipe or a buffer
    const struct
    {
        std::vector<std::string> pieces;
        bool commit;
        std::string after;
    } cases[] = {
        {{"a", "", "bc", "\r\n"}, true, "abc\r\n"},
        {{piece, "y", piece}, true, piece + "y" + piece},
        {{}, true, ""},
        {{"new", piece}, false, "old"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        const std::string path = dir.file("liste.csv");
        testsupport::writeFileBytes(path, "old");
        {
            platform::AtomicFileWriter writer;
            ASSERT_TRUE(writer.open(path));
            for (const std::string &p : c.pieces) {
                ASSERT_TRUE(writer.write(p));
                EXPECT_EQ(testsupport::readFileBytes(path), "old");
            }
            if (c.commit) {
                EXPECT_TRUE(writer.commit());
            }
        }
        EXPECT_EQ(testsupport::readFileBytes(path), c.after) << c.after.size();
        EXPECT_TRUE(namesStartingWith(dir.path(), "liste.csv.tmp-").empty()) << c.after.size();
    }
}

TEST(AtomicFile, Windows1252PathsReachTheFileSystemAsUtf8)
{
    TempDir dir;
    ASSERT_TRUE(platform::writeFileAtomic(dir.file("Gr\xFC\xDF"
                                                   "e.txt"),
                                          "x"));
    EXPECT_EQ(testsupport::readFileBytes(dir.file("Gr\xC3\xBC\xC3\x9F"
                                                  "e.txt")),
              "x");
}

// A writer killed at any point leaves the old file or the new one, never a mix; what it leaves
// beside it holds no writer's lock any more and is removed by the next save, however young.
TEST(AtomicFile, KilledWritersLeaveOldOrNewAndTheNextSaveClearsTheirLitter)
{
    TempDir dir;
    const std::string path = dir.file("KORVA.INI");
    const std::size_t size = std::size_t{200} * 1024;
    const std::string oldContents(size, 'o');
    const std::string newContents(size, 'n');
    testsupport::writeFileBytes(path, oldContents);
    const std::string sizeText = std::to_string(size);
    std::mt19937 random(25);
    for (int round = 0; round < 50; ++round) {
        ::unlink((path + ".started").c_str());
        const int pid = spawnWriter({path, sizeText});
        while (::access((path + ".started").c_str(), F_OK) != 0) {
            ASSERT_FALSE(platform::pollProcessExit(pid)) << "the writer ended at its start";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(platform::waitProcessExit(pid), 128 + SIGKILL)
            << "the writer failed on its own in round " << round;
        const std::string now = testsupport::readFileBytes(path);
        ASSERT_TRUE(now == oldContents || now == newContents) << "round " << round;
    }
    // Each writer cleared the litter of the one killed before it; what the last one left, and
    // one made a moment ago by hand, go with the next save, and only leftovers of this file.
    testsupport::writeFileBytes(dir.file("KORVA.INI.tmp-young1"), "left over");
    testsupport::writeFileBytes(dir.file("OTHER.INI.tmp-abcdef"), "not ours");

    ASSERT_TRUE(platform::writeFileAtomic(path, "final"));
    EXPECT_EQ(testsupport::readFileBytes(path), "final");
    EXPECT_TRUE(namesStartingWith(dir.path(), "KORVA.INI.tmp-").empty());
    EXPECT_EQ(namesStartingWith(dir.path(), "OTHER.INI.tmp-").size(), 1u);
}

// Another workstation's writer is still at work on the same file, and its temporary file looks
// two minutes old (this station's clock runs ahead) or two minutes young: a save here leaves
// it alone, whatever the clocks say, and the other writer's save succeeds afterwards.
TEST(AtomicFile, AWriterAtWorkKeepsItsTemporaryFileWhateverTheClocksSay)
{
    for (const int ageSeconds : {120, -120, 0}) {
        SCOPED_TRACE(ageSeconds);
        TempDir dir;
        const std::string path = dir.file("liste.csv");
        const std::string ready = dir.file("ready");
        const std::string go = dir.file("go");
        const int pid = spawnWriter({path, "5000", "hold", ready, go});
        while (::access(ready.c_str(), F_OK) != 0) {
            ASSERT_FALSE(platform::pollProcessExit(pid)) << "the writer ended at its start";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const std::vector<std::string> theirs = namesStartingWith(dir.path(), "liste.csv.tmp-");
        ASSERT_EQ(theirs.size(), 1u);
        age(dir.file(theirs[0]), ageSeconds);

        ASSERT_TRUE(platform::writeFileAtomic(path, "ours"));
        EXPECT_EQ(testsupport::readFileBytes(path), "ours");
        EXPECT_EQ(namesStartingWith(dir.path(), "liste.csv.tmp-"), theirs);

        testsupport::writeFileBytes(go, "");
        EXPECT_EQ(platform::waitProcessExit(pid), 0) << "the other writer's save failed";
        EXPECT_EQ(testsupport::readFileBytes(path), std::string(5000, 'n'));
        EXPECT_TRUE(namesStartingWith(dir.path(), "liste.csv.tmp-").empty());
    }
}

// The first writer of a file that is not there yet puts it in place; a second one asked not
// to replace it is refused with EEXIST and leaves the first one's file as it is.
TEST(AtomicFile, PublishingIfMissingNeverReplacesAFileThatAppeared)
{
    TempDir dir;
    const std::string path = dir.file("SPOOL.ADT");
    platform::AtomicFileWriter first;
    platform::AtomicFileWriter second;
    ASSERT_TRUE(first.open(path));
    ASSERT_TRUE(second.open(path));
    ASSERT_TRUE(first.write("erster"));
    ASSERT_TRUE(second.write("zweiter"));
    EXPECT_TRUE(first.commit(platform::AtomicFileWriter::Publish::IfMissing));
    EXPECT_FALSE(second.commit(platform::AtomicFileWriter::Publish::IfMissing));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testsupport::readFileBytes(path), "erster");
    EXPECT_TRUE(namesStartingWith(dir.path(), "SPOOL.ADT.tmp-").empty());
}

TEST(AtomicFile, NewFilesTakeTheGivenModeWhateverTheUmaskAndOldFilesKeepTheirs)
{
    TempDir dir;
    const mode_t oldMask = ::umask(0);
    struct Case
    {
        const char *name;
        bool existsBefore;
        unsigned newFileMode;
        unsigned expected;
    } const cases[] = {
        {"secret.sac", false, 0600, 0600},
        {"plain.ini", false, 0644, 0644},
        {"kept.ini", true, 0600, 0640}, // an existing file keeps its bits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.existsBefore) {
            testsupport::writeFileBytes(path, "old");
            ::chmod(path.c_str(), 0640);
        }
        ASSERT_TRUE(platform::writeFileAtomic(path, "new", c.newFileMode));
        struct stat st
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
    }
    ::umask(oldMask);
}
