// Reading one key from, and writing one changed key to, a 20,000-line INI file, against
// reading and writing the same file's bytes once (the goals: reading within 10x,
// writing within 4x). Both writes go through the same synced temporary file and rename, so on a
// disk the sync dominates the write ratio; TMPDIR=/dev/shm shows the store's own share.
// Run: build/release/bench/bench_ini_file
#include "BenchSupport.h"

#include "core/FastIniFile.h"

#include "platform/files/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int Lines = 20000;

// A file of `sections` sections sharing 20,000 lines, each key line with a comment now and
// then, as the suite's workstation files have them.
std::string makeIni(int sections)
{
    std::string text;
    const int perSection = Lines / sections - 2; // header and blank line
    for (int s = 0; s < sections; ++s) {
        text += "[Sektion" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < perSection; ++k) {
            text += "Schluessel" + std::to_string(k) + "=Wert " + std::to_string(k);
            text += k % 10 == 0 ? "   ; Kommentar\r\n" : "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

std::string tempFile(int sections)
{
    const char *base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/bench_ini_" + std::to_string(::getpid())
           + "_" + std::to_string(sections) + ".ini";
}

struct Fixture
{
    explicit Fixture(int sections)
        : path(tempFile(sections))
        , bytes(makeIni(sections))
        , lastSection("Sektion" + std::to_string(sections - 1))
        , lastKey("Schluessel" + std::to_string(Lines / sections - 3))
    {
        platform::writeFileAtomic(path, bytes);
    }
    ~Fixture() { ::unlink(path.c_str()); }
    std::string path, bytes, lastSection, lastKey;
};

std::string readBytes(const std::string &path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

void BM_IniReadOneKey(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        core::TFastIniFile ini(f.path);
        benchmark::DoNotOptimize(ini.ReadString(f.lastSection, f.lastKey, ""));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}

void BM_IniWriteOneChangedKey(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        core::TFastIniFile ini(f.path);
        ini.WriteString(f.lastSection, f.lastKey, (n++ & 1) ? "eins" : "zwei");
        ini.UpdateFile();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}

void BM_BytesReadOnce(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(readBytes(f.path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}

void BM_BytesReadAndWriteOnce(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::string bytes = readBytes(f.path);
        platform::writeFileAtomic(f.path, bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}

// 100 sections of 200 lines (scanned), and 10 sections of 2,000 lines (key indexes).
void sections(benchmark::internal::Benchmark *b)
{
    benchsupport::repeated(b->ArgName("sections")->Arg(100)->Arg(10),
                           {.repetitions = 5, .unit = benchmark::kMicrosecond});
}

BENCHMARK(BM_IniReadOneKey)->Apply(sections);
BENCHMARK(BM_BytesReadOnce)->Apply(sections);
BENCHMARK(BM_IniWriteOneChangedKey)->Apply(sections);
BENCHMARK(BM_BytesReadAndWriteOnce)->Apply(sections);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::None,
           .ratios = {
               {"read one key / read the bytes, 100 sections",
                "BM_BytesReadOnce/sections:100",
                "BM_IniReadOneKey/sections:100",
                10.0},
               {"read one key / read the bytes, 10 sections",
                "BM_BytesReadOnce/sections:10",
                "BM_IniReadOneKey/sections:10",
                10.0},
               {"write one changed key / read and write the bytes, 100 sections",
                "BM_BytesReadAndWriteOnce/sections:100",
                "BM_IniWriteOneChangedKey/sections:100",
                4.0},
               {"write one changed key / read and write the bytes, 10 sections",
                "BM_BytesReadAndWriteOnce/sections:10",
                "BM_IniWriteOneChangedKey/sections:10",
                4.0},
           })
