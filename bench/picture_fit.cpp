// Fitting a 6000 x 4000 photograph into 200 x 200 with sharpening, as a picture entering a
// letter is, against the Lanczos stretch of the same picture alone (the goal: within 1.5x, so
// the sharpening and the working files do not dominate).
#include "BenchSupport.h"

#include "editor/pictures/RVPictureResizer.h"
#include "platform/picture/Bitmap32.h"
#include "platform/picture/Graphic.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

const QImage &photo()
{
    static const QImage image = [] {
        // Noise over a gradient: every source row and column differs, as in a photograph.
        QImage made(6000, 4000, QImage::Format_ARGB32);
        std::mt19937 rng(11);
        for (int y = 0; y < made.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(made.scanLine(y));
            for (int x = 0; x < made.width(); ++x)
                line[x] = 0xFF000000u | ((x * 255 / 6000) << 16) | ((y * 255 / 4000) << 8)
                          | (rng() & 0xFF);
        }
        return made;
    }();
    return image;
}

// The picture as the editor hands it over, decoded once (as BMP bytes, which load fast).
const platform::picture::Graphic &picture()
{
    static const platform::picture::Graphic graphic = [] {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        photo().save(&buffer, "BMP");
        return platform::picture::Graphic::FromBytes(bmp);
    }();
    return graphic;
}

void BM_FitWithSharpening(benchmark::State &state)
{
    for (auto _ : state) {
        platform::picture::Graphic fitted = picture();
        office::FitPicture(fitted, 200, 200, false, true);
        benchmark::DoNotOptimize(fitted.Width());
    }
}
BENCH_REPEATED(BM_FitWithSharpening, .repetitions = 7);

void BM_StretchAlone(benchmark::State &state)
{
    for (auto _ : state) {
        QImage small = platform::picture::Stretch(
            picture().ToImage(), 200, 133, platform::picture::ResampleFilter::Lanczos);
        benchmark::DoNotOptimize(small.constBits());
    }
}
BENCH_REPEATED(BM_StretchAlone, .repetitions = 7);

} // namespace

int main(int argc, char **argv)
{
    // The working files go below a program folder of the run's own.
    benchsupport::TempFolder programFolder;
    setenv("TARVO_PROGRAM_DIR", programFolder.path().c_str(), 1);
    return benchsupport::runProgram(
        argc,
        argv,
        {.application = benchsupport::Application::Gui,
         .ratios = {{"fit 6000x4000 -> 200x200 sharpened / Lanczos stretch alone",
                     "BM_StretchAlone",
                     "BM_FitWithSharpening",
                     1.5}},
         .buildFixture = [] { picture(); }});
}
