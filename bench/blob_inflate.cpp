// Inflating a compressed blob of about 1 MB through the blob loader, against zlib's own
// uncompress() on the same bytes into a freshly allocated buffer of the known size (allocation
// inside the timer, as the loader's is; the goal: within 1.2x); and a 1 MB blob that would unpack
// to 1 GiB, which the readers stop at their cap, against zlib's inflate() filling a buffer of the
// cap's size once.
#include "BenchSupport.h"

#include "core/BlobCompression.h"
#include "core/FastMemoryStream.h"

#include "../tests/support/ZlibBomb.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Blob
{
    std::string plain;
    std::string packed;
};

// Address-like records with varying numbers and names, compressed as the program writes blobs
// (level 1), grown until the compressed form reaches 1 MB.
const Blob &blob()
{
    static const Blob b = [] {
        Blob out;
        std::mt19937 rng(1234);
        const char *names[] = {"M\xFCller",
                               "Schmidt",
                               "Schneider",
                               "Fischer",
                               "Weber",
                               "Meyer",
                               "Wagner",
                               "Becker",
                               "Schulz",
                               "Hoffmann"};
        const char *streets[] = {"Hauptstra\xDF"
                                 "e",
                                 "Bahnhofstra\xDF"
                                 "e",
                                 "Gartenweg",
                                 "Lindenallee",
                                 "Schulstra\xDF"
                                 "e"};
        for (;;) {
            for (int i = 0; i < 20000; ++i) {
                out.plain += std::to_string(rng() % 100000) + ";" + names[rng() % 10] + " GmbH;"
                             + streets[rng() % 5] + " " + std::to_string(rng() % 200) + ";"
                             + std::to_string(10000 + rng() % 89999) + " Stadt;"
                             + std::to_string(rng() % 1000000) + "," + std::to_string(rng() % 100)
                             + "\r\n";
            }
            core::TFastMemoryStream source;
            source.loadFromBytes(out.plain);
            core::TFastMemoryStream target;
            core::CompressStream(source, target);
            if (target.size() >= 1000000) {
                out.packed = target.bytes();
                return out;
            }
        }
    }();
    return b;
}

void BM_LoaderDecompressStream(benchmark::State &state)
{
    core::TFastMemoryStream source;
    source.loadFromBytes(blob().packed);
    for (auto _ : state) {
        core::TFastMemoryStream target;
        benchmark::DoNotOptimize(core::DecompressStream(source, target));
        if (target.view().size() != blob().plain.size())
            state.SkipWithError("wrong size");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blob().plain.size()));
}
BENCH_REPEATED(BM_LoaderDecompressStream, .repetitions = 5);

void BM_ZlibOnlyReader(benchmark::State &state)
{
    for (auto _ : state) {
        core::TFastMemoryStream target;
        core::InflateToStream(blob().packed.data(), blob().packed.size(), target);
        if (target.view().size() != blob().plain.size())
            state.SkipWithError("wrong size");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blob().plain.size()));
}
BENCH_REPEATED(BM_ZlibOnlyReader, .repetitions = 5);

void BM_ZlibUncompress(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh, uninitialised buffer each time, as the loader gets a fresh stream.
        auto out = std::make_unique_for_overwrite<unsigned char[]>(blob().plain.size());
        uLongf outLen = blob().plain.size();
        benchmark::DoNotOptimize(uncompress(out.get(),
                                            &outLen,
                                            reinterpret_cast<const Bytef *>(blob().packed.data()),
                                            blob().packed.size()));
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blob().plain.size()));
}
BENCH_REPEATED(BM_ZlibUncompress, .repetitions = 5);

const std::string &bomb()
{
    static const std::string b = testsupport::ZeroBomb(1024);
    return b;
}

void BM_BombZlibOnlyReader(benchmark::State &state)
{
    for (auto _ : state) {
        const std::string out = core::InflateToBuffer(bomb().data(), bomb().size(), 0);
        if (!out.empty())
            state.SkipWithError("the bomb inflated");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * core::MaxInflatedSize));
}
BENCH_REPEATED(BM_BombZlibOnlyReader, .repetitions = 1);

void BM_BombLoaderDecompressStream(benchmark::State &state)
{
    core::TFastMemoryStream source;
    source.loadFromBytes(bomb());
    for (auto _ : state) {
        core::TFastMemoryStream target;
        if (core::DecompressStream(source, target))
            state.SkipWithError("the bomb inflated");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * core::MaxInflatedSize));
}
BENCH_REPEATED(BM_BombLoaderDecompressStream, .repetitions = 1);

// The least any reader must do: inflate the cap's worth into a buffer allocated in the timer.
void BM_BombZlibInflateToTheCap(benchmark::State &state)
{
    for (auto _ : state) {
        std::string out(core::MaxInflatedSize, '\0');
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bomb().data()));
        z.avail_in = static_cast<uInt>(bomb().size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        benchmark::DoNotOptimize(inflate(&z, Z_NO_FLUSH));
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * core::MaxInflatedSize));
}
BENCH_REPEATED(BM_BombZlibInflateToTheCap, .repetitions = 1);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::None,
         .ratios = {
                 {"DecompressStream / uncompress", "BM_ZlibUncompress", "BM_LoaderDecompressStream", 1.2},
                 {"InflateToStream / uncompress", "BM_ZlibUncompress", "BM_ZlibOnlyReader", 1.2},
             },
         .buildFixture = [] { blob(); })
