/*
 * Checks TMemoryMappedFileStream, a stream over a file mapped into memory and published under a
 * name that NamedMappingView or another process can open. The first tests follow size, capacity
 * and position through writes, seeks and resizes, where a rebuilt mapping gets 65535 bytes of room
 * beyond the requested size. The later ones cover the name: who may take it, when it is freed,
 * which entries in the runtime folder are refused, and what a failure reports and leaves behind.
 * The names are entries in the tarvo-map folder below the fixture's runtime folder, so the tests
 * can plant or count them there.
 */
#include "PipeTestSupport.h"

#include "sending/MappedFileStream.h"
#include "sending/NamedMappingView.h"

#include "core/FileAccess.h"
#include "platform/files/Process.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using office::TMemoryMappedFileStream;

class MappedFileStreamTest : public ::testing::Test
{
protected:
    officetest::PipeEnvironment env; // a private runtime folder for the published names
    testsupport::TempDir dir;
};

TEST_F(MappedFileStreamTest, NewStreamHasOneGrowStep)
{
    TMemoryMappedFileStream s(dir.file("map-X"), TMemoryMappedFileStream::fmCreate, "1TARVO-MAP");
    // A created stream counts its whole first step as content, so Size() does not tell how much
    // was written.
    EXPECT_EQ(s.Size(), 65535);
    EXPECT_EQ(s.Capacity(), 65535);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.file("map-X")), 65535u);
    EXPECT_EQ(s.write("0123456789", 10), 10);
    // The write lies inside the existing size and moves only the position.
    EXPECT_EQ(s.Size(), 65535);
    EXPECT_EQ(s.Position(), 10);
    // Reading at the end gives nothing; before it, the bytes written.
    s.seek(0, platform::SeekOrigin::End);
    char buffer[16] = {};
    EXPECT_EQ(s.read(buffer, 16), 0);
    s.seek(2, platform::SeekOrigin::Begin);
    EXPECT_EQ(s.read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    // The read of 3 bytes from 2 ended at 5, and one back is 4.
    EXPECT_EQ(s.seek(-1, platform::SeekOrigin::Current), 4);
    // 65535 + 5 = 65540: a seek past the end is accepted as it is, and the following read simply
    // gives 0 bytes.
    EXPECT_EQ(s.seek(5, platform::SeekOrigin::End), 65540); // not clamped
    EXPECT_EQ(s.read(buffer, 1), 0);
    // A negative position is accepted too, but reading and writing there transfer nothing and do
    // not throw.
    s.seek(-3, platform::SeekOrigin::Begin);
    EXPECT_EQ(s.read(buffer, 1), 0);
    EXPECT_EQ(s.write("x", 1), 0);
}

TEST_F(MappedFileStreamTest, SetSizeRemakesTheMappingWithRoom)
{
    TMemoryMappedFileStream s(dir.file("m"), TMemoryMappedFileStream::fmCreate, "2TARVO-MAP");
    s.seek(100, platform::SeekOrigin::Begin);
    // The new capacity is 1000000 + 65535 = 1065535, and the file grows to the same length.
    // Rebuilding also sets the position back to 0, so callers must seek again after a resize.
    s.setSize(1000000);
    EXPECT_EQ(s.Capacity(), 1065535);
    EXPECT_EQ(s.Size(), 1000000);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.file("m")), 1065535u);
    // Within the capacity nothing is remade.
    s.seek(7, platform::SeekOrigin::Begin);
    // A size equal to the capacity still fits, so the position of 7 survives.
    s.setSize(1065535);
    EXPECT_EQ(s.Position(), 7);
    EXPECT_EQ(s.Capacity(), 1065535);
    // Shrinking remakes it for the smaller size.
    s.setSize(10);
    EXPECT_EQ(s.Size(), 10);
    // 10 + 65535: the spare room is added to the new size when shrinking as well.
    EXPECT_EQ(s.Capacity(), 65545);
    EXPECT_EQ(s.Position(), 0);
    // To 0 it keeps the view but holds nothing.
    s.setSize(0);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Capacity(), 0);
    // With a capacity of 0 the first write has to rebuild the mapping, giving 3 + 65535 = 65538;
    // unlike setSize, a write leaves the position behind its last byte.
    EXPECT_EQ(s.write("abc", 3), 3);
    EXPECT_EQ(s.Size(), 3);
    EXPECT_EQ(s.Capacity(), 65538);
    EXPECT_EQ(s.Position(), 3);
}

