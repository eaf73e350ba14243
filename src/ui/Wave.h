#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
struct Component;
}

namespace widgets {

inline constexpr const char *WaveDataProperty = "WaveData.Data";

// The PCM layout of a WAVE file image; none for images the sound output cannot play (not
// RIFF/WAVE, not integer PCM of 8, 16 or 32 bits, no "fmt " or "data" chunk, truncated).
struct WaveFormat
{
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::size_t dataOffset = 0; // of the samples in the image
    std::size_t dataSize = 0;   // cut to what the image holds
};
std::optional<WaveFormat> ParseWave(std::string_view image);

// Where sounds go: the system's audio by default; tests install a recording output.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    // Starts playing a complete WAVE file image and returns at once; a new sound replaces
    // the one still playing. Images it cannot play are dropped with a warning.
    virtual void PlayWave(const std::string &image) = 0;
};
SoundOutput &soundOutput();
// Installs an output (not owned); nullptr goes back to the system's audio.
void setSoundOutput(SoundOutput *output);

// A sound held by a form: the bytes of a complete WAVE file. Streamed with its form as the
// binary property "Data" (a 32-bit little-endian size, then the bytes), which is left out
// while the sound is empty.
class TWaveData final
{
public:
    void Clear();
    void SetData(std::size_t size, const void *data);
    // None clears; another sound is copied.
    void Assign(const TWaveData *source);
    // Clears, then reads the whole file when it exists; raises std::runtime_error when an
    // existing file cannot be read.
    void LoadFromFile(const std::string &fileName);
    bool Empty() const { return m_data.empty(); }
    std::size_t Size() const { return m_data.size(); }
    const std::string &Data() const { return m_data; }
    // Hands the sound to the sound output; an empty sound plays nothing.
    void Play() const;

    // The payload of the "Data" property; empty while the sound is (the property is then
    // not written).
    std::string WriteDataProperty() const;
    // Takes the sound from a "Data" payload; raises std::runtime_error when the payload is
    // shorter than its size says (the sound is then empty).
    void ReadDataProperty(std::string_view payload);

    bool operator==(const TWaveData &) const = default;

private:
    std::string m_data;
};

// A sound component: plays its sound after telling OnPlay.
class TWave final : public QObject
{
    Q_OBJECT
public:
    explicit TWave(QObject *owner = nullptr);

    TWaveData &WaveData() { return m_waveData; }
    const TWaveData &WaveData() const { return m_waveData; }
    // Copies the sound.
    void SetWaveData(const TWaveData &data) { m_waveData.Assign(&data); }

    std::function<void(QObject *sender)> OnPlay;
    void Play();

    // The sound as its form streams it: "WaveData.Data" while not empty. Reading a damaged
    // property raises std::runtime_error and leaves the sound empty.
    void WriteProperties(platform::Component &component) const;
    void ReadProperties(const platform::Component &component);

private:
    TWaveData m_waveData;
};

// The two sounds of the capture dialog, made by the program (16-bit mono PCM WAVE images):
// a short rising chime when the dialog opens and a shutter click after each picture.
const std::string &OpenChimeWave();
const std::string &ShutterWave();

} // namespace widgets
