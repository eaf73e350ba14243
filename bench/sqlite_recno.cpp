// What a grid over an SQLite table of 100,000 addresses in name order costs per screen at the
// start, the middle and the end of the table: it moves by a page (300 records) by record
// number, asks the count and the record number (the scroll bar), and shows 30 records by
// number before going back to the current one; ten pages on, it jumps back. Against the best
// plain code for the same screens, which keeps its position and the count in variables and
// reads each page by key (one keyed read of 30 rows per page), and the plain code that finds
// the page by OFFSET and the position by count(*) from the start, as the table once did. The
// table's time per screen should not depend on the place; the count and OFFSET code grows
// with it.

#include "BenchSupport.h"

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kScreen = 30;
constexpr int kPage = 300;
constexpr int kPages = 10;

class AddressTable final
{
public:
    AddressTable()
    {
        platform::DbConnection conn(folder());
        conn.connect();
        platform::DbTable t(&conn, "Adressen");
        t.createTable({{"ID", platform::FieldKind::AutoInc, 0},
                       {"NAME", platform::FieldKind::String, 40},
                       {"ORT", platform::FieldKind::String, 30},
                       {"KNR", platform::FieldKind::Integer, 0},
                       {"UMSATZ", platform::FieldKind::Currency, 0}});
        t.open();
        t.addIndex("NAME", "NAME");
        t.close();
        conn.disconnect();
        benchsupport::insertRows(
            file(),
            "INSERT INTO Adressen (NAME, ORT, KNR, UMSATZ) VALUES (?, ?, ?, ?)",
            kRows,
            [](sqlite3_stmt *st, int i) {
                // Names not in insertion order, some repeated, so the index decides the order.
                const std::string name = "Firma " + std::to_string((i * 7919) % 60000);
                sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, "M\xC3\xBCnchen", -1, SQLITE_STATIC);
                sqlite3_bind_int(st, 3, 10000 + i);
                sqlite3_bind_double(st, 4, (i % 1000) * 1.25);
            });
    }
    const std::string &folder() const { return m_folder.path(); }
    std::string file() const { return folder() + "Adressen.ADT"; }

private:
    benchsupport::TempFolder m_folder;
};

AddressTable &addresses()
{
    static AddressTable table;
    return table;
}

// The first record number of the screens walked from a place: 1, the middle, or far enough
// before the end that ten pages and a screen fit.
int startOf(int place)
{
    switch (place) {
    case 0:
        return 1;
    case 1:
        return kRows / 2;
    default:
        return kRows - kPages * kPage - kScreen;
    }
}

void BM_TableScreens(benchmark::State &state)
{
    const int from = startOf(static_cast<int>(state.range(0)));
    platform::DbConnection conn(addresses().folder());
    conn.connect();
    platform::DbTable t(&conn, "Adressen");
    t.setIndexName("NAME");
    t.open();
    platform::DataSetField &name = t.fieldByName("NAME");
    platform::DataSetField &number = t.fieldByName("KNR");
    t.setRecNo(from);
    int page = 0;
    for (auto _ : state) {
        page = (page + 1) % (kPages + 1);
        const int at = from + page * kPage;
        t.setRecNo(at);
        long long sum = t.recordCount() + t.recNo();
        {
            platform::DataSet::DisplayWindow window(t);
            for (int i = 0; i < kScreen; ++i) {
                if (!window.show(at + i))
                    state.SkipWithError("a record of the screen is missing");
                sum += number.asInteger() + static_cast<long long>(name.asString().size());
            }
        }
        if (t.recNo() != at)
            state.SkipWithError("the screen did not go back to its record");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kScreen);
}

