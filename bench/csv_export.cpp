// Exports 100,000 shipping rows as a CSV file through the list export (cell-text provider,
// cell cleaning, quoting, temporary file, fsync and rename) and writes the same bytes with a
// plain buffered loop over the same in-memory table, also synced to the disk before it ends,
// and reports the ratio of the two as minimum, median and maximum over the repetitions.
// The export is meant to stay within 1.5x of the plain loop.

#include "BenchSupport.h"

#include "platform/MemTable.h"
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
    static std::unique_ptr<platform::MemTable> table = [] {
        auto owned = std::make_unique<platform::MemTable>(
            std::vector<platform::FieldDef>{{"ID_ORDER", K::Integer, 0},
                                            {"NAME", K::String, 60},
                                            {"STRASSE", K::String, 60},
                                            {"PLZ", K::String, 10},
                                            {"ORT", K::String, 40},
                                            {"LAND", K::String, 3},
                                            {"TEL", K::String, 30},
                                            {"INFO1", K::Memo, 0},
                                            {"GEWICHT", K::Float, 0}});
        platform::MemTable &t = *owned;
        t.open();
        for (int i = 0; i < kRows; ++i) {
            t.append();
            t.field(0).setAsInteger(100000 + i);
            t.field(1).setAsString("M\xFCller & S\xF6hne \"Filiale " + std::to_string(i % 97)
                                   + "\"");
            t.field(2).setAsString("Hauptstra\xDF"
                                   "e "
                                   + std::to_string(i % 300));
            t.field(3).setAsString(std::to_string(10000 + i % 89999));
            t.field(4).setAsString("M\xFCnchen");
            t.field(5).setAsString("D");
            t.field(6).setAsString("+49 89 " + std::to_string(1000000 + i));
            t.field(7).setAsBytes("Tor " + std::to_string(i % 9) + "\r\nRampe Ost");
            t.field(8).setAsFloat(0.25 * (i % 400));
            t.post();
        }
        return owned;
    }();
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

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    benchsupport::RatiosReporter reporter({
        {"CSV export / plain buffered loop (both fsync)", "BM_PlainLoop", "BM_CsvExport", 1.5},
    });
    return benchsupport::runWithRatio(
        argc, argv, [] { rows(); }, reporter);
}
