// The invoice search and the shipping rows on the database server (PostgreSQL through libpq),
// against plain libpq code on the same server in the same run. The search by number and the
// search by date for the same 1,000 invoices in suites of 10,000 and 1,000,000 orders, against
// one prepared SQL query that returns the listed invoices with their customers (every field
// the search reads, read completely); the shipping rows of 1,000 invoices (the orders walked on
// "ID_ORDER", their customers' addresses, extended address data and countries) against the
// same rows read with one query per table. Goals: each search within 1.5x of its query, the
// number search on 1,000,000 orders within 1.5x of 10,000, the rows within 2x of the queries
// per table. Each benchmark reports the requests it sent to the server per run ("requests").
//
// An office network: the search by number and by date for 500 invoices of the 1,000,000
// orders through a proxy that delays every answer of the server by 0, 2, 5 or 10 ms, with the
// requests the proxy counted. Goals at 5 ms: at most 1.5x the requests of the same search at
// 0 ms, and at most 1.5x the time of one query returning the same rows (through the proxy
// without delay) plus the search's requests times the delay.
//
// A wide date search, about 280,000 invoices of the 1,000,000 orders: on the server at most
// 1.5x the same search on the table files of the same data (the suite bench_invoice_search
// keeps in the temporary folder, written by the first of the two that needs it).
//
// The bench starts a private server of its own (initdb in a temporary folder, a Unix socket
// only, stopped by its pid at the end) and fills it with COPY in the layout the table layer
// creates; the 1,000,000 orders take a few seconds.

#include "BenchSupport.h"
#include "InvoiceSuite.h"

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "platform/text/FormatSettings.h"
#include "records/AdressExInfo.h"
#include "shipping/DemoDatabase.h"
#include "shipping/InvoiceSearch.h"
#include "shipping/ShippingRows.h"
#include "support/DelayProxy.h"
#include "support/PrivatePostgres.h"

#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace {

using namespace invoicesuite;

testsupport::PrivatePostgres &server()
{
    static std::unique_ptr<testsupport::PrivatePostgres> s = [] {
        auto started = std::make_unique<testsupport::PrivatePostgres>();
        if (const std::string why = started->start(); !why.empty())
            throw std::runtime_error("the private PostgreSQL server does not run: " + why);
        return started;
    }();
    return *s;
}

std::string database(int orders)
{
    return "suite" + std::to_string(orders);
}

constexpr int kBig = 1000000;

// The proxy in front of the server that delays each answer by `delayMs`, made on first use.
testsupport::DelayProxy &proxy(int delayMs)
{
    static std::map<int, std::unique_ptr<testsupport::DelayProxy>> proxies;
    auto &p = proxies[delayMs];
    if (!p) {
        p = std::make_unique<testsupport::DelayProxy>(server().folder().string(),
                                                      std::chrono::milliseconds(delayMs));
        if (p->port() == 0)
            throw std::runtime_error("the delaying proxy does not listen");
    }
    return *p;
}

// A plain libpq connection on a suite's database, texts in Windows-1252 as the program sends
// them.
class PlainConnection final
{
public:
    explicit PlainConnection(int orders)
        : PlainConnection(server().uri(database(orders)))
    {}
    explicit PlainConnection(const std::string &uri)
        : m_conn(PQconnectdb(uri.c_str()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_conn));
        PQsetClientEncoding(m_conn, "WIN1252");
    }
    ~PlainConnection() { PQfinish(m_conn); }
    PlainConnection(const PlainConnection &) = delete;
    PlainConnection &operator=(const PlainConnection &) = delete;
    PGconn *get() const { return m_conn; }

    void exec(const std::string &sql) const
    {
        PGresult *r = PQexec(m_conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(sql + ": " + PQerrorMessage(m_conn));
    }
    void prepare(const char *name, const std::string &sql) const
    {
        PGresult *r = PQprepare(m_conn, name, sql.c_str(), 0, nullptr);
        const ExecStatusType status = PQresultStatus(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK)
            throw std::runtime_error(sql + ": " + PQerrorMessage(m_conn));
    }
    // Runs a prepared statement and reads every value of every row; returns the rows.
    int readEveryRow(const char *name, const std::vector<std::string> &params) const
    {
        std::vector<const char *> values;
        for (const std::string &p : params)
            values.push_back(p.c_str());
        PGresult *r = PQexecPrepared(
            m_conn, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            throw std::runtime_error(std::string(name) + ": " + PQerrorMessage(m_conn));
        }
        const int rows = PQntuples(r);
        const int cols = PQnfields(r);
        std::size_t bytes = 0;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col) {
                benchmark::DoNotOptimize(PQgetvalue(r, row, col));
                bytes += static_cast<std::size_t>(PQgetlength(r, row, col));
            }
        benchmark::DoNotOptimize(bytes);
        m_last.reset(r);
        return rows;
    }
    // The last result of readEveryRow, kept until the next.
    PGresult *lastResult() const { return m_last.get(); }

