/*
 * Checks how the working copies of long texts are stored: a block of values that precedes a
 * document in a stream, and files copied into a temporary folder of the running program. The
 * stream tests write the block to memory and read it back from good, cut and damaged bytes. The
 * file tests run with a private TMPDIR and a stored document, and follow TOrderL2Data from
 * StateNone through StateTemp to StateDeleted. Two child processes given the same tick show that
 * runs keep separate folders and remove only their own on exit.
 */
#include "controls/stringgrid/OrderL2Data.h"

#include "core/ProgramFolders.h"
#include "platform/files/Stream.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

using testsupport::TempDir;
using widgets::TOrderL2Data;

// Keeps the trailing slash, so "/a/b/1.RVF" gives "/a/b/". Without a slash, rfind returns npos,
// npos + 1 wraps to 0 and the result is empty.
std::string folderOf(const std::string &file)
{
    return file.substr(0, file.rfind('/') + 1);
}

bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

// The header and 21 values as the long-text editor writes them, typed from the format.
const std::string HeaderBytes("\x12\xB5\x09\x00\xD0\x81\x00\x00\xCF\x04\x00\x00\x2F\x2C\x00\x00"
                              "\x6F\x02\x00\x00",
                              20);

TEST(AddMessage, HeaderBytesAreExactlyTheFormats)
{
    platform::MemoryStream stream;
    const auto message = widgets::NewAddMessage();
    widgets::WriteAddMessage(stream, message.get());
    std::string bytes(static_cast<std::size_t>(stream.size()), '\0');
    // Writing leaves the position at the end, so the stream must be rewound before its bytes can
    // be read.
    stream.seek(0, platform::SeekOrigin::Begin);
    stream.read(bytes.data(), stream.size());
    ASSERT_GT(bytes.size(), 20u);
    // Only the first 20 bytes are pinned here; what follows them is covered by the round trip.
    EXPECT_EQ(bytes.substr(0, 20), HeaderBytes);
}

