/*
 * Checks the script engine through EvaluateScriptChecked, which reports an outcome, through
 * EvaluateScript, which does not, and through TFillData and TScript, where variables and
 * separators are set by hand. Source, names, values and the index of the last given value go in;
 * the result and an outcome with Failed and ErrorText come out. A failed run can still carry a
 * result, so the tests check both. The fixed clock and the registered UI services are
 * process-wide: a test sets them before its runs and takes them back afterwards.
 */
#include "core/ScriptRunner.h"
#include "core/UiServices.h"

#include "platform/text/Clock.h"
#include "platform/text/FormatSettings.h"

#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/RecordingUi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace core;

namespace {

// Keeps the result beside the outcome, because a run that fails halfway still hands back what it
// had assigned to Result.
struct RunOutcome
{
    Variant result;
    TScriptOutcome outcome;
};

// Runs one script with every output kept. By default there are no variables, no given values (-1)
// and no extra line break character ('\0').
RunOutcome run(const std::string &source,
               const std::vector<std::string> &names = {},
               const std::vector<Variant> &values = {},
               int lastValueIndex = -1,
               char lineBreak = '\0')
{
    RunOutcome r;
    // A text no script here produces: if it comes back, the call did not write the result at all.
    r.result = Variant::ofText("untouched");
    r.outcome = EvaluateScriptChecked(source, names, values, lastValueIndex, lineBreak, r.result);
    return r;
}

Variant text(const char *s)
{
    return Variant::ofText(s);
}

struct Case
{
    const char *label;
    std::string source;
    Variant expected;
    // False unless given, so only the failing cases at the end of the table spell it out.
    bool failed = false;
};

// The variables every case sees: N and I1 given, Z a Null value (so undefined), I and S past
// the last given index (so 0).
const std::vector<std::string> Names = {"N", "I1", "Z", "I", "S"};
const std::vector<Variant> Values = {text("Eva"), text("Eilig"), Variant::null()};

} // namespace