private:
    struct Clear
    {
        void operator()(PGresult *r) const { PQclear(r); }
    };
    PGconn *m_conn;
    mutable std::unique_ptr<PGresult, Clear> m_last;
};

// COPY's text form of bytes (the texts written here hold no tab, line break or backslash).
std::string copyBytes(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\\\\x";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string copyDouble(double d)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

// Sends the rows that `row(i)` gives (tab-separated, ending with a line break) as one COPY.
template<class Row>
void copyRows(const PlainConnection &conn, const std::string &copy, int count, Row row)
{
    PGresult *r = PQexec(conn.get(), copy.c_str());
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!started)
        throw std::runtime_error(copy + ": " + PQerrorMessage(conn.get()));
    std::string buffer;
    for (int i = 0; i < count; ++i) {
        buffer += row(i);
        if (buffer.size() > (1 << 20) || i + 1 == count) {
            if (PQputCopyData(conn.get(), buffer.data(), static_cast<int>(buffer.size())) != 1)
                throw std::runtime_error(PQerrorMessage(conn.get()));
            buffer.clear();
        }
    }
    PQputCopyEnd(conn.get(), nullptr);
    while ((r = PQgetResult(conn.get())) != nullptr) {
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            throw std::runtime_error(copy + ": " + PQerrorMessage(conn.get()));
    }
}