TEST(AddMessage, RoundTripLeavesTheStreamAfterTheValues)
{
    auto message = widgets::NewAddMessage();
    message->Values[0] = core::Variant::ofText("Betreff \xE4");
    message->Values[5] = core::Variant::ofInt(4711);
    // A new message holds 21 values, so this one lands at index 21. Reading back 22 shows that the
    // count comes from the stream and is not fixed.
    message->Values.push_back(core::Variant::ofFloat(2.5));
    platform::MemoryStream stream;
    widgets::WriteAddMessage(stream, message.get());
    // The document is appended behind this point. The reader is called with the position after the
    // document, so it has to go back to the start itself and then stop exactly here, where the
    // document begins.
    const std::int64_t end = stream.position();
    const std::string document = "{\\rtf1 Dokument}";
    stream.write(document.data(), static_cast<std::int64_t>(document.size()));

    std::unique_ptr<widgets::TAddMessage> read;
    widgets::ReadAddMessage(stream, read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(stream.position(), end);
    ASSERT_EQ(read->Values.size(), 22u);
    EXPECT_EQ(read->Values[0].toText(), "Betreff \xE4");
    EXPECT_EQ(read->Values[5].toText(), "4711");
    EXPECT_EQ(read->Values[1].toText(), "");
    // A float turns into text with a decimal comma.
    EXPECT_EQ(read->Values[21].toText(), "2,5");
}

// The three inputs are plain document text, a header cut to 16 of its 20 bytes, and an empty
// stream. Position 0 afterwards matters because the content then still has to be readable as a
// document from its first byte.
TEST(AddMessage, AStreamWithoutTheHeaderGivesEmptyTextsAndStaysAtTheStart)
{
    for (const std::string &bytes :
         {std::string("{\\rtf1 nur Text}"), HeaderBytes.substr(0, 16), std::string()}) {
        platform::MemoryStream stream;
        stream.write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        std::unique_ptr<widgets::TAddMessage> read;
        widgets::ReadAddMessage(stream, read);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(stream.position(), 0);
        ASSERT_EQ(read->Values.size(), 21u);
        for (const core::Variant &value : read->Values)
            EXPECT_EQ(value.toText(), "");
    }
}

TEST(AddMessage, RandomAndTruncatedStreamsNeverBreakTheReader)
{
    auto message = widgets::NewAddMessage();
    // The texts have lengths 0 to 20, so cuts can fall inside values of different sizes as well as
    // between them.
    for (std::size_t i = 0; i < message->Values.size(); ++i)
        message->Values[i] = core::Variant::ofText(std::string(i, 'x'));
    platform::MemoryStream written;
    widgets::WriteAddMessage(written, message.get());
    std::string bytes(static_cast<std::size_t>(written.size()), '\0');
    written.seek(0, platform::SeekOrigin::Begin);
    written.read(bytes.data(), written.size());

    // The fixed seed makes each run produce the same sequence of damaged streams, so a failure can
    // be repeated.
    std::mt19937 random(140);
    for (int round = 0; round < 3000; ++round) {
        // The modulus is size + 1, so the cut length can be anything from 0 to the complete
        // stream.
        std::string damaged = bytes.substr(0, random() % (bytes.size() + 1));
        // Odd rounds also overwrite one byte behind the 20-byte header. The size test comes first
        // because with exactly 20 bytes the modulus below would be zero.
        if (round % 2 && damaged.size() > 20)
            damaged[20 + random() % (damaged.size() - 20)] = static_cast<char>(random());
        platform::MemoryStream stream;
        stream.write(damaged.data(), static_cast<std::int64_t>(damaged.size()));
        std::unique_ptr<widgets::TAddMessage> read;
        widgets::ReadAddMessage(stream, read);
        ASSERT_NE(read, nullptr);
        EXPECT_LE(stream.position(), stream.size());
        // Even rounds are cut but otherwise unchanged, so their outcome is certain. After an
        // overwritten byte only a non-null message and a position within the stream are required.
        if (damaged.size() < bytes.size() && round % 2 == 0) {
            EXPECT_EQ(read->Values.size(), 21u); // a cut array is not taken
        }
    }
}

// A private temporary folder and a stored document.
class OrderL2Data : public ::testing::Test
{
protected:
    void SetUp() override { testsupport::writeFileBytes(document, "{\\rtf1 Langtext}"); }

    TempDir tmp;
    // Members are built in the order of declaration: tmp must stand before env, which takes its
    // path, and store before document. Destruction runs backwards, so env ends while tmp still
    // exists.
    testsupport::EnvScope env{"TMPDIR", tmp.path()};
    TempDir store;
    std::string document = store.file("123.RVF");
};

TEST_F(OrderL2Data, LoadFromFileCopiesIntoTheRunsFolder)
{
    TOrderL2Data data;
    // A source that does not exist leaves the object as it was created, with no name and no data,
    // instead of a name without a file behind it.
    data.LoadFromFile(store.file("fehlt.RVF"));
    EXPECT_EQ(data.State, TOrderL2Data::StateNone);
    EXPECT_TRUE(data.TempFileName.empty());
    EXPECT_FALSE(data.HasData());

    data.LoadFromFile(document);
    EXPECT_EQ(data.State, TOrderL2Data::StateLoaded);
    EXPECT_EQ(testsupport::readFileBytes(data.TempFileName), "{\\rtf1 Langtext}");
    EXPECT_EQ(folderOf(data.TempFileName), widgets::L2TempFolder());
    EXPECT_NE(widgets::L2TempFolder().find("/_L2_Temp/"), std::string::npos);
    EXPECT_TRUE(data.HasData());
}

TEST_F(OrderL2Data, TwoCopiesInARowGetTwoNamesInOneFolder)
{
    TOrderL2Data data;
    data.SourceFileName = document;
    std::string first;
    std::string second;
    data.CopyToNewTemp(first);
    data.CopyToNewTemp(second);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(folderOf(first), folderOf(second));
    EXPECT_TRUE(exists(first));
    EXPECT_TRUE(exists(second));
    // The copy ends in the same extension as the stored document.
    EXPECT_EQ(second.substr(second.size() - 4), ".RVF");

    std::string prefixed;
    data.CopyToTemp(store.file("P"), prefixed);
    // With a start position of 0, rfind can only match at the beginning, so this is a test for the
    // prefix. A copy made with a prefix goes beside it in the store and not into the run's folder.
    EXPECT_EQ(prefixed.rfind(store.file("P"), 0), 0u);
    EXPECT_EQ(testsupport::readFileBytes(prefixed), "{\\rtf1 Langtext}");
}

TEST_F(OrderL2Data, EditorCopyAndDeletionFollowTheStates)
{
    TOrderL2Data data;
    data.SourceFileName = document;
    std::string name;
    // The first call makes the copy and records it in the object, moving the state to StateTemp.
    // From then on CurrentFileName answers with the copy instead of the source.
    widgets::EnsureL2TempCopy(data, name);
    EXPECT_EQ(data.State, TOrderL2Data::StateTemp);
    EXPECT_EQ(name, data.TempFileName);
    std::string current;
    data.CurrentFileName(current);
    EXPECT_EQ(current, data.TempFileName);

    // A second call keeps the copy the editor may have changed.
    testsupport::writeFileBytes(name, "bearbeitet");
    std::string again;
    widgets::EnsureL2TempCopy(data, again);
    EXPECT_EQ(again, name);
    EXPECT_EQ(testsupport::readFileBytes(name), "bearbeitet");

    TOrderL2Data copy;
    // Assign takes over the name and the state, so both objects now refer to one file on disk,
    // which the deletion below removes for both.
    copy.Assign(data);
    EXPECT_EQ(copy.TempFileName, data.TempFileName);
    EXPECT_EQ(copy.State, TOrderL2Data::StateTemp);

    widgets::DeleteL2TempCopy(data);
    EXPECT_EQ(data.State, TOrderL2Data::StateDeleted);
    EXPECT_FALSE(exists(name));
    EXPECT_FALSE(data.HasData());
    // Once the copy is deleted, the current file is the stored document again, since
    // SourceFileName survives until Clear.
    data.CurrentFileName(current);
    EXPECT_EQ(current, document);

    data.Clear();
    EXPECT_EQ(data.State, TOrderL2Data::StateNone);
    EXPECT_TRUE(data.SourceFileName.empty());
}

TEST_F(OrderL2Data, AMissingSourceGivesAnEmptyCopyName)
{
    TOrderL2Data data;
    data.SourceFileName = store.file("fehlt.RVF");
    // The old content shows whether the output argument is really emptied on failure and not just
    // left alone.
    std::string name = "stale";
    data.CopyToNewTemp(name);
    EXPECT_EQ(name, "");
    // Here a name is still given out for the missing source, but the state stays StateNone, so a
    // filled name alone does not mean that a copy was made.
    widgets::EnsureL2TempCopy(data, name);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(data.State, TOrderL2Data::StateNone);
}

// One run of the child program, talking over its standard input and output.
class Child
{
public:
    Child(const std::string &tmp, const std::string &tick, const std::string &document)
    {
        // Starting from the system environment keeps the other variables the child may need; only
        // TMPDIR is replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QString::fromStdString(tmp));
        m_process.setProcessEnvironment(env);
        m_process.start(QString::fromStdString(testsupport::testProgramDir() + "l2_temp_child"),
                        {QString::fromStdString(tick), QString::fromStdString(document)});
    }
    // Covers a test that stops at a failed assertion before finish is called: the child would
    // otherwise still be waiting for its input.
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    std::string copyName()
    {
        // The line may arrive in pieces, so this waits until a whole one is buffered. If the child
        // ends or stays silent for 60 seconds the loop stops, and the result may be empty, which
        // the caller has to check.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(60000)) {
        }
        return m_process.readLine().trimmed().toStdString();
    }
    int finish()
    {
        m_process.write("quit\n");
        // Closing the channel after the command also gives the child an end of input. The pending
        // "quit" is still written first.
        m_process.closeWriteChannel();
        EXPECT_TRUE(m_process.waitForFinished(60000));
        return m_process.exitCode();
    }

private:
    QProcess m_process;
};

