// Spools 10,000 shipping rows as one list job through the spooler (SPOOL record, one DET line
// per row from the last row to the first, cell-text provider, one transaction) and inserts the
// same lines with a statement prepared once in one transaction on the same table file, each
// cell's display text bound as the spooler stores it. The lines of every run are deleted
// outside the timer, so each run writes into the same table. Reports the ratio as minimum,
// median and maximum over the repetitions; the job is meant to stay within 2x.

#include "BenchSupport.h"

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "shipping/ExtSpooler.h"
#include "shipping/GridTextLayout.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 10000;

using K = platform::FieldKind;

// The program folder with its spool folder and the module's settings table with the two
// layout records a list job reads; removed at exit.
class ProgramFolder final
{
public:
    ProgramFolder()
    {
        ::setenv("TARVO_PROGRAM_DIR", m_folder.path().c_str(), 1);
        std::filesystem::create_directories(spoolFolder());
        std::filesystem::create_directories(moduleFolder());
        platform::DbConnection conn(moduleFolder());
        conn.connect();
        platform::DbTable setup(&conn, "setup");
        setup.createTable({{"Ident", K::Integer, 0},
                           {"stringItem", K::String, 100},
                           {"MemoItem", K::Memo, 0},
                           {"logo", K::Blob, 0}});
        setup.open();
        setup.addIndex("IDENT", "Ident");
        for (int ident : {31, 32}) {
            setup.append();
            setup.fieldByName("Ident").setAsInteger(ident);
            setup.fieldByName("logo").setAsBytes(ident == 31 ? "REPORT" : "Zeile\r\n");
            setup.post();
        }
    }
    std::string spoolFolder() const { return m_folder.path() + "SPOOLER/"; }
    std::string moduleFolder() const { return m_folder.path() + "DB/"; }

private:
    benchsupport::TempFolder m_folder;
};

ProgramFolder &folder()
{
    static ProgramFolder f;
    return f;
}

// The rows of the module's result table, made once per run.
platform::MemTable &rows()
{
    static std::unique_ptr<platform::MemTable> table
        = benchsupport::MakeResultRows(kRows, {.someEmptyTowns = true});
    return *table;
}

std::vector<shipping::TOutputColumn> columns()
{
    std::vector<shipping::TOutputColumn> cols;
    for (int i = 0; i < rows().fieldCount(); ++i)
        cols.push_back(
            {rows().field(i).fieldName(), nullptr, rows().field(i).fieldName(), 80, 0, 0});
    return cols;
}

std::string detFile()
{
    return folder().spoolFolder() + "DET.ADT";
}

// Deletes the lines (and finished jobs) of the last run, outside the timer.
void clearJobs()
{
    sqlite3 *db = nullptr;
    sqlite3_open(detFile().c_str(), &db);
    sqlite3_exec(db, "DELETE FROM DET", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

int lineCount()
{
    sqlite3 *db = benchsupport::openLikeTheProgram(detFile());
    sqlite3_stmt *st = benchsupport::prepare(db, "SELECT count(*) FROM DET");
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

void BM_SpoolJob(benchmark::State &state)
{
    platform::DbConnection module(folder().moduleFolder());
    module.connect();
    shipping::TExtSpooler spooler;
    spooler.AttachDatabase(&module);
    const std::vector<shipping::TOutputColumn> cols = columns();
    shipping::TSimpleGridTextLayoutMethode provider(&rows(), shipping::GridKindOrders);
    shipping::TSpoolGridRequest request;
    request.textLayout = &provider;
    request.printName = "Liste";
    request.copies = 1;
    request.kind = shipping::JobKindListPdf;
    request.landscape = true;
    for (auto _ : state) {
        state.PauseTiming();
        clearJobs();
        state.ResumeTiming();
        shipping::TStandardTableSpoolResult result;
        spooler.SpoolDataGrid(rows(), cols, request, result);
        state.PauseTiming();
        if (result.Code != 1 || lineCount() != kRows)
            state.SkipWithError("the job was not written");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The plain code: one transaction, one prepared insert, the rows from the last to the first,
// each cell's display text (a carriage return for an empty one) bound as UTF-8.
void BM_PreparedInserts(benchmark::State &state)
{
    folder();
    sqlite3 *db = nullptr;
    sqlite3_open(detFile().c_str(), &db);
    const std::string pragmas
        = "PRAGMA mmap_size=" + std::to_string(platform::DbConnection::kMmapBytes)
          + "; PRAGMA cache_size=-" + std::to_string(platform::DbConnection::kCacheKiB);
    sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
    platform::MemTable &t = rows();
    const int n = t.fieldCount();
    std::string sql = "INSERT INTO DET (idmain";
    for (int i = 1; i <= n; ++i)
        sql += ", d" + std::to_string(i);
    sql += ") VALUES (?";
    for (int i = 1; i <= n; ++i)
        sql += ", ?";
    sql += ")";
    sqlite3_stmt *insert = benchsupport::prepare(db, sql.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        clearJobs();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (t.last(); !t.bof(); t.prior()) {
            sqlite3_bind_int64(insert, 1, 1);
            for (int i = 0; i < n; ++i) {
                std::string text = t.field(i).displayText();
                if (text.empty())
                    text = "\r";
                const std::string utf8 = platform::Cp1252::toUtf8(text);
                sqlite3_bind_text64(
                    insert, i + 2, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        if (lineCount() != kRows)
            state.SkipWithError("the inserts missed rows");
        state.ResumeTiming();
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Both commit to a disk that other work shares: more repetitions, run in mixed order.
constexpr int kRepetitions = 9;
BENCH_REPEATED(BM_PreparedInserts, .repetitions = kRepetitions, .minTime = 0.5);
BENCH_REPEATED(BM_SpoolJob, .repetitions = kRepetitions, .minTime = 0.5);

} // namespace

BENCH_MAIN(
        .ratios = {{"spool job / prepared inserts, one transaction",
                    "BM_PreparedInserts",
                    "BM_SpoolJob",
                    2.0}},
        .buildFixture =
            [] {
                folder();
                rows();
                // The spool tables exist once the spooler has opened
                // its database.
                shipping::TExtSpooler().OpenSpoolDatabase(false);
            },
        .interleaved = true)
