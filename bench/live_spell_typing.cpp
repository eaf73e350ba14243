// One keystroke in a QTextEdit with live spelling on: a 100,000-word document against a
// 1,000-word one (the time must stay flat), each beside the same QTextEdit without live
// spelling, which is the floor Qt's own editing and layout set. The caret sits at the start,
// in the middle and at the end of the document; keystrokes alternate a letter and Backspace,
// so the document keeps its size. Needs hunspell-de-de.
// Run: QT_QPA_PLATFORM=offscreen build/release/bench/bench_live_spell_typing
#include "BenchSupport.h"
#include "SpellText.h"

#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

// Paragraphs of 50 words, as a long letter has them; the last one ends the document, so a caret
// at its end types into a paragraph, not into an empty line.
QString document(int words)
{
    const auto list = benchsupport::germanWords(words);
    QString text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += platform::Cp1252::toQString(list[i]);
        if (i + 1 < list.size())
            text += (i + 1) % 50 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

// The checker and one shown edit per document size and mode, built once: the first full pass
// and Qt's lazy layout of the whole document are done before any timing. It is released after
// the runs, so the edits go before the application.
struct Fixture
{
    platform::spell::SpellChecker checker;
    std::map<std::pair<int, bool>, std::unique_ptr<QTextEdit>> edits;
};
std::unique_ptr<Fixture> fixture;

QTextEdit &editFor(int words, bool spelling)
{
    auto &edit = fixture->edits[{words, spelling}];
    if (!edit) {
        edit = std::make_unique<QTextEdit>();
        edit->resize(800, 600);
        edit->setPlainText(document(words));
        edit->show();
        if (spelling)
            fixture->checker.live().registerEdit(edit.get());
        edit->document()->documentLayout()->documentSize(); // lays the document out fully
        QApplication::processEvents();
    }
    return *edit;
}

// Args: words, caret place in percent of the blocks, live spelling (1) or plain edit (0).
void BM_Keystroke(benchmark::State &state)
{
    const int words = static_cast<int>(state.range(0));
    QTextEdit &edit = editFor(words, state.range(2) != 0);
    const int blocks = edit.document()->blockCount();
    const int block = std::min(blocks - 1, static_cast<int>(state.range(1)) * blocks / 100);
    QTextCursor caret(edit.document()->findBlockByNumber(block));
    caret.movePosition(QTextCursor::EndOfWord);
    edit.setTextCursor(caret);
    edit.ensureCursorVisible();
    QApplication::processEvents();
    // Each key is re-checked, laid out and painted.
    benchsupport::typeLetterAndBackspace(state, *edit.viewport());
}

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;

BENCH_REPEATED(BM_Keystroke, .repetitions = 5, .unit = benchmark::kMicrosecond, .minTime = 0.3)
    ->ArgsProduct({{kSmall, kLarge}, {0, 50, 100}, {0, 1}})
    ->ArgNames({"words", "at", "spell"});

std::string name(int words, int at, int spell)
{
    return "BM_Keystroke/words:" + std::to_string(words) + "/at:" + std::to_string(at)
           + "/spell:" + std::to_string(spell);
}

} // namespace

int main(int argc, char **argv)
{
    benchsupport::Program program{.application = benchsupport::Application::Widgets};
    for (int at : {0, 50, 100}) {
        const std::string where = " at " + std::to_string(at) + "%";
        program.ratios.push_back({"spelling 100,000 / 1,000 words" + where,
                                  name(kSmall, at, 1),
                                  name(kLarge, at, 1),
                                  0});
        program.ratios.push_back(
            {"plain 100,000 / 1,000 words" + where, name(kSmall, at, 0), name(kLarge, at, 0), 0});
        program.ratios.push_back(
            {"spelling / plain, 1,000 words" + where, name(kSmall, at, 0), name(kSmall, at, 1), 0});
        program.ratios.push_back({"spelling / plain, 100,000 words" + where,
                                  name(kLarge, at, 0),
                                  name(kLarge, at, 1),
                                  0});
    }
    program.buildFixture = [] {
        fixture = std::make_unique<Fixture>();
        fixture->checker.reloadDictionaries();
    };
    program.finish = [] { fixture.reset(); };
    return benchsupport::runProgram(argc, argv, program);
}
