// The engine's word test over a 100,000-word German text against hunspell's own word test on
// the same words (goal: within 1.5x). The engine is timed as live spelling and the check ask
// it: each text word split into its tokens beforehand (abbreviations with their dot, the parts
// around an apostrophe, addresses whole), then the word test of each token with the default
// options. Hunspell gets each text word as it is. Needs hunspell-de-de. Run:
// build/release/bench/bench_spell_words
#include "BenchSupport.h"
#include "SpellText.h"

#include "platform/spell/SpellChecker.h"
#include "platform/spell/WordSplitter.h"
#include "platform/text/Cp1252.h"

#include <hunspell/hunspell.hxx>

#include <memory>

namespace {

constexpr int Words = 100000;
const std::string Folder(platform::spell::SystemDictionaryFolder);

std::vector<std::string> &cp1252Words()
{
    static std::vector<std::string> words = benchsupport::germanWords(Words);
    return words;
}

// The tokens of the text words as TextEditAccess makes them.
std::vector<platform::spell::TextWord> &tokens()
{
    static std::vector<platform::spell::TextWord> list = [] {
        using platform::Cp1252;
        std::vector<platform::spell::TextWord> result;
        for (const std::string &w : cp1252Words()) {
            const QString text = Cp1252::toQString(w);
            for (const platform::spell::WordSpan &span : platform::spell::splitWords(text)) {
                platform::spell::TextWord t;
                t.word = Cp1252::fromQString(text.mid(span.start, span.length));
                if (span.joinedLength > 0)
                    t.joined = Cp1252::fromQString(text.mid(span.joinedStart, span.joinedLength));
                result.push_back(std::move(t));
            }
        }
        return result;
    }();
    return list;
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
        for (const platform::spell::TextWord &w : tokens())
            wrong += checker.isMisspelled(w);
        benchmark::DoNotOptimize(wrong);
    }
}

// Repeated, so the ratio line has a minimum, median and maximum to show.
BENCH_REPEATED(BM_HunspellSpell, .repetitions = 5, .minTime = 0.5);
BENCH_REPEATED(BM_EngineWordTest, .repetitions = 5, .minTime = 0.5);

} // namespace

BENCH_MAIN(
        .ratios
        = {{"engine word test / hunspell spell", "BM_HunspellSpell", "BM_EngineWordTest", 1.5}},
        .buildFixture = [] {
            cp1252Words();
            tokens();
        })
