// Walks 1,000,000 orders in "ID_ORDER" order through the table cursor (next + three field reads
// per record, every column fetched as the cursor does) and through a bare sqlite3_step loop that
// reads the same columns, each with the getter of its type, with the program's map and cache; the
// walk of the covering index alone is reported as the floor. The cursor is meant to stay
// within 1.3x of the bare loop.

#include "BenchSupport.h"

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

constexpr int kOrders = 1000000;

// The order table, made once per run in a temporary folder that is removed at exit.
class OrderTable final
{
public:
    OrderTable()
    {
        platform::DbConnection conn(folder());
        conn.connect();
        platform::DbTable t(&conn, "Auftraege");
        t.createTable({{"ID", platform::FieldKind::AutoInc, 0},
                       {"ID_ORDER", platform::FieldKind::Integer, 0},
                       {"DATE", platform::FieldKind::DateTime, 0},
                       {"STATUS", platform::FieldKind::Integer, 0},
                       {"POT", platform::FieldKind::Integer, 0},
                       {"OPEN_", platform::FieldKind::Currency, 0},
                       {"AdressID", platform::FieldKind::Integer, 0},
                       {"Caption", platform::FieldKind::String, 50},
                       {"Endtext", platform::FieldKind::Blob, 0}});
        t.open();
        t.addIndex("ID_ORDER", "ID_ORDER");
        t.close();
        conn.disconnect();

        benchsupport::insertRows(
            file(),
            "INSERT INTO Auftraege (ID_ORDER, DATE, STATUS, POT, OPEN_, AdressID, Caption) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            kOrders,
            [](sqlite3_stmt *st, int i) {
                // Order numbers not in insertion order, so the index decides the walk.
                sqlite3_bind_int64(st, 1, (static_cast<long long>(i) * 7919) % kOrders + 1000);
                sqlite3_bind_double(st, 2, 46000.0 + i / 500.0);
                sqlite3_bind_int(st, 3, i % 5);
                sqlite3_bind_int(st, 4, i % 3 == 0 ? 6 : 1);
                sqlite3_bind_double(st, 5, (i % 1000) * 1.25);
                sqlite3_bind_int(st, 6, i % 5000);
                sqlite3_bind_text(st, 7, "2,5 3,75", -1, SQLITE_STATIC);
            });
    }
    const std::string &folder() const { return m_folder.path(); }
    std::string file() const { return folder() + "Auftraege.ADT"; }

private:
    benchsupport::TempFolder m_folder;
};

OrderTable &orders()
{
    static OrderTable table;
    return table;
}

void BM_BareStep(benchmark::State &state)
{
    sqlite3 *db = benchsupport::openLikeTheProgram(orders().file());
    sqlite3_stmt *st = benchsupport::prepare(
        db, "SELECT rowid, ID_ORDER, * FROM Auftraege ORDER BY ID_ORDER, rowid");
    for (auto _ : state)
        if (benchsupport::readEveryRow(st) != kOrders)
            state.SkipWithError("bare loop missed rows");
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kOrders);
}

// The floor: the index alone, no table row touched.
void BM_CoveringIndex(benchmark::State &state)
{
    sqlite3 *db = benchsupport::openLikeTheProgram(orders().file());
    sqlite3_stmt *st
        = benchsupport::prepare(db, "SELECT ID_ORDER, rowid FROM Auftraege ORDER BY ID_ORDER");
    for (auto _ : state) {
        long long sum = 0;
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1);
            ++rows;
        }
        sqlite3_reset(st);
        if (rows != kOrders)
            state.SkipWithError("index walk missed rows");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kOrders);
}

void BM_CursorWalk(benchmark::State &state)
{
    platform::DbConnection conn(orders().folder());
    conn.connect();
    platform::DbTable t(&conn, "Auftraege");
    t.setIndexName("ID_ORDER");
    t.open();
    // As the search walks: large windows, since nothing waits for the user in between.
    t.setWalkWindow(1024);
    platform::DataSetField &number = t.fieldByName("ID_ORDER");
    platform::DataSetField &date = t.fieldByName("DATE");
    platform::DataSetField &status = t.fieldByName("STATUS");
    for (auto _ : state) {
        long long sum = 0;
        double dates = 0;
        int rows = 0;
        for (t.first(); !t.eof(); t.next()) {
            sum += number.asInteger() + status.asInteger();
            dates += date.asDateTime();
            ++rows;
        }
        if (rows != kOrders)
            state.SkipWithError("cursor missed rows");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(dates);
    }
    state.SetItemsProcessed(state.iterations() * kOrders);
}

BENCH_REPEATED(BM_CoveringIndex, .repetitions = 5, .minTime = 1.0);
BENCH_REPEATED(BM_BareStep, .repetitions = 5, .minTime = 1.0);
BENCH_REPEATED(BM_CursorWalk, .repetitions = 5, .minTime = 1.0);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::None,
         .ratios = {
                 {"cursor walk / bare sqlite3_step", "BM_BareStep", "BM_CursorWalk", 1.3},
                 {"cursor walk / covering index (floor)", "BM_CoveringIndex", "BM_CursorWalk", 0},
                 {"bare sqlite3_step / covering index", "BM_CoveringIndex", "BM_BareStep", 0},
             },
         .buildFixture = [] { orders(); })