// Two new long texts (no document yet) must never share a copy, nor a prefixed name one
// that another program creates meanwhile.
TEST_F(OrderL2Data, EveryNewNameIsReservedByItsFile)
{
    const std::string first = widgets::NewL2TempName();
    const std::string second = widgets::NewL2TempName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(exists(first));
    EXPECT_TRUE(exists(second));

    TOrderL2Data one;
    TOrderL2Data two;
    std::string name;
    // Neither object has a source, and name is overwritten by the second call, so the comparison
    // uses the names kept in the objects.
    widgets::EnsureL2TempCopy(one, name);
    widgets::EnsureL2TempCopy(two, name);
    EXPECT_NE(one.TempFileName, two.TempFileName);

    // a file another program made under the next name is passed over, not taken
    const std::string prefix = store.file("P");
    const std::string taken = widgets::NewL2TempName(prefix);
    // Cuts the digits out between the prefix and the four characters of ".RVF". If taken ends in
    // "P41.RVF", number is "41" and next ends in "P42.RVF".
    const std::string number = taken.substr(prefix.size(), taken.size() - prefix.size() - 4);
    const std::string next = prefix + std::to_string(std::stoul(number) + 1) + ".RVF";
    testsupport::writeFileBytes(next, "fremd");
    const std::string after = widgets::NewL2TempName(prefix);
    EXPECT_NE(after, next);
    EXPECT_NE(after, taken);
    EXPECT_EQ(testsupport::readFileBytes(next), "fremd");
}