TEST(ScriptRunner, TableOfScripts)
{
    const testsupport::LogRulesScope quiet("tarvo.core.warning=false");
    const std::vector<Case> cases = {
        {"sum", "Result := 1 + 2", Variant::ofInt(3)},
        {"precedence", "Result := 2 + 3 * 4 - -1", Variant::ofInt(15)},
        {"parentheses", "Result := (2 + 3) * 4", Variant::ofInt(20)},
        {"decimal literal", "Result := 1.25 * 2", Variant::ofFloat(2.5)},
        {"division is decimal", "Result := 7 / 2", Variant::ofFloat(3.5)},
        {"div and mod", "Result := (17 div 5) * 10 + 17 mod 5 + (-7) div 2", Variant::ofInt(29)},
        {"concatenation", "Result := 'Gruss ' + N", text("Gruss Eva")},
        {"quotes and codes", "Result := 'it''s'#65#66", text("it'sAB")},
        {"if over an info text",
         "if I1 = 'Eilig' then Result := 'schnell' else Result := 'normal'",
         text("schnell")},
        {"else branch", "if I1 <> 'Eilig' then Result := 1 else Result := 2", Variant::ofInt(2)},
        {"names past the last index hold 0", "Result := I + S", Variant::ofInt(0)},
        {"names without regard to case", "rESULT := n", text("Eva")},
        {"for loop summing", "for I := 1 to 10 do S := S + I; Result := S", Variant::ofInt(55)},
        {"downto", "for I := 3 downto 1 do S := S * 10 + I; Result := S", Variant::ofInt(321)},
        {"while", "while I < 5 do I := I + 2; Result := I", Variant::ofInt(6)},
        {"repeat", "repeat I := I + 1 until I >= 3; Result := I", Variant::ofInt(3)},
        {"nested block", "if True then begin S := 1; Result := S + 1 end", Variant::ofInt(2)},
        {"comments", "{ a } Result := 1; (* b *) // c\r\nResult := Result + 1", Variant::ofInt(2)},
        {"text comparison", "Result := ('abc' < 'abd') and not ('b' < 'a')", Variant::ofBool(true)},
        {"text meets number", "Result := '2,5' + 1", Variant::ofFloat(3.5)},
        {"number comparison with text", "Result := '10' > 9", Variant::ofBool(true)},
        {"Null through arithmetic", "Result := Null + 1", Variant::null()},
        {"Null through concatenation", "Result := 'a' + Null", Variant::null()},
        {"xor", "Result := True xor False", Variant::ofBool(true)},
        {"umlauts: Length",
         "Result := Length('Gr\xFC\xDF"
         "e')",
         Variant::ofInt(5)},
        {"umlauts: Pos",
         "Result := Pos('\xDF', 'Gr\xFC\xDF"
         "e')",
         Variant::ofInt(4)},
        {"umlauts: Copy",
         "Result := Copy('Gr\xFC\xDF"
         "e', 3, 2)",
         text("\xFC\xDF")},
        {"Copy past the end", "Result := Copy('abc', 2, 100) + Copy('abc', 9, 1)", text("bc")},
        {"Upper and lower case",
         "Result := UpperCase('\xE4"
         "b') + LowerCase('\xD6"
         "C')",
         text("\xC4"
              "B\xF6"
              "c")},
        {"Trim", "Result := '[' + Trim('  x  ') + ']'", text("[x]")},
        {"FormatFloat", "Result := FormatFloat('0.00', 1234.5)", text("1234,50")},
        {"FormatFloat with thousands",
         "Result := FormatFloat('#,##0.00', 1234.5)",
         text("1.234,50")},
        {"FloatToStr", "Result := FloatToStr(1.5)", text("1,5")},
        {"StrToFloat", "Result := StrToFloat('2,25') * 2", Variant::ofFloat(4.5)},
        {"IntToStr and StrToInt", "Result := IntToStr(StrToInt('41') + 1)", text("42")},
        {"Round half to even", "Result := Round(2.5) + Round(3.5) * 10", Variant::ofInt(42)},
        {"Trunc and Abs", "Result := Trunc(-2.7) + Abs(-5)", Variant::ofInt(3)},
        {"DateToStr of Date", "Result := DateToStr(Date)", text("24.12.2023")},
        {"FormatDateTime of Now",
         "Result := FormatDateTime('dd.mm.yyyy hh:nn', Now)",
         text("24.12.2023 18:30")},
        {"a function called as a statement", "Trim('x'); Result := 1", Variant::ofInt(1)},
        // Failures: compile errors give Null, run errors keep what was set before.
        {"syntax error", "Result := 1 +", Variant::null(), true},
        {"missing semicolon", "Result := 1 Result := 2", Variant::null(), true},
        {"Null value leaves the name undefined",
         "Result := 'x'; Result := Z",
         Variant::null(),
         true},
        {"unknown function", "Result := Foo(1)", Variant::null(), true},
        {"wrong argument count", "Result := Copy('a', 1)", Variant::null(), true},
        {"text that is no number", "Result := 5; Result := 'abc' * 2", Variant::ofInt(5), true},
        {"division by zero", "Result := 1; Result := 1 / 0", Variant::ofInt(1), true},
        {"div by zero", "Result := 2; S := 1 div S", Variant::ofInt(2), true},
        {"integer overflow",
         "Result := 3; Result := 9223372036854775807 + 1",
         Variant::ofInt(3),
         true},
        {"Null as condition", "Result := 4; if Null then Result := 5", Variant::ofInt(4), true},
        {"StrToInt of no number", "Result := 6; Result := StrToInt('x')", Variant::ofInt(6), true},
    };
    // Dates count in days, so 18.5 / 24 adds the time 18:30 to the day. Without a fixed clock the
    // cases with Date and Now would change from day to day.
    platform::Clock::setFixed(platform::EncodeDate(2023, 12, 24) + 18.5 / 24);
    for (const Case &c : cases) {
        const RunOutcome r = run(c.source, Names, Values, 2);
        // The type is compared on its own, so an integer cannot pass for an equal decimal,
        // whatever == makes of the two.
        EXPECT_EQ(r.result.type(), c.expected.type()) << c.label;
        EXPECT_TRUE(r.result == c.expected) << c.label << ": " << r.result.toTextOrEmpty();
        EXPECT_EQ(r.outcome.Failed, c.failed) << c.label << ": " << r.outcome.ErrorText;
    }
    // Later tests in the same process must see the real time again.
    platform::Clock::reset();
}

TEST(ScriptRunner, LineBreakCharacterSplitsLines)
{
    // With '|' as line break, the comment ends at it and the second statement runs.
    const RunOutcome r = run("Result := 1; // one|Result := Result + 1", {}, {}, -1, '|');
    EXPECT_FALSE(r.outcome.Failed) << r.outcome.ErrorText;
    EXPECT_TRUE(r.result == Variant::ofInt(2));
    // Without it, the whole rest is one comment.
    EXPECT_TRUE(run("Result := 1; // one|Result := Result + 1").result == Variant::ofInt(1));
}