// A suite's database: the tables made by the table layer, filled with COPY, indexed by the
// table layer and analysed.
void buildSuite(int orders)
{
    if (!server().sql("postgres", "CREATE DATABASE " + database(orders) + " OWNER tarvo"))
        throw std::runtime_error("the suite's database cannot be made");
    benchsupport::TempFolder folder;
    platform::DbConnection conn(folder.path());
    conn.setServerConnection(server().uri(database(orders)));
    conn.connect();
    platform::DbTable ordersTable(&conn, "Auftraege");
    ordersTable.createTable(shipping::DemoDatabase::OrderFields());
    platform::DbTable adr(&conn, "Adressen");
    adr.createTable(shipping::DemoDatabase::AddressFields());

    const PlainConnection plain(orders);
    copyRows(plain,
             "COPY \"Adressen\" (\"ID\", \"KNR\", \"Abt\", \"VName\", \"NName\", \"Strasse\", "
             "\"ADR_42_\", \"Ort\", \"ADR_43_\", \"MEMO\", \"EXTB\") FROM STDIN",
             kCustomers,
             [](int i) {
                 const std::string n = std::to_string(i);
                 return std::to_string(i + 1) + "\tK" + n + "\tFirma " + n + "\tMax\tKunde " + n
                        + "\tHauptstr. 1\t80331\tStadt\t" + (i % 3 == 0 ? "A" : "D") + "\t"
                        + copyBytes(customerMemo(i)) + "\t" + copyBytes(customerExtb(i)) + "\n";
             });
    copyRows(plain,
             "COPY \"Auftraege\" (\"ID\", \"ID_ORDER\", \"DATE\", \"STATUS\", \"POT\", "
             "\"AdressID\", \"Caption\", \"OPEN_\", \"Endtext\", \"INFO1\", \"INFO2\") FROM STDIN",
             orders,
             [orders](int i) {
                 const int id = i + 1;
                 // Order numbers not in insertion order, so the index decides the walk.
                 const int number
                     = static_cast<int>((static_cast<long long>(id) * 7919) % orders) + 1;
                 const bool listed = number >= kFirst && number < kLast;
                 // Outside the list every third order is a delivery note, every fifth
                 // cancelled.
                 const int type = !listed && id % 3 == 0 ? 6 : 1;
                 const int status = !listed && id % 5 == 0 ? 3 : id % 2 == 0 ? 2 : 4;
                 const int linked = (id * 13) % orders + 1;
                 return std::to_string(id) + "\t" + std::to_string(number) + "\t"
                        + copyDouble(dateOf(number) + (id % 8) / 10.0) + "\t"
                        + std::to_string(status) + "\t" + std::to_string(type) + "\t"
                        + std::to_string(id % kCustomers + 1) + "\t2,5 3,75\t"
                        + copyDouble((id % 1000) * 1.25) + "\t"
                        + copyBytes(shipping::DemoDatabase::EndText({linked}, id % 4 == 0))
                        + "\tBestellung\tKommission\n";
             });
    for (const char *table : {"Auftraege", "Adressen"})
        plain.exec(std::string("SELECT setval(pg_get_serial_sequence('\"") + table
                   + "\"', 'ID'), (SELECT max(\"ID\") FROM \"" + table + "\"))");
    ordersTable.open();
    ordersTable.addIndex("ID", "ID", platform::IndexUnique);
    ordersTable.addIndex("ID_ORDER", "ID_ORDER");
    ordersTable.close();
    adr.open();
    adr.addIndex("ID", "ID", platform::IndexUnique);
    adr.close();
    plain.exec("VACUUM ANALYZE");
}

void suite(int orders)
{
    static std::map<int, bool> built;
    if (!built[orders]) {
        buildSuite(orders);
        built[orders] = true;
    }
}

// The search's tables on a fresh connection to the server (or to `uri`, the same database
// through a proxy), as the main form has them.
struct OpenTables
{
    explicit OpenTables(int orders, const std::string &uri = {})
    {
        suite(orders);
        conn.setServerConnection(uri.empty() ? server().uri(database(orders)) : uri);
        conn.connect();
        ordersTable.open();
        link.open();
        adr.open();
        km.open();
    }
    shipping::SearchTables tables() { return {ordersTable, link, adr, km}; }

    benchsupport::TempFolder folder;
    platform::DbConnection conn{folder.path()};
    platform::DbTable ordersTable{&conn, "Auftraege"};
    platform::DbTable link{&conn, "Auftraege"};
    platform::DbTable adr{&conn, "Adressen"};
    platform::MemTable km{shipping::ShippingRowFields()};
};

void countRequests(benchmark::State &state, std::uint64_t requests)
{
    state.counters["requests"] = benchmark::Counter(static_cast<double>(requests)
                                                    / static_cast<double>(state.iterations()));
}

// One search through the module's own code.
void runSearch(benchmark::State &state, const std::string &first, const std::string &last)
{
    OpenTables t(static_cast<int>(state.range(0)));
    shipping::InvoiceSearch search;
    shipping::ShippingRowOptions options;
    options.mailIndex = 3;
    const std::uint64_t before = t.conn.roundTrips();
    for (auto _ : state) {
        search.Run(first, last, t.tables(), options);
        if (t.km.recordCount() != kListed)
            state.SkipWithError("the search missed invoices");
    }
    countRequests(state, t.conn.roundTrips() - before);
    state.SetItemsProcessed(state.iterations() * kListed);
}

void BM_PgNumberSearch(benchmark::State &state)
{
    runSearch(state, std::to_string(kFirst), std::to_string(kLast));
}

void BM_PgDateSearch(benchmark::State &state)
{
    runSearch(state, platform::DateToStr(dateOf(kFirst)), platform::DateToStr(dateOf(kLast)));
}

