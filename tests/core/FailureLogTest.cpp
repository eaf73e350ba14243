// A file the core cannot read or write is passed over, but leaves one warning in "tarvo.core"
// that names the file; the category's filter rule silences it, and only it.
#include "core/FastIniFile.h"
#include "core/FileAccess.h"
#include "core/SearchHistory.h"
#include "core/SetupFolders.h"
#include "core/UserMode.h"
#include "platform/tables/DataSetBlobStream.h"
#include "platform/tables/MemTable.h"

#include "support/EnvScope.h"
#include "support/LockHolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <functional>
#include <string>

using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

struct UnusableFile
{
    const char *what;
    // Runs the failing work in the test's program folder; the file that fails, in that folder.
    std::function<void(const TempDir &dir)> run;
    const char *file;
    // A text of the warning besides the file's name: what was being done.
    const char *doing;
};

const UnusableFile kUnusableFiles[] = {
    {"SERVER.INI held by another program",
     [](const TempDir &dir) {
         testsupport::writeFileBytes(dir.file("SERVER.INI"), "2\r\n");
         testsupport::LockHolder holder(
             dir.file("SERVER.INI"), testsupport::LockHolder::Kind::Exclusive, 3000);
         core::setRetryPauseForTests([](int) {});
         EXPECT_EQ(core::TServertype(dir.path()).ServerType, 1);
         core::setRetryPauseForTests(nullptr);
     },
     "SERVER.INI",
     "server type"},
    {"user-mode key written into a folder that is gone",
     [](const TempDir &dir) { core::UserModeWriteString("LPK.Test", "1", dir.file("weg/")); },
     "weg/UserMode.INI",
     "LPK.Test"},
    {"INI file changed in a folder that is gone",
     [](const TempDir &dir) {
         core::TFastIniFile ini(dir.file("weg/Liste.ini"));
         ini.WriteString("A", "k", "1");
     },
     "weg/Liste.ini",
     "changes are lost"},
    {"search history held by another program",
     [](const TempDir &dir) {
         testsupport::writeFileBytes(dir.file("Suche.txt"), "Meier\r\n");
         testsupport::LockHolder holder(
             dir.file("Suche.txt"), testsupport::LockHolder::Kind::Exclusive, 3000);
         core::setRetryPauseForTests([](int) {});
         QComboBox combo;
         core::LoadSearchHistory(combo, "Suche.txt", "Suche");
         core::setRetryPauseForTests(nullptr);
         EXPECT_EQ(combo.count(), 0);
     },
     "Suche.txt",
     "search history"},
    {"search history kept in a folder that is gone",
     [](const TempDir &) {
         QComboBox combo;
         combo.setEditable(true);
         combo.setCurrentText(QStringLiteral("Meier"));
         core::AddSearchHistory(combo, "weg/Suche.txt", false);
         EXPECT_EQ(combo.count(), 1); // the combo keeps the text all the same
     },
     "weg/Suche.txt",
     "search history"},
};

} // namespace

TEST(CoreFailureLog, UnusableFileLeavesAWarningNamingIt)
{
    for (const UnusableFile &c : kUnusableFiles) {
        TempDir dir;
        testsupport::ProgramDirScope programDir(dir.path());
        LogCapture log;
        c.run(dir);
        EXPECT_TRUE(log.hasWarning("tarvo.core", {dir.file(c.file), c.doing})) << c.what << "\n"
                                                                               << log.dump();
    }
}

TEST(CoreFailureLog, FilterRuleSilencesTheCoreAndOnlyTheCore)
{
    TempDir dir;
    testsupport::LogRulesScope rules(QStringLiteral("tarvo.core.warning=false"));
    LogCapture log;
    core::UserModeWriteString("LPK.Test", "1", dir.file("weg/"));
    // A blob whose record edit ended before the stream was closed: the platform still warns.
    platform::MemTable table({{"Logo", platform::FieldKind::Blob, 0}});
    table.open();
    table.append();
    {
        auto blob
            = table.createBlobStream(table.fieldByName("Logo"), platform::BlobStreamMode::Write);
        blob->writeBuffer("GIF89a", 6);
        table.cancel();
    }
    EXPECT_TRUE(log.warnings("tarvo.core").empty()) << log.dump();
    EXPECT_TRUE(log.hasWarning("tarvo.platform", {"Logo"})) << log.dump();
}
