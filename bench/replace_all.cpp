// Replace all through the editor's replace command (10,000 occurrences in a document of
// 100,000 words, in 10,000 paragraphs) against a plain loop of QTextDocument::find and
// QTextCursor::insertText in one edit block over the same text in a QTextEdit, both shown. Each run
// turns "Haus" into "Heim" and the next one back, so every run does the same work. The goal: within
// 2x.
//
// The same command with 20,000 occurrences in one paragraph against 20,000 spread over 2,000
// paragraphs (ten in each), the same text otherwise: a pass costs in proportion to the text,
// not to the occurrences times the paragraph's length. The goal: within 1.5x.
#include "BenchSupport.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionFind.h"
#include "platform/richtext/RichEditor.h"

#include <QApplication>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

constexpr int kParagraphs = 10000;
constexpr int kWordsPerParagraph = 10;

QString paragraphText(int n, const QString &word)
{
    // Nine ordinary words and the one to replace, at a place that moves along.
    QStringList words;
    for (int w = 0; w < kWordsPerParagraph; ++w)
        words << (w == n % kWordsPerParagraph ? word : QStringLiteral("Wort%1").arg(w));
    return words.join(QLatin1Char(' '));
}

// Turns "Haus" into "Heim" and back with the editor's replace-all command, over the
// paragraphs given, one pass a run; every pass must replace `occurrences`.
void replaceAllCommand(benchmark::State &state, const QStringList &paragraphs, int occurrences)
{
    office::InitRVActions();
    QWidget window;
    auto *editor = new platform::RichEditor(&window);
    editor->resize(800, 600);
    platform::ItemWriter w(editor->richDocument(), platform::DocumentPart{});
    for (const QString &text : paragraphs)
        w.addText(text, 0, 0, true);
    editor->clearUndo();
    window.show();
    QApplication::processEvents();
    office::RVA_Settings().SearchScope = office::rvssGlobal;
    office::TrvActionReplace replace(&window);
    replace.ShowReplaceAllSummary = false;
    replace.ExecuteTarget(editor);
    replace.Dialog()->SetOptions(platform::frDown | platform::frMatchCase);
    bool forth = true;
    for (auto _ : state) {
        replace.Dialog()->SetFindText(forth ? "Haus" : "Heim");
        replace.Dialog()->SetReplaceText(forth ? "Heim" : "Haus");
        replace.Dialog()->replaceAllButton()->click();
        forth = !forth;
    }
    if (editor->toPlainText().count(forth ? QStringLiteral("Haus") : QStringLiteral("Heim"))
        != occurrences)
        state.SkipWithError("not every occurrence was replaced");
    office::DoneRVActions();
}

void BM_ReplaceAllCommand(benchmark::State &state)
{
    QStringList paragraphs;
    for (int n = 0; n < kParagraphs; ++n)
        paragraphs << paragraphText(n, QStringLiteral("Haus"));
    replaceAllCommand(state, paragraphs, kParagraphs);
}
BENCH_REPEATED(BM_ReplaceAllCommand, .repetitions = 7);

constexpr int kSpreadMatches = 20000;

// One occurrence and one other word, over and over, in `paragraphs` equal paragraphs.
void BM_ReplaceAllSpread(benchmark::State &state)
{
    const int paragraphs = int(state.range(0));
    const QString text = QStringLiteral("Haus Wort ").repeated(kSpreadMatches / paragraphs);
    replaceAllCommand(state, QStringList(paragraphs, text), kSpreadMatches);
}
BENCH_REPEATED(BM_ReplaceAllSpread, .repetitions = 7)->Arg(1)->Arg(2000);

void BM_FindInsertLoop(benchmark::State &state)
{
    QTextEdit edit;
    edit.resize(800, 600);
    QTextCursor c(edit.document());
    for (int n = 0; n < kParagraphs; ++n) {
        if (n > 0)
            c.insertBlock();
        c.insertText(paragraphText(n, QStringLiteral("Haus")));
    }
    edit.show();
    QApplication::processEvents();
    bool forth = true;
    for (auto _ : state) {
        const QString from = forth ? QStringLiteral("Haus") : QStringLiteral("Heim");
        const QString to = forth ? QStringLiteral("Heim") : QStringLiteral("Haus");
        // One edit for the loop, as the best plain code does: the layout follows once.
        QTextCursor block(edit.document());
        block.beginEditBlock();
        QTextCursor at(edit.document());
        for (;;) {
            at = edit.document()->find(from, at, QTextDocument::FindCaseSensitively);
            if (at.isNull())
                break;
            at.insertText(to);
        }
        block.endEditBlock();
        forth = !forth;
    }
    if (edit.toPlainText().count(forth ? QStringLiteral("Haus") : QStringLiteral("Heim"))
        != kParagraphs)
        state.SkipWithError("not every occurrence was replaced");
}
BENCH_REPEATED(BM_FindInsertLoop, .repetitions = 7);

} // namespace

BENCH_MAIN(
        .application = benchsupport::Application::Widgets,
        .ratios = {
            {"replace all / find and insertText", "BM_FindInsertLoop", "BM_ReplaceAllCommand", 2.0},
            {"20,000 in one paragraph / in 2,000 paragraphs",
             "BM_ReplaceAllSpread/2000",
             "BM_ReplaceAllSpread/1",
             1.5},
        })
