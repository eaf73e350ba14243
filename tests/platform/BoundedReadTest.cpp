/*
 * Runs ReadRegularFile with a cap of 1000 bytes over a table of paths and compares the outcome,
 * the byte count and the error text for each. The entries cover the sizes around the cap and the
 * kinds of path that are no readable file.
 */
#include "platform/BoundedRead.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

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
    // One byte past the cap; exact.bin with its 1000 bytes is still read.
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
        // Starting with contents shows that a refused read empties the buffer too, as those cases
        // expect 0 bytes.
        QByteArray bytes("left over");
        QString error;
        EXPECT_EQ(ReadRegularFile(QString::fromStdString(c.path), 1000, bytes, &error), c.result);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(error.isEmpty(), c.result == BoundedRead::Read) << error.toStdString();
    }
}

} // namespace
