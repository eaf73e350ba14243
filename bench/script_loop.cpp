// A script "for" loop of 1,000,000 steps with an addition in its body, reported as time per
// executed step, to compare the run budget (10,000,000 steps, 2 s) with what the interpreter
// does in that time. Run: build/release/bench/bench_script_loop
#include "core/ScriptRunner.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ScriptForLoop(benchmark::State &state)
{
    constexpr std::int64_t Loop = 1'000'000;
    // A loaded machine must not cut the measured run short.
    const core::ScriptRunLimitsScope limits({INT64_MAX, std::chrono::hours(1)});
    for (auto _ : state) {
        core::Variant result;
        const auto outcome = core::EvaluateScriptChecked(
            "for I := 1 to 1000000 do S := S + 1; Result := S", {"I", "S"}, {}, -1, '\0', result);
        if (outcome.Failed || !(result == core::Variant::ofInt(Loop)))
            state.SkipWithError("the loop did not run clean");
        benchmark::DoNotOptimize(result);
    }
    // Two steps per round: the loop step and the assignment in the body.
    state.counters["time_per_step"]
        = benchmark::Counter(static_cast<double>(state.iterations()) * Loop * 2,
                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptForLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
