// Numbering paragraphs with the list command, as a user numbers a long letter's paragraphs
// at once. Both sizes number 10,000 paragraphs per iteration (the 100-paragraph case numbers
// 100 documents), so their ratio is the ratio of the time per paragraph (goal: within 1.5x).
// The document is built and selected outside the timing.
#include "BenchSupport.h"

#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichLists.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kParagraphsPerIteration = 10000;

platform::ListStyle numbering()
{
    platform::ListStyle s;
    for (int i = 0; i < 9; ++i) {
        platform::ListLevel l;
        l.ListType = platform::ListKind::Decimal;
        l.LeftIndent = 24 + 48 * i;
        l.MarkerIndent = 48 * i;
        l.FormatString = "%" + std::to_string(i) + ":s.";
        s.Levels.push_back(l);
    }
    return s;
}

// An editor holding `count` paragraphs, all selected.
std::unique_ptr<platform::RichEditor> paragraphs(int count, int &listNo)
{
    auto editor = std::make_unique<platform::RichEditor>();
    listNo = editor->styles().addListStyle(numbering());
    platform::ItemWriter w(editor->richDocument(), platform::DocumentPart{});
    for (int i = 0; i < count; ++i)
        w.addText(QStringLiteral("Position %1: 12 St\u00fcck Paketband").arg(i), 0, 0, true);
    editor->clearUndo();
    QTextCursor all(&editor->richDocument().textDocument());
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    editor->setTextCursor(all);
    return editor;
}

void BM_NumberParagraphs(benchmark::State &state)
{
    const int count = int(state.range(0));
    const int documents = kParagraphsPerIteration / count;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<platform::RichEditor>> editors;
        std::vector<int> lists(std::size_t(documents), 0);
        for (int d = 0; d < documents; ++d)
            editors.push_back(paragraphs(count, lists[std::size_t(d)]));
        state.ResumeTiming();
        for (int d = 0; d < documents; ++d)
            platform::RichLists(*editors[std::size_t(d)])
                .applyListStyle(lists[std::size_t(d)], 0, 1, false, false);
        state.PauseTiming();
        const QTextBlock last = editors.back()->richDocument().textDocument().lastBlock();
        if (platform::RichLists::marker(last).ListNo != lists.back())
            state.SkipWithError("the paragraphs were not numbered");
        editors.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NumberParagraphs)
    ->Arg(100)
    ->Arg(kParagraphsPerIteration)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->Apply([](benchmark::internal::Benchmark *b) { benchsupport::withMinAndMax(b); });

} // namespace

int main(int argc, char **argv)
{
    benchsupport::paintOffscreenUnlessAsked();
    QApplication app(argc, argv);
    benchsupport::RatiosReporter reporter({
        {"time per paragraph, 10000 / 100 paragraphs",
         "BM_NumberParagraphs/100",
         "BM_NumberParagraphs/10000",
         1.5},
    });
    return benchsupport::runWithRatio(
        argc, argv, [] {}, reporter);
}
