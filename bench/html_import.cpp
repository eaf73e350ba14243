// Importing HTML with nested tables and long tables, as a paste from a browser or an office
// program brings it, against Qt's HTML reader alone on a plain document (the reading both
// share; the import adds styles, items and the editor's tables). Nesting deeper than the own
// format's is flattened, so 32 and 2,000 levels cost little more than 8 do. The rows show that the
// import grows with the rows: the 100-row case imports 100 documents per iteration, so both sizes
// time 10,000 rows and their ratio is the ratio of the time per row (goal: within 1.5x).
// A kept table of 20,000 rows of four cells (2 MB) must cost no more than twice Qt's reader
// of the same HTML: the import reads it with that reader, then writes the editor's table.
// One row of 200,000 cells (2 MB) is past the cell budget and must cost no more than twice
// Qt's reader building it. Past the budget, 1,000,000 rows of one cell (18 MB) and one row of
// 1,000,000 cells (10 MB) are timed against each other, with the peak of the process's
// resident memory during each import (Qt's reader would take minutes for either).
// A key typed in the editor after that row was pasted must take at most 0.1 s, as in a plain
// text editor holding the same text in the same paragraphs.
#include "BenchSupport.h"

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichHtml.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRowsPerIteration = 10000;

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM"); -1 when it cannot be read.
double statusMegabytes(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return -1;
}

// The peak of the process's resident memory from its construction on: the heap's free pages
// go back first, then the kernel's high-water mark is reset to what the process holds.
class PeakMemory final
{
public:
    PeakMemory()
    {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        m_start = statusMegabytes("VmRSS");
    }
    double peak() const { return statusMegabytes("VmHWM"); }
    double aboveStart() const { return peak() - m_start; }

private:
    double m_start = 0;
};

// The peaks of the process's resident memory of each run, and what the import added to it, in
// megabytes, by the input's name.
struct Peak
{
    double process = 0;
    double import = 0;
};
std::map<std::string, std::vector<Peak>> g_peaks;

// "min / median / max" of what `of` takes from each run of the input.
std::string peakFigures(const std::string &input, double Peak::*of)
{
    std::vector<double> values;
    for (const Peak &p : g_peaks[input])
        values.push_back(p.*of);
    if (values.empty())
        return "-";
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text,
                  sizeof text,
                  "%.0f / %.0f / %.0f",
                  values.front(),
                  values[values.size() / 2],
                  values.back());
    return text;
}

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

QString oneColumn(int rows)
{
    return QStringLiteral("<table>") + QStringLiteral("<tr><td>x</td></tr>").repeated(rows)
           + QStringLiteral("</table>");
}