// The best plain code: the position, the count and the key of each page's first row are its
// own variables; a page is one keyed read of a screen.
void BM_PlainKeyedScreens(benchmark::State &state)
{
    const int from = startOf(static_cast<int>(state.range(0)));
    sqlite3 *db = benchsupport::openLikeTheProgram(addresses().file());
    sqlite3_stmt *count = benchsupport::prepare(db, "SELECT count(*) FROM Adressen");
    sqlite3_stmt *at = benchsupport::prepare(
        db, "SELECT rowid, NAME FROM Adressen ORDER BY NAME, rowid LIMIT 1 OFFSET ?");
    sqlite3_stmt *page = benchsupport::prepare(
        db,
        "SELECT rowid, NAME, ID, ORT, KNR, UMSATZ FROM Adressen WHERE (NAME, rowid) >= (?, ?) "
        "ORDER BY NAME, rowid LIMIT ?");
    // Known before the walk, as the table knows its start: the count and the first page's key.
    sqlite3_step(count);
    const int rows = sqlite3_column_int(count, 0);
    sqlite3_reset(count);
    struct Key
    {
        std::string name;
        sqlite3_int64 rowid = 0;
    };
    std::vector<Key> keys(kPages + 1);
    for (int p = 0; p <= kPages; ++p) {
        sqlite3_bind_int(at, 1, from - 1 + p * kPage);
        sqlite3_step(at);
        keys[static_cast<std::size_t>(p)].rowid = sqlite3_column_int64(at, 0);
        keys[static_cast<std::size_t>(p)].name
            = reinterpret_cast<const char *>(sqlite3_column_text(at, 1));
        sqlite3_reset(at);
    }
    benchsupport::TypedColumns columns(page);
    int p = 0;
    for (auto _ : state) {
        p = (p + 1) % (kPages + 1);
        const Key &key = keys[static_cast<std::size_t>(p)];
        long long sum = rows + from + p * kPage;
        sqlite3_bind_text(page, 1, key.name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(page, 2, key.rowid);
        sqlite3_bind_int(page, 3, kScreen);
        int got = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            columns.read(page);
            ++got;
        }
        sqlite3_reset(page);
        if (got != kScreen)
            state.SkipWithError("a record of the screen is missing");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(columns.integers);
    }
    sqlite3_finalize(count);
    sqlite3_finalize(at);
    sqlite3_finalize(page);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kScreen);
}

// The way the table once found a record number: the page by OFFSET, the position and the
// count by count(*), from the start each time.
void BM_PlainOffsetScreens(benchmark::State &state)
{
    const int from = startOf(static_cast<int>(state.range(0)));
    sqlite3 *db = benchsupport::openLikeTheProgram(addresses().file());
    sqlite3_stmt *count = benchsupport::prepare(db, "SELECT count(*) FROM Adressen");
    sqlite3_stmt *before
        = benchsupport::prepare(db, "SELECT count(*) FROM Adressen WHERE (NAME, rowid) < (?, ?)");
    sqlite3_stmt *page = benchsupport::prepare(
        db,
        "SELECT rowid, NAME, ID, ORT, KNR, UMSATZ FROM Adressen ORDER BY NAME, rowid "
        "LIMIT ? OFFSET ?");
    benchsupport::TypedColumns columns(page);
    int p = 0;
    for (auto _ : state) {
        p = (p + 1) % (kPages + 1);
        const int first = from + p * kPage;
        sqlite3_step(count);
        long long sum = sqlite3_column_int(count, 0);
        sqlite3_reset(count);
        sqlite3_bind_int(page, 1, kScreen);
        sqlite3_bind_int(page, 2, first - 1);
        int got = 0;
        std::string name;
        sqlite3_int64 rowid = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            if (got == 0) {
                rowid = sqlite3_column_int64(page, 0);
                name = reinterpret_cast<const char *>(sqlite3_column_text(page, 1));
            }
            columns.read(page);
            ++got;
        }
        sqlite3_reset(page);
        sqlite3_bind_text(before, 1, name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(before, 2, rowid);
        sqlite3_step(before);
        sum += sqlite3_column_int(before, 0);
        sqlite3_reset(before);
        if (got != kScreen)
            state.SkipWithError("a record of the screen is missing");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(columns.integers);
    }
    sqlite3_finalize(count);
    sqlite3_finalize(before);
    sqlite3_finalize(page);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kScreen);
}

void places(benchmark::internal::Benchmark *b)
{
    b->ArgName("place")->Arg(0)->Arg(1)->Arg(2);
}

void statistics(benchmark::internal::Benchmark *b)
{
    benchsupport::repeated(b, {.repetitions = 7, .unit = benchmark::kMicrosecond, .minTime = 0.5});
}

BENCHMARK(BM_TableScreens)->Apply(places)->Apply(statistics);
BENCHMARK(BM_PlainKeyedScreens)->Apply(places)->Apply(statistics);
BENCHMARK(BM_PlainOffsetScreens)->Apply(places)->Apply(statistics);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::None,
         .ratios = {
                 {"table / plain keyed, start",
                  "BM_PlainKeyedScreens/place:0",
                  "BM_TableScreens/place:0",
                  0},
                 {"table / plain keyed, middle",
                  "BM_PlainKeyedScreens/place:1",
                  "BM_TableScreens/place:1",
                  0},
                 {"table / plain keyed, end", "BM_PlainKeyedScreens/place:2", "BM_TableScreens/place:2", 0},
                 {"table end / table start", "BM_TableScreens/place:0", "BM_TableScreens/place:2", 1.2},
                 {"count+offset end / start",
                  "BM_PlainOffsetScreens/place:0",
                  "BM_PlainOffsetScreens/place:2",
                  0},
             },
         .buildFixture = [] { addresses(); })
