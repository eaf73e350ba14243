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
// test is one step; the budget is checked whenever CheckInterval units of work were done since
// the last check, a step being one unit and every text value an expression gives one unit per
// TextBytesPerUnit bytes (reading, copying, converting or building a long text costs in
// proportion to its length, so a statement of nested calls on a 16 MB text is checked between
// the calls). A spent budget, like any other failure, raises a run ScriptError; a run that
// ends after its time is over fails too. The variables keep what the run assigned.
class Interpreter final
{
public:
    static constexpr std::int64_t CheckInterval = 1000;
    static constexpr std::size_t TextBytesPerUnit = 64;

    // The run's time counts from here.
    Interpreter(const platform::FormatSettings &fs, RunLimits limits);

    void run(const Stmt &program, std::vector<Variant> &variables);

    std::int64_t steps() const { return m_steps; }

private:
    void step()
    {
        ++m_steps;
        if (--m_untilCheck <= 0)
            checkBudget();
    }
    void chargeText(const Variant &value)
    {
        m_untilCheck -= static_cast<std::int64_t>(value.bytes().size() / TextBytesPerUnit);
        if (m_untilCheck <= 0)
            checkBudget();
    }
    void checkBudget();
    void checkTime() const;
    void execute(const Stmt &s);
    Variant evaluate(const Expr &e);
    Variant evaluateNode(const Expr &e);

    Values m_values;
    RunLimits m_limits;
    std::vector<Variant> *m_vars = nullptr;
    std::int64_t m_steps = 0;
    std::int64_t m_untilCheck = CheckInterval;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace core::script