// The fields the search reads of an order and of its customer.
const char *const kJoinColumns
    = "o.\"ID\", o.\"ID_ORDER\", o.\"DATE\", o.\"STATUS\", o.\"POT\", o.\"AdressID\", "
      "o.\"Caption\", o.\"OPEN_\", o.\"Endtext\", o.\"EXTB\", o.\"INFO1\", o.\"INFO2\", "
      "o.\"INFO3\", o.\"INFO4\", o.\"INFO5\", o.\"INFO6\", o.\"INFO7\", o.\"INFO8\", o.\"INFO9\", "
      "o.\"INFO10\", c.\"ID\", c.\"KNR\", c.\"Abt\", c.\"VName\", c.\"NName\", c.\"Strasse\", "
      "c.\"ADR_42_\", c.\"Ort\", c.\"ADR_43_\", c.\"ADR_44_\", c.\"MEMO\", c.\"EXTB\"";

// The floor of a search: the listed invoices with their customers in one prepared query, the
// range on `field`; `listed` rows are expected, `uri` is the way to the server (empty: its
// socket).
void runJoinQuery(benchmark::State &state,
                  int orders,
                  const char *field,
                  double first,
                  double last,
                  int listed = kListed,
                  const std::string &uri = {})
{
    suite(orders);
    const PlainConnection conn(uri.empty() ? server().uri(database(orders)) : uri);
    conn.prepare("listed",
                 std::string("SELECT ") + kJoinColumns
                     + " FROM \"Auftraege\" o JOIN \"Adressen\" c ON c.\"ID\" = o.\"AdressID\" "
                       "WHERE o.\""
                     + field + "\" >= $1 AND o.\"" + field
                     + "\" < $2 AND o.\"STATUS\" IN (2, 4) AND o.\"POT\" = 1 ORDER BY "
                       "o.\"ID_ORDER\"");
    const std::vector<std::string> params = {copyDouble(first), copyDouble(last)};
    for (auto _ : state) {
        if (conn.readEveryRow("listed", params) != listed)
            state.SkipWithError("the query missed invoices");
    }
    countRequests(state, state.iterations());
    state.SetItemsProcessed(state.iterations() * listed);
}

void BM_PgNumberQuery(benchmark::State &state)
{
    runJoinQuery(state, static_cast<int>(state.range(0)), "ID_ORDER", kFirst, kLast);
}

void BM_PgDateQuery(benchmark::State &state)
{
    runJoinQuery(state, static_cast<int>(state.range(0)), "DATE", dateOf(kFirst), dateOf(kLast));
}

// --- An office network: 500 invoices of the 1,000,000 orders, each answer delayed.

constexpr int kNearListed = 500;
constexpr int kNearLast = kFirst + kNearListed;

// The search through the proxy that delays each answer by state.range(0) ms; "requests" are
// those the proxy passed on.
void runDelayedSearch(benchmark::State &state, const std::string &first, const std::string &last)
{
    testsupport::DelayProxy &p = proxy(static_cast<int>(state.range(0)));
    OpenTables t(kBig, p.uri(database(kBig)));
    shipping::InvoiceSearch search;
    shipping::ShippingRowOptions options;
    options.mailIndex = 3;
    const std::uint64_t before = p.requests();
    for (auto _ : state) {
        search.Run(first, last, t.tables(), options);
        if (t.km.recordCount() != kNearListed)
            state.SkipWithError("the search missed invoices");
    }
    countRequests(state, p.requests() - before);
    state.SetItemsProcessed(state.iterations() * kNearListed);
}

void BM_PgNumberSearchDelayed(benchmark::State &state)
{
    runDelayedSearch(state, std::to_string(kFirst), std::to_string(kNearLast));
}

void BM_PgDateSearchDelayed(benchmark::State &state)
{
    runDelayedSearch(
        state, platform::DateToStr(dateOf(kFirst)), platform::DateToStr(dateOf(kNearLast)));
}

