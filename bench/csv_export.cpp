// Exports 100,000 shipping rows as a CSV file through the list export (cell-text provider,
// cell cleaning, quoting, temporary file, fsync and rename) and writes the same bytes with a
// plain buffered loop over the same in-memory table, also synced to the disk before it ends,
// and reports the ratio of the two as minimum, median and maximum over the repetitions.
// The export is meant to stay within 1.5x of the plain loop.

#include "BenchSupport.h"

#include "platform/tables/MemTable.h"
#include "shipping/CsvExport.h"
#include "shipping/GridTextLayout.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr int kRows = 100000;

using K = platform::FieldKind;

// The rows of the module's result table, made once per run.
platform::MemTable &rows()
{
    static std::unique_ptr<platform::MemTable> table
        = benchsupport::MakeResultRows(kRows, {.quotedNames = true});
    return *table;
}

std::vector<shipping::TOutputColumn> columns()
{
    std::vector<shipping::TOutputColumn> cols;
    for (int i = 0; i < rows().fieldCount(); ++i)
        cols.push_back(
            {rows().field(i).fieldName(), nullptr, "/b" + rows().field(i).fieldName(), 80, 0, 0});
    return cols;
}

// The folder of both output files, removed at exit.
std::string tempFolder()
{
    static const benchsupport::TempFolder folder;
    return folder.path();
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The plain loop: walk the table, quote each display text (CR LF as a blank), ";" between
// fields, CR LF after each line, into a buffer written out in 64 KiB pieces.
void plainExport(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::string buffer;
    buffer.reserve(1 << 17);
    platform::MemTable &t = rows();
    const int n = t.fieldCount();
    for (int i = 0; i < n; ++i) {
        buffer += i ? ";\"" : "\"";
        buffer += t.field(i).fieldName();
        buffer += '"';
    }
    buffer += "\r\n";
    for (t.first(); !t.eof(); t.next()) {
        for (int i = 0; i < n; ++i) {
            const std::string text = t.field(i).displayText();
            buffer += i ? ";\"" : "\"";
            for (std::size_t c = 0; c < text.size(); ++c) {
                if (text[c] == '\r' && c + 1 < text.size() && text[c + 1] == '\n') {
                    buffer += ' ';
                    ++c;
                    continue;
                }
                if (text[c] == '"')
                    buffer += '"';
                buffer += text[c];
            }
            buffer += '"';
        }
        buffer += "\r\n";
        if (buffer.size() >= (1 << 16)) {
            std::fwrite(buffer.data(), 1, buffer.size(), f);
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    // On the disk before it counts as written, as the export's file is.
    std::fflush(f);
    ::fsync(fileno(f));
    std::fclose(f);
}

void BM_PlainLoop(benchmark::State &state)
{
    const std::string path = tempFolder() + "plain.csv";
    for (auto _ : state)
        plainExport(path);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_CsvExport(benchmark::State &state)
{
    const std::string path = tempFolder() + "export.csv";
    const std::vector<shipping::TOutputColumn> cols = columns();
    shipping::TSimpleGridTextLayoutMethode provider(&rows(), shipping::GridKindOrders);
    for (auto _ : state) {
        shipping::TExportCSVTableClassA run(rows(), cols, &provider, {}, false, {}, path);
        if (run.WrittenFile().empty())
            state.SkipWithError("export wrote no file");
    }
    plainExport(tempFolder() + "plain.csv");
    if (readAll(path) != readAll(tempFolder() + "plain.csv"))
        state.SkipWithError("export and plain loop wrote different bytes");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Both write and sync to a disk that other work shares: more repetitions, run in mixed order.
constexpr int kRepetitions = 9;
BENCH_REPEATED(BM_PlainLoop, .repetitions = kRepetitions, .minTime = 0.5);
BENCH_REPEATED(BM_CsvExport, .repetitions = kRepetitions, .minTime = 0.5);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::None,
         .ratios = {
                 {"CSV export / plain buffered loop (both fsync)", "BM_PlainLoop", "BM_CsvExport", 1.5},
             },
         .buildFixture = [] { rows(); },
         .interleaved = true)