TEST_F(OrderL2Data, TwoRunsStartedInOneMillisecondGetTheirOwnFolders)
{
    // Both children are started before either is read, so they run at the same time and compete
    // for the folder 777.
    Child first(tmp.path(), "777", document);
    Child second(tmp.path(), "777", document);
    const std::string firstCopy = first.copyName();
    const std::string secondCopy = second.copyName();
    ASSERT_FALSE(firstCopy.empty());
    ASSERT_FALSE(secondCopy.empty());
    EXPECT_NE(folderOf(firstCopy), folderOf(secondCopy));
    // The inner call gives ".../777/". Dropping its last slash lets the outer call cut at the one
    // before, which leaves the common parent folder.
    const std::string folders
        = folderOf(folderOf(firstCopy).substr(0, folderOf(firstCopy).size() - 1));
    // Which child gets 777 depends on timing, so both numbers are accepted for each. As the two
    // folders must differ, one run has 777 and the other 778.
    EXPECT_TRUE(folderOf(firstCopy) == folders + "777/" || folderOf(firstCopy) == folders + "778/");
    EXPECT_TRUE(folderOf(secondCopy) == folders + "777/"
                || folderOf(secondCopy) == folders + "778/");
    EXPECT_TRUE(exists(firstCopy));
    EXPECT_TRUE(exists(secondCopy));

    // Ending the first run must remove its folder and leave the second run's folder alone, as that
    // run is still using its copy.
    EXPECT_EQ(first.finish(), 0);
    EXPECT_FALSE(exists(folderOf(firstCopy)));
    EXPECT_TRUE(exists(secondCopy));
    EXPECT_EQ(testsupport::readFileBytes(secondCopy), "{\\rtf1 Langtext}");

    EXPECT_EQ(second.finish(), 0);
    EXPECT_FALSE(exists(folderOf(secondCopy)));
}

} // namespace
