/*
 * Checks the server type read from SERVER.INI and the folders for PDF and spool files, with
 * temporary folders as the program folder and the shared documents. The retry pause and the
 * special folder source are replaced by lambdas that refer to locals, so they are set back to
 * nullptr before the test ends.
 */
#include "core/SetupFolders.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"

#include "support/EnvScope.h"
#include "support/LockHolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace core;
using testsupport::ProgramDirScope;
using testsupport::TempDir;
using testsupport::writeFileBytes;

TEST(SetupFolders, ServerTypeFromTheFirstLine)
{
    // A missing or empty file gives 1, but a first line that is blank, no number or too large for
    // a 32-bit int gives 0. In "\r\n5\r\n" the 5 stands on the second line and is not looked at.
    const struct
    {
        std::optional<std::string> file;
        int expected;
    } cases[] = {
        {std::nullopt, 1},
        {"", 1},
        {"2\r\n", 2},
        {"2", 2},
        {"\r\n5\r\n", 0},
        {"abc\r\n", 0},
        {"99999999999\r\n", 0},
    };
    for (const auto &c : cases) {
        TempDir dir;
        if (c.file)
            writeFileBytes(dir.file("SERVER.INI"), *c.file);
        EXPECT_EQ(TServertype(dir.path()).ServerType, c.expected) << c.file.value_or("(none)");
    }
}

TEST(SetupFolders, UnreadableServerIniGivesTheLocalServer)
{
    TempDir dir;
    writeFileBytes(dir.file("SERVER.INI"), "2\r\n");
    // Held by another program for longer than the reads try (their pauses skipped).
    testsupport::LockHolder holder(
        dir.file("SERVER.INI"), testsupport::LockHolder::Kind::Exclusive, 3000);
    int pauses = 0;
    // Counts the pauses instead of sleeping, so all attempts are over while the lock is still
    // held.
    setRetryPauseForTests([&](int) { ++pauses; });
    const int type = TServertype(dir.path()).ServerType;
    setRetryPauseForTests(nullptr);
    EXPECT_GT(pauses, 0);
    // The file says 2, so a 1 can only be the fallback. The counted pauses show that reading was
    // tried again before giving up.
    EXPECT_EQ(type, 1);
}

TEST(SetupFolders, PdfFolderInTheSharedDocuments)
{
    TempDir dir;
    ProgramDirScope program(dir.file("prog/"));
    setSpecialFolderSourceForTests([&](int id) {
        return id == CSIDL_COMMON_DOCUMENTS ? dir.file("Dokumente") : std::string();
    });
    EXPECT_EQ(PdfFilesFolder(), dir.file("Dokumente/PDF-Dateien/"));
    EXPECT_TRUE(IsDirectory(dir.file("Dokumente/PDF-Dateien")));

    // Without a shared documents folder: the program folder.
    setSpecialFolderSourceForTests([](int) { return std::string(); });
    // The program folder itself is used, without a PDF-Dateien folder below it.
    EXPECT_EQ(PdfFilesFolder(), dir.file("prog/"));
    EXPECT_TRUE(IsDirectory(dir.file("prog")));
    setSpecialFolderSourceForTests(nullptr);
}

TEST(SetupFolders, SpoolFolderIsCreatedInTheProgramFolder)
{
    TempDir dir;
    ProgramDirScope program(dir.path());
    EXPECT_EQ(SpoolerFolder(), dir.file("SPOOLER/"));
    EXPECT_TRUE(IsDirectory(dir.file("SPOOLER")));
}
