/*
 * Feeds the script engine sources that are nested too deeply, cut off or random, and checks how
 * each run ends. Sources with one known outcome go through failsWithNull; the truncated and random
 * ones call EvaluateScriptChecked directly, because some of them may be valid scripts, and then
 * only the agreement between failure flag, result and error text counts. The last test calls the
 * tokenizer alone to see where the nesting limit strikes.
 */
#include "core/ScriptRunner.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

using namespace core;

// Broken and hostile scripts must end as a failed run with a Null result, never as a crash,
// a hang or a stack overflow (run under the asan preset too).

namespace {

// Whether the run failed and left Null, as every broken script here must.
::testing::AssertionResult failsWithNull(const std::string &source)
{
    // Starts as a text, so a Null afterwards must have been written by the call.
    Variant result = Variant::ofText("alt");
    const TScriptOutcome o
        = EvaluateScriptChecked(source, {"A"}, {Variant::ofInt(1)}, 0, '\0', result);
    // Messages show only the first 80 characters, since some sources are over a megabyte long.
    if (!o.Failed)
        return ::testing::AssertionFailure() << "ran clean: " << source.substr(0, 80);
    if (!result.isNull())
        return ::testing::AssertionFailure() << "result set: " << source.substr(0, 80);
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ScriptBadInput, DeepNestingIsASyntaxError)
{
    const testsupport::LogRulesScope quiet("tarvo.core.warning=false");
    // Deep enough to exhaust the stack if each level cost a recursive call without a limit. Each
    // source below reaches the depth through another construct, so a limit on brackets alone would
    // not do.
    constexpr int Deep = 100000;
    EXPECT_TRUE(
        failsWithNull("Result := " + std::string(Deep, '(') + "1" + std::string(Deep, ')')));
    // No bracket is opened here, yet a chain of 100,000 additions must be refused as well.
    std::string chain = "Result := 1";
    for (int i = 0; i < Deep; ++i)
        chain += "+1";
    EXPECT_TRUE(failsWithNull(chain));
    EXPECT_TRUE(failsWithNull("Result := " + std::string(Deep, '-') + "1"));
    std::string notChain = "Result := ";
    for (int i = 0; i < Deep; ++i)
        notChain += "not ";
    EXPECT_TRUE(failsWithNull(notChain + "True"));
    std::string blocks;
    for (int i = 0; i < Deep; ++i)
        blocks += "begin ";
    EXPECT_TRUE(failsWithNull(blocks + "Result := 1" + std::string(Deep, ';')));
    std::string ifs;
    for (int i = 0; i < Deep; ++i)
        ifs += "if True then ";
    EXPECT_TRUE(failsWithNull(ifs + "Result := 1"));
    // Nesting within the limit still runs.
    Variant result;
    // 50 brackets must stay allowed; a limit lowered below that breaks this check.
    EvaluateScript(
        "Result := " + std::string(50, '(') + "7" + std::string(50, ')'), {}, {}, -1, '\0', result);
    EXPECT_TRUE(result == Variant::ofInt(7));
}

TEST(ScriptBadInput, UnterminatedAndTruncatedScripts)
{
    const testsupport::LogRulesScope quiet("tarvo.core.warning=false");
    for (const char *s : {"Result := 'abc",
                          "Result := 1 { comment",
                          "Result := 1 (* comment",
                          "Result := #",
                          "Result := #300",
                          "Result := 1.5.5",
                          "Result := 12abc",
                          "Result := 99999999999999999999",
                          "end. Result := 1",
                          "Result := @"})
        EXPECT_TRUE(failsWithNull(s)) << s;
    const std::string full = "if A = 1 then begin Result := Copy('x''y', 1, 2) + FloatToStr(1.5); "
                             "for A := 1 to 3 do Result := Result + '!' end else Result := Null";
    // Starts at 1 because an empty source is a clean run. A cut can leave a script that still
    // runs, so Null is demanded only where the run failed.
    for (std::size_t cut = 1; cut < full.size(); ++cut) {
        Variant result;
        const TScriptOutcome o = EvaluateScriptChecked(
            full.substr(0, cut), {"A"}, {Variant::ofInt(1)}, 0, '\0', result);
        if (o.Failed) {
            EXPECT_TRUE(result.isNull()) << cut;
        }
    }
}

TEST(ScriptBadInput, RandomBytesForABoundedTime)
{
    const testsupport::LogRulesScope quiet("tarvo.core.warning=false");
    const std::string alphabet
        = "begin end if then else while do repeat until for to downto div mod "
          "and or xor not True False Null Result A := + - * / ( ) ; , = <> < "
          "> <= >= ' # { } (* *) // 0 1 2.5 Copy Pos Length \xFC\x00\xFF";
    // The fixed seed gives the same sources on every run, so the round number in a failure message
    // is enough to find the source again.
    std::mt19937 rng(20240534);
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    // Ends at 3000 rounds or after 5 s, whichever comes first. The clock is read only between
    // rounds, so a single script that hangs is not cut short here.
    for (; rounds < 3000 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5);
         ++rounds) {
        std::string s;
        const std::size_t n = rng() % 200;
        for (std::size_t i = 0; i < n; ++i) {
            // Odd rounds take any byte from 0 to 255; even rounds take single characters of the
            // alphabet, which look more like a script and get further into the parser.
            if (rounds % 2)
                s += static_cast<char>(rng() & 0xFF);
            else
                s += alphabet[rng() % alphabet.size()];
        }
        Variant result;
        const TScriptOutcome o
            = EvaluateScriptChecked(s, {"A"}, {Variant::ofInt(1)}, 0, '\0', result);
        // A random source may happen to be valid; what may not occur is an error text on a run
        // reported as clean.
        ASSERT_TRUE(o.Failed || o.ErrorText.empty()) << rounds;
    }
    // Guards against a pass in which the time ran out before much was tried.
    EXPECT_GT(rounds, 100);
}

#include "core/script/ScriptError.h"
#include "core/script/ScriptLexer.h"

// Nesting is checked while the source is split into tokens: 2 MB of "(" ends at the limit,
// long before the character the splitter would refuse at its end.
TEST(ScriptBadInput, NestingEndsTheSplitBeforeTheWholeSource)
{
    const std::string source = "Result := " + std::string(2 << 20, '(') + "\x01";
    try {
        script::tokenize(source);
        ADD_FAILURE() << "split without error";
    } catch (const script::ScriptError &e) {
        // The bad last character would raise a ScriptError too, so only the message tells which
        // error came first.
        EXPECT_NE(std::string(e.what()).find("Zu tief verschachtelt"), std::string::npos)
            << e.what();
    }
    // Balanced brackets and blocks within the limit split whole.
    std::string balanced;
    // Each round opens four levels, one block and three brackets, and closes them again. That is
    // 4,000 openings in all but never more than four at once, so the count must go down at each
    // closing token.
    for (int i = 0; i < 1000; ++i)
        balanced += "begin (((1))) end ";
    EXPECT_NO_THROW(script::tokenize(balanced));
}