TEST(ScriptRunner, EmptySourceGivesNullWithoutRunning)
{
    const RunOutcome r = run("");
    // Null has replaced the preset text, as after a compile error, but here Failed stays false;
    // only the flag tells the two apart.
    EXPECT_TRUE(r.result.isNull());
    EXPECT_FALSE(r.outcome.Failed);
}

TEST(ScriptRunner, FailuresReachNeitherTheUserNorTheCaller)
{
    testsupport::RecordingUi ui;
    registerUiServices(&ui);
    // Warnings stay switched on in this test, because they are counted at the end.
    testsupport::LogCapture log;
    Variant result = Variant::ofText("alt");
    // Ends before an expression, so it fails to compile and nothing runs.
    EXPECT_NO_THROW(EvaluateScript("Result := ", {}, {}, -1, '\0', result));
    EXPECT_TRUE(result.isNull());
    // Compiles, assigns 'a' and then fails in the second statement, so 'a' must survive.
    EXPECT_NO_THROW(EvaluateScript("Result := 'a'; Result := 1 div 0", {}, {}, -1, '\0', result));
    EXPECT_TRUE(result == Variant::ofText("a"));
    // Taken back while ui still exists; the registration would otherwise point to a destroyed
    // object once the test returns.
    registerUiServices(nullptr);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(log.entries().size(), 2u); // one warning per failed run
}

TEST(ScriptRunner, ErrorTextHoldsMessageAndCode)
{
    const testsupport::LogRulesScope quiet("tarvo.core.warning=false");
    const RunOutcome compile = run("Result := (1");
    ASSERT_TRUE(compile.outcome.Failed);
    EXPECT_NE(compile.outcome.ErrorText.find("')' erwartet"), std::string::npos)
        << compile.outcome.ErrorText;
    // The code in the error text is the source as compiled, with the begin and end lines put
    // around it by the runner, not the bare text the caller passed.
    EXPECT_NE(compile.outcome.ErrorText.find("\r\nCode: begin\r\nResult := (1\r\nend."),
              std::string::npos);

    const RunOutcome failed = run("Result := 1;\r\nResult := 1 / 0");
    ASSERT_TRUE(failed.outcome.Failed);
    // Compared in full: the message, a line break, then the wrapped source with its own line
    // breaks kept.
    EXPECT_EQ(failed.outcome.ErrorText,
              "Division durch Null\r\nCode: begin\r\nResult := 1;\r\nResult := 1 / 0\r\nend.");

    const RunOutcome clean = run("Result := 1");
    EXPECT_FALSE(clean.outcome.Failed);
    EXPECT_TRUE(clean.outcome.ErrorText.empty());
}

TEST(ScriptRunner, AddVariableRulesByTypeName)
{
    TFillData fill;
    // A boolean takes the numeric value of its text: 1 and 7 are true, 0 is false, and "abc",
    // which is no number, is false too. Empty text becomes the integer 0 for number and date types
    // but stays empty for a string. Text with content stays text even for a number type, as "1,5"
    // shows. Null passes through, since the calls below allow it.
    const struct
    {
        const char *type;
        Variant in;
        Variant out;
    } cases[] = {
        {"boolean", text("1"), Variant::ofBool(true)},
        {"Boolean", text("7"), Variant::ofBool(true)},
        {"boolean", text("0"), Variant::ofBool(false)},
        {"boolean", text("abc"), Variant::ofBool(false)},
        {"boolean", Variant::null(), Variant::null()},
        {"double", text(""), Variant::ofInt(0)},
        {"TDate", text(""), Variant::ofInt(0)},
        {"extended", text("1,5"), text("1,5")},
        {"string", text(""), text("")},
    };
    for (const auto &c : cases) {
        // Every case uses the name X, so the list is emptied to keep one case from replacing the
        // variable of another.
        fill.Variables.clear();
        fill.AddVariable("X", c.type, true, c.in);
        ASSERT_EQ(fill.Variables.size(), 1u) << c.type;
        EXPECT_TRUE(fill.Variables[0].Value == c.out) << c.type << " " << c.in.toTextOrEmpty();
        // "Boolean" and "boolean" follow the same rule, but the name is stored as it was spelled.
        EXPECT_EQ(fill.Variables[0].TypeName, c.type);
    }
    fill.Variables.clear();
    fill.AddVariable("X", "Variant", false, Variant::null());
    EXPECT_TRUE(fill.Variables.empty()); // Null without AllowNull is ignored
    fill.AddVariable("Wert", "Variant", false, Variant::ofInt(1));
    fill.AddVariable("Anderer", "Variant", false, Variant::ofInt(2));
    // Matches "Wert" without regard to case and replaces it in place: the count stays 2, index 0
    // is kept, and both name and value are the new ones.
    fill.AddVariable("WERT", "String", false, text("neu"));
    ASSERT_EQ(fill.Variables.size(), 2u);
    EXPECT_EQ(fill.Variables[0].Name, "WERT");
    EXPECT_TRUE(fill.Variables[0].Value == text("neu"));
}

