// The search by number for the same 1,000 invoices in suites of 10,000, 100,000 and 1,000,000
// orders, against one SQL range query that reads the same orders with their customers (the
// floor); the search by date for the same 1,000 invoices in the same suites, against a plain
// scan of the order table in storage order with the same date test (the floor of any search
// by a field without an index); and the search by date over 100,000 orders against a bare
// sqlite3_step walk of every column in number order; and the number search into a grid that
// paints its screen after the search, against the search alone and the range query (reported,
// no goal). Every baseline reads with the program's map and cache. Goals: the number search on
// 1,000,000 orders within 1.5x of 10,000 and within 3x of the range query; the date search
// within 1.5x of the storage scan at 1,000,000 orders and linear in the table (1,000,000 orders
// within 1.3 x 100 times 10,000), and within 2x of the bare walk.
//
// The suites are written once into $TMPDIR (or /tmp) as "tarvo-bench-invoice-search-v1-<n>" and
// reused by later runs (InvoiceSuite.h): the 1,000,000 orders take a while to write.

#include "BenchSupport.h"
#include "InvoiceSuite.h"

#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "platform/text/FormatSettings.h"
#include "records/AdressExInfo.h"
#include "shipping/DemoDatabase.h"
#include "shipping/InvoiceSearch.h"
#include "shipping/ShippingRows.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <sqlite3.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace invoicesuite;
constexpr int kDateOrders = 100000; // the bare walk's suite

// The search's tables on a fresh connection, as the main form has them.
struct OpenTables
{
    explicit OpenTables(int orders)
        : conn(data(orders).folder())
    {
        conn.connect();
        ordersTable.open();
        link.open();
        adr.open();
        km.open();
    }
    shipping::SearchTables tables() { return {ordersTable, link, adr, km}; }

    platform::DbConnection conn;
    platform::DbTable ordersTable{&conn, "Auftraege"};
    platform::DbTable link{&conn, "Auftraege"};
    platform::DbTable adr{&conn, "Adressen"};
    platform::MemTable km{shipping::ShippingRowFields()};
};

// One search through the module's own code.
void runSearch(benchmark::State &state,
               int orders,
               const std::string &first,
               const std::string &last)
{
    OpenTables t(orders);
    shipping::InvoiceSearch search;
    shipping::ShippingRowOptions options;
    options.mailIndex = 3;
    for (auto _ : state) {
        search.Run(first, last, t.tables(), options);
        if (t.km.recordCount() != kListed)
            state.SkipWithError("the search missed invoices");
    }
    state.SetItemsProcessed(state.iterations() * kListed);
}

void BM_NumberSearch(benchmark::State &state)
{
    runSearch(
        state, static_cast<int>(state.range(0)), std::to_string(kFirst), std::to_string(kLast));
}

void BM_DateSearch(benchmark::State &state)
{
    runSearch(state,
              static_cast<int>(state.range(0)),
              platform::DateToStr(dateOf(kFirst)),
              platform::DateToStr(dateOf(kLast)));
}

// The number search as the form runs it: the result table shown in a grid (every field a
// column), the message pass after the table was emptied, and the message pass after the search
// that paints the screen of rows: what the search costs beyond the rows themselves (filling
// and painting the grid).
void BM_NumberSearchIntoGrid(benchmark::State &state)
{
    OpenTables t(static_cast<int>(state.range(0)));
    platform::MemTable &km = t.km;
    widgets::TDataSource source(&km);
    widgets::TI_DBGrid grid;
    grid.resize(1200, 600);
    grid.setOptions(widgets::dgTitles | widgets::dgColumnResize | widgets::dgColLines
                    | widgets::dgRowLines | widgets::dgRowSelect | widgets::dgAlwaysShowSelection
                    | widgets::dgFlatButtons | widgets::dgCompleteLines | widgets::dgAutoSize);
    grid.setReadOnly(true);
    grid.setDefaultRowHeight(17);
    grid.setDataSource(&source);
    grid.show();
    QApplication::processEvents();
    shipping::InvoiceSearch search;
    shipping::ShippingRowOptions options;
    options.mailIndex = 3;
    shipping::SearchHooks hooks;
    hooks.processMessages = [] { QApplication::processEvents(); };
    const std::string first = std::to_string(kFirst);
    const std::string last = std::to_string(kLast);
    for (auto _ : state) {
        search.Run(first, last, t.tables(), options, hooks);
        QApplication::processEvents();
        if (km.recordCount() != kListed)
            state.SkipWithError("the search missed invoices");
    }
    grid.setDataSource(nullptr);
    state.SetItemsProcessed(state.iterations() * kListed);
}

// The floor of the number search: the listed invoices with their customers in one query,
// every column read with the getter of its type.
void BM_SqlRangeQuery(benchmark::State &state)
{
    const int orders = static_cast<int>(state.range(0));
    sqlite3 *db = benchsupport::openLikeTheProgram(data(orders).orderFile());
    const std::string attach = "ATTACH DATABASE '" + data(orders).folder() + "Adressen.ADT' AS a";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
    const std::string pragmas
        = "PRAGMA a.mmap_size=" + std::to_string(platform::DbConnection::kMmapBytes)
          + "; PRAGMA a.cache_size=-" + std::to_string(platform::DbConnection::kCacheKiB);
    sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt *st = benchsupport::prepare(
        db,
        "SELECT o.*, c.* FROM Auftraege o JOIN a.Adressen c ON c.ID = o.AdressID "
        "WHERE o.ID_ORDER >= ? AND o.ID_ORDER < ? AND o.STATUS IN (2, 4) AND o.POT = 1 "
        "ORDER BY o.ID_ORDER");
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, kFirst);
        sqlite3_bind_int(st, 2, kLast);
        if (benchsupport::readEveryRow(st) != kListed)
            state.SkipWithError("the range query missed invoices");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kListed);
}

