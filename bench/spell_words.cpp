// The engine's word test over a 100,000-word German text against hunspell's own word test on
// the same words (goal: within 1.5x). Needs hunspell-de-de. Run:
// build/release/bench/bench_spell_words
#include "BenchSupport.h"
#include "SpellText.h"

#include "platform/Cp1252.h"
#include "platform/spell/SpellChecker.h"

#include <hunspell/hunspell.hxx>

#include <cstdio>
#include <memory>

namespace {

constexpr int Words = 100000;
const std::string Folder(platform::spell::SystemDictionaryFolder);

std::vector<std::string> &cp1252Words()
{
    static std::vector<std::string> words = benchsupport::germanWords(Words);
    return words;
}

void BM_HunspellSpell(benchmark::State &state)
{
    Hunspell hunspell((Folder + "de_DE.aff").c_str(), (Folder + "de_DE.dic").c_str());
    std::vector<std::string> utf8;
    for (const std::string &w : cp1252Words())
        utf8.push_back(platform::Cp1252::toUtf8(w));
    for (auto _ : state) {
        int wrong = 0;
        for (const std::string &w : utf8)
            wrong += !hunspell.spell(w);
        benchmark::DoNotOptimize(wrong);
    }
}

void BM_EngineWordTest(benchmark::State &state)
{
    platform::spell::SpellChecker checker;
    checker.reloadDictionaries(); // defaults: de_DE from the system folder
    for (auto _ : state) {
        int wrong = 0;
        for (const std::string &w : cp1252Words())
            wrong += !checker.isWordAccepted(w);
        benchmark::DoNotOptimize(wrong);
    }
}

BENCHMARK(BM_HunspellSpell)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EngineWordTest)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    benchsupport::RatioReporter reporter(
        "BM_HunspellSpell", "BM_EngineWordTest", [](double hunspell, double engine) {
            std::printf("Engine word test / hunspell spell: %.2f (goal: at most 1.50)\n",
                        engine / hunspell);
        });
    return benchsupport::runWithRatio(
        argc, argv, [] { cp1252Words(); }, reporter);
}
