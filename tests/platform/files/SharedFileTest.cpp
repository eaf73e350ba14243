/*
 * Checks opening files with an access, a share mode and a disposition, then the helpers for
 * removing, renaming, read-only state, listing and error texts. A share mode acts as a lock that
 * an open file holds until it is closed, and an open that clashes with it fails with
 * SharingViolation. The lock tests therefore hold a file, try a second access, and in some cases
 * release the lock and try again. Tests that touch files work in a TempDir of their own.
 */
#include "platform/files/SharedFile.h"

#include "support/CaseNames.h"
#include "support/LockHolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>

using platform::Disposition;
using platform::FileError;
using platform::OpenAccess;
using platform::SharedFile;
using platform::ShareMode;
using testsupport::TempDir;

namespace {

// One row opens the same file twice: first with the held pair, then with the new pair. The last
// field says whether the second open succeeds.
struct ShareCase
{
    const char *name;
    OpenAccess heldAccess;
    ShareMode heldShare;
    OpenAccess newAccess;
    ShareMode newShare;
    bool opens;
};

class ShareModeTest : public ::testing::TestWithParam<ShareCase>
{
};

// Both opens happen in this one process and must still clash, so a lock has to belong to the open
// file. Classic POSIX record locks belong to the process and would let the second open through.
TEST_P(ShareModeTest, SecondOpenMeetsTheFirstOpensLock)
{
    const ShareCase &c = GetParam();
    TempDir dir;
    const std::string file = dir.file("data.txt");
    testsupport::writeFileBytes(file, "abc");
    SharedFile held;
    ASSERT_TRUE(held.open(file, c.heldAccess, c.heldShare, Disposition::OpenExisting));
    SharedFile second;
    EXPECT_EQ(second.open(file, c.newAccess, c.newShare, Disposition::OpenExisting), c.opens);
    if (!c.opens) {
        EXPECT_EQ(second.error(), FileError::SharingViolation);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         ShareModeTest,
                         ::testing::Values(ShareCase{"ExclusiveKeepsReadersOut",
                                                     OpenAccess::ReadWrite,
                                                     ShareMode::Exclusive,
                                                     OpenAccess::Read,
                                                     ShareMode::DenyNone,
                                                     false},
                                           ShareCase{"ExclusiveKeepsWritersOut",
                                                     OpenAccess::ReadWrite,
                                                     ShareMode::Exclusive,
                                                     OpenAccess::ReadWrite,
                                                     ShareMode::DenyNone,
                                                     false},
                                           ShareCase{"DenyWriteLetsReadersIn",
                                                     OpenAccess::Read,
                                                     ShareMode::DenyWrite,
                                                     OpenAccess::Read,
                                                     ShareMode::DenyNone,
                                                     true},
                                           ShareCase{"DenyWriteLetsDenyWriteReadersIn",
                                                     OpenAccess::Read,
                                                     ShareMode::DenyWrite,
                                                     OpenAccess::Read,
                                                     ShareMode::DenyWrite,
                                                     true},
                                           ShareCase{"DenyWriteKeepsWritersOut",
                                                     OpenAccess::Read,
                                                     ShareMode::DenyWrite,
                                                     OpenAccess::Write,
                                                     ShareMode::DenyNone,
                                                     false},
                                           ShareCase{"DenyWriteKeepsExclusiveOut",
                                                     OpenAccess::Read,
                                                     ShareMode::DenyWrite,
                                                     OpenAccess::Read,
                                                     ShareMode::Exclusive,
                                                     false},
                                           ShareCase{"DenyNoneLetsWritersIn",
                                                     OpenAccess::ReadWrite,
                                                     ShareMode::DenyNone,
                                                     OpenAccess::ReadWrite,
                                                     ShareMode::DenyNone,
                                                     true}),
                         testsupport::namedBy(&ShareCase::name));

TEST(SharedFileTest, CreateAlwaysOnALockedFileLeavesItsContents)
{
    TempDir dir;
    const std::string file = dir.file("keep.txt");
    testsupport::writeFileBytes(file, "precious");
    SharedFile held;
    ASSERT_TRUE(held.open(file, OpenAccess::Read, ShareMode::DenyWrite, Disposition::OpenExisting));
    SharedFile writer;
    // CreateAlways empties a file, but only once the lock is gained. Emptying it during the open
    // itself, as O_TRUNC does, would lose the contents before the clash is noticed.
    EXPECT_FALSE(
        writer.open(file, OpenAccess::ReadWrite, ShareMode::Exclusive, Disposition::CreateAlways));
    EXPECT_EQ(testsupport::readFileBytes(file), "precious");
    // Releases the lock; the same writer object can then be opened again after its failure.
    held.close();
    ASSERT_TRUE(
        writer.open(file, OpenAccess::ReadWrite, ShareMode::Exclusive, Disposition::CreateAlways));
    EXPECT_EQ(writer.size(), 0);
}

TEST(SharedFileTest, LockOfAnotherProcessIsASharingViolationUntilReleased)
{
    TempDir dir;
    const std::string file = dir.file("shared.dat");
    testsupport::writeFileBytes(file, "x");
    // The lock must be in place when the constructor returns, or the open below could succeed.
    testsupport::LockHolder holder(file, testsupport::LockHolder::Kind::Exclusive, 300);
    SharedFile f;
    EXPECT_FALSE(f.open(file, OpenAccess::Read, ShareMode::DenyNone, Disposition::OpenExisting));
    EXPECT_EQ(f.error(), FileError::SharingViolation);
    EXPECT_TRUE(platform::hasConflictingLock(file, false));
    // Waits for the holder to finish, so that the checks below no longer meet its lock.
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_FALSE(platform::hasConflictingLock(file, true));
    EXPECT_TRUE(f.open(file, OpenAccess::Read, ShareMode::DenyNone, Disposition::OpenExisting));
}

TEST(SharedFileTest, ReadWriteSeekAndTruncate)
{
    TempDir dir;
    SharedFile f;
    ASSERT_TRUE(f.open(
        dir.file("rw.bin"), OpenAccess::ReadWrite, ShareMode::Exclusive, Disposition::CreateNew));
    ASSERT_TRUE(f.write(std::string_view("hello world")));
    // Offset 6 is the w of "hello world", so five bytes remain of the sixteen asked for; a short
    // count at the end is no error.
    ASSERT_TRUE(f.seek(6));
    char buf[16] = {};
    EXPECT_EQ(f.read(buf, 16), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    ASSERT_TRUE(f.truncate(5));
    std::string all;
    // The read above ended at offset 11, past the new end at 5. readAll must still give the whole
    // text, so that old position must not matter.
    ASSERT_TRUE(f.readAll(all));
    EXPECT_EQ(all, "hello");
    SharedFile again;
    EXPECT_FALSE(again.open(
        dir.file("rw.bin"), OpenAccess::Read, ShareMode::DenyNone, Disposition::CreateNew));
}

TEST(SharedFileTest, OpenErrorsAreNamed)
{
    TempDir dir;
    SharedFile f;
    EXPECT_FALSE(f.open(
        dir.file("missing"), OpenAccess::Read, ShareMode::DenyNone, Disposition::OpenExisting));
    EXPECT_EQ(f.error(), FileError::NotFound);
    // A folder is refused even for reading, though POSIX open would allow it.
    EXPECT_FALSE(
        f.open(dir.path(), OpenAccess::Read, ShareMode::DenyNone, Disposition::OpenExisting));
    EXPECT_EQ(f.error(), FileError::IsDirectory);
    testsupport::writeFileBytes(dir.file("plain"), "");
    // "plain" is a file and cannot have anything below it. OpenAlways does not help here, because
    // the path leading to the file is wrong, and the error says so.
    EXPECT_FALSE(f.open(
        dir.file("plain/below"), OpenAccess::Read, ShareMode::DenyNone, Disposition::OpenAlways));
    EXPECT_EQ(f.error(), FileError::PathNotFound);
}

TEST(SharedFileTest, RemoveRefusesLockedAndReadOnlyFiles)
{
    TempDir dir;
    const std::string file = dir.file("victim.txt");
    testsupport::writeFileBytes(file, "x");
    {
        // Lives only in this block, so that its lock is gone before the read-only checks.
        SharedFile held;
        ASSERT_TRUE(
            held.open(file, OpenAccess::Read, ShareMode::DenyWrite, Disposition::OpenExisting));
        EXPECT_EQ(platform::removeFile(file), FileError::SharingViolation);
        EXPECT_EQ(platform::renameFile(file, dir.file("moved.txt"), false),
                  FileError::SharingViolation);
    }
    ASSERT_TRUE(platform::setReadOnly(file, true));
    platform::FileInfo info;
    ASSERT_EQ(platform::statPath(file, info), FileError::None);
    EXPECT_TRUE(info.readOnly);
    // On POSIX, unlink asks for write permission on the folder, not on the file, so removeFile has
    // to look at the read-only state itself.
    EXPECT_EQ(platform::removeFile(file), FileError::AccessDenied);
    ASSERT_TRUE(platform::setReadOnly(file, false));
    EXPECT_EQ(platform::removeFile(file), FileError::None);
    // A second removal reports the missing file instead of passing as success.
    EXPECT_EQ(platform::removeFile(file), FileError::NotFound);
}

TEST(SharedFileTest, RenameWithoutReplaceKeepsAnExistingTarget)
{
    TempDir dir;
    testsupport::writeFileBytes(dir.file("a"), "A");
    testsupport::writeFileBytes(dir.file("b"), "B");
    // POSIX rename replaces an existing target silently, so a call with false needs a check of its
    // own. Both files stay, and the next rename can still use them.
    EXPECT_EQ(platform::renameFile(dir.file("a"), dir.file("b"), false), FileError::AlreadyExists);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("b")), "B");
    EXPECT_EQ(platform::renameFile(dir.file("a"), dir.file("b"), true), FileError::None);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("b")), "A");
}