TEST(ScriptRunner, SeparatorsBelongToTheRun)
{
    const testsupport::LogRulesScope quiet("tarvo.core.warning=false");
    const platform::FormatSettings before = platform::formatSettings();
    // Builds the script by hand, because the separator is set on TFillData, which the run helper
    // does not reach. The begin and end lines and the Result variable must therefore be added
    // here. The value is read even when Run gives false, to see what a failed run leaves behind.
    const auto floatText = [](char decimal, const std::string &source) {
        TFillData fill;
        fill.DecimalSeparator = decimal;
        TScript script("begin\r\n" + source + "\r\nend.", fill);
        script.AddVariable("Result", "Variant", Variant::null());
        const bool ok = script.Run();
        return std::make_pair(ok, script.Value("Result"));
    };
    // Uses the separator in both directions: '2.5' is read as a number, then written as text
    // again.
    const auto dot = floatText('.', "Result := FloatToStr(1.5) + ' ' + FloatToStr('2.5' * 1)");
    EXPECT_TRUE(dot.first);
    EXPECT_TRUE(dot.second == text("1.5 2.5"));
    // '\0' asks for no separator of its own, so the process-wide comma applies.
    const auto keep = floatText('\0', "Result := FloatToStr(1.5)");
    EXPECT_TRUE(keep.second == text("1,5"));
    const auto failing = floatText('.', "Result := 'x'; Result := '1,5' * 1");
    EXPECT_FALSE(failing.first); // "1,5" is no number with "." as separator
    EXPECT_TRUE(failing.second == text("x"));
    // Checked after a run that failed, so the settings must hold on the error path as well as
    // after a clean run.
    EXPECT_EQ(platform::formatSettings().decimalSeparator, before.decimalSeparator);
    EXPECT_EQ(platform::formatSettings().thousandSeparator, before.thousandSeparator);
    EXPECT_EQ(platform::FloatToStr(1.5), "1,5");
}

TEST(ScriptRunner, RunBudgetEndsEndlessLoops)
{
    const testsupport::LogRulesScope quiet("tarvo.core.warning=false");
    {
        // 20,000 steps are used up long before 60 s, so the step limit is the one that ends this
        // run. The block confines the limits; the runs after both blocks use the default budget.
        const ScriptRunLimitsScope limits({20'000, std::chrono::milliseconds(60'000)});
        const RunOutcome r = run("Result := 'vorher'; while True do ;");
        EXPECT_TRUE(r.outcome.Failed);
        // Searching backwards from position 0 can match only at the start, so 0 means that the
        // error text begins with this message.
        EXPECT_EQ(r.outcome.ErrorText.rfind("Skript abgebrochen (Schrittlimit)\r\nCode: begin", 0),
                  0u)
            << r.outcome.ErrorText;
        EXPECT_TRUE(r.result == text("vorher"));
    }
    {
        // The largest step count leaves the 50 ms as the only limit that can strike.
        const ScriptRunLimitsScope limits({INT64_MAX, std::chrono::milliseconds(50)});
        const RunOutcome r = run("Result := 1; repeat I := I + 1 until False", {"I"});
        EXPECT_TRUE(r.outcome.Failed);
        EXPECT_EQ(r.outcome.ErrorText.rfind("Skript abgebrochen (Zeitlimit)", 0), 0u);
        EXPECT_TRUE(r.result == Variant::ofInt(1));
    }
    // The default budget: a loop of 9,999 steps runs clean, an endless one ends.
    const RunOutcome fine = run("for I := 1 to 9999 do S := S + 1; Result := S", {"I", "S"});
    EXPECT_FALSE(fine.outcome.Failed) << fine.outcome.ErrorText;
    EXPECT_TRUE(fine.result == Variant::ofInt(9999));
    const RunOutcome endless = run("Result := 2; while True do ;");
    EXPECT_TRUE(endless.outcome.Failed);
    EXPECT_TRUE(endless.result == Variant::ofInt(2));
}

struct TimeCase
{
    // Also handed to namedBy for the test's name; the names within a suite must differ.
    const char *name;
    std::string source; // runs after Result := 'vorher'
};

