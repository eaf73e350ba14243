// What the font dialog collects from the selection before it opens, over a selection of 1,000
// and of 4,000 paragraphs. The paragraphs alternate between two text styles that differ in
// their colour only, so the walk visits every item and never stops early. The goal: per paragraph,
// 4,000 cost at most 1.5 times what 1,000 cost (the walk grows with the selection, not with its
// square).
#include "BenchSupport.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionTextStyles.h"
#include "platform/editorpack/TfrmRVFont.h"
#include "platform/richtext/RichEditor.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// An editor of `paragraphs` paragraphs of ten words, all selected.
std::unique_ptr<platform::RichEditor> selectedParagraphs(int paragraphs)
{
    auto editor = std::make_unique<platform::RichEditor>();
    platform::StyleSheet &styles = editor->styles();
    platform::TextStyle red = styles.TextStyles.at(0);
    red.Color = platform::clRed;
    const int redStyle = styles.addTextStyle(red);
    platform::ParaStyle indented = styles.ParaStyles.at(0);
    indented.LeftIndent = 20;
    const int indentedStyle = styles.addParaStyle(indented);
    platform::ItemWriter w(editor->richDocument(), platform::DocumentPart{});
    for (int n = 0; n < paragraphs; ++n)
        w.addText(QStringLiteral("Absatz %1 mit ein paar Worten, wie sie im Brief stehen").arg(n),
                  n % 2 ? redStyle : 0,
                  n % 2 ? indentedStyle : 0,
                  true);
    editor->clearUndo();
    editor->selectEverything();
    return editor;
}

void BM_FontDialogPreparation(benchmark::State &state)
{
    office::InitRVActions();
    {
        const auto editor = selectedParagraphs(static_cast<int>(state.range(0)));
        office::TrvActionFontEx font;
        for (auto _ : state) {
            font.CollectFromSelection(*editor);
            benchmark::DoNotOptimize(font.ValidProperties);
        }
        // Only the colour differs; the name, size and the rest stay valid.
        if (font.ValidProperties == 0 || (font.ValidProperties & platform::rvfpColor) != 0)
            state.SkipWithError("the selection's fonts were not collected");
    }
    office::DoneRVActions();
}
BENCH_REPEATED(BM_FontDialogPreparation, .repetitions = 7)->Arg(1000)->Arg(4000);

// Four times the time at 1,000 paragraphs: what 4,000 cost when each paragraph costs the same.
std::function<double(const benchsupport::RatiosReporter::Times &, std::size_t)>
fourTimes(const std::string &name)
{
    return [name](const benchsupport::RatiosReporter::Times &times, std::size_t i) {
        const auto found = times.find(name + "/1000");
        return found != times.end() && i < found->second.size() ? 4 * found->second[i] : -1.0;
    };
}

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Widgets,
           .ratios = {
               {"font dialog 4,000 / 1,000 per paragraph",
                "",
                "BM_FontDialogPreparation/4000",
                1.5,
                0,
                fourTimes("BM_FontDialogPreparation")},
           })