TEST(SharedFileTest, ListFolderGivesKindsAndWindows1252Names)
{
    TempDir dir;
    // The name on disk is UTF-8; the listing returns it as Windows-1252, so C3 B6 C3 9F becomes F6
    // DF.
    testsupport::writeFileBytes(dir.file("Gr\xC3\xB6\xC3\x9F"
                                         "e.txt"),
                                "");
    ASSERT_EQ(platform::makeFolder(dir.file("sub")), FileError::None);
    // Making a folder that is already there counts as success.
    EXPECT_EQ(platform::makeFolder(dir.file("sub")), FileError::None);
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::listFolder(dir.path(), entries));
    // Two entries and not four: "." and ".." are left out.
    ASSERT_EQ(entries.size(), 2u);
    // The order of a listing is not relied on, so the kind decides which name to expect.
    for (const auto &e : entries) {
        EXPECT_TRUE(e.exact);
        if (e.directory) {
            EXPECT_EQ(e.name, "sub");
        } else {
            EXPECT_EQ(e.name,
                      "Gr\xF6\xDF"
                      "e.txt");
        }
    }
    EXPECT_FALSE(platform::listFolder(dir.file("nothere"), entries));
}

// Names Windows-1252 cannot spell say so and keep their own bytes; those it can do not.
TEST(SharedFileTest, ListFolderMarksNamesWithoutAWindows1252Spelling)
{
    // The flag is true when each character of the name has a Windows-1252 byte. A u followed by
    // the combining mark U+0308 looks like the composed umlaut, but the mark has no byte of its
    // own. A lone FC byte is not valid UTF-8, so that name cannot be converted either.
    const struct
    {
        std::string osName;
        bool exact;
    } cases[] = {
        {"M\xC3\xBCller.pdf", true},   // composed umlaut
        {"Mu\xCC\x88ller.pdf", false}, // decomposed umlaut
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA.pdf",
         false},                    // Polish
        {"Latin\xFC.txt", false},   // Latin-1 bytes of an old share
        {"\xE2\x82\xAC.txt", true}, // the euro sign has a byte
        {"plain.txt", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.osName);
        // A fresh folder for each row, so the listing holds just the one file.
        TempDir dir;
        testsupport::writeFileBytes(dir.file(c.osName), "");
        std::vector<platform::DirEntry> entries;
        ASSERT_TRUE(platform::listFolder(dir.path(), entries));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].exact, c.exact);
        // osName is filled only when the Windows-1252 name is not exact; it then holds the raw
        // bytes that the file has on disk.
        EXPECT_EQ(entries[0].osName, c.exact ? std::string() : c.osName);
    }
}