// Their floor's query, through the proxy without delay (the delay is added per request).
void BM_PgNumberQueryNear(benchmark::State &state)
{
    runJoinQuery(
        state, kBig, "ID_ORDER", kFirst, kNearLast, kNearListed, proxy(0).uri(database(kBig)));
}

void BM_PgDateQueryNear(benchmark::State &state)
{
    runJoinQuery(state,
                 kBig,
                 "DATE",
                 dateOf(kFirst),
                 dateOf(kNearLast),
                 kNearListed,
                 proxy(0).uri(database(kBig)));
}

// --- A wide date search: days 1,000 to 6,249 of the 1,000,000 orders (order numbers 100,001
// to 625,000), about 280,000 invoices, on the server and on the table files.

constexpr int kWideFirstDay = 1000;
constexpr int kWideLastDay = 6250;

// The invoices the wide search lists, by the suites' own rule (InvoiceSuite.h).
int wideListed()
{
    static const int listed = [] {
        int n = 0;
        for (long long id = 1; id <= kBig; ++id) {
            const int number = static_cast<int>((id * 7919) % kBig) + 1;
            const int day = (number - 1) / 100;
            n += day >= kWideFirstDay && day < kWideLastDay && id % 3 != 0 && id % 5 != 0;
        }
        return n;
    }();
    return listed;
}

void runWideSearch(benchmark::State &state,
                   const shipping::SearchTables &tables,
                   platform::MemTable &km,
                   platform::DbConnection &conn)
{
    shipping::InvoiceSearch search;
    shipping::ShippingRowOptions options;
    options.mailIndex = 3;
    const std::string first = platform::DateToStr(kDay0 + kWideFirstDay);
    const std::string last = platform::DateToStr(kDay0 + kWideLastDay);
    const std::uint64_t before = conn.roundTrips();
    for (auto _ : state) {
        search.Run(first, last, tables, options);
        if (km.recordCount() != wideListed())
            state.SkipWithError("the search missed invoices");
    }
    countRequests(state, conn.roundTrips() - before);
    state.SetItemsProcessed(state.iterations() * wideListed());
}

void BM_PgWideDateSearch(benchmark::State &state)
{
    OpenTables t(kBig);
    runWideSearch(state, t.tables(), t.km, t.conn);
}

void BM_FilesWideDateSearch(benchmark::State &state)
{
    platform::DbConnection conn(data(kBig).folder());
    conn.connect();
    platform::DbTable orders(&conn, "Auftraege"), link(&conn, "Auftraege"), adr(&conn, "Adressen");
    platform::MemTable km(shipping::ShippingRowFields());
    orders.open();
    link.open();
    adr.open();
    km.open();
    runWideSearch(state, {orders, link, adr, km}, km, conn);
}

// The shipping rows of the 1,000 listed invoices: the orders walked on "ID_ORDER" from the
// first, each invoice's row built with its customer, as the search does after its tests (the
// customers of each window of orders read ahead, as the search does).
void BM_PgShippingRows(benchmark::State &state)
{
    OpenTables t(10000);
    shipping::ShippingRowOptions options;
    options.mailIndex = 3;
    t.ordersTable.setIndexName("ID_ORDER");
    t.ordersTable.setWalkWindow(1024);
    const int customer = t.ordersTable.fieldByName("AdressID").index();
    const std::uint64_t before = t.conn.roundTrips();
    for (auto _ : state) {
        t.km.emptyTable();
        shipping::ShippingRowBuilder rows(t.adr, t.km, options);
        t.ordersTable.seek(std::to_string(kFirst), true);
        std::unordered_set<std::int64_t> covered;
        for (int i = 0; i < kListed && !t.ordersTable.eof(); ++i) {
            // The customers of the window of orders at hand, at once.
            if (!covered.count(t.ordersTable.bookmark().id)) {
                std::vector<platform::FieldValue> customers;
                for (auto &held : t.ordersTable.recordsAhead({customer}, 1024)) {
                    covered.insert(held.bookmark);
                    customers.push_back(std::move(held.values[0]));
                }
                rows.ExpectCustomers(customers);
            }
            rows.Add(t.ordersTable, t.ordersTable);
            t.ordersTable.next();
        }
        // As the search ends each chunk of work: the next run reads its customers anew.
        rows.ForgetCustomers();
        if (t.km.recordCount() != kListed)
            state.SkipWithError("rows are missing");
    }
    countRequests(state, t.conn.roundTrips() - before);
    state.SetItemsProcessed(state.iterations() * kListed);
}