// The floor of the date search: every order in index order, the same columns the cursor reads,
// each with the getter of its type.
void BM_BareDateWalk(benchmark::State &state)
{
    sqlite3 *db = benchsupport::openLikeTheProgram(data(kDateOrders).orderFile());
    sqlite3_stmt *st
        = benchsupport::prepare(db, "SELECT rowid, ID_ORDER, * FROM Auftraege ORDER BY ID_ORDER");
    const double first = dateOf(kFirst);
    const double last = dateOf(kLast);
    for (auto _ : state) {
        int listed = 0;
        const int rows = benchsupport::readEveryRow(st, [&](sqlite3_stmt *row) {
            const double date = sqlite3_column_double(row, 4);
            const int status = sqlite3_column_int(row, 5);
            listed += date >= first && date < last && (status == 2 || status == 4)
                      && sqlite3_column_int(row, 6) == 1;
        });
        if (rows != kDateOrders || listed != kListed)
            state.SkipWithError("the bare walk missed rows");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kDateOrders);
}

// The floor of a search by a field without an index: every order in storage order, the fields
// the date test and the invoice test read, the listed ones counted.
void BM_StorageScan(benchmark::State &state)
{
    const int orders = static_cast<int>(state.range(0));
    sqlite3 *db = benchsupport::openLikeTheProgram(data(orders).orderFile(), true);
    sqlite3_stmt *st = benchsupport::prepare(
        db, "SELECT rowid, ID_ORDER, DATE, STATUS, POT FROM Auftraege ORDER BY rowid");
    const double first = dateOf(kFirst);
    const double last = dateOf(kLast);
    for (auto _ : state) {
        int rows = 0, listed = 0;
        long long kept = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const double date = sqlite3_column_double(st, 2);
            const int status = sqlite3_column_int(st, 3);
            if (date >= first && date < last && (status == 2 || status == 4)
                && sqlite3_column_int(st, 4) == 1) {
                kept += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1);
                ++listed;
            }
            ++rows;
        }
        sqlite3_reset(st);
        if (rows != orders || listed != kListed)
            state.SkipWithError("the storage scan missed rows");
        benchmark::DoNotOptimize(kept);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * orders);
}

constexpr int kRepetitions = 5;

void suiteSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000);
}

BENCH_REPEATED(BM_SqlRangeQuery, .repetitions = kRepetitions, .minTime = 0.3)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000);
BENCH_REPEATED(BM_NumberSearch, .repetitions = kRepetitions, .minTime = 0.5)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000);
BENCH_REPEATED(BM_NumberSearchIntoGrid, .repetitions = kRepetitions, .minTime = 0.5)->Arg(10000);
BENCH_REPEATED(BM_BareDateWalk, .repetitions = kRepetitions, .minTime = 0.5);
BENCH_REPEATED(BM_StorageScan, .repetitions = kRepetitions, .minTime = 0.5)->Apply(suiteSizes);
BENCH_REPEATED(BM_DateSearch, .repetitions = kRepetitions, .minTime = 0.5)->Apply(suiteSizes);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Widgets,
         .ratios = {
        {"number search 1,000,000 / 10,000 orders",
         "BM_NumberSearch/10000",
         "BM_NumberSearch/1000000",
         1.5},
        {"number search / range query, 10,000",
         "BM_SqlRangeQuery/10000",
         "BM_NumberSearch/10000",
         3.0},
        {"number search / range query, 100,000",
         "BM_SqlRangeQuery/100000",
         "BM_NumberSearch/100000",
         3.0},
        {"number search / range query, 1,000,000",
         "BM_SqlRangeQuery/1000000",
         "BM_NumberSearch/1000000",
         3.0},
        {"number search into the grid / range query, 10,000",
         "BM_SqlRangeQuery/10000",
         "BM_NumberSearchIntoGrid/10000",
         0},
        {"number search into the grid / search alone, 10,000",
         "BM_NumberSearch/10000",
         "BM_NumberSearchIntoGrid/10000",
         0},
        {"date search / bare walk, 100,000", "BM_BareDateWalk", "BM_DateSearch/100000", 2.0},
        {"date search / storage scan, 10,000", "BM_StorageScan/10000", "BM_DateSearch/10000", 0},
        {"date search / storage scan, 100,000", "BM_StorageScan/100000", "BM_DateSearch/100000", 0},
        {"date search / storage scan, 1,000,000",
         "BM_StorageScan/1000000",
         "BM_DateSearch/1000000",
         1.5},
        {"date search 1,000,000 / 10,000 orders",
         "BM_DateSearch/10000",
         "BM_DateSearch/1000000",
         1.3 * 100},
    },
         .buildFixture =
             [] {
                 for (int orders : {10000, 100000, 1000000})
                     data(orders);
             },
         // The range query and the searches take turns, so that other work on the machine falls
         // on both sides of every ratio.
         .interleaved = true)
