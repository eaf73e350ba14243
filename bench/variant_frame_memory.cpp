// Reading pipe message bodies of 1, 4 and 16 MB with ReadInternalMessage: the peak of the heap
// while one body is read, per byte of the body (goal: at most 4), and the time, which the
// pipe client spends on the user-interface thread for bodies up to its limit. The bodies: flat
// arrays of empty values, one-letter texts, integers, texts of 15 letters (the smallest
// values the memory budget still reads, so the slowest readable body per byte) and of 100
// letters, and one long text. The plain code for the same work: a loop that reads the same
// bytes into a vector of strings.
#include "BenchSupport.h"

#include "core/InternalMessage.h"
#include "platform/files/Stream.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

// The heap in use and its peak, counted by the global allocation functions (usable sizes, so
// the allocator's rounding counts too).
namespace {
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void *counted(std::size_t size)
{
    void *p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    const std::int64_t live = g_live += static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void uncounted(void *p) noexcept
{
    if (!p)
        return;
    g_live -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}
} // namespace

void *operator new(std::size_t size)
{
    return counted(size);
}
void *operator new[](std::size_t size)
{
    return counted(size);
}
void operator delete(void *p) noexcept
{
    uncounted(p);
}
void operator delete[](void *p) noexcept
{
    uncounted(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    uncounted(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    uncounted(p);
}

namespace {

constexpr std::size_t MB = std::size_t{1} << 20;

std::string i32(std::int32_t v)
{
    std::string out(4, '\0');
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return out;
}

std::string val(std::int32_t type, const std::string &text)
{
    return i32(type) + i32(static_cast<std::int32_t>(text.size())) + text;
}

enum Kind { Empty, OneLetter, Integers, Letters14, Letters100, LongText, KindCount };
const char *const kKindNames[] = {"empty values",
                                  "one-letter texts",
                                  "integers",
                                  "texts of 15 letters",
                                  "texts of 100 letters",
                                  "one long text"};

// A message root with its seven header values and then values of the kind, `size` bytes.
std::string body(Kind kind, std::size_t size)
{
    std::string head = val(3, "1") + val(256, "") + val(256, "") + val(256, "") + val(3, "0")
                       + val(256, "") + val(256, "");
    std::string element;
    switch (kind) {
    case Empty:
        element = i32(0);
        break;
    case OneLetter:
        element = val(256, "x");
        break;
    case Integers:
        element = val(3, "42");
        break;
    case Letters14:
        element = val(256, std::string(15, 'n'));
        break;
    case Letters100:
        element = val(256, std::string(100, 'h'));
        break;
    case LongText:
        element = val(256, std::string(size - head.size() - 12 - 8, 'l'));
        break;
    case KindCount:
        break;
    }
    const std::size_t count = (size - head.size() - 12) / element.size();
    std::string frame = i32(1) + i32(0) + i32(static_cast<std::int32_t>(6 + count)) + head;
    frame.reserve(size);
    for (std::size_t i = 0; i < count; ++i)
        frame += element;
    frame.resize(size, '\0');
    return frame;
}

const std::string &frameFor(Kind kind, std::size_t size)
{
    static std::map<std::pair<int, std::size_t>, std::string> frames;
    auto it = frames.find({kind, size});
    if (it == frames.end())
        it = frames.emplace(std::make_pair(int(kind), size), body(kind, size)).first;
    return it->second;
}

struct Result
{
    double memoryPerByte = 0;
    bool refused = false;
};
std::map<std::pair<int, std::size_t>, Result> g_results;

void BM_ReadInternalMessage(benchmark::State &state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1)) * MB;
    platform::MemoryStream stream(frameFor(kind, size));
    std::int64_t worst = 0;
    bool refused = false;
    for (auto _ : state) {
        stream.setPosition(0);
        const std::int64_t before = g_live.load();
        g_peak = before;
        {
            const core::TInternalMessage message = core::ReadInternalMessage(stream);
            refused = message.Code == core::UnreadableMessageCode;
            benchmark::DoNotOptimize(message.Values.data());
        }
        worst = std::max(worst, g_peak.load() - before);
    }
    Result &r = g_results[{kind, size / MB}];
    r.memoryPerByte = double(worst) / double(size);
    r.refused = refused;
    state.counters["mem_per_byte"] = r.memoryPerByte;
    state.counters["refused"] = refused ? 1 : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// The same bytes read by a loop that knows the format: every value's text into a vector of
// strings, sized once.
void BM_PlainLoop(benchmark::State &state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1)) * MB;
    const std::string &frame = frameFor(kind, size);
    for (auto _ : state) {
        const char *p = frame.data();
        const auto next = [&p] {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            p += 4;
            return v;
        };
        next();
        const std::int32_t low = next();
        const std::int32_t high = next();
        std::vector<std::string> values(static_cast<std::size_t>(high - low + 1));
        for (std::string &value : values) {
            if (next() == 0)
                continue;
            const std::int32_t length = next();
            value.assign(p, static_cast<std::size_t>(length));
            p += length;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void frames(benchmark::internal::Benchmark *b)
{
    for (int kind = 0; kind < KindCount; ++kind)
        for (int size : {1, 4, 16})
            b->Args({kind, size});
    b->ArgNames({"kind", "MB"});
}

BENCH_REPEATED(BM_ReadInternalMessage, .repetitions = 3)->Apply(frames);
BENCH_REPEATED(BM_PlainLoop, .repetitions = 3)->Apply(frames);

void printMemory()
{
    double worst = 0;
    for (const auto &[key, r] : g_results) {
        std::printf("memory per body byte, %-22s %2zu MB: %5.2f%s\n",
                    kKindNames[key.first],
                    key.second,
                    r.memoryPerByte,
                    r.refused ? "  (refused)" : "");
        worst = std::max(worst, r.memoryPerByte);
    }
    if (!g_results.empty())
        std::printf("memory per body byte, worst: %.3f  (goal: at most 4.000: %s)\n",
                    worst,
                    worst <= 4.0 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char **argv)
{
    // The bodies past the budget are refused by design, each with the reader's warning; the
    // reader still writes every warning, but they are counted here instead of filling the log.
    const std::size_t refusals
        = benchsupport::quietWarnings("tarvo.core", "Reading an internal message failed");
    benchsupport::Program program;
    for (int kind = 0; kind < KindCount; ++kind) {
        const std::string args = "kind:" + std::to_string(kind) + "/MB:16";
        benchsupport::RatiosReporter::Pair pair{std::string("time, 16 MB of ") + kKindNames[kind]
                                                    + " / plain loop",
                                                "BM_PlainLoop/" + args,
                                                "BM_ReadInternalMessage/" + args};
        // A body the budget cannot hold is refused at its array's header, before a value is
        // read, so its time is a small part of a loop that reads all 16 MB.
        pair.note = [kind]() -> std::string {
            const auto found = g_results.find({kind, 16});
            return found != g_results.end() && found->second.refused
                       ? "refused by the memory budget before a value is read"
                       : "";
        };
        program.ratios.push_back(std::move(pair));
    }
    program.finish = [refusals] {
        printMemory();
        std::printf(
            "refusals of bodies past the budget, each a warning left out of the log: %lld\n",
            benchsupport::quietCount(refusals));
    };
    return benchsupport::runProgram(argc, argv, program);
}
