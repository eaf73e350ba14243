/*
 * Exercises a wave component and its sound data: streaming as a component property, playing,
 * loading from a file and parsing the wave image. A stream built byte by byte is the yardstick for
 * both writing and reading. Playback goes to a recording output that shares one log with the
 * OnPlay handler, so the log shows the order of the two. Parsing runs over a table of images that
 * must either be accepted with the right sample width or be refused.
 */
#include "ui/Wave.h"
#include "platform/files/LittleEndian.h"
#include "platform/tables/ComponentStream.h"
#include "support/CaseNames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace widgets;

namespace {

// Records what would have been played, and in which order relative to OnPlay.
struct RecordingOutput final : SoundOutput
{
    std::vector<std::string> *log;
    // Installs itself as the sound output for as long as it lives. The log is only pointed to, so
    // the vector has to be declared before this object. The destructor installs nullptr, not the
    // output set before, so two of these must not overlap.
    explicit RecordingOutput(std::vector<std::string> *target)
        : log(target)
    {
        setSoundOutput(this);
    }
    ~RecordingOutput() override { setSoundOutput(nullptr); }
    void PlayWave(const std::string &image) override { log->push_back("play:" + image); }
};

// A wave component streamed by hand: "TPF0", class, name, the property "WaveData.Data" as
// binary (0x0A, its 32-bit length, then the sound's 32-bit size and bytes), two end marks.
std::string HandStreamedWave(const std::string &sound)
{
    std::string bytes = "TPF0";
    bytes += '\x05';
    bytes += "TWave";
    bytes += '\x05';
    bytes += "Wave1";
    bytes += '\x0D';
    bytes += "WaveData.Data";
    bytes += '\x0A';
    // The outer length also counts the inner size field: a sound of 6 bytes gives 10 here and 6 in
    // the next field.
    platform::appendLittleEndian(bytes, sound.size() + 4, 4);
    platform::appendLittleEndian(bytes, sound.size(), 4);
    bytes += sound;
    // The length is passed because the literal starts with a zero byte and would otherwise count
    // as empty.
    bytes += std::string("\0\0", 2);
    return bytes;
}

TEST(Wave, DataPropertyMatchesTheHandMadeStreamBothWays)
{
    const std::string sound = std::string("RIFF\x01\0\0\0", 8) + "\xFF\x00\x7F"; // any bytes
    TWave wave;
    wave.WaveData().SetData(sound.size(), sound.data());
    platform::Component component;
    component.className = "TWave";
    component.name = "Wave1";
    wave.WriteProperties(component);
    EXPECT_EQ(platform::ComponentStream::write(component), HandStreamedWave(sound));

    TWave read;
    read.ReadProperties(platform::ComponentStream::read(HandStreamedWave(sound)));
    EXPECT_EQ(read.WaveData().Data(), sound);
    EXPECT_EQ(read.WaveData().Size(), sound.size());
}

TEST(Wave, EmptySoundIsNotStreamedAndPlaysNothing)
{
    std::vector<std::string> log;
    RecordingOutput output(&log);
    TWave wave;
    platform::Component component;
    wave.WriteProperties(component);
    EXPECT_TRUE(component.properties.empty());
    wave.OnPlay = [&](QObject *sender) { log.push_back(sender == &wave ? "OnPlay" : "?"); };
    wave.Play();
    EXPECT_EQ(log, std::vector<std::string>{"OnPlay"});
}

TEST(Wave, PlayTellsOnPlayThenHandsTheExactBytesToTheOutput)
{
    std::vector<std::string> log;
    RecordingOutput output(&log);
    TWave wave;
    TWaveData data;
    data.SetData(ShutterWave().size(), ShutterWave().data());
    wave.SetWaveData(data);
    data.Clear(); // the component holds its own copy
    wave.OnPlay = [&](QObject *) { log.push_back("OnPlay"); };
    wave.Play();
    EXPECT_EQ(log, (std::vector<std::string>{"OnPlay", "play:" + ShutterWave()}));
}

TEST(Wave, DamagedDataPropertyRaisesAndLeavesTheSoundEmpty)
{
    // For "abcdef" the outer length is 10 and the inner size 6. The index 4 + 6 + 6 + 14 + 1 + 4 =
    // 35 skips the signature, the class, the name and the property name with their length bytes,
    // the type byte and the outer length. It hits the low byte of the inner size, which turns from
    // 6 into 96.
    std::string stream = HandStreamedWave("abcdef");
    // The inner size claims more bytes than the property holds.
    stream[4 + 6 + 6 + 14 + 1 + 4] = '\x60';
    TWave wave;
    // An old sound is put in first, so that the final check shows the failed read has cleared it.
    wave.WaveData().SetData(3, "old");
    EXPECT_THROW(wave.ReadProperties(platform::ComponentStream::read(stream)), std::runtime_error);
    EXPECT_TRUE(wave.WaveData().Empty());
}

TEST(Wave, LoadFromFileReadsTheWholeFileOrClears)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.file("a.wav"), OpenChimeWave());
    TWaveData data;
    data.LoadFromFile(dir.file("a.wav"));
    EXPECT_EQ(data.Data(), OpenChimeWave());
    data.LoadFromFile(dir.file("missing.wav"));
    EXPECT_TRUE(data.Empty());
    // Refilled because the missing file has just cleared it without an exception. A folder does
    // raise, and must clear the data too.
    data.SetData(3, "old");
    EXPECT_THROW(data.LoadFromFile(dir.path()), std::runtime_error); // a folder cannot be read
    EXPECT_TRUE(data.Empty());
}