// An order's positions as an office program copies them: about 100 bytes a row.
QString positions(int count)
{
    QString html = QStringLiteral("<table border=1>");
    for (int r = 0; r < count; ++r)
        html += QStringLiteral("<tr><td>Position %1</td><td><b>4711-%1</b> Schrauben M8</td>"
                               "<td>%2 Stück</td><td>%3,90 €</td></tr>")
                    .arg(r)
                    .arg(r % 97 + 1)
                    .arg(r % 41 + 1);
    return html + QStringLiteral("</table>");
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

// One import per iteration, with the peak of the process's memory while it runs, kept under
// `input`.
void importHtmlMeasured(benchmark::State &state, const std::string &input, const QString &html)
{
    platform::ClipboardHtml block;
    block.html = html;
    for (auto _ : state) {
        state.PauseTiming();
        const PeakMemory memory;
        state.ResumeTiming();
        int characters = 0;
        {
            platform::RichDocument view;
            platform::ImportHtml(view, block, {});
            characters = view.textDocument().characterCount();
            benchmark::DoNotOptimize(characters);
        }
        state.PauseTiming();
        if (characters < 8)
            state.SkipWithError("nothing was imported");
        g_peaks[input].push_back({memory.peak(), memory.aboveStart()});
        state.counters["peak_MB"] = memory.peak();
        state.counters["import_MB"] = memory.aboveStart();
        state.ResumeTiming();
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

void BM_ImportPositions(benchmark::State &state)
{
    importHtml(state, positions(int(state.range(0))), 1);
}
BENCH_REPEATED(BM_ImportPositions, .repetitions = 5, .iterations = 1)->Arg(20000);

void BM_QtSetHtmlPositions(benchmark::State &state)
{
    qtSetHtml(state, positions(int(state.range(0))), 1);
}
BENCH_REPEATED(BM_QtSetHtmlPositions, .repetitions = 5, .iterations = 1)->Arg(20000);

void BM_ImportOneRow(benchmark::State &state)
{
    importHtml(state, oneRow(int(state.range(0))), 1);
}
BENCH_REPEATED(BM_ImportOneRow, .repetitions = 5, .iterations = 1)->Arg(200000);

void BM_ImportHugeRow(benchmark::State &state)
{
    importHtmlMeasured(state, "row", oneRow(int(state.range(0))));
}
BENCH_REPEATED(BM_ImportHugeRow, .repetitions = 5, .iterations = 1)->Arg(1000000);

void BM_ImportHugeColumn(benchmark::State &state)
{
    importHtmlMeasured(state, "column", oneColumn(int(state.range(0))));
}
BENCH_REPEATED(BM_ImportHugeColumn, .repetitions = 5, .iterations = 1)->Arg(1000000);

void BM_QtSetHtmlOneRow(benchmark::State &state)
{
    qtSetHtml(state, oneRow(int(state.range(0))), 1);
}
BENCH_REPEATED(BM_QtSetHtmlOneRow, .repetitions = 5, .iterations = 1)->Arg(200000);

// One key typed at the end of the paste, with the layout and the paint it brings about.
void typeKeys(benchmark::State &state, QTextEdit &editor)
{
    editor.resize(800, 600);
    editor.show();
    editor.moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &press);
        editor.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    editor.hide();
}

void BM_KeyAfterHugeRow(benchmark::State &state)
{
    platform::RichEditor editor;
    if (!platform::PasteHtml(editor, oneRow(int(state.range(0))).toStdString()))
        state.SkipWithError("the row was not pasted");
    typeKeys(state, editor);
}
BENCH_REPEATED(BM_KeyAfterHugeRow, .repetitions = 5, .iterations = 20)->Arg(1000000);

// The same text in the same paragraphs in Qt's plain editor.
void BM_PlainKeyAfterHugeRow(benchmark::State &state)
{
    platform::RichEditor pasted;
    platform::PasteHtml(pasted, oneRow(int(state.range(0))).toStdString());
    QTextEdit editor;
    editor.setPlainText(pasted.toPlainText());
    typeKeys(state, editor);
}
BENCH_REPEATED(BM_PlainKeyAfterHugeRow, .repetitions = 5, .iterations = 20)->Arg(1000000);

} // namespace

BENCH_MAIN(
        .application = benchsupport::Application::Widgets,
        .ratios = {
            {"a key after a row of 1000000 cells / 0.1 s",
             "",
             "BM_KeyAfterHugeRow/1000000",
             1,
             100},
            {"a key after a row of 1000000 cells / plain editor",
             "BM_PlainKeyAfterHugeRow/1000000",
             "BM_KeyAfterHugeRow/1000000",
             0},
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
            {"import / Qt's reader, 20000 rows of 4 cells (2 MB)",
             "BM_QtSetHtmlPositions/20000",
             "BM_ImportPositions/20000",
             2},
            {"import / Qt's reader, one row of 200000 cells (2 MB)",
             "BM_QtSetHtmlOneRow/200000",
             "BM_ImportOneRow/200000",
             2},
            // The rows' HTML is 1.9 times as long: the cost follows the input.
            {"1000000 rows of a cell / a row of 1000000 cells",
             "BM_ImportHugeRow/1000000",
             "BM_ImportHugeColumn/1000000",
             2,
             0,
             nullptr,
             [] {
                 return "peak memory MB, rows: " + peakFigures("column", &Peak::process)
                        + ", row: " + peakFigures("row", &Peak::process)
                        + "; the import's own, rows: " + peakFigures("column", &Peak::import)
                        + ", row: " + peakFigures("row", &Peak::import);
             }},
        })
