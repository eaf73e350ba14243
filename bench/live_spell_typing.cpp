// One keystroke in a QTextEdit with live spelling on: a 100,000-word document against a
// 1,000-word one (the time must stay flat). Needs hunspell-de-de.
// Run: QT_QPA_PLATFORM=offscreen build/release/bench/bench_live_spell_typing
#include "BenchSupport.h"
#include "SpellText.h"

#include "platform/Cp1252.h"
#include "platform/spell/SpellChecker.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdio>

namespace {

// Paragraphs of 50 words, as a long letter has them.
QString document(int words)
{
    const auto list = benchsupport::germanWords(words);
    QString text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += platform::Cp1252::toQString(list[i]);
        text += (i + 1) % 50 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

void keystrokes(benchmark::State &state, int words)
{
    platform::spell::SpellChecker checker;
    checker.reloadDictionaries();
    QTextEdit edit;
    edit.setPlainText(document(words));
    edit.show();
    checker.live().registerEdit(&edit);
    QApplication::processEvents(); // the first full pass
    QTextCursor caret(edit.document()->findBlockByNumber(edit.document()->blockCount() / 2));
    for (auto _ : state) {
        caret.insertText(QStringLiteral("e"));
        QApplication::processEvents();
    }
}

void BM_Keystroke1000(benchmark::State &state)
{
    keystrokes(state, 1000);
}
void BM_Keystroke100000(benchmark::State &state)
{
    keystrokes(state, 100000);
}

BENCHMARK(BM_Keystroke1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Keystroke100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchsupport::RatioReporter reporter(
        "BM_Keystroke1000", "BM_Keystroke100000", [](double small, double large) {
            std::printf("Keystroke 100,000 words / 1,000 words: %.2f (goal: flat, near 1)\n",
                        large / small);
        });
    return benchsupport::runWithRatio(
        argc, argv, [] {}, reporter);
}