// The reasons stand inside German messages: none of them reads English.
TEST(SharedFileTest, FailureReasonsReadInGerman)
{
    // For FileError::Other the text depends on osError: ENOSPC and EFBIG have wording of their
    // own, while EPROTO falls back to its number, 71 on Linux. The texts are Windows-1252 bytes,
    // as in \xFC for the umlaut.
    const struct
    {
        FileError error;
        int osError;
        const char *text;
    } cases[] = {
        {FileError::NotFound, ENOENT, "Datei nicht gefunden"},
        {FileError::PathNotFound, ENOTDIR, "Pfad nicht gefunden"},
        {FileError::InvalidName, EINVAL, "ung\xFCltiger Name"},
        {FileError::SharingViolation, EAGAIN, "von einem anderen Programm gesperrt"},
        {FileError::AccessDenied, EACCES, "Zugriff verweigert"},
        {FileError::AlreadyExists, EEXIST, "ist bereits vorhanden"},
        {FileError::IsDirectory, EISDIR, "ist ein Ordner"},
        {FileError::Other, ENOSPC, "kein Platz mehr auf dem Datentr\xE4ger"},
        {FileError::Other, EFBIG, "Datei zu gro\xDF"},
        {FileError::Other, EPROTO, "Systemfehler 71"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::fileErrorText(c.error, c.osError), c.text);
}

} // namespace
