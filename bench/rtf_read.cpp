// Reading a 5 MB RTF document (1,000 formatted paragraphs and a 2 MB PNG picture) into a new
// document, against a plain loop that only decodes the same picture's hex into bytes (the goal:
// within 3x).
#include "BenchSupport.h"

#include "platform/richtext/RtfReader.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

struct Fixture
{
    std::string hex;
    std::string rtf;
};

const Fixture &fixture()
{
    static const Fixture f = [] {
        Fixture out;
        // Noise does not compress, so the PNG is as large as its pixels.
        QImage noise(820, 820, QImage::Format_RGB32);
        std::mt19937 rng(5);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, rng() | 0xFF000000u);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");
        out.hex = png.toHex().toStdString();
        out.rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Tahoma;}}"
                  "{\\colortbl;\\red200\\green0\\blue0;}\r\n";
        for (int p = 0; p < 1000; ++p) {
            out.rtf += "\\pard\\qj\\li360\\sa120 ";
            for (int w = 0; w < 12; ++w)
                out.rtf += "{\\b Fett} {\\i\\cf1 kursiv} {\\f1\\fs20 Stra\\'dfe} normaler Text und "
                           "mehr Text f\\'fcr die L\\'e4nge ";
            out.rtf += "\\par\r\n";
        }
        out.rtf += "{\\pict\\pngblip\\picwgoal4000\\pichgoal4000\r\n" + out.hex + "}}";
        std::printf("document %.2f MB, picture %.2f MB\n",
                    double(out.rtf.size()) / 1048576.0,
                    double(png.size()) / 1048576.0);
        return out;
    }();
    return f;
}

void BM_ReadRtfDocument(benchmark::State &state)
{
    for (auto _ : state) {
        auto document = platform::ReadRtfDocument(fixture().rtf);
        benchmark::DoNotOptimize(document.get());
        // Taking the document down is not part of reading it.
        state.PauseTiming();
        if (document->blockCount() != 1000 + 1)
            state.SkipWithError("the document did not read whole");
        document.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fixture().rtf.size()));
}
BENCHMARK(BM_ReadRtfDocument)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The least a reader must do: turn the picture's hex into its bytes.
void BM_DecodePictureHex(benchmark::State &state)
{
    const std::string &hex = fixture().hex;
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (auto _ : state) {
        std::string bytes;
        bytes.reserve(hex.size() / 2);
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<char>((digit(hex[i]) << 4) | digit(hex[i + 1])));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_DecodePictureHex)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchsupport::RatiosReporter reporter({
        {"read 5 MB RTF / picture hex loop", "BM_DecodePictureHex", "BM_ReadRtfDocument", 3.0},
    });
    return benchsupport::runWithRatio(
        argc, argv, [] { fixture(); }, reporter);
}
