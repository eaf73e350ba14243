// The typed grid as the address grid uses it: a headless grid of 20 columns filled with 10,000
// rows one row at a time, each value placed by its column's field name, and every cell read
// back the same way; against the same texts in a plain std::vector<std::string> table that
// finds its columns by the same case-blind name comparison. Bytes held per written cell come
// from a count of the live heap bytes, and a grid of 1,000,000 rows with 1,000 written cells
// shows that the cell storage grows with the written cells only.
#include "BenchSupport.h"

#include "controls/stringgrid/TDataGrid.h"
#include "platform/text/Cp1252.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Live heap bytes of the program: every allocation carries its size in front of it.
std::atomic<long long> g_liveBytes{0};

} // namespace

void *operator new(std::size_t size)
{
    auto *block = static_cast<std::size_t *>(std::malloc(size + 16));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    g_liveBytes += static_cast<long long>(size);
    return reinterpret_cast<char *>(block) + 16;
}

void operator delete(void *p) noexcept
{
    if (!p)
        return;
    auto *block = reinterpret_cast<std::size_t *>(static_cast<char *>(p) - 16);
    g_liveBytes -= static_cast<long long>(*block);
    std::free(block);
}

void operator delete(void *p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

constexpr int kCols = 20;
constexpr int kRows = 10000;

// The field names ("0" the row code, then the extra fields by number) and the texts of every
// row, made once outside the timings.
struct Texts
{
    std::vector<std::string> names;
    std::vector<std::string> cells; // row-major, kRows x kCols
    Texts()
    {
        for (int c = 0; c < kCols; ++c)
            names.push_back(c == 0 ? "0" : "Feld" + std::to_string(c));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                cells.push_back(
                    c == 0 ? "" : "M\xFCller " + std::to_string(r) + "/" + std::to_string(c));
    }
    const std::string &cell(int r, int c) const
    {
        return cells[static_cast<std::size_t>(r) * kCols + static_cast<std::size_t>(c)];
    }
};

const Texts &texts()
{
    static const Texts t;
    return t;
}

std::unique_ptr<widgets::TDataGrid> makeGrid()
{
    auto grid = widgets::TDataGrid::CreateHeadless();
    grid->Columns().Clear();
    for (const std::string &name : texts().names) {
        widgets::DataGrid::TColumn &column = grid->Columns().Add();
        column.SetFieldName(name);
        column.SetWidth(80);
    }
    grid->ClearRows();
    return grid;
}

// Fills the grid the address grid's way and reads every cell back; the sum of the lengths read.
std::size_t fillAndRead(widgets::TDataGrid &grid)
{
    const Texts &t = texts();
    for (int r = 0; r < kRows; ++r) {
        const int row = r + 1;
        if (row >= grid.RowCount())
            grid.setRowCount(row + 1);
        for (int c = 1; c < kCols; ++c)
            grid.SetCellText(
                grid.IndexOfField(t.names[static_cast<std::size_t>(c)]), row, t.cell(r, c));
    }
    std::size_t sum = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 1; c < kCols; ++c)
            sum += grid.GetCellText(grid.IndexOfField(t.names[static_cast<std::size_t>(c)]), r + 1)
                       .size();
    return sum;
}

void BM_DataGridTable(benchmark::State &state)
{
    long long bytes = 0;
    for (auto _ : state) {
        const long long before = g_liveBytes;
        auto grid = makeGrid();
        benchmark::DoNotOptimize(fillAndRead(*grid));
        bytes = g_liveBytes - before;
    }
    const double cells = double(kRows) * (kCols - 1);
    state.counters["time_per_cell"] = benchmark::Counter(
        cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_cell"] = double(bytes) / cells;
}

// The same work in plain code: a row-major vector of strings grown one row at a time, its
// column found by the same case-blind comparison of upper-cased names.
void BM_VectorTable(benchmark::State &state)
{
    const Texts &t = texts();
    long long bytes = 0;
    for (auto _ : state) {
        const long long before = g_liveBytes;
        std::vector<std::string> upperNames;
        for (const std::string &name : t.names)
            upperNames.push_back(platform::Cp1252::upper(name));
        auto indexOf = [&upperNames](const std::string &name) {
            const std::string key = platform::Cp1252::upper(name);
            for (std::size_t i = 0; i < upperNames.size(); ++i)
                if (upperNames[i] == key)
                    return static_cast<int>(i);
            return -1;
        };
        std::vector<std::string> table(kCols); // the title row
        for (int r = 0; r < kRows; ++r) {
            table.resize(table.size() + kCols);
            const std::size_t base = static_cast<std::size_t>(r + 1) * kCols;
            for (int c = 1; c < kCols; ++c)
                table[base
                      + static_cast<std::size_t>(indexOf(t.names[static_cast<std::size_t>(c)]))]
                    = t.cell(r, c);
        }
        std::size_t sum = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 1; c < kCols; ++c)
                sum += table[static_cast<std::size_t>(r + 1) * kCols
                             + static_cast<std::size_t>(
                                 indexOf(t.names[static_cast<std::size_t>(c)]))]
                           .size();
        benchmark::DoNotOptimize(sum);
        bytes = g_liveBytes - before;
    }
    const double cells = double(kRows) * (kCols - 1);
    state.counters["time_per_cell"] = benchmark::Counter(
        cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_cell"] = double(bytes) / cells;
}

// 1,000,000 rows, 1,000 cells written one every 1,000 rows across the whole range (argument
// 1000) or into the first 1,000 rows (argument 1): what the cells take beyond the empty grid of
// that size (whose row heights are the layout's own), per written cell. The sparse directories
// add a pointer per 16 rows up to the highest written row; nothing grows with the row count.
void BM_MillionRowsThousandCells(benchmark::State &state)
{
    long long cellBytes = 0;
    long long gridBytes = 0;
    for (auto _ : state) {
        const long long start = g_liveBytes;
        auto grid = makeGrid();
        grid->setRowCount(1000001);
        const long long sized = g_liveBytes;
        for (int i = 0; i < 1000; ++i)
            grid->SetCellText(1 + (i * 7) % (kCols - 1),
                              1 + i * static_cast<int>(state.range(0)),
                              "Wert " + std::to_string(i));
        cellBytes = g_liveBytes - sized;
        gridBytes = sized - start;
        benchmark::DoNotOptimize(grid->GetCellText(1, 1));
    }
    state.counters["cell_bytes_per_written_cell"] = double(cellBytes) / 1000.0;
    state.counters["empty_grid_bytes"] = double(gridBytes);
}

} // namespace

BENCH_REPEATED(BM_VectorTable, .repetitions = 5);
BENCH_REPEATED(BM_DataGridTable, .repetitions = 5);
BENCH_REPEATED(BM_MillionRowsThousandCells, .repetitions = 1, .iterations = 1)
    ->ArgName("row_step")
    ->Arg(1)
    ->Arg(1000);

BENCH_MAIN(.application = benchsupport::Application::Widgets,
         .ratios = {
                 {"typed grid / vector table", "BM_VectorTable", "BM_DataGridTable", 0},
             },
         .buildFixture = [] { texts(); })
