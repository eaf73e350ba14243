/*
 * Writes files through platform::writeFileAtomic and reads them back in a fresh temporary folder
 * for each test. A successful write must swap in the new contents and keep the file's permissions,
 * while a failed one must return false and leave the old bytes.
 */
#include "platform/AtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::TempDir;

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
    // Root may write in a folder of mode 0500, so the refusal can be provoked only for other
    // users.
    if (geteuid() != 0) {
        chmod(dir.path().c_str(), 0500); // no new files in the folder
        EXPECT_FALSE(platform::writeFileAtomic(path, "lost"));
        chmod(dir.path().c_str(), 0700);
    }
    EXPECT_FALSE(platform::writeFileAtomic(dir.file("missing/c.ini"), "x"));
    EXPECT_EQ(testsupport::readFileBytes(path), "keep me");
}

TEST(AtomicFile, Windows1252PathsReachTheFileSystemAsUtf8)
{
    TempDir dir;
    // FC and DF are ü and ß in Windows-1252. The literal is split because a hex escape would take
    // the following "e" as another digit.
    ASSERT_TRUE(platform::writeFileAtomic(dir.file("Gr\xFC\xDF"
                                                   "e.txt"),
                                          "x"));
    EXPECT_EQ(testsupport::readFileBytes(dir.file("Gr\xC3\xBC\xC3\x9F"
                                                  "e.txt")),
              "x");
}
