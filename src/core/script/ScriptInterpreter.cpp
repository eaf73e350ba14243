/*
 * Runs a compiled script by walking its tree: execute handles statements, evaluate computes
 * expressions, and both recurse into child nodes. Variables are reached by slot number in the
 * caller's vector, so assignments land there directly. Statements, loop passes and long text
 * values draw on one countdown, and the limits are tested when it runs out.
 */
#include "core/script/ScriptInterpreter.h"

#include "core/script/ScriptBuiltins.h"

namespace core::script {

Interpreter::Interpreter(const platform::FormatSettings &fs, RunLimits limits)
    : m_values(fs)
    , m_limits(limits)
    , m_start(std::chrono::steady_clock::now())
{}

// Step count and countdown start afresh with each call, but m_start does not: a second run on the
// same object gets just the time the first one left. The tree's slots index variables unchecked,
// so it needs an entry for every name the script was compiled with, in the same order.
void Interpreter::run(const Stmt &program, std::vector<Variant> &variables)
{
    m_vars = &variables;
    m_steps = 0;
    m_untilCheck = CheckInterval;
    execute(program);
    // a run that overran its time in its last statements is no clean run either
    checkTime();
}

// The step limit is tested nowhere else, so a run can pass it by part of an interval: with
// maxSteps at 10, a script can reach step 1000 before it is stopped.
void Interpreter::checkBudget()
{
    m_untilCheck = CheckInterval;
    if (m_steps > m_limits.maxSteps)
        runError("Skript abgebrochen (Schrittlimit)");
    checkTime();
}

void Interpreter::checkTime() const
{
    if (std::chrono::steady_clock::now() - m_start > m_limits.maxTime)
        runError("Skript abgebrochen (Zeitlimit)");
}

void Interpreter::execute(const Stmt &s)
{
    step();
    std::vector<Variant> &vars = *m_vars;
    switch (s.kind) {
    case Stmt::Empty:
        return;
    case Stmt::Assign:
        vars[s.slot] = evaluate(*s.expr);
        return;
    case Stmt::CallOnly:
        (void)evaluate(*s.expr);
        return;
    case Stmt::Block:
        for (const auto &child : s.body)
            execute(*child);
        return;
    case Stmt::If:
        if (m_values.condition(evaluate(*s.expr)))
            execute(*s.body[0]);
        else if (s.body.size() > 1)
            execute(*s.body[1]);
        return;
    case Stmt::While:
        while (m_values.condition(evaluate(*s.expr))) {
            execute(*s.body[0]);
            step();
        }
        return;
    case Stmt::Repeat:
        do {
            for (const auto &child : s.body)
                execute(*child);
            step();
        } while (!m_values.condition(evaluate(*s.expr)));
        return;
    case Stmt::For: {
        // The bounds are taken once, as Pascal does; the variable keeps the last value.
        const std::int64_t first = m_values.integer(evaluate(*s.expr));
        const std::int64_t last = m_values.integer(evaluate(*s.limit));
        if (s.downTo ? first < last : first > last)
            return;
        // i is separate from the script's variable, so assigning to that in the body does not
        // change the number of passes. Testing i == last before stepping keeps a bound at the end
        // of the int64 range from overflowing.
        for (std::int64_t i = first;; s.downTo ? --i : ++i) {
            vars[s.slot] = Values::ofInteger(i);
            execute(*s.body[0]);
            step();
            if (i == last)
                break;
        }
        return;
    }
    }
}

Variant Interpreter::evaluate(const Expr &e)
{
    Variant value = evaluateNode(e);
    chargeText(value);
    return value;
}

Variant Interpreter::evaluateNode(const Expr &e)
{
    switch (e.kind) {
    case Expr::Literal:
        return e.value;
    case Expr::Variable:
        return (*m_vars)[e.slot];
    case Expr::Unary:
        return m_values.unary(e.op, evaluate(*e.args[0]));
    case Expr::Binary: {
        Variant left = evaluate(*e.args[0]);
        // Boolean "and" and "or" stop at a decided left side.
        if (left.type() == varBoolean
            && ((e.op == "and" && !left.toBool()) || (e.op == "or" && left.toBool())))
            return left;
        return m_values.binary(e.op, left, evaluate(*e.args[1]));
    }
    case Expr::Call: {
        std::vector<Variant> args;
        args.reserve(e.args.size());
        for (const auto &a : e.args)
            args.push_back(evaluate(*a));
        return callBuiltin(e.function, args, m_values);
    }
    }
    return Variant::null();
}

} // namespace core::script
