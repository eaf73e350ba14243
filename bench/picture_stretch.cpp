// Reducing a 4000 x 3000 picture to 800 x 600 with the Lanczos filter, against Qt's own
// smooth scaling of the same picture (the goal: within 4x).
#include "BenchSupport.h"

#include "platform/picture/Bitmap32.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <random>

namespace {

const QImage &photo()
{
    static const QImage image = [] {
        // Noise with a gradient: every source row and column differs, as in a photograph.
        QImage made(4000, 3000, QImage::Format_ARGB32);
        std::mt19937 rng(7);
        for (int y = 0; y < made.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(made.scanLine(y));
            for (int x = 0; x < made.width(); ++x)
                line[x] = 0xFF000000u | ((x * 255 / 4000) << 16) | ((y * 255 / 3000) << 8)
                          | (rng() & 0xFF);
        }
        return made;
    }();
    return image;
}

void BM_LanczosReduction(benchmark::State &state)
{
    for (auto _ : state) {
        QImage small = platform::picture::Stretch(
            photo(), 800, 600, platform::picture::ResampleFilter::Lanczos);
        benchmark::DoNotOptimize(small.constBits());
    }
}
BENCH_REPEATED(BM_LanczosReduction, .repetitions = 5);

void BM_QtSmoothScaled(benchmark::State &state)
{
    for (auto _ : state) {
        QImage small = photo().scaled(800, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(small.constBits());
    }
}
BENCH_REPEATED(BM_QtSmoothScaled, .repetitions = 5);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Gui,
         .ratios = {
                 {"Lanczos 4000x3000 -> 800x600 / QImage::scaled smooth",
                  "BM_QtSmoothScaled",
                  "BM_LanczosReduction",
                  4.0},
             },
         .buildFixture = [] { photo(); })
