// The output program's list to PDF: the module's own fifteen-column result list (ModuleList.h)
// of 10,000 rows laid out and written as PDF, against the floor of painting the same cells in
// the same font with QPainter onto a QPdfWriter in one pass (goal: within 1.5x); 100,000 rows
// against 10,000 (goal: at most 1.3x per row) with the peak memory of the larger job (goal: at
// most 300 MB). Reading the job from the spool, against one SQL statement over its lines, and
// 100,000 rows against 10,000 (goal: at most 1.3x per row).
#include "BenchSupport.h"
#include "support/ModuleList.h"

#include "output/JobOutput.h"
#include "output/ListJob.h"
#include "output/ListPainter.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "shipping/SpoolDatabase.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>

namespace {

const output::ListJob &job(int rows)
{
    static const output::ListJob small = modulelist::job(10'000);
    static const output::ListJob large = modulelist::job(100'000);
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
        QFont font(QString::fromLatin1(j.fontName.c_str()));
        font.setPointSizeF(j.fontSize);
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

// The spool with one job of 10,000 and one of 100,000 rows of the list, written as the spooler
// writes them (from the last row to the first, an empty cell as CR), in a folder of its own.
class Spool final
{
public:
    Spool()
    {
        std::filesystem::create_directories(folder());
        shipping::CreateSpoolTables(folder(), false);
        platform::DbConnection connection(folder());
        connection.connect();
        platform::DbTable spool(&connection, "SPOOL");
        platform::DbTable det(&connection, "DET");
        spool.open();
        det.open();
        for (const int rows : {10'000, 100'000})
            m_ids[rows] = write(connection, spool, det, rows);
    }
    std::string folder() const { return m_folder.path() + "SPOOLER/"; }
    std::int64_t id(int rows) const { return m_ids.at(rows); }

private:
    static std::int64_t
    write(platform::DbConnection &c, platform::DbTable &spool, platform::DbTable &det, int rows)
    {
        det.setBulkAppend(true);
        return modulelist::writeSpoolJob(c, spool, det, rows);
    }

    benchsupport::TempFolder m_folder;
    std::map<int, std::int64_t> m_ids;
};

const Spool &spool()
{
    static const Spool s;
    return s;
}

// The output program's reading of a job: its SPOOL record and its lines, checked, the rows in
// grid order.
void BM_ReadListJob(benchmark::State &state)
{
    const std::int64_t id = spool().id(static_cast<int>(state.range(0)));
    platform::DbConnection connection(spool().folder());
    connection.connect();
    platform::DbTable spoolTable(&connection, "SPOOL");
    platform::DbTable det(&connection, "DET");
    spoolTable.open();
    det.open();
    std::size_t rows = 0;
    for (auto _ : state) {
        spoolTable.setFilter("ID=" + std::to_string(id));
        spoolTable.setFiltered(true);
        spoolTable.first();
        rows = output::ReadListJob(spoolTable, det).rows.size();
    }
    if (rows != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("rows missing");
}
BENCH_REPEATED(BM_ReadListJob, .repetitions = 5)->Arg(10'000)->Arg(100'000);

// The floor of reading: one prepared statement over the job's lines in grid order, each cell
// taken as text.
void BM_ReadRowsFloor(benchmark::State &state)
{
    const std::int64_t id = spool().id(static_cast<int>(state.range(0)));
    sqlite3 *db = nullptr;
    sqlite3_open_v2((spool().folder() + "DET.ADT").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    std::string sql = "SELECT ds";
    for (int i = 1; i <= 15; ++i)
        sql += ", d" + std::to_string(i);
    sql += " FROM DET WHERE idmain = ? ORDER BY id DESC";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, id);
    for (auto _ : state)
        benchmark::DoNotOptimize(benchsupport::readEveryRow(st));
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCH_REPEATED(BM_ReadRowsFloor, .repetitions = 5)->Arg(10'000)->Arg(100'000);

} // namespace

BENCH_MAIN(
        .application = benchsupport::Application::Gui,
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
                    0},
                   {"reading the job / plain SQL, 10,000 rows (reported, no goal)",
                    "BM_ReadRowsFloor/10000",
                    "BM_ReadListJob/10000",
                    0},
                   {"reading 100,000 rows / 10,000 rows (13 is 1.3 per row)",
                    "BM_ReadListJob/10000",
                    "BM_ReadListJob/100000",
                    13.0}},
        .buildFixture = [] { spool(); },
        .interleaved = true)
