#include "platform/files/BoundedRead.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace platform;

// Only regular files within the cap are read; a device, a pipe (which would block) or a file
// beyond the cap is refused without reading it.
TEST(BoundedRead, OnlyRegularFilesWithinTheCapAreRead)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("exact.bin"), std::string(1000, 'a'));
    testsupport::writeFileBytes(dir.file("empty.bin"), "");
    testsupport::writeFileBytes(dir.file("over.bin"), std::string(1001, 'a'));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    const struct
    {
        std::string path;
        BoundedRead result;
        qsizetype bytes;
    } cases[] = {
        {dir.file("exact.bin"), BoundedRead::Read, 1000},
        {dir.file("empty.bin"), BoundedRead::Read, 0},
        {dir.file("over.bin"), BoundedRead::TooLarge, 0},
        {dir.file("pipe"), BoundedRead::NotRegular, 0},
        {"/dev/zero", BoundedRead::NotRegular, 0},
        {dir.path(), BoundedRead::NotRegular, 0},
        {dir.file("missing.bin"), BoundedRead::Failed, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        QByteArray bytes("left over");
        QString error;
        EXPECT_EQ(ReadRegularFile(QString::fromStdString(c.path), 1000, bytes, &error), c.result);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(error.isEmpty(), c.result == BoundedRead::Read) << error.toStdString();
    }
}

// The program's own settings files: a pipe, a device behind a link or a file past the 16 MiB
// cap is refused at once with a warning naming it; a missing file is no warning (the caller's
// defaults are the normal case then), and a file at the cap is read whole.
TEST(BoundedRead, SettingsFilesAreRegularFilesWithinSixteenMebibytes)
{
    EXPECT_EQ(kMaxSettingsFileBytes, 16 * 1024 * 1024);
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("KORVA.INI"), "[V41]\r\nA=1\r\n");
    ASSERT_EQ(::mkfifo(dir.file("pipe.INI").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.INI").c_str()), 0);
    // Sparse files: the size is what counts, not the blocks written.
    testsupport::writeFileBytes(dir.file("atcap.TXT"), "");
    ASSERT_EQ(::truncate(dir.file("atcap.TXT").c_str(), kMaxSettingsFileBytes), 0);
    testsupport::writeFileBytes(dir.file("over.TXT"), "");
    ASSERT_EQ(::truncate(dir.file("over.TXT").c_str(), kMaxSettingsFileBytes + 1), 0);
    const struct
    {
        std::string name;
        BoundedRead result;
        std::size_t bytes;
        bool warned;
    } cases[] = {
        {"KORVA.INI", BoundedRead::Read, 12, false},
        {"atcap.TXT", BoundedRead::Read, std::size_t(kMaxSettingsFileBytes), false},
        {"pipe.INI", BoundedRead::NotRegular, 0, true},
        {"zero.INI", BoundedRead::NotRegular, 0, true},
        {"over.TXT", BoundedRead::TooLarge, 0, true},
        {"", BoundedRead::NotRegular, 0, true}, // the folder itself
        {"missing.INI", BoundedRead::Failed, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        std::string bytes = "left over";
        std::string error;
        EXPECT_EQ(ReadSettingsFile(dir.file(c.name), bytes, &error), c.result);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(error.empty(), c.result == BoundedRead::Read) << error;
        EXPECT_EQ(log.hasWarning("tarvo.platform", {"Settings file", dir.file(c.name), "not read"}),
                  c.warned)
            << log.dump();
        EXPECT_EQ(log.warnings("tarvo.platform").size(), c.warned ? 1u : 0u) << log.dump();
    }
}

// A reader that holds the file open (for its share lock) reads from its position with the
// same rules; the pipe was opened without waiting and is refused unread.
TEST(BoundedRead, OpenFileIsReadFromItsPositionWithinTheCap)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("a.INI"), "0123456789");
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    const int file = ::open(dir.file("a.INI").c_str(), O_RDONLY);
    const int pipe = ::open(dir.file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(file, 0);
    ASSERT_GE(pipe, 0);
    ASSERT_EQ(::lseek(file, 4, SEEK_SET), 4);
    std::string bytes;
    std::string error;
    EXPECT_EQ(ReadOpenFile(file, 10, bytes, &error), BoundedRead::Read);
    EXPECT_EQ(bytes, "456789");
    ASSERT_EQ(::lseek(file, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadOpenFile(file, 9, bytes, &error), BoundedRead::TooLarge);
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadOpenFile(pipe, 10, bytes, &error), BoundedRead::NotRegular);
    ::close(file);
    ::close(pipe);
}

// The file layer's reasons are German program texts: the log shows their umlauts, not
// replacement characters.
TEST(BoundedRead, RefusalReasonsAreLoggedInTheirOwnLetters)
{
    testsupport::LogCapture log;
    LogRefusedSettingsFile("M\xFCller.INI", "Datentr\xE4ger ist schreibgesch\xFCtzt (\x80)");
    const std::vector<QString> warnings = log.warnings("tarvo.platform");
    ASSERT_EQ(warnings.size(), 1u) << log.dump();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("M\u00FCller.INI"))) << log.dump();
    EXPECT_TRUE(
        warnings[0].contains(QStringLiteral("Datentr\u00E4ger ist schreibgesch\u00FCtzt (\u20AC)")))
        << log.dump();
}

} // namespace