TEST_F(MappedFileStreamTest, WritingPastTheCapacityKeepsTheBytesWhereTheWriteBegan)
{
    TMemoryMappedFileStream s(dir.file("m"), TMemoryMappedFileStream::fmCreate, "3TARVO-MAP");
    const std::string head = "Kopf";
    s.write(head.data(), 4);
    std::string block(100, '\0');
    for (int i = 0; i < 100; ++i)
        block[static_cast<std::size_t>(i)] = static_cast<char>('A' + i % 26);
    // Only 35 of the 100 bytes fit below the old capacity of 65535, so the block straddles the
    // border and forces a rebuild in the middle of the stream's life.
    s.seek(65500, platform::SeekOrigin::Begin);
    EXPECT_EQ(s.write(block.data(), 100), 100);
    EXPECT_EQ(s.Position(), 65600);
    EXPECT_EQ(s.Size(), 65600);
    // The room is measured from the end of the write, 65500 + 100 = 65600, not from the old
    // capacity.
    EXPECT_EQ(s.Capacity(), 65600 + 65535);
    std::string back(100, '\0');
    s.seek(65500, platform::SeekOrigin::Begin);
    // The alphabet pattern would show bytes that were shifted or lost at the border.
    EXPECT_EQ(s.read(back.data(), 100), 100);
    EXPECT_EQ(back, block);
    s.seek(0, platform::SeekOrigin::Begin);
    EXPECT_EQ(s.read(back.data(), 4), 4);
    EXPECT_EQ(back.substr(0, 4), head); // the earlier bytes survive the rebuild
}

TEST_F(MappedFileStreamTest, AnotherProcessOpensTheNameAndChangesTheBytes)
{
    TMemoryMappedFileStream s(
        dir.file("shared-X"), TMemoryMappedFileStream::fmCreate, "4711TARVO-MAP");
    s.writeBuffer(std::string_view("Hallo"));
    // The peer process gets the text expected at the start, then an offset and the text to put
    // there; the stream sees that change without being reopened.
    const int pid = platform::spawnProcess(
        {testsupport::testProgramDir() + "mappeer", "4711TARVO-MAP", "Hallo", "100", "Welt!"});
    // A pid of 0 means the peer was not started, so there is nothing to wait for.
    ASSERT_NE(pid, 0);
    ASSERT_EQ(platform::waitProcessExit(pid), 0);
    char buffer[5];
    s.seek(100, platform::SeekOrigin::Begin);
    ASSERT_EQ(s.read(buffer, 5), 5);
    // The buffer has no closing zero, so its length is given.
    EXPECT_EQ(std::string(buffer, 5), "Welt!");
    // The bytes are in the file, too, once flushed.
    s.Flush();
    EXPECT_EQ(testsupport::readFileBytes(dir.file("shared-X")).substr(100, 5), "Welt!");

    // An unknown name cannot be opened.
    const int other = platform::spawnProcess(
        {testsupport::testProgramDir() + "mappeer", "0TARVO-MAP", "Hallo", "0", "x"});
    // Exit code 2 is the peer's answer for a name it cannot open, distinct from the 0 of a
    // successful exchange.
    EXPECT_EQ(platform::waitProcessExit(other), 2);
}