struct ParseCase
{
    const char *name;
    std::function<std::string()> image;
    bool playable;
    // Compared only for playable images, so the refused cases leave it at 0.
    int bits = 0;
};

// Builds a two-channel image at 44100 Hz with a header of 44 bytes plus extraChunk. The data chunk
// claims 1000 bytes whatever dataBytes says, which lets a case cut the samples short. With 16 bits
// the byte rate is 44100 * 2 * 16 / 8 = 176400 and a sample frame takes 4 bytes. The RIFF size
// stays 0, so an accepted image shows that the parser does not insist on it.
std::string Pcm(int tag, int bits, const std::string &extraChunk, std::size_t dataBytes)
{
    std::string out = "RIFF";
    platform::appendLittleEndian(out, 0, 4);
    out += "WAVE" + extraChunk + "fmt ";
    platform::appendLittleEndian(out, 16, 4);
    platform::appendLittleEndian(out, tag, 2);
    platform::appendLittleEndian(out, 2, 2);
    platform::appendLittleEndian(out, 44100, 4);
    platform::appendLittleEndian(out, 44100 * 2 * bits / 8, 4);
    platform::appendLittleEndian(out, 2 * bits / 8, 2);
    platform::appendLittleEndian(out, bits, 2);
    out += "data";
    platform::appendLittleEndian(out, 1000, 4);
    return out + std::string(dataBytes, '\x11');
}

class WaveImages : public testing::TestWithParam<ParseCase>
{
};

TEST_P(WaveImages, PlayableOrRefused)
{
    const std::string image = GetParam().image();
    const std::optional<WaveFormat> format = ParseWave(image);
    ASSERT_EQ(format.has_value(), GetParam().playable);
    if (!format)
        return;
    EXPECT_EQ(format->bitsPerSample, GetParam().bits);
    // With 10 sample bytes behind a claimed size of 1000, the reported size must be cut to what
    // the image holds.
    EXPECT_LE(format->dataOffset + format->dataSize, image.size());
    EXPECT_GT(format->dataSize, 0u);
}

// The LIST chunk has 3 bytes and one pad byte, so a parser that ignores the padding looks for the
// format one byte too early. The cut at 30 bytes falls 10 bytes into the 16-byte format body,
// which starts at offset 20.
INSTANTIATE_TEST_SUITE_P(
    Images,
    WaveImages,
    testing::Values(
        ParseCase{"the program's chime", [] { return OpenChimeWave(); }, true, 16},
        ParseCase{"the program's shutter", [] { return ShutterWave(); }, true, 16},
        ParseCase{"odd sized chunk before the format",
                  [] { return Pcm(1, 8, std::string("LIST\x03\0\0\0abc\0", 12), 1000); },
                  true,
                  8},
        ParseCase{"data shorter than its size", [] { return Pcm(1, 16, "", 10); }, true, 16},
        ParseCase{"floating point samples", [] { return Pcm(3, 32, "", 1000); }, false},
        ParseCase{"24 bit samples", [] { return Pcm(1, 24, "", 1000); }, false},
        ParseCase{"no samples", [] { return Pcm(1, 16, "", 0); }, false},
        ParseCase{"cut inside the format", [] { return Pcm(1, 16, "", 0).substr(0, 30); }, false},
        ParseCase{"not a wave", [] { return std::string("RIFF\0\0\0\0AVI LIST", 16); }, false},
        ParseCase{"empty", [] { return std::string(); }, false}),
    testsupport::namedBy(&ParseCase::name));

} // namespace
