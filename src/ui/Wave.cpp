/*
 * Reads, builds, holds and plays sounds as images of complete WAVE files. A TWave runs its handler
 * and then has its TWaveData play, which passes the bytes to soundOutput(); unless another output
 * is installed, the Qt one parses the image with ParseWave and starts an audio sink. Storing or
 * loading bytes does not check them, so an image that cannot be played shows only as a logged
 * warning at play time. The two built-in sounds are computed at the first request and then kept.
 */
#include "ui/Wave.h"
#include "platform/files/LittleEndian.h"
#include "platform/tables/ComponentStream.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace widgets {

namespace {

// Checks no bounds: the caller must already know that four bytes lie at this offset.
std::uint32_t Read32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(platform::readLittleEndian(bytes.data() + at, 4));
}

// The system's audio through Qt Multimedia: one sound at a time, as the system's own sound
// calls play them.
class QtSoundOutput final : public SoundOutput
{
public:
    void PlayWave(const std::string &image) override
    {
        const std::optional<WaveFormat> wave = ParseWave(image);
        if (!wave) {
            qCWarning(lcWidgets) << "sound: not a playable PCM WAVE image," << image.size()
                                 << "bytes";
            return;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            qCWarning(lcWidgets) << "sound: no audio output device; the sound is not played";
            return;
        }
        QAudioFormat format;
        format.setChannelCount(wave->channels);
        format.setSampleRate(wave->sampleRate);
        format.setSampleFormat(wave->bitsPerSample == 8    ? QAudioFormat::UInt8
                               : wave->bitsPerSample == 16 ? QAudioFormat::Int16
                                                           : QAudioFormat::Int32);
        if (!device.isFormatSupported(format)) {
            qCWarning(lcWidgets) << "sound: the audio device cannot play" << format;
            return;
        }
        // The order matters: the sink reads from the buffer and the buffer from m_samples, so the
        // old sink goes first, then its buffer, and only then may the samples change. The fields
        // are declared in the opposite order so that destruction takes the same path.
        m_sink.reset();
        m_buffer.reset();
        // A copy of its own, because the sink goes on pulling samples after this call has returned
        // and the caller's image may be gone by then.
        m_samples
            = QByteArray(image.data() + wave->dataOffset, static_cast<qsizetype>(wave->dataSize));
        m_buffer = std::make_unique<QBuffer>(&m_samples);
        m_buffer->open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->start(m_buffer.get());
    }

private:
    QByteArray m_samples;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
};

SoundOutput *g_output = nullptr;

// A mono 16-bit PCM image of the samples (-1..1) at 22050 Hz.
std::string MakeWave(const std::vector<double> &samples)
{
    constexpr int rate = 22050;
    std::string data;
    for (double s : samples) {
        // Clamping comes first so that the 16-bit cast cannot overflow: 1.0 becomes 32000 and -1.0
        // becomes -32000, both inside the range.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32000));
        platform::appendLittleEndian(data, static_cast<std::uint16_t>(v), 2);
    }
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. With 11024 bytes of samples the field holds 11060.
    platform::appendLittleEndian(out, 36 + data.size(), 4);
    out += "WAVEfmt ";
    platform::appendLittleEndian(out, 16, 4);
    platform::appendLittleEndian(out, 1, 2); // PCM
    platform::appendLittleEndian(out, 1, 2); // mono
    platform::appendLittleEndian(out, rate, 4);
    // Bytes per second, then bytes per frame: one channel of two bytes gives 44100 and 2.
    platform::appendLittleEndian(out, rate * 2, 4);
    platform::appendLittleEndian(out, 2, 2);
    platform::appendLittleEndian(out, 16, 2);
    out += "data";
    platform::appendLittleEndian(out, data.size(), 4);
    return out + data;
}

} // namespace