TEST_F(MappedFileStreamTest, NameInUseIsRefusedAndFreedWhenTheStreamGoes)
{
    // Held by pointer so that the stream can be destroyed in the middle of the test.
    auto first = std::make_unique<TMemoryMappedFileStream>(
        dir.file("a"), TMemoryMappedFileStream::fmCreate, "9TARVO-MAP");
    try {
        TMemoryMappedFileStream second(
            dir.file("b"), TMemoryMappedFileStream::fmCreate, "9TARVO-MAP");
        FAIL() << "a second mapping took the name";
    } catch (const office::EFOpenError &e) {
        // rfind with start 0 succeeds only at the beginning, so this compares the prefix and
        // leaves the system's error code open.
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Error creating file mapping object 9TARVO-MAP\r\nCode ", 0),
                  0u)
            << e.what();
    }
    // The failed second stream took nothing away from the first.
    EXPECT_NO_THROW(office::NamedMappingView("9TARVO-MAP"));
    // The name lives as long as its stream: afterwards opening it fails, and a new stream may take
    // it.
    first.reset();
    EXPECT_THROW(office::NamedMappingView("9TARVO-MAP"), office::EFOpenError);
    EXPECT_NO_THROW(
        TMemoryMappedFileStream(dir.file("b"), TMemoryMappedFileStream::fmCreate, "9TARVO-MAP"));
}

TEST_F(MappedFileStreamTest, BackingFileIsPrivateAndARefusedDuplicateLeavesItAlone)
{
    // A file left over with open permissions is made private too.
    testsupport::writeFileBytes(dir.file("daten-X"), "alt");
    ::chmod(dir.file("daten-X").c_str(), 0644);
    TMemoryMappedFileStream first(
        dir.file("daten-X"), TMemoryMappedFileStream::fmCreate, "7TARVO-MAP");
    // Exactly read and write for the owner: the 0644 of the old file is narrowed, not kept.
    EXPECT_EQ(std::filesystem::status(dir.file("daten-X")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    first.writeBuffer(std::string_view("Kunde M\xFCller"));
    first.Flush();
    const std::string before = testsupport::readFileBytes(dir.file("daten-X"));

    // The same name over the same file: refused before the file is truncated.
    EXPECT_THROW(TMemoryMappedFileStream(
                     dir.file("daten-X"), TMemoryMappedFileStream::fmCreate, "7TARVO-MAP"),
                 office::EFOpenError);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("daten-X")), before);
    // The 12 bytes are the whole text in Windows-1252, where the umlaut takes one byte. The first
    // stream's view is intact as well as its file.
    EXPECT_EQ(std::string(first.Memory(), 12), "Kunde M\xFCller");
}