// The floor of the rows: the same orders in one query, then their customers in one query.
void BM_PgRowsPerTable(benchmark::State &state)
{
    suite(10000);
    const PlainConnection conn(10000);
    conn.prepare("orders",
                 "SELECT o.\"ID\", o.\"ID_ORDER\", o.\"DATE\", o.\"STATUS\", o.\"POT\", "
                 "o.\"AdressID\", o.\"Caption\", o.\"OPEN_\", o.\"Endtext\", o.\"EXTB\", "
                 "o.\"INFO1\", o.\"INFO2\", o.\"INFO3\", o.\"INFO4\", o.\"INFO5\", o.\"INFO6\", "
                 "o.\"INFO7\", o.\"INFO8\", o.\"INFO9\", o.\"INFO10\" FROM \"Auftraege\" o "
                 "WHERE o.\"ID_ORDER\" >= $1 ORDER BY o.\"ID_ORDER\", o.\"ID\" LIMIT 1000");
    conn.prepare("customers",
                 "SELECT c.\"ID\", c.\"KNR\", c.\"Abt\", c.\"VName\", c.\"NName\", c.\"Strasse\", "
                 "c.\"ADR_42_\", c.\"Ort\", c.\"ADR_43_\", c.\"ADR_44_\", c.\"MEMO\", c.\"EXTB\" "
                 "FROM \"Adressen\" c WHERE c.\"ID\" = ANY($1::integer[])");
    const std::vector<std::string> first = {std::to_string(kFirst)};
    for (auto _ : state) {
        if (conn.readEveryRow("orders", first) != kListed)
            state.SkipWithError("the orders query missed invoices");
        PGresult *listed = conn.lastResult();
        std::string ids = "{";
        for (int row = 0; row < PQntuples(listed); ++row)
            ids += (row ? "," : "") + std::string(PQgetvalue(listed, row, 5));
        ids += "}";
        if (conn.readEveryRow("customers", {ids}) == 0)
            state.SkipWithError("the customers query found nobody");
    }
    countRequests(state, 2 * state.iterations());
    state.SetItemsProcessed(state.iterations() * kListed);
}

// The server and the program share a machine that other work shares too: a run takes half
// as long again from one repetition to the next, so the median ratio wants more of them.
constexpr int kRepetitions = 11;

BENCH_REPEATED(BM_PgNumberQuery, .repetitions = kRepetitions, .minTime = 0.3)
    ->Arg(10000)
    ->Arg(1000000);
BENCH_REPEATED(BM_PgNumberSearch, .repetitions = kRepetitions, .minTime = 0.3)
    ->Arg(10000)
    ->Arg(1000000);
BENCH_REPEATED(BM_PgDateQuery, .repetitions = kRepetitions, .minTime = 0.3)
    ->Arg(10000)
    ->Arg(1000000);
BENCH_REPEATED(BM_PgDateSearch, .repetitions = kRepetitions, .minTime = 0.3)
    ->Arg(10000)
    ->Arg(1000000);
BENCH_REPEATED(BM_PgRowsPerTable, .repetitions = kRepetitions, .minTime = 0.3);
BENCH_REPEATED(BM_PgShippingRows, .repetitions = kRepetitions, .minTime = 0.3);

void delays(benchmark::internal::Benchmark *b)
{
    b->Arg(0)->Arg(2)->Arg(5)->Arg(10);
}