// Walks the chunks after the 12-byte header. Unknown chunks are skipped, the format chunk has to
// come before the samples, and the first "data" chunk decides the result.
std::optional<WaveFormat> ParseWave(std::string_view image)
{
    if (image.size() < 12 || image.substr(0, 4) != "RIFF" || image.substr(8, 4) != "WAVE")
        return std::nullopt;
    WaveFormat format;
    bool haveFormat = false;
    std::size_t at = 12;
    // Room for a whole chunk header also keeps body within the image, so image.size() - body below
    // cannot wrap around.
    while (at + 8 <= image.size()) {
        const std::string_view id = image.substr(at, 4);
        const std::size_t size = Read32(image, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            // Only the first 16 bytes of the format chunk are read; a longer one is accepted and
            // its rest passed over.
            if (size < 16 || body + 16 > image.size())
                return std::nullopt;
            const auto tag = platform::readLittleEndian(image.data() + body, 2);
            format.channels
                = static_cast<int>(platform::readLittleEndian(image.data() + body + 2, 2));
            format.sampleRate = static_cast<int>(Read32(image, body + 4));
            format.bitsPerSample
                = static_cast<int>(platform::readLittleEndian(image.data() + body + 14, 2));
            if (tag != 1 || format.channels < 1 || format.channels > 8 || format.sampleRate < 1
                || (format.bitsPerSample != 8 && format.bitsPerSample != 16
                    && format.bitsPerSample != 32))
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || body > image.size())
                return std::nullopt;
            format.dataOffset = body;
            // A data chunk that claims 1000 bytes where 600 are left yields 600.
            format.dataSize = std::min(size, image.size() - body);
            return format.dataSize > 0 ? std::optional(format) : std::nullopt;
        }
        // Chunks are padded to an even size; a size beyond the image ends the walk.
        if (size > image.size() - body)
            break;
        // A chunk of 5 bytes moves the walk on by 14: 8 of header, 5 of content and 1 of padding.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

SoundOutput &soundOutput()
{
    if (g_output)
        return *g_output;
    static QtSoundOutput system;
    return system;
}

void setSoundOutput(SoundOutput *output)
{
    // Only the pointer is kept, so the output must stay alive until another one or nullptr is
    // installed.
    g_output = output;
}

void TWaveData::Clear()
{
    m_data.clear();
    m_data.shrink_to_fit();
}

void TWaveData::SetData(std::size_t size, const void *data)
{
    // The old bytes go before the new ones are copied, so data must not point into this sound.
    // Size 0 or a null pointer leaves it empty.
    Clear();
    if (size >= 1 && data)
        m_data.assign(static_cast<const char *>(data), size);
}

void TWaveData::Assign(const TWaveData *source)
{
    // Assigning a sound to itself must not reach Clear(), and leaves it as it is.
    if (!source)
        Clear();
    else if (source != this)
        m_data = source->m_data;
}

void TWaveData::LoadFromFile(const std::string &fileName)
{
    Clear();
    QFile file(platform::Cp1252::toQString(fileName));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Die Datei " + fileName + " kann nicht gelesen werden.");
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got and reports no failure itself, so error() has to tell a
    // broken read from a short file. Throwing here leaves the sound empty.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Die Datei " + fileName + " kann nicht gelesen werden.");
    SetData(static_cast<std::size_t>(bytes.size()), bytes.constData());
}

void TWaveData::Play() const
{
    if (!Empty())
        soundOutput().PlayWave(m_data);
}

std::string TWaveData::WriteDataProperty() const
{
    if (Empty())
        return {};
    std::string payload;
    // A sound of 3 bytes gives a payload of 7: 03 00 00 00, then the bytes.
    platform::appendLittleEndian(payload, m_data.size(), 4);
    return payload + m_data;
}

void TWaveData::ReadDataProperty(std::string_view payload)
{
    Clear();
    if (payload.size() < 4)
        throw std::runtime_error("Klangdaten: die L\xE4nge fehlt.");
    const std::size_t size = Read32(payload, 0);
    // The check above guarantees at least 4 bytes, so the subtraction cannot wrap. Bytes after the
    // stated size are ignored.
    if (size > payload.size() - 4)
        throw std::runtime_error("Klangdaten: " + std::to_string(size) + " Bytes angegeben, "
                                 + std::to_string(payload.size() - 4) + " vorhanden.");
    SetData(size, payload.data() + 4);
}

TWave::TWave(QObject *owner)
    : QObject(owner)
{}

void TWave::Play()
{
    // The handler runs first, so a sound it sets here is the one that is played.
    if (OnPlay)
        OnPlay(this);
    m_waveData.Play();
}

void TWave::WriteProperties(platform::Component &component) const
{
    if (!m_waveData.Empty())
        component.properties.push_back(
            {WaveDataProperty, platform::ComponentValue::binary(m_waveData.WriteDataProperty())});
}

void TWave::ReadProperties(const platform::Component &component)
{
    // Clearing before the search makes a missing property mean an empty sound, which matches
    // WriteProperties leaving it out.
    m_waveData.Clear();
    const platform::ComponentProperty *data = component.find(WaveDataProperty);
    if (!data)
        return;
    if (data->value.type() != platform::ComponentValueType::Binary)
        throw std::runtime_error("Klangdaten: die Eigenschaft ist keine Bin\xE4rdatei.");
    m_waveData.ReadDataProperty(data->value.payload());
}

const std::string &OpenChimeWave()
{
    static const std::string wave = [] {
        // Two soft rising tones, 0.25 s.
        std::vector<double> samples;
        const int rate = 22050;
        for (int i = 0; i < rate / 4; ++i) {
            const double t = double(i) / rate;
            const double frequency = i < rate / 8 ? 660.0 : 880.0;
            // The fade starts again at 0.125 s, about where the second tone begins; each tone
            // falls from 0.35 to about 0.13.
            const double envelope = std::exp(-8.0 * std::fmod(t, 0.125)) * 0.35;
            samples.push_back(envelope * std::sin(2 * std::numbers::pi * frequency * t));
        }
        return MakeWave(samples);
    }();
    return wave;
}

const std::string &ShutterWave()
{
    static const std::string wave = [] {
        // Two short bursts of noise, like a camera's shutter, 0.15 s.
        std::vector<double> samples;
        const int rate = 22050;
        std::uint32_t seed = 0x2545F491u;
        for (int i = 0; i < rate * 15 / 100; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits of the seed become a value from -1 up to, but not including, 1.
            // The fixed starting seed makes the noise the same on every run.
            const double noise = (double(seed >> 8) / double(1u << 24)) * 2.0 - 1.0;
            const double t = double(i) / rate;
            // Time counts from zero again at 0.07 s, which gives the second burst its own full
            // attack and fade.
            const double burst = t < 0.07 ? t : t - 0.07;
            samples.push_back(noise * 0.5 * std::exp(-60.0 * burst));
        }
        return MakeWave(samples);
    }();
    return wave;
}

} // namespace widgets