TEST_F(MappedFileStreamTest, PlantedNameIsNotFollowed)
{
    // Publishing a real name first makes the folder for the planted links and gives a counterpart
    // that must still open at the end.
    TMemoryMappedFileStream real(dir.file("echt-X"), TMemoryMappedFileStream::fmCreate, "C1");
    testsupport::writeFileBytes(dir.file("fremd"), "fremde Datei");
    ::chown(dir.file("fremd").c_str(), 65534, 65534);
    testsupport::writeFileBytes(dir.file("eigen"), "eigene Datei");
    ::symlink(dir.file("eigen").c_str(), dir.file("zwischen").c_str());
    const std::string folder = env.runtimeFolder() + "tarvo-map/";
    struct Case
    {
        const char *what;
        const char *name;
        std::string target;
        // Decides a case together with the target's owner: C2 has a foreign link to an own file,
        // C3 an own link to a foreign file.
        uid_t linkOwner;
    };
    const Case cases[] = {
        {"a link made by another user", "C2", dir.file("eigen"), 65534},
        {"a link to a file of another user", "C3", dir.file("fremd"), ::geteuid()},
        {"a link to a further link", "C4", dir.file("zwischen"), ::geteuid()},
        {"a folder", "C5", dir.path(), ::geteuid()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string link = folder + c.name;
        ASSERT_EQ(::symlink(c.target.c_str(), link.c_str()), 0);
        // lchown changes the link itself and not its target. Handing it to user 65534 needs root
        // rights; without them the test stops here.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        EXPECT_THROW(office::NamedMappingView view(c.name), office::EFOpenError);
    }
    // A refused open must leave the targets' contents unchanged.
    EXPECT_EQ(testsupport::readFileBytes(dir.file("fremd")), "fremde Datei");
    EXPECT_EQ(testsupport::readFileBytes(dir.file("eigen")), "eigene Datei");
    EXPECT_NO_THROW(office::NamedMappingView view("C1"));
}

TEST_F(MappedFileStreamTest, FailuresNameTheFileOrMapping)
{
    struct Case
    {
        std::string file;
        std::uint16_t mode;
        std::string mapName;
        // Ends before the number of the error code, which depends on the system.
        std::string prefix;
    };
    testsupport::writeFileBytes(dir.file("empty"), "");
    testsupport::writeFileBytes(dir.file("ro"), "abc");
    // The cases fail at successive stages: opening the file, publishing the name, and mapping the
    // view. A name with a slash or the name .. cannot be a single folder entry, and an empty file
    // has no bytes to map.
    const Case cases[] = {
        {dir.file("no/such/folder/x"),
         TMemoryMappedFileStream::fmCreate,
         "A1",
         "Error creating " + dir.file("no/such/folder/x") + "\r\nCode "},
        {dir.file("missing"),
         TMemoryMappedFileStream::fmOpenReadWrite,
         "A2",
         "Error opening " + dir.file("missing") + "\r\nCode "},
        {dir.file("x"),
         TMemoryMappedFileStream::fmCreate,
         "a/b",
         "Error creating file mapping object a/b\r\nCode "},
        {dir.file("x"),
         TMemoryMappedFileStream::fmCreate,
         "..",
         "Error creating file mapping object ..\r\nCode "},
        {dir.file("empty"),
         TMemoryMappedFileStream::fmOpenReadWrite,
         "A3",
         "Error creating file mapping object A3\r\nCode "},
        // Views are mapped for writing, which a file opened for reading does not allow.
        {dir.file("ro"), 0, "A4", "Error mapping file " + dir.file("ro") + "\r\nCode "},
    };
    for (const Case &c : cases) {
        try {
            TMemoryMappedFileStream s(c.file, c.mode, c.mapName);
            ADD_FAILURE() << "opened " << c.file << " / " << c.mapName;
        } catch (const std::exception &e) {
            // Caught as std::exception because the stages throw different types; only the text is
            // compared here.
            EXPECT_EQ(std::string(e.what()).rfind(c.prefix, 0), 0u) << e.what();
        }
    }
    // A file that cannot be created has its own type, apart from the EFOpenError of a refused
    // name.
    EXPECT_THROW(TMemoryMappedFileStream(dir.file("no/x"), TMemoryMappedFileStream::fmCreate, "A5"),
                 core::EFCreateError);
    // No name stays published after a failure.
    EXPECT_TRUE(std::filesystem::is_empty(env.runtimeFolder() + "tarvo-map"));
}

TEST_F(MappedFileStreamTest, ExistingFileOpensWithItsSize)
{
    testsupport::writeFileBytes(dir.file("data"), "0123456789");
    TMemoryMappedFileStream s(dir.file("data"), TMemoryMappedFileStream::fmOpenReadWrite, "B1");
    EXPECT_EQ(s.Size(), 10);
    // An opened file gets no spare room, unlike a created one; capacity and size are both its
    // length.
    EXPECT_EQ(s.Capacity(), 10);
    s.seek(8, platform::SeekOrigin::Begin);
    // From 8, two bytes replace the old ones and the third lies past the end, so the size becomes
    // 11 and the mapping is rebuilt with room.
    EXPECT_EQ(s.write("XYZ", 3), 3); // grows past the capacity
    EXPECT_EQ(s.Size(), 11);
    EXPECT_EQ(s.Capacity(), 11 + 65535);
    s.Flush();
    // The file is as long as the capacity while the stream is open, so only its first 11 bytes are
    // compared.
    EXPECT_EQ(testsupport::readFileBytes(dir.file("data")).substr(0, 11), "01234567XYZ");
}

} // namespace
