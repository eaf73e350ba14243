// Merging a 10,000-line text into suggestion lists of 10,000 and 100,000 entries, against plain
// code doing the same work (split, trim, drop quotes, skip what is there without regard to case,
// append) with a hash set. The time per line must not grow with the list.
// Run: build/release/bench/bench_suggest_merge
#include "BenchSupport.h"

#include "platform/text/Cp1252.h"
#include "ui/SuggestListBox.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// Keep this a multiple of 10: the expected count TextLines * 4 / 10 rests on whole groups of ten
// lines.
constexpr int TextLines = 10000;

// Bytes are Windows-1252, one per letter. The literal is split after \xDF because a hex escape
// takes in every hex digit that follows, so the "e" would become part of it. The number i makes
// each entry unique.
std::string entry(int i)
{
    return "Kunde " + std::to_string(i)
           + " M\xFC"
             "llerstra\xDF"
             "e "
           + std::to_string(i % 97);
}

// Every other line is an entry of the list in capitals, spread over the whole list; the
// others are new, some quoted, some too short.
std::string mergeText(int storeSize)
{
    std::string text;
    for (int i = 0; i < TextLines; ++i) {
        if (i % 2 == 0)
            text += platform::Cp1252::upper(
                entry(static_cast<int>(static_cast<long long>(i) * storeSize / TextLines)));
        else if (i % 10 == 1)
            text += "ab";
        else
            text += " \"Neu " + std::to_string(i) + "\" Lieferant ";
        text += "\r\n";
    }
    return text;
}

widgets::TSuggestStore makeStore(int size)
{
    widgets::TSuggestStore store;
    for (int i = 0; i < size; ++i)
        store.Add(entry(i), 0);
    return store;
}

// Entries keep their order and spelling; folded holds the lower-case form of each, so both must
// grow together.
struct PlainList
{
    std::vector<std::string> entries;
    std::unordered_set<std::string> folded;
};

PlainList makePlain(int size)
{
    PlainList list;
    for (int i = 0; i < size; ++i) {
        list.entries.push_back(entry(i));
        list.folded.insert(platform::Cp1252::lower(list.entries.back()));
    }
    return list;
}

void plainMerge(PlainList &list, std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // CR LF counts as one break, a lone CR or LF too. Without a final break, end is
        // text.size(), the size test keeps text[end] from being read, and start passes the end,
        // which stops the loop.
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        // Without the cast, a signed char such as \xFC would be negative and be trimmed like a
        // space.
        while (!line.empty() && static_cast<unsigned char>(line.front()) <= ' ')
            line.remove_prefix(1);
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ')
            line.remove_suffix(1);
        std::string s;
        for (char c : line)
            if (c != '"')
                s += c;
        // Counted after trimming and dropping quotes, so "ab" and blank lines both go.
        if (s.size() < 4)
            continue;
        // The key is made from s before s is moved away. A line repeated within the text is also
        // caught, since each new key goes in at once.
        if (list.folded.insert(platform::Cp1252::lower(s)).second)
            list.entries.push_back(std::move(s));
    }
}

void BM_SuggestMerge(benchmark::State &state)
{
    const int size = static_cast<int>(state.range(0));
    const std::string text = mergeText(size);
    const widgets::TSuggestStore base = makeStore(size);
    widgets::TSuggestListBox box; // no prefix: the list lives in memory
    box.ListIndex = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a fresh list, or the second would find all new lines already there.
        box.Store = base;
        box.Loaded = true;
        state.ResumeTiming();
        widgets::AddTextAsSuggestions(&box, text);
        benchmark::DoNotOptimize(box.Store.Count());
    }
    // Checks the last pass: 10,000 entries must become 14,000.
    if (box.Store.Count() != size + TextLines * 4 / 10)
        state.SkipWithError("the merge kept the wrong lines");
    // The inverted rate gives seconds per line: a pass of 5 ms shows as 0.5 µs.
    state.counters["per_line"] = benchmark::Counter(static_cast<double>(TextLines),
                                                    benchmark::Counter::kIsIterationInvariantRate
                                                        | benchmark::Counter::kInvert);
}

void BM_PlainMerge(benchmark::State &state)
{
    const int size = static_cast<int>(state.range(0));
    const std::string text = mergeText(size);
    const PlainList base = makePlain(size);
    PlainList list;
    for (auto _ : state) {
        state.PauseTiming();
        // Assigning here also drops the previous pass's additions outside the measured time.
        list = base;
        state.ResumeTiming();
        plainMerge(list, text);
        benchmark::DoNotOptimize(list.entries.size());
    }
    if (list.entries.size() != static_cast<std::size_t>(size + TextLines * 4 / 10))
        state.SkipWithError("the merge kept the wrong lines");
    state.counters["per_line"] = benchmark::Counter(static_cast<double>(TextLines),
                                                    benchmark::Counter::kIsIterationInvariantRate
                                                        | benchmark::Counter::kInvert);
}

BENCH_REPEATED(BM_PlainMerge, .repetitions = 9, .unit = benchmark::kMicrosecond)
    ->Arg(10000)
    ->Arg(100000);
BENCH_REPEATED(BM_SuggestMerge, .repetitions = 9, .unit = benchmark::kMicrosecond)
    ->Arg(10000)
    ->Arg(100000);

} // namespace

// The baseline comes first in each pair. The names include the Arg value, so they must change with
// the registrations above.
BENCH_MAIN(.application = benchsupport::Application::None,
           .ratios = {
               {"list of 100,000 against 10,000 (flat: 1)",
                "BM_SuggestMerge/10000",
                "BM_SuggestMerge/100000"},
               {"program against plain, 10,000", "BM_PlainMerge/10000", "BM_SuggestMerge/10000"},
               {"program against plain, 100,000", "BM_PlainMerge/100000", "BM_SuggestMerge/100000"},
           })