BENCH_REPEATED(BM_PgNumberQueryNear, .repetitions = kRepetitions, .minTime = 0.3);
BENCH_REPEATED(BM_PgDateQueryNear, .repetitions = kRepetitions, .minTime = 0.3);
BENCH_REPEATED(BM_PgNumberSearchDelayed, .repetitions = kRepetitions, .minTime = 0.3)
    ->Apply(delays);
BENCH_REPEATED(BM_PgDateSearchDelayed, .repetitions = kRepetitions, .minTime = 0.3)->Apply(delays);
// Seconds per search: one search per repetition.
constexpr int kWideRepetitions = 5;
BENCH_REPEATED(BM_PgWideDateSearch, .repetitions = kWideRepetitions, .iterations = 1);
BENCH_REPEATED(BM_FilesWideDateSearch, .repetitions = kWideRepetitions, .iterations = 1);

// The ratios of a search through the delaying proxy: its requests against those at 0 ms, and
// its time against the query plus its requests times the delay.
std::vector<benchsupport::RatiosReporter::Pair> delayedRatios()
{
    std::vector<benchsupport::RatiosReporter::Pair> pairs;
    for (const auto &[kind, search, query] :
         {std::tuple<std::string, std::string, std::string>{
              "number", "BM_PgNumberSearchDelayed", "BM_PgNumberQueryNear"},
          {"date", "BM_PgDateSearchDelayed", "BM_PgDateQueryNear"}}) {
        for (const int delay : {2, 5, 10}) {
            const std::string at = "/" + std::to_string(delay);
            const double goal = delay == 5 ? 1.5 : 0;
            pairs.push_back({kind + " search requests " + std::to_string(delay) + " ms / 0 ms",
                             search + "/0@requests",
                             search + at + "@requests",
                             goal});
            benchsupport::RatiosReporter::Pair time{kind + " search " + std::to_string(delay)
                                                        + " ms / (query + requests x delay)",
                                                    query,
                                                    search + at,
                                                    goal};
            const std::string requests = search + at + "@requests";
            const std::string floorQuery = query;
            time.floorOf = [requests, floorQuery, delay](
                               const benchsupport::RatiosReporter::Times &times, std::size_t i) {
                const auto q = times.find(floorQuery);
                const auto r = times.find(requests);
                if (q == times.end() || r == times.end() || i >= q->second.size()
                    || i >= r->second.size())
                    return -1.0;
                return q->second[i] + r->second[i] * delay; // milliseconds
            };
            pairs.push_back(std::move(time));
        }
    }
    return pairs;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<benchsupport::RatiosReporter::Pair> ratios = {
        {"number search / query, 10,000", "BM_PgNumberQuery/10000", "BM_PgNumberSearch/10000", 1.5},
        {"number search / query, 1,000,000",
         "BM_PgNumberQuery/1000000",
         "BM_PgNumberSearch/1000000",
         1.5},
        {"number search 1,000,000 / 10,000 orders",
         "BM_PgNumberSearch/10000",
         "BM_PgNumberSearch/1000000",
         1.5},
        {"date search / query, 10,000", "BM_PgDateQuery/10000", "BM_PgDateSearch/10000", 1.5},
        {"date search / query, 1,000,000",
         "BM_PgDateQuery/1000000",
         "BM_PgDateSearch/1000000",
         1.5},
        {"shipping rows / one query per table", "BM_PgRowsPerTable", "BM_PgShippingRows", 2.0},
        {"wide date search, server / files", "BM_FilesWideDateSearch", "BM_PgWideDateSearch", 1.5},
    };
    for (auto &pair : delayedRatios())
        ratios.push_back(std::move(pair));
    return benchsupport::runProgram(argc,
                                    argv,
                                    {.application = benchsupport::Application::Widgets,
                                     .ratios = std::move(ratios),
                                     .buildFixture =
                                         [] {
                                             for (int orders : {10000, kBig})
                                                 suite(orders);
                                             data(kBig);
                                             wideListed();
                                         },
                                     // The queries and the module's code take turns, so that
                                     // other work on the machine falls on both sides of every
                                     // ratio.
                                     .interleaved = true});
}
