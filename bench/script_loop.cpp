// The script runner's cost per step and how soon its time limit ends a run.
// BM_ScriptForLoop: a "for" loop of 1,000,000 steps with an addition in its body, reported as
// time per executed step, to compare the run budget (10,000,000 steps, 2 s) with what the
// interpreter does in that time. BM_ScriptTimeLimit: scripts whose statements work on a 16 MB
// text they are given, run with the program's budget until the time limit (2 s) ends them; the
// time of a run is when it ended, BM_PlainUpperCase16MB the plain work of one of their
// statements. The goals: the loop's steps within the time the budget gives them (its step
// budget, not its time, ends a long loop), and a limited run ended within 2.2 s of its start
// (1.1 times the limit; BM_PlainUpperCase16MB shows how much of that one statement takes).
// Run: build/release/bench/bench_script_loop
#include "BenchSupport.h"

#include "core/ScriptRunner.h"
#include "core/script/ScriptInterpreter.h"
#include "platform/text/Cp1252.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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
BENCH_REPEATED(BM_ScriptForLoop, .repetitions = 10);

std::string nestedTextCalls(int depth)
{
    std::string calls;
    for (int i = 0; i < depth; ++i)
        calls += i % 2 ? "LowerCase(" : "UpperCase(";
    return calls + "S" + std::string(static_cast<std::size_t>(depth), ')');
}

// Arguments: 0 a loop over UpperCase of the text, 1 a loop over a statement of 60 nested text
// calls (each round longer than a check every 1,000 steps would notice).
void BM_ScriptTimeLimit(benchmark::State &state)
{
    const std::string source
        = "while True do T := " + (state.range(0) == 0 ? "UpperCase(S)" : nestedTextCalls(60));
    // 16 MB, the most a run's text may hold
    const std::vector<core::Variant> values = {core::Variant::ofText(std::string(1 << 24, 'a'))};
    for (auto _ : state) {
        core::Variant result;
        const auto outcome
            = core::EvaluateScriptChecked(source, {"S", "T"}, values, 0, '\0', result);
        if (outcome.ErrorText.rfind("Skript abgebrochen (Zeitlimit)", 0) != 0)
            state.SkipWithError("the run did not end by its time limit");
    }
}
BENCH_REPEATED(BM_ScriptTimeLimit, .repetitions = 5, .iterations = 1)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime();

// The plain work of one such statement, T := UpperCase(S) on 16 MB: the copy a variable read
// makes and the upper-cased text. A limited run ends at most about this much after its 2 s.
void BM_PlainUpperCase16MB(benchmark::State &state)
{
    const std::string text(1 << 24, 'a');
    for (auto _ : state) {
        const std::string read = text;
        std::string upper = platform::Cp1252::upper(read);
        benchmark::DoNotOptimize(upper.data());
    }
}
BENCH_REPEATED(BM_PlainUpperCase16MB, .repetitions = 5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    const core::script::RunLimits budget;
    const double timeMs = static_cast<double>(budget.maxTime.count());
    // 1,000,000 rounds are 2,000,000 steps; at the budget's pace (its time over its steps)
    // they may take this long.
    const double loopMs = timeMs * 2'000'000.0 / static_cast<double>(budget.maxSteps);
    return benchsupport::runProgram(
        argc,
        argv,
        {.ratios = {
             {"for loop's steps / the time the budget gives them",
              "",
              "BM_ScriptForLoop",
              1.0,
              loopMs},
             {"limited run, UpperCase / the time limit", "", "BM_ScriptTimeLimit/0", 1.1, timeMs},
             {"limited run, nested calls / the time limit",
              "",
              "BM_ScriptTimeLimit/1",
              1.1,
              timeMs},
         }});
}
