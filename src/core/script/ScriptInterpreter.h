#pragma once

#include "core/Variant.h"
#include "core/script/ScriptTree.h"
#include "core/script/ScriptValues.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace core::script {

// The budget of one run: executed statements and loop steps, and wall time.
struct RunLimits
{
    std::int64_t maxSteps = 10'000'000;
    std::chrono::milliseconds maxTime{2000};
};

// Executes a compiled tree over the run's variables. Every executed statement and every loop
// test is one step; the budget is checked every CheckInterval steps, and a spent budget, like
// any other failure, raises a run ScriptError. The variables keep what the run assigned.
class Interpreter final
{
public:
    static constexpr std::int64_t CheckInterval = 1000;

    Interpreter(const platform::FormatSettings &fs, RunLimits limits);

    void run(const Stmt &program, std::vector<Variant> &variables);

    std::int64_t steps() const { return m_steps; }

private:
    void step();
    void execute(const Stmt &s);
    Variant evaluate(const Expr &e);

    Values m_values;
    RunLimits m_limits;
    std::vector<Variant> *m_vars = nullptr;
    std::int64_t m_steps = 0;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace core::script