// Empty, as it only ties the suite to its parameter type.
class ScriptTimeLimit : public testing::TestWithParam<TimeCase>
{
};

// Statements whose work grows with their texts end the run at its time, not at the next
// thousandth step: signature scripts run on the user-interface thread.
TEST_P(ScriptTimeLimit, ALongRunEndsSoonAfterItsTime)
{
    const testsupport::LogRulesScope quiet("tarvo.core.warning=false");
    // 16 MB of text, the most a run's text may hold, and a pattern of repeats for Pos
    const std::string letters = std::string(8 * 1024 * 1024, 'a');
    // S is 16,777,216 times "a". P is half as many with a "b" at the end, so it never occurs in S,
    // and a plain search finds the mismatch only after about 8 million characters at each start
    // position. T and K have no value and start at 0.
    const std::vector<Variant> values
        = {Variant::ofText(letters + letters), Variant::ofText(letters + "b")};
    // Started after the large texts are built, so that making them does not count as script time.
    const auto start = std::chrono::steady_clock::now();
    const RunOutcome r
        = run("Result := 'vorher'; " + GetParam().source, {"S", "P", "T", "K"}, values, 1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(r.outcome.Failed);
    EXPECT_EQ(r.outcome.ErrorText.rfind("Skript abgebrochen (Zeitlimit)", 0), 0u)
        << r.outcome.ErrorText.substr(0, 80);
    // The first statement is cheap and done before the loop, so its value must outlast the abort.
    EXPECT_TRUE(r.result == text("vorher"));
    // The limit is 2 s; checked every 1,000 steps these runs took minutes or hours. The bound
    // leaves room for a debug build on a loaded machine, where one round on 16 MB has taken
    // over a second (bench_script_loop reports the exact end).
    EXPECT_LT(took, std::chrono::seconds(10));
}

// Wraps S in alternating calls: a depth of 3 gives UpperCase(LowerCase(UpperCase(S))). At 60, one
// assignment passes over 16 MB sixty times, so a time check made only between statements would
// come late.
std::string nestedTextCalls(int depth)
{
    std::string calls;
    for (int i = 0; i < depth; ++i)
        calls += i % 2 ? "LowerCase(" : "UpperCase(";
    return calls + "S" + std::string(static_cast<std::size_t>(depth), ')');
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    ScriptTimeLimit,
    testing::Values(TimeCase{"a loop over UpperCase of 16 MB", "while True do T := UpperCase(S)"},
                    TimeCase{"a loop over 60 nested text calls in one statement",
                             "while True do T := " + nestedTextCalls(60)},
                    TimeCase{"Pos of a long pattern of repeats", "while True do K := Pos(P, S)"}),
    testsupport::namedBy(&TimeCase::name));

TEST(ScriptRunner, ARunThatEndsAfterItsTimeIsNoCleanRun)
{
    const testsupport::LogRulesScope quiet("tarvo.core.warning=false");
    // 200 steps, fewer than come between two checks of the budget
    const ScriptRunLimitsScope limits({INT64_MAX, std::chrono::milliseconds(0)});
    // The loop is too short to reach a check on the way, so it runs to its end and Result holds
    // 99. The time must be looked at once more when the script is done, or this run would count as
    // clean.
    const RunOutcome r = run("for I := 1 to 99 do S := S + 1; Result := S", {"I", "S"});
    EXPECT_TRUE(r.outcome.Failed);
    EXPECT_EQ(r.outcome.ErrorText.rfind("Skript abgebrochen (Zeitlimit)", 0), 0u);
    EXPECT_TRUE(r.result == Variant::ofInt(99));
}

TEST(ScriptRunner, HugeTextsAreARunError)
{
    const testsupport::LogRulesScope quiet("tarvo.core.warning=false");
    // the texts' length is what is tested: a loaded machine must not end the run by its time
    const ScriptRunLimitsScope limits({10'000'000, std::chrono::milliseconds(60'000)});
    // S doubles from 8 characters: 21 doublings give 16 MB, the most a text may hold, so the error
    // comes by the 22nd round at the latest. All 40 would need 8 TB.
    const RunOutcome r
        = run("S := 'abcdefgh'; for I := 1 to 40 do S := S + S; Result := S", {"I", "S"});
    EXPECT_TRUE(r.outcome.Failed);
    EXPECT_NE(r.outcome.ErrorText.find("Text zu lang"), std::string::npos);
    // The loop fails before the last statement, so Result was never assigned and is Null instead
    // of the helper's preset text.
    EXPECT_TRUE(r.result.isNull());
}
