// The output program's list to PDF: a list job of 10,000 rows laid out and written as PDF,
// against the floor of painting the same cells with QPainter onto a QPdfWriter in one pass
// (goal: within 1.5x); 100,000 rows against 10,000 (goal: at most 1.3x per row) with the
// peak memory of the larger job (goal: at most 300 MB).
#include "BenchSupport.h"

#include "output/JobOutput.h"
#include "output/ListJob.h"
#include "output/ListPainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// A shipping list as the spooler writes it: eight columns, an amount on the right.
output::ListJob listJob(int rows)
{
    output::ListJob job;
    job.printName = "Paketlisten-Bench";
    job.landscape = true;
    job.fontName = "Arial";
    job.fontSize = 9;
    const char *heads[] = {"Nummer", "Datum", "Kunde", "Name", "Stra\337e", "PLZ", "Ort", "Betrag"};
    const int widths[] = {70, 80, 70, 200, 180, 60, 140, 90};
    for (int c = 0; c < 8; ++c)
        job.columns.push_back({heads[c], widths[c], c == 7 ? 1 : 0, c == 7 ? 1 : 0});
    job.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const std::string n = std::to_string(r);
        std::string row = "R" + n;
        for (const std::string &cell : {std::string("14.12.2026"),
                                        "K" + n,
                                        "Kunde Nummer " + n,
                                        "Hauptstra\337e " + n,
                                        std::to_string(10000 + r % 89999),
                                        std::string("Musterstadt"),
                                        n + ",50"}) {
            row.push_back(output::ListJob::CellSeparator);
            row += cell;
        }
        job.rows.push_back(std::move(row));
        job.secondLines.emplace_back();
    }
    return job;
}

const output::ListJob &job(int rows)
{
    static const output::ListJob small = listJob(10'000);
    static const output::ListJob large = listJob(100'000);
    return rows == 10'000 ? small : large;
}

void BM_ListJobToPdf(benchmark::State &state)
{
    const output::ListJob &j = job(static_cast<int>(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = output::RenderListPdf(j).size();
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCH_REPEATED(BM_ListJobToPdf, .repetitions = 5)->Arg(10'000)->Arg(100'000);

// The floor: the same cells drawn at fixed places, one line per row, in one pass; also at
// 100,000 rows, to show how Qt's PDF writer itself grows with the rows (no goal).
void BM_PaintCellsFloor(benchmark::State &state)
{
    const output::ListJob &j = job(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The program's memory setting for writing a PDF, so both write with the same heap.
        const output::PdfScratchMemory scratch;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(output::ListPageLayout(j));
        writer.setResolution(600);
        QPainter p(&writer);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(9);
        p.setFont(font);
        const QFontMetricsF fm(font, &writer);
        const double line = fm.lineSpacing();
        const double height = writer.pageLayout().paintRectPixels(600).height();
        double y = fm.ascent();
        for (std::size_t r = 0; r < j.rows.size(); ++r) {
            if (y > height) {
                writer.newPage();
                y = fm.ascent();
            }
            double x = 0;
            const std::vector<std::string_view> cells = j.cells(r);
            for (std::size_t c = 0; c < cells.size(); ++c) {
                p.drawText(QPointF(x, y),
                           QString::fromLatin1(cells[c].data(), qsizetype(cells[c].size())));
                x += j.columns[c].width * 6.25;
            }
            y += line;
        }
        p.end();
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCH_REPEATED(BM_PaintCellsFloor, .repetitions = 5)->Arg(10'000)->Arg(100'000);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Gui,
           .ratios = {{"list job to PDF / QPainter floor, 10,000 rows",
                       "BM_PaintCellsFloor/10000",
                       "BM_ListJobToPdf/10000",
                       1.5},
                      {"100,000 rows / 10,000 rows (ten times the rows: 13 is 1.3 per row)",
                       "BM_ListJobToPdf/10000",
                       "BM_ListJobToPdf/100000",
                       13.0},
                      {"the floor's 100,000 rows / 10,000 rows (reported, no goal)",
                       "BM_PaintCellsFloor/10000",
                       "BM_PaintCellsFloor/100000",
                       0}})
