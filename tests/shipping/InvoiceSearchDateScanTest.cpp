// The date search reads the orders in storage order and sorts what it keeps: its rows and
// their order must be exactly those of the walk on "ID_ORDER" that it replaced, which this
// test keeps as the reference.
#include "OrderFixture.h"

#include "platform/text/Clock.h"
#include "records/AddInfoLines.h"
#include "records/DocumentTypes.h"
#include "shipping/InvoiceSearch.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using shippingtest::AddressesTable;
using shippingtest::Delivery;
using shippingtest::DeliveryExtb;
using shippingtest::EndTextCsv;
using shippingtest::OpenTables;
using shippingtest::OrdersTable;
using testsupport::Cell;
using testsupport::TempDir;

using Rows = std::vector<std::vector<std::string>>;

Rows resultRows(platform::MemTable &km)
{
    Rows rows;
    for (km.first(); !km.eof(); km.next()) {
        std::vector<std::string> row;
        for (int i = 0; i < km.fieldCount(); ++i)
            row.push_back(km.field(i).asString());
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t integerOrZero(const platform::DataSetField &field)
{
    return field.isNull() ? 0 : field.asInteger();
}

// The date search as it was: every order in the order of "ID_ORDER", the date test, status 2
// or 4 and type invoice, the first delivery note its end text links (else the invoice) as the
// row's source.
Rows numberOrderedWalk(OpenTables &t, const std::string &first, const std::string &last)
{
    const shipping::SearchBounds bounds = shipping::ReadSearchBounds(first, last);
    t.km.emptyTable();
    t.orders.setIndexName("ID_ORDER");
    t.link.setIndexName("ID");
    shipping::ShippingRowBuilder rows(t.adr, t.km, {});
    records::TAddInfoLines lines;
    for (t.orders.first(); !t.orders.eof(); t.orders.next()) {
        const platform::DataSetField &date = t.orders.fieldByName("DATE");
        const std::int64_t status = integerOrZero(t.orders.fieldByName("STATUS"));
        if (!shipping::InRange(bounds,
                               integerOrZero(t.orders.fieldByName("ID_ORDER")),
                               date.isNull() ? 0.0 : date.asDateTime())
            || (status != 2 && status != 4)
            || integerOrZero(t.orders.fieldByName("POT")) != records::dtRechnung)
            continue;
        try {
            lines.LoadFromStream(t.orders.fieldByName("Endtext").asBytes());
        } catch (const std::exception &) {
        }
        platform::DataSet *source = &t.orders;
        for (int i = 0; i < lines.Count(); ++i) {
            if (t.link.seek(std::to_string(lines.Items(i).ORG_ID))
                && integerOrZero(t.link.fieldByName("POT")) == records::dtLieferschein) {
                source = &t.link;
                break;
            }
        }
        rows.Add(*source, t.orders);
    }
    return resultRows(t.km);
}

void exec(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

// `count` orders over two years, numbered out of storage order with doubled numbers, some
// without number or date, times of day and whole days; every third a delivery note that the
// next order links, offers, cancelled invoices; three customers, one with a delivery address.
void writeScanSuite(const std::string &folder, int count)
{
    auto adr = AddressesTable();
    adr.row({{"NName", "Kunde Eins"}, {"Ort", "Berlin"}, {"ADR_43_", "D"}});
    adr.row({{"NName", "Kunde Zwei"},
             {"ADR_43_", "A"},
             {"EXTB",
              Cell::bytes(DeliveryExtb(
                  Delivery("Lager", "Eva", "Lang", "Hofweg 1", "1010", "Wien", "AT")))}});
    adr.row({{"NName", "Kunde Drei"}, {"ADR_43_", "CH"}});
    adr.create(folder);

    const double day0 = platform::EncodeDate(2025, 6, 1);
    auto orders = OrdersTable();
    for (int i = 0; i < count; ++i) {
        const int id = i + 1;
        // A permutation of 1..count; every 41st order shares its number with another.
        int number = static_cast<int>((static_cast<long long>(id) * 7919) % count) + 1;
        if (id % 41 == 0)
            number = number / 2 + 1;
        const double date = day0 + (id * 37) % 600 + (id % 3 == 0 ? 0.0 : (id % 24) / 24.0);
        const int pot = i % 3 == 1 ? 6 : i % 17 == 5 ? 2 : 1;
        const int status = i % 11 == 7 ? 3 : i % 2 ? 4 : 2;
        std::vector<std::pair<std::string, Cell>> cells
            = {{"STATUS", status},
               {"POT", pot},
               {"AdressID", 1 + i % 3},
               {"Caption", "Auftrag " + std::to_string(id)},
               {"OPEN_", (i % 5) * 12.5}};
        if (id % 997 != 0)
            cells.push_back({"ID_ORDER", number});
        if (id % 1009 != 0)
            cells.push_back({"DATE", date});
        if (i % 3 == 2)
            cells.push_back({"Endtext", Cell::bytes(EndTextCsv({id + 5, id - 1}))});
        orders.row(cells);
    }
    orders.create(folder);
}

// The suite of 20,000 orders on the table files, a few numbers stored as real numbers or texts
// (which an index sorts apart from integers).
class DateScan : public ::testing::Test
{
protected:
    static constexpr int kOrders = 20000;

    void SetUp() override
    {
        platform::Clock::setFixed(platform::EncodeDate(2026, 11, 20));
        writeScanSuite(m_dir.path(), kOrders);

        // Keys another program may have written: a real number and texts.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open((m_dir.path() + "Auftraege.ADT").c_str(), &db), SQLITE_OK);
        exec(db, "UPDATE Auftraege SET ID_ORDER = 1234.5 WHERE ID = 3001");
        exec(db, "UPDATE Auftraege SET ID_ORDER = 1234 WHERE ID = 3003");
        exec(db, "UPDATE Auftraege SET ID_ORDER = '77' || ID WHERE ID IN (3005, 3007)");
        exec(db, "UPDATE Auftraege SET ID_ORDER = '0042' WHERE ID = 3009");
        sqlite3_close(db);
        m_tables = std::make_unique<OpenTables>(m_dir.path());
    }
    void TearDown() override { platform::Clock::reset(); }

    TempDir m_dir;
    std::unique_ptr<OpenTables> m_tables;
};

TEST_F(DateScan, ListsTheRowsOfTheNumberOrderedWalk)
{
    struct Case
    {
        const char *first, *last;
    };
    const std::vector<Case> cases = {
        {"01.11.2026", "01.12.2026"}, // a month
        {"15.08.2025", "16.08.2025"}, // one day: times of day and whole days at its ends
        {"01.01.2026", ""},           // a first bound only
        {"", "01.07.2025"},           // a last bound only: the orders without a date too
        {"01.06.2025", "01.06.2030"}, // every dated order
        {"01.01.2030", ""},           // after the last order
        {"01.12.2026", "01.11.2026"}, // the last bound before the first
        {"01.01.1890", ""},           // a date before 1899 is a negative bound
    };
    shipping::InvoiceSearch search;
    for (const Case &c : cases) {
        const Rows expected = numberOrderedWalk(*m_tables, c.first, c.last);
        ASSERT_TRUE(search.Run(
            c.first, c.last, {m_tables->orders, m_tables->link, m_tables->adr, m_tables->km}, {}));
        const Rows found = resultRows(m_tables->km);
        EXPECT_EQ(found.size(), expected.size()) << c.first << " / " << c.last;
        // The first row that differs, not the whole list.
        const auto [f, e]
            = std::mismatch(found.begin(), found.end(), expected.begin(), expected.end());
        if (f != found.end() && e != expected.end())
            ADD_FAILURE() << c.first << " / " << c.last << ": row " << (f - found.begin())
                          << " is invoice " << f->front() << ", the walk lists " << e->front();
    }
    // The cases list many rows, from delivery notes and from the delivery address among them,
    // and rows of the keys stored apart.
    const Rows all = numberOrderedWalk(*m_tables, "01.06.2025", "01.06.2030");
    ASSERT_GT(all.size(), 5000u);
    bool fromNote = false, fromDelivery = false, textKey = false;
    for (const auto &row : all)
        for (const std::string &cell : row) {
            // A row from a delivery note shows "<note number> <invoice number>".
            fromNote = fromNote
                       || (cell.find(' ') != std::string::npos
                           && cell.find_first_not_of("0123456789 ") == std::string::npos);
            fromDelivery = fromDelivery || cell == "Wien";
            textKey = textKey || cell == "773007";
        }
    EXPECT_TRUE(fromNote);
    EXPECT_TRUE(fromDelivery);
    EXPECT_TRUE(textKey);
}

// The same suite on the table files and on the database server: the date search lists the
// same rows in the same order on both, also over many invoices, whose scan the server reads in
// several windows (after the first, from one cursor in the search's snapshot).
TEST(DateScanOnTheServer, ListsTheRowsTheFilesList)
{
    constexpr int kOrders = 8000;
    platform::Clock::setFixed(platform::EncodeDate(2026, 11, 20));
    TempDir files, server;
    ASSERT_EQ(testsupport::useEngine(testsupport::Engine::Server, server.path()), "");
    writeScanSuite(files.path(), kOrders);
    writeScanSuite(server.path(), kOrders);
    OpenTables onFiles(files.path());
    OpenTables onServer(server.path());
    ASSERT_TRUE(onServer.connection.usesServer());
    struct Case
    {
        const char *first, *last;
    };
    const Case cases[] = {
        {"01.06.2025", "01.06.2030"}, // every dated order: more invoices than a scan window
        {"", "01.07.2025"},           // a last bound only: the orders without a date too
        {"01.01.2026", ""},           // a first bound only
        {"15.08.2025", "16.08.2025"}, // one day
    };
    shipping::InvoiceSearch search;
    std::size_t most = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.last);
        ASSERT_TRUE(search.Run(
            c.first, c.last, {onFiles.orders, onFiles.link, onFiles.adr, onFiles.km}, {}));
        const Rows expected = resultRows(onFiles.km);
        ASSERT_TRUE(search.Run(
            c.first, c.last, {onServer.orders, onServer.link, onServer.adr, onServer.km}, {}));
        EXPECT_EQ(resultRows(onServer.km), expected);
        most = std::max(most, expected.size());
    }
    EXPECT_GT(most, 4096u);
    platform::Clock::reset();
}

} // namespace
