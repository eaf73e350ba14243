// Searches 100,000 orders of which 10,000 lie in the number range (every order with an EXTB
// blob and an end text; half of the invoices in range link a delivery note) and fills the
// result table, against a bare sqlite3_step walk over all columns of the same table in the
// same order. Both report the time per order; the search is meant to stay within five times
// the bare walk.

#include "BenchSupport.h"

#include "platform/MemTable.h"
#include "platform/SqliteConnection.h"
#include "platform/SqliteTable.h"
#include "records/AdressExInfo.h"
#include "shipping/DemoDatabase.h"
#include "shipping/InvoiceSearch.h"
#include "shipping/ShippingRows.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

constexpr int kOrders = 100000;
constexpr int kCustomers = 2000;
constexpr int kFirst = 45001; // the range: order numbers 45001 .. 55000
constexpr int kLast = 55001;

void bindBytes(sqlite3_stmt *st, int index, const std::string &bytes)
{
    sqlite3_bind_blob(st, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// The suite database, made once per run in a temporary folder that is removed at exit. The
// tables are created by the table layer and filled with plain SQL in its stored format.
class SuiteData final
{
public:
    SuiteData()
    {
        {
            platform::SqliteConnection conn(folder());
            conn.connect();
            platform::SqliteTable orders(&conn, "Auftraege");
            orders.createTable(shipping::DemoDatabase::OrderFields());
            orders.open();
            orders.addIndex("ID", "ID", platform::IndexUnique);
            orders.addIndex("ID_ORDER", "ID_ORDER");
            orders.close();
            platform::SqliteTable adr(&conn, "Adressen");
            adr.createTable(shipping::DemoDatabase::AddressFields());
            adr.open();
            adr.addIndex("ID", "ID", platform::IndexUnique);
            adr.close();
        }
        fillAddresses();
        fillOrders();
    }
    const std::string &folder() const { return m_folder.path(); }
    std::string orderFile() const { return folder() + "Auftraege.ADT"; }

private:
    void fillAddresses()
    {
        benchsupport::insertRows(
            folder() + "Adressen.ADT",
            "INSERT INTO Adressen (KNR, Abt, VName, NName, Strasse, ADR_42_, Ort, ADR_43_, MEMO, "
            "EXTB) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            kCustomers,
            [](sqlite3_stmt *st, int i) {
                const std::string n = std::to_string(i);
                sqlite3_bind_text(st, 1, ("K" + n).c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, ("Firma " + n).c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, "Max", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 4, ("Kunde " + n).c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 5, "Hauptstr. 1", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 6, "80331", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 7, "Stadt", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 8, i % 3 == 0 ? "A" : "D", -1, SQLITE_STATIC);
                bindBytes(st,
                          9,
                          shipping::DemoDatabase::ExtraMemo(
                              {"089 " + n, "", "0171 " + n, "kunde" + n + "@example.org"}));
                records::TLieferAnschrift ship;
                ship.Abt = "Lager " + n;
                ship.NName = "Kunde " + n;
                ship.Strasse = "Ring 2";
                ship.PLZ = "1010";
                ship.Ort = "Wien";
                ship.Region = "\xD6sterreich";
                ship.Use = i % 2 == 0;
                bindBytes(st, 10, shipping::DemoDatabase::Extb(ship));
            });
    }

    void fillOrders()
    {
        records::TLieferAnschrift ship;
        ship.Abt = "Baustelle";
        ship.NName = "Bau";
        ship.Strasse = "Feldweg 9";
        ship.PLZ = "8001";
        ship.Ort = "Z\xFCrich";
        ship.Region = "Schweiz";
        const std::string orderExtb = shipping::DemoDatabase::Extb(ship);
        benchsupport::insertRows(
            orderFile(),
            "INSERT INTO Auftraege (ID, ID_ORDER, DATE, STATUS, POT, AdressID, Caption, OPEN_, "
            "Endtext, EXTB, INFO1, INFO2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            kOrders,
            [&orderExtb](sqlite3_stmt *st, int i) {
                const int id = i + 1;
                // Order numbers not in insertion order, so the index decides the walk.
                const int number
                    = static_cast<int>((static_cast<long long>(id) * 7919) % kOrders) + 1;
                const bool inRange = number >= kFirst && number < kLast;
                // Outside the range every third order is a delivery note.
                const int type = !inRange && id % 3 == 0 ? 6 : 1;
                sqlite3_bind_int(st, 1, id);
                sqlite3_bind_int(st, 2, number);
                sqlite3_bind_double(st, 3, 46000.0 + id / 50.0);
                sqlite3_bind_int(st, 4, id % 2 == 0 ? 2 : 4);
                sqlite3_bind_int(st, 5, type);
                sqlite3_bind_int(st, 6, id % kCustomers + 1);
                sqlite3_bind_text(st, 7, "2,5 3,75", -1, SQLITE_STATIC);
                sqlite3_bind_double(st, 8, (id % 1000) * 1.25);
                // Links an existing record: a delivery note for every third id.
                const int linked = (id * 13) % kOrders + 1;
                bindBytes(st, 9, shipping::DemoDatabase::EndText({linked}, id % 4 == 0));
                bindBytes(st, 10, orderExtb);
                sqlite3_bind_text(st, 11, "Bestellung", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 12, "Kommission", -1, SQLITE_STATIC);
            });
    }

    benchsupport::TempFolder m_folder;
};

SuiteData &data()
{
    static SuiteData suite;
    return suite;
}

void BM_BareStepWalk(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(data().orderFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = benchsupport::prepare(db, "SELECT * FROM Auftraege ORDER BY ID_ORDER");
    for (auto _ : state) {
        long long sum = 0;
        std::size_t bytes = 0;
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(st);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    sum += static_cast<long long>(sqlite3_column_double(st, c));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_blob(st, c));
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, c));
                }
            }
            ++rows;
        }
        sqlite3_reset(st);
        if (rows != kOrders)
            state.SkipWithError("bare walk missed rows");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kOrders);
}

void BM_InvoiceSearch(benchmark::State &state)
{
    platform::SqliteConnection conn(data().folder());
    conn.connect();
    platform::SqliteTable orders(&conn, "Auftraege");
    platform::SqliteTable link(&conn, "Auftraege");
    platform::SqliteTable adr(&conn, "Adressen");
    orders.open();
    link.open();
    adr.open();
    platform::MemTable km(shipping::ShippingRowFields());
    km.open();
    shipping::InvoiceSearch search;
    shipping::ShippingRowOptions options;
    options.mailIndex = 3;
    const std::string first = std::to_string(kFirst);
    const std::string last = std::to_string(kLast);
    for (auto _ : state) {
        search.Run(first, last, {orders, link, adr, km}, options);
        if (km.recordCount() != kLast - kFirst)
            state.SkipWithError("the search missed invoices");
    }
    state.SetItemsProcessed(state.iterations() * kOrders);
}

BENCHMARK(BM_BareStepWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_InvoiceSearch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Times are in the benchmarks' unit, milliseconds per run over kOrders orders.
    benchsupport::RatioReporter reporter(
        "BM_BareStepWalk", "BM_InvoiceSearch", [](double bare, double search) {
            std::printf("per order: search %.2f us, bare sqlite3_step %.2f us; ratio %.2f "
                        "(goal: at most 5.00)\n",
                        search * 1000.0 / kOrders,
                        bare * 1000.0 / kOrders,
                        search / bare);
        });
    return benchsupport::runWithRatio(
        argc, argv, [] { data(); }, reporter);
}
