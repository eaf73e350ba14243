// Importing HTML with nested tables and long tables, as a paste from a browser or an office
// program brings it, against Qt's HTML reader alone on a plain document (the reading both
// share; the import adds styles, items and the editor's tables). Nesting deeper than the own
// format's is flattened, so 32 and 2,000 levels cost little more than 8 do. The rows show that the
// import grows with the rows: the 100-row case imports 100 documents per iteration, so both sizes
// time 10,000 rows and their ratio is the ratio of the time per row (goal: within 1.5x).
// One row of 200,000 cells (2 MB) is past the cell budget and must cost no more than twice
// Qt's reader building it; one row of 1,000,000 cells (10 MB) is timed on its own (Qt's reader
// would take most of a minute per run).
#include "BenchSupport.h"

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichHtml.h"

#include <QApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kRowsPerIteration = 10000;

QString nested(int levels)
{
    QString html;
    for (int i = 0; i < levels; ++i)
        html += QStringLiteral("<table border=1><tr><td>");
    html += QStringLiteral("Inhalt");
    for (int i = 0; i < levels; ++i)
        html += QStringLiteral("</td></tr></table>");
    return html;
}

QString rows(int count)
{
    QString html = QStringLiteral("<table border=1>");
    for (int r = 0; r < count; ++r)
        html += QStringLiteral("<tr><td>Position %1</td><td><b>4711-%1</b> 12 St\u00fcck</td></tr>")
                    .arg(r);
    return html + QStringLiteral("</table>");
}

QString oneRow(int cells)
{
    return QStringLiteral("<table><tr>") + QStringLiteral("<td>x</td>").repeated(cells)
           + QStringLiteral("</tr></table>");
}

void importHtml(benchmark::State &state, const QString &html, int perIteration)
{
    platform::ClipboardHtml block;
    block.html = html;
    for (auto _ : state) {
        for (int i = 0; i < perIteration; ++i) {
            platform::RichDocument view;
            platform::ImportHtml(view, block, {});
            benchmark::DoNotOptimize(view.textDocument().characterCount());
            state.PauseTiming();
            if (view.textDocument().characterCount() < 8)
                state.SkipWithError("nothing was imported");
            state.ResumeTiming();
        }
    }
}

void qtSetHtml(benchmark::State &state, const QString &html, int perIteration)
{
    for (auto _ : state) {
        for (int i = 0; i < perIteration; ++i) {
            QTextDocument document;
            document.setHtml(html);
            benchmark::DoNotOptimize(document.characterCount());
        }
    }
}

void BM_ImportNested(benchmark::State &state)
{
    importHtml(state, nested(int(state.range(0))), 1);
}
BENCH_REPEATED(BM_ImportNested, .repetitions = 5)->Arg(2)->Arg(8)->Arg(32)->Arg(2000);

void BM_QtSetHtmlNested(benchmark::State &state)
{
    qtSetHtml(state, nested(int(state.range(0))), 1);
}
BENCH_REPEATED(BM_QtSetHtmlNested, .repetitions = 5)->Arg(2)->Arg(8)->Arg(32);

void BM_ImportRows(benchmark::State &state)
{
    const int count = int(state.range(0));
    importHtml(state, rows(count), kRowsPerIteration / count);
}
BENCH_REPEATED(BM_ImportRows, .repetitions = 5)->Arg(100)->Arg(kRowsPerIteration);

void BM_QtSetHtmlRows(benchmark::State &state)
{
    const int count = int(state.range(0));
    qtSetHtml(state, rows(count), kRowsPerIteration / count);
}
BENCH_REPEATED(BM_QtSetHtmlRows, .repetitions = 5)->Arg(100)->Arg(kRowsPerIteration);

void BM_ImportOneRow(benchmark::State &state)
{
    importHtml(state, oneRow(int(state.range(0))), 1);
}
BENCH_REPEATED(BM_ImportOneRow, .repetitions = 5, .iterations = 1)->Arg(200000)->Arg(1000000);

void BM_QtSetHtmlOneRow(benchmark::State &state)
{
    qtSetHtml(state, oneRow(int(state.range(0))), 1);
}
BENCH_REPEATED(BM_QtSetHtmlOneRow, .repetitions = 5, .iterations = 1)->Arg(200000);

} // namespace

BENCH_MAIN(
        .application = benchsupport::Application::Widgets,
        .ratios = {
            {"import / Qt's reader, 2 levels", "BM_QtSetHtmlNested/2", "BM_ImportNested/2", 0},
            {"import / Qt's reader, 8 levels", "BM_QtSetHtmlNested/8", "BM_ImportNested/8", 0},
            {"import / Qt's reader, 32 levels", "BM_QtSetHtmlNested/32", "BM_ImportNested/32", 0},
            {"import / Qt's reader, 10000 rows",
             "BM_QtSetHtmlRows/10000",
             "BM_ImportRows/10000",
             0},
            {"time per row, 10000 rows / 100 rows",
             "BM_ImportRows/100",
             "BM_ImportRows/10000",
             1.5},
            {"import / Qt's reader, one row of 200000 cells (2 MB)",
             "BM_QtSetHtmlOneRow/200000",
             "BM_ImportOneRow/200000",
             2},
        })
